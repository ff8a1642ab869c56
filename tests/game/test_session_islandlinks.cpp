// The lines of the island links on the strategic map: one line entity in the
// strategy world for each linked pair of islands, and the map's frame that
// shows them while islands can be selected at the camera's zoom and hides
// them when zoomed out.
#include "session_worlds_fixture.h"
#include "ZeveDed/Control/StrategyCamera.h"

#include "ZeveDed/Entities/StandIns/StandInEntities.h"
#include "ZeveDed/StrategyMap/StrategyLink.h"
#include "ZeveDed/World/IslandOwner.h"
#include "island_identity.h"
#include "support/identity.h"

using namespace session_worlds_test;

namespace {

// A side that owns islands: controlled or not, with its first colour.
class Side : public IslandOwner {
public:
    Side(bool controlled, std::uint32_t colour) : m_controlled(controlled), m_colour(colour) {}
    void AddMinedResources(float) override {}
    std::uint32_t GetSideColor(unsigned) const override { return m_colour; }
    bool IsControlledSide() const override { return m_controlled; }

private:
    bool m_controlled;
    std::uint32_t m_colour;
};

// A new game over the strategy world's islands Medusa, Kraken and Siren,
// all on the map, with its strategic view set up.
class IslandLinkLines : public SessionWorlds {
protected:
    void SetUp() override
    {
        SessionWorlds::SetUp();
        fsfix::Write(folder.File("data/worlds/StrategyWorld.ent"), "$ent World Strategy {\n}\n"
                                                                  "$ent IslandModel Medusa {\n}\n"
                                                                  "$ent IslandModel Kraken {\n}\n"
                                                                  "$ent IslandModel Siren {\n}\n");
        fsfix::Write(folder.File("data/worlds/CarrierControlRoom.ent"), "$ent World Bridge {\n}\n");
        ASSERT_TRUE(game->StartNewGame());
        ASSERT_TRUE(game->InitStrategic());
        ASSERT_TRUE(game->ActivateStrategic());
        ASSERT_EQ(game->GetNumIslands(), 3);
        // All three belong to the controlled side, whose stockpile is
        // Medusa's.
        for (int i = 0; i < 3; ++i) {
            game->GetIsland(i)->SetEnabledOnMap(true);
            game->GetIsland(i)->SetOwner(&player);
        }
        game->GetIsland(0)->SetStockpileMark(true);
        camera = game->GetStrategyCamera();
        ASSERT_NE(camera, nullptr);
        static_cast<RecordingUIManager*>(ui.get())->m_cursorMode = true;
    }
    static bool EntityVisible(const game::StrategyLink* link) { return (link->GetFlags() & qlr::TFL_VISIBLE) != 0; }

    // The first of the map camera's levels that lets islands be selected
    // (or not).
    int LevelWhereIslandsAreSelectable(bool selectable) const
    {
        const auto& levels = camera->GetLevels();
        for (size_t i = 0; i < levels.size(); ++i)
            if (levels[i].CanSelectIsland == selectable)
                return static_cast<int>(i);
        ADD_FAILURE() << "no level where islands are " << (selectable ? "" : "not ") << "selectable";
        return 0;
    }

    game::StrategyCamera* camera = nullptr;

    static std::uint32_t ColourOf(const game::StrategyLink* link)
    {
        // The material's colour has red and blue exchanged.
        const std::uint32_t c = link->GetVars().color1;
        return (c & 0xFF00FF00u) | ((c >> 16) & 0xFFu) | ((c & 0xFFu) << 16);
    }

    Side player{true, 0xFF2040C0u};
    Side enemy{false, 0xFFC04020u};
};

} // namespace

TEST_F(IslandLinkLines, EachLinkedPairHasOneLineInTheStrategyWorldUntilTheLinksAreCleared)
{
    for (const auto& [a, b] : std::vector<std::pair<const char*, const char*>>{
             {"Medusa", "Kraken"}, {"kraken", "MEDUSA"}, {"Medusa", "Nowhere"}, {"Siren", "Siren"}, {"Kraken", "Siren"}})
        game->CreateIslandLink(a, b);
    IslandModel* medusa = game->GetIsland(0);
    IslandModel* kraken = game->GetIsland(1);
    IslandModel* siren = game->GetIsland(2);
    const auto& links = game->GetIslandLinks();
    ASSERT_EQ(links.size(), 2u) << "a pair linked again, an unknown island and an island to itself add none";
    EXPECT_EQ(IslandNameOf(links[0]->GetOther(medusa)), IslandNameOf(kraken));
    EXPECT_EQ(IslandNameOf(links[0]->GetOther(kraken)), IslandNameOf(medusa));
    EXPECT_EQ(links[0]->GetOther(siren), nullptr);
    EXPECT_EQ(IslandNameOf(links[1]->GetOther(siren)), IslandNameOf(kraken));
    for (const game::StrategyLink* link : links) {
        EXPECT_EQ(identity::SerialOf(link->GetWorld()), identity::SerialOf(game->GetStrategyWorld()));
        EXPECT_FALSE(link->IsShown()) << "a new line waits for the map";
        EXPECT_FALSE(EntityVisible(link));
    }
    EXPECT_EQ(kraken->GetNeighbors(false).size(), 2u) << "the islands are linked as before";

    game->ClearIslandLinks();
    EXPECT_TRUE(game->GetIslandLinks().empty());
    EXPECT_TRUE(kraken->GetNeighbors(false).empty());

    // The session's reset takes the lines with the islands.
    game->CreateIslandLink("Medusa", "Siren");
    ASSERT_EQ(game->GetIslandLinks().size(), 1u);
    ASSERT_TRUE(game->ResetSession());
    EXPECT_TRUE(game->GetIslandLinks().empty());
}

TEST_F(IslandLinkLines, TheLinesFollowTheZoomOnlyOnTheMap)
{
    game->CreateIslandLink("Medusa", "Kraken");
    game->CreateIslandLink("Kraken", "Siren");
    const auto& links = game->GetIslandLinks();
    ASSERT_EQ(links.size(), 2u);
    ASSERT_TRUE(game->ShowMap());
    ASSERT_TRUE(game->IsMapShown());

    // One strategic frame per row, in order; each row starts from the one
    // before it.
    struct Frame {
        const char* what;
        bool map;             // the map (else the action view) is shown
        bool islandSelection; // the zoom lets islands be selected
        bool sirenOnMap;
        bool medusaKraken, krakenSiren; // the lines shown after the frame
    };
    const Frame frames[] = {
        {"zoomed in", true, true, true, true, true},
        {"zoomed out", true, false, true, false, false},
        {"zoomed in again", true, true, true, true, true},
        {"zoomed in, Siren off the map", true, true, false, true, false},
        {"Siren back", true, true, true, true, true},
        {"the action view keeps the lines as they were", false, false, true, true, true},
        {"and zooming there changes nothing", false, true, false, true, true},
        {"back on the map, zoomed out", true, false, true, false, false},
    };
    for (const Frame& frame : frames) {
        if (frame.map)
            ASSERT_TRUE(game->ShowMap()) << frame.what;
        else
            ASSERT_TRUE(game->ShowAction()) << frame.what;
        camera->SetLevel(LevelWhereIslandsAreSelectable(frame.islandSelection));
        ASSERT_EQ(camera->CanSelectIsland(), frame.islandSelection) << frame.what;
        game->GetIsland(2)->SetEnabledOnMap(frame.sirenOnMap);
        game->UpdateStrategic(false);
        EXPECT_EQ(links[0]->IsShown(), frame.medusaKraken) << frame.what;
        EXPECT_EQ(EntityVisible(links[0]), frame.medusaKraken) << frame.what;
        EXPECT_EQ(links[1]->IsShown(), frame.krakenSiren) << frame.what;
        EXPECT_EQ(EntityVisible(links[1]), frame.krakenSiren) << frame.what;
    }
}

TEST_F(IslandLinkLines, ALinkTakesItsOwnersColourOrGreyAndShowsOnlyForTheControlledSidesConnectedIslands)
{
    game->CreateIslandLink("Medusa", "Kraken");
    game->CreateIslandLink("Kraken", "Siren");
    const auto& links = game->GetIslandLinks();
    ASSERT_EQ(links.size(), 2u);
    ASSERT_TRUE(game->ShowMap());
    camera->SetLevel(LevelWhereIslandsAreSelectable(true));
    IslandModel* kraken = game->GetIsland(1);
    IslandModel* siren = game->GetIsland(2);

    struct Case {
        const char* what;
        IslandOwner* krakenOwner;
        IslandOwner* sirenOwner;
        bool sirenStockpile;
        bool shown[2];
        std::uint32_t colour[2]; // of the links shown
    } cases[] = {
        {"one side", &player, &player, false, {true, true}, {0xFF2040C0u, 0xFF2040C0u}},
        // Siren is cut off from the enemy's stockpile: not connected.
        {"Siren the enemy's, cut off", &player, &enemy, false, {true, false}, {0xFF2040C0u, 0}},
        {"Siren the enemy's stockpile", &player, &enemy, true, {true, true}, {0xFF2040C0u, 0xFF7F7F7Fu}},
        // Medusa stays the controlled side's: its link to Kraken shows, grey.
        {"Kraken and Siren the enemy's", &enemy, &enemy, true, {true, false}, {0xFF7F7F7Fu, 0}},
    };
    for (const Case& c : cases) {
        kraken->SetOwner(c.krakenOwner);
        siren->SetOwner(c.sirenOwner);
        siren->SetStockpileMark(c.sirenStockpile);
        game->UpdateStrategic(false);
        for (std::size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(links[i]->IsShown(), c.shown[i]) << c.what << " " << i;
            EXPECT_EQ(EntityVisible(links[i]), c.shown[i]) << c.what << " " << i;
            if (c.shown[i])
                EXPECT_EQ(ColourOf(links[i]), c.colour[i]) << c.what << " " << i;
        }
    }
    EXPECT_TRUE(links[0]->BothOwnedBy(&enemy) == false);
    EXPECT_TRUE(links[1]->BothOwnedBy(&enemy));
}
