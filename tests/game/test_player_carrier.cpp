// The side's carrier, barque and stockpile: the carrier placed (not in a
// network session), removed and announced, the barque's estimate and the
// carrier's ranges without their records, the stockpile chosen with the
// campaign told once, the units rebuilt from the carrier's store, and the
// units and the current slot put back with the carrier.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "ZeveDed/AI/GameAIManager.h"
#include "ZeveDed/Entities/Interactive/Units/Naval/Carrier.h"
#include "ZeveDed/Entities/Interactive/Units/Unit.h"
#include "ZeveDed/Entities/Records/CarrierBasic.h"
#include "ZeveDed/Entities/Records/EntityBasic.h"
#include "ZeveDed/Shell/Framework.h"
#include "ZeveDed/Shell/GameConstants.h"
#include "ZeveDed/Shell/SaveInfo.h"
#include "ZeveDed/Strategy/CarrierStorage.h"
#include "ZeveDed/Strategy/GameStorage.h"
#include "ZeveDed/Strategy/PlayerGameState.h"
#include "ZeveDed/Strategy/PlayerStrategyCamera.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "ZeveDed/World/IslandModel.h"
#include "datalib/DataTemplateStore.h"
#include "island_save_session.h"
#include "multiplayer_fixture.h"
#include "scriptapi/scriptapi_fixture.h"
#include "support/bench_game.h"
#include "support/chosen_for_test.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_entitysource.h"
#include "support/identity.h"
#include "support/log_capture.h"
#include "support/recording_ui.h"
#include "support/save_writer.h"
#include "support/shipped_carrier_rows.h"
#include "support/registered_instances.h"
#include "template_cache.h"

namespace {

using game::EntityBasic;

size_t Lines(const LogCapture& log, const std::string& text)
{
    return size_t(std::count_if(log.lines.begin(), log.lines.end(),
                                [&](const std::string& line) { return line.find(text) != std::string::npos; }));
}

// The game a side's carrier asks: a network host or none.
class CarrierGame : public BenchGame {
public:
    qlr::NetHost* GetNetHost() const override { return host; }
    qlr::NetHost* host = nullptr;
};

} // namespace

// In a network session the carrier record is left as it was; otherwise it
// is made whole at no island (the controlled side is told it is not the
// game's island), and a side without a carrier record changes nothing.
TEST(PlayerCarrier, SpawnCarrierMendsTheRecordOutsideANetworkSession)
{
    mp_test::TestServer server{"Host"};
    struct Case {
        const char* what;
        bool networked;
        bool controlled;
        float health;
        bool destroyed;
        size_t lines;
    };
    const Case cases[] = {
        {"network session", true, true, 0.25f, true, 0},
        {"controlled side", false, true, 1.0f, false, 1},
        {"other side", false, false, 1.0f, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CarrierGame game;
        game.host = c.networked ? &server : nullptr;
        VHPlayer player(1, "Me");
        player.SetControlled(c.controlled);
        player.BuildAssemblies(ShippedCarrierRows());
        EntityBasic* record = player.GetAssembly(0);
        record->MarkDestroyed();
        record->SetHealth(0.25f);
        record->SetIsland(4);
        LogCapture log;
        player.SpawnCarrier(nullptr, nullptr, true);
        EXPECT_FLOAT_EQ(record->GetHealth(), c.health);
        EXPECT_EQ(record->IsDestroyed(), c.destroyed);
        EXPECT_EQ(record->GetIsland(), c.networked ? 4 : -1);
        EXPECT_EQ(Lines(log, "!!! Player's Carrier is about to be spawned on island other then current..."), c.lines);
        EXPECT_EQ((record->GetFlags2() & VHPlayer::SpawnOptionInstant) != 0, !c.networked) << "an instant spawn";
    }
    CarrierGame game;
    VHPlayer empty(1, "Empty");
    LogCapture log;
    empty.SpawnCarrier(nullptr, nullptr, false);
    EXPECT_TRUE(log.lines.empty());
}

namespace {

// The strategy camera as the players move it: each entity it is sent to,
// by name, after the player's ID.
class StrategyCameraRecord : public PlayerStrategyCamera {
public:
    void TrackEntity(unsigned player, qlr::Entity* entity) override
    {
        const char* name = entity ? entity->GetName() : nullptr;
        tracked.push_back(std::to_string(player) + " " + (name ? name : ""));
    }
    std::vector<std::string> tracked;
};

// The game's state as the players mark it.
class GameStateRecord : public PlayerGameState {
public:
    void MarkStrategyDirty() override { ++dirty; }
    bool IsGameStateOne() const override { return stateOne; }
    unsigned dirty = 0;
    bool stateOne = false;
};

} // namespace

// The carrier entity's arrival: the record takes it and is active, the
// side's carrier is it; the first arrival moves the controlled side's
// camera to it, a later one does not; RemoveCarrier clears the switch so
// that the next arrival moves the camera again.
TEST(PlayerCarrier, TheFirstArrivalOfTheCarrierMovesTheControlledSidesCamera)
{
    qlr::RTEntitySource named(nullptr, qlr::CStr("Flagship"));
    game::Unit carrier(nullptr, &named);
    VHPlayer player(1, "Me");
    player.SetControlled(true);
    player.BuildAssemblies(ShippedCarrierRows());
    EntityBasic* record = player.GetAssembly(0);
    StrategyCameraRecord camera;
    ChosenForTest<PlayerStrategyCamera> chosen(camera);
    const auto tracked = [&camera] { return std::count(camera.tracked.begin(), camera.tracked.end(), "1 Flagship"); };
    const auto before = tracked();
    player.OnCarrierSpawned(&carrier);
    EXPECT_TRUE(player.GetSwitch(VHPlayer::SwitchCarrierSpawned));
    EXPECT_TRUE(record->IsActive());
    EXPECT_FALSE(record->IsDestroyed());
    EXPECT_EQ(identity::SerialOf(player.GetCarrier()), identity::SerialOf(&carrier));
    EXPECT_EQ(tracked() - before, 1);
    player.OnCarrierSpawned(&carrier);
    EXPECT_EQ(tracked() - before, 1);

    player.RemoveCarrier();
    EXPECT_FALSE(player.GetSwitch(VHPlayer::SwitchCarrierSpawned));
    player.OnCarrierSpawned(&carrier);
    EXPECT_EQ(tracked() - before, 2);

    // Another side moves no camera.
    game::Unit theirs(nullptr, &named);
    VHPlayer other(2, "Them");
    other.BuildAssemblies(ShippedCarrierRows());
    other.OnCarrierSpawned(&theirs);
    EXPECT_TRUE(other.GetSwitch(VHPlayer::SwitchCarrierSpawned));
    EXPECT_EQ(std::count(camera.tracked.begin(), camera.tracked.end(), "2 Flagship"), 0);
    player.Shutdown();
    other.Shutdown();
}

// Without their records: no current island, no barque estimate, no second
// range, and the first range is the constant's value x 32 x 0.01.
TEST(PlayerCarrier, WithoutRecordsTheAnswersAreNoneZeroAndTheConstantsRange)
{
    const std::vector<uint8_t> cache =
        TemplateCache({{"Constant", {{VHPlayer::TelemetryRangeConstant, {{"FloatValue", 25.0f}}}}}}, "carrier-range");
    DataTemplateStore store("", cache.data(), cache.size(), "carrier-range");
    ASSERT_EQ(store.Result, 0);
    GetGameConstants().Load(&store);
    VHPlayer player(1, "Me");
    EXPECT_EQ(player.GetCurrentIsland(), nullptr);
    EXPECT_EQ(player.EstimateBarqueArrivalTime(), 0.0f);
    EXPECT_FLOAT_EQ(player.GetCarrierTelemetryRange(), 0.32f * 25.0f);
    EXPECT_EQ(player.GetCarrierSecondRange(), 0.0f);
    EXPECT_FALSE(player.IsWithinCarrierRange(0.0f, 0.0f));
    EXPECT_FALSE(player.IsCarrierAtStockpile());
    GetGameConstants() = GameConstants();
}

// With a carrier record its two ranges answer: the first as the telemetry
// range, the second bounding the points within reach of the carrier on
// the map (strictly inside its circle).
TEST(PlayerCarrier, TheCarrierRecordsRangesAnswerAndTheSecondBoundsItsReach)
{
    VHPlayer player(1, "Me");
    player.BuildAssemblies(ShippedCarrierRows());
    auto* record = dynamic_cast<game::CarrierBasic*>(player.GetAssembly(0));
    ASSERT_NE(record, nullptr);
    record->SetRadarRange(300.0f, true);
    record->SetFuelRangeValue(100.0f);
    EXPECT_FLOAT_EQ(player.GetCarrierTelemetryRange(), record->GetRadarRange());
    EXPECT_FLOAT_EQ(player.GetCarrierSecondRange(), 100.0f);
    EXPECT_FALSE(player.IsWithinCarrierRange(10.0f, 10.0f)) << "no carrier entity";

    game::Unit carrier(nullptr, nullptr);
    carrier.SetOrigin(qlr::Vector3(1000.0f, 2000.0f, 5.0f));
    player.SetCarrier(&carrier);
    const struct {
        float x, y;
        bool within;
    } points[] = {{1000.0f, 2000.0f, true}, {1070.0f, 2070.0f, true}, {1100.0f, 2000.0f, false},
                  {1000.0f, 1899.0f, false}, {2000.0f, 2000.0f, false}};
    for (const auto& p : points)
        EXPECT_EQ(player.IsWithinCarrierRange(p.x, p.y), p.within) << p.x << " " << p.y;
    player.Shutdown();
}

namespace {

// The campaign counts the stockpile events it hears.
class StockpileCampaign : public qlr_test::ScriptAPITest {
protected:
    void SetUp() override
    {
        ScriptAPITest::SetUp();
        ASSERT_TRUE(Load("class Isle\n{\n    int n;\n}\nclass Side\n{\n    int n;\n}\n"
                         "class Campaign\n{\n    int set;\n    int lost;\n"
                         "    void OnStockpileSet(Isle island, Side side)\n    {\n        set = set + 1;\n    }\n"
                         "    void OnStockpileLost(Isle island, Side side)\n    {\n        lost = lost + 1;\n    }\n"
                         "}\n"));
        campaign = context->New("Campaign", true, nullptr);
        ASSERT_NE(campaign, nullptr);
        framework.m_campaign = campaign;
    }
    void TearDown() override
    {
        framework.m_campaign = nullptr;
        ScriptAPITest::TearDown();
    }
    int Heard(const char* name) const { return campaign->GetIVariable(name)->i; }

    Framework framework{nullptr};
    qlr::Instance* campaign = nullptr;
};

} // namespace

// A side's own island becomes its stockpile with its mark and "OnStockpileSet"
// once; another side's island is refused with one line and changes nothing;
// none drops the mark and raises "OnStockpileLost" once. Every change marks
// the strategy dirty.
TEST_F(StockpileCampaign, TheStockpileIsChosenRefusedAndGivenUpWithTheCampaignToldOnce)
{
    GameStateRecord services;
    ChosenForTest<PlayerGameState> chosen(services);
    VHPlayer me(1, "Me"), them(2, "Them");
    IslandModel mine("Medusa", "Medusa", ""), theirs("Gorgon", "Gorgon", "");
    mine.SetOwner(&me);
    theirs.SetOwner(&them);
    struct Step {
        const char* what;
        IslandModel* island;
        IslandModel* stockpile;
        bool mineMarked;
        int set, lost;
        size_t lines;
        unsigned dirty;
    };
    const Step steps[] = {
        {"own island", &mine, &mine, true, 1, 0, 0, 1},
        {"another side's island", &theirs, &mine, true, 1, 0, 1, 0},
        {"none", nullptr, nullptr, false, 1, 1, 0, 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        const unsigned dirty = services.dirty;
        LogCapture log;
        me.SelectStockpile(s.island);
        EXPECT_EQ(me.GetStockpile(), s.stockpile);
        EXPECT_EQ(mine.IsStockpile(), s.mineMarked);
        EXPECT_FALSE(theirs.IsStockpile());
        EXPECT_EQ(Heard("set"), s.set);
        EXPECT_EQ(Heard("lost"), s.lost);
        EXPECT_EQ(Lines(log, "!!! Cannot set stockpile for player \"Me\" to island which belongs to \"Them\" !"),
                  s.lines);
        EXPECT_EQ(services.dirty - dirty, s.dirty);
    }
}

// While the map is shown the camera goes to the controlled side's current
// object once its follow delay has run out, and only then: with no delay
// set it stays where the map was scrolled; another side moves nothing.
TEST(PlayerCarrier, TheCameraFollowsTheCurrentObjectOnceItsDelayRunsOut)
{
    class MapGame : public BenchGame {
    public:
        bool IsMapShown() const override { return true; }
    } game;
    StrategyCameraRecord camera;
    ChosenForTest<PlayerStrategyCamera> chosen(camera);
    qlr::RTEntitySource named(nullptr, qlr::CStr("Scout"));
    game::Unit scout(nullptr, &named);
    const RegisteredInstances registered{&scout};
    VHPlayer me(1, "Me"), them(2, "Them");
    me.SetControlled(true);
    for (VHPlayer* player : {&me, &them}) {
        player->BuildAssemblies(ShippedCarrierRows());
        player->SetCurrentObject(&scout, true, false, false);
    }
    camera.tracked.clear();

    struct Step {
        float delay;
        int frames;
        std::vector<std::string> tracked;
    };
    const Step steps[] = {
        {0.0f, 30, {}},
        {0.5f, 29, {}},
        {0.5f, 31, {"1 Scout"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.delay);
        camera.tracked.clear();
        for (VHPlayer* player : {&me, &them})
            player->SetCameraFollowDelay(s.delay);
        for (int frame = 0; frame < s.frames; ++frame) {
            me.Update(1.0f / 60.0f);
            them.Update(1.0f / 60.0f);
        }
        EXPECT_EQ(camera.tracked, s.tracked);
    }
    me.Shutdown();
    them.Shutdown();
}

// With a carrier, the records that had a unit come back: a deployed one
// asks to deploy again, one marked for docking asks to dock, both marked
// restored; a record that had none may be rebuilt again. The current slot
// is selected again, and the carrier's island is the one the game names.
TEST(PlayerCarrier, TheCarrierPutsBackItsUnitsAndTheCurrentSlot)
{
    VHPlayer player(1, "Me");
    player.BuildAssemblies(ShippedCarrierRows());
    game::Unit carrier(nullptr, nullptr), deployed(nullptr, nullptr), docking(nullptr, nullptr);
    const RegisteredInstances registered{&carrier, &deployed, &docking};
    player.SetCarrier(&carrier);
    player.GetAssembly(2)->Adopt(&deployed);
    player.GetAssembly(2)->SetFlags(VHPlayer::RecordDeployMark);
    player.GetAssembly(3)->Adopt(&docking);
    player.GetAssembly(3)->SetFlags(VHPlayer::RecordDockMark);
    player.GetAssembly(4)->SetFlags(EntityBasic::NoResurrect);
    player.SetCurrentAssembly(player.GetAssembly(3));

    player.RestoreUnits();
    const std::uint32_t asked = EntityBasic::Restored | EntityBasic::DeployRequested | EntityBasic::DockRequested;
    EXPECT_EQ(player.GetAssembly(2)->GetFlags() & asked, EntityBasic::Restored | EntityBasic::DeployRequested);
    EXPECT_EQ(player.GetAssembly(3)->GetFlags() & asked, EntityBasic::Restored | EntityBasic::DockRequested);
    EXPECT_FALSE(player.GetAssembly(2)->IsDestroyed());
    EXPECT_EQ(player.GetAssembly(4)->GetFlags() & (asked | EntityBasic::NoResurrect), 0u);

    player.RestoreCarrier();
    EXPECT_EQ(player.GetCurrentUnit(), &docking);

    player.SetCarrierIsland(5);
    EXPECT_EQ(player.GetAssembly(0)->GetIsland(), 5);
    // In the game's state 1 the carrier's island is the game's.
    GameStateRecord state;
    state.stateOne = true;
    {
        ChosenForTest<PlayerGameState> chosen(state);
        player.SetCarrierIsland(6);
    }
    EXPECT_EQ(player.GetAssembly(0)->GetIsland(), 5);

    // Without a carrier nothing is put back.
    VHPlayer bare(2, "Them");
    bare.BuildAssemblies(ShippedCarrierRows());
    bare.GetAssembly(2)->SetFlags(VHPlayer::RecordDeployMark | EntityBasic::Active);
    bare.RestoreUnits();
    EXPECT_EQ(bare.GetAssembly(2)->GetFlags() & asked, 0u);
    for (unsigned slot : {2u, 3u})
        player.GetAssembly(slot)->DetachEntity();
    player.SetCurrentUnit(nullptr);
}

namespace {

const char* const kCarrierWorldScript = R"(
class MyGame extends CGame
{
}
)";

// The style each side's carrier record spawns, a unit template of the
// class Carrier.
constexpr int kCarrierStyle = 2016;

// An island world with a dock point for each side: the first side's names
// the carrier that comes there "Flagship", the second side's none.
const char* const kDockedWorld = "$ent World Mission {\n}\n"
                                 "$ent DockPoint {\n coords \"0 160 0\"\n player \"0\"\n carrier \"Flagship\"\n}\n"
                                 "$ent DockPoint {\n coords \"900 0 0\"\n angle \"90\"\n player \"1\"\n}\n";

// A session without a campaign (the sides "Me" and "Enemy") whose carrier
// records spawn their carriers of the carrier style.
class CarrierFromRecord : public IslandSaveSession {
protected:
    void SetUp() override
    {
        IslandSaveSession::SetUp();
        SetAIManager(&ai);
        ai.SetUnitClassName(kCarrierStyle, "Carrier");
        Definitions("<entdef class=\"World\"/>\n<entdef class=\"IslandModel\"/>\n<entdef class=\"Carrier\"/>\n"
                    "<entdef class=\"DockPoint\">\n <key name=\"coords\" type=\"vector\"/>\n"
                    " <key name=\"angle\" type=\"float\"/>\n <key name=\"player\" type=\"int\"/>\n"
                    " <key name=\"carrier\" type=\"string\"/>\n</entdef>\n");
        ASSERT_TRUE(LoadAndBind(kCarrierWorldScript)) << LogText();
    }
    void TearDown() override
    {
        SetAIManager(nullptr);
        IslandSaveSession::TearDown();
    }
    // The world's carriers (live, in the world's order).
    std::vector<game::Carrier*> Carriers() const
    {
        std::vector<game::Carrier*> found;
        qlr::BaseWorld* world = game->GetActionWorld();
        for (qlr::Entity* e = world ? world->GetNextEntity(nullptr, nullptr) : nullptr; e;
             e = world->GetNextEntity(e, nullptr))
            if (auto* carrier = dynamic_cast<game::Carrier*>(e); carrier && !e->IsDeleted())
                found.push_back(carrier);
        return found;
    }
    // The side's records as the data ships them, its carrier of the
    // carrier style.
    void GiveRecords(VHPlayer& side)
    {
        if (side.GetAssemblyCount() == 0)
            side.BuildAssemblies(ShippedCarrierRows());
        side.GetAssembly(0)->SetStyleId(kCarrierStyle);
    }

    game::GameAIManager ai;
    RecordingUIManager ui;
};

} // namespace

// A new world spawns each side's carrier from its record at the side's dock
// point: the controlled side's takes the dock point's name, both records
// hold their carriers and say so; a save and its load bring the same two
// carriers back, linked to their records, and the load spawns none anew.
TEST_F(CarrierFromRecord, EachSidesCarrierComesFromItsRecordAndStaysLinkedOverASave)
{
    StartIsland(kDockedWorld, &ui, false);
    VHPlayer* me = game->GetPlayer(1);
    VHPlayer* enemy = game->GetPlayer(2);
    ASSERT_NE(me, nullptr);
    ASSERT_NE(enemy, nullptr);
    GiveRecords(*me);
    GiveRecords(*enemy);
    // The world again, now that the sides hold their records.
    game->RequestWorld("worlds/Mission.ent", true);
    ASSERT_TRUE(game->ProcessWorldRequest()) << LogText();

    struct Expected {
        VHPlayer* side;
        const char* name;
        qlr::Vector3 at;
    };
    const Expected sides[] = {{me, "Flagship", qlr::Vector3(0.0f, 160.0f, 0.0f)},
                              {enemy, "", qlr::Vector3(900.0f, 0.0f, 0.0f)}};
    std::map<std::string, unsigned> ids;
    const auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(Carriers().size(), 2u) << "one carrier a side";
        for (const Expected& side : sides) {
            SCOPED_TRACE(side.side->GetName());
            EntityBasic* record = side.side->GetAssembly(0);
            auto* carrier = dynamic_cast<game::Carrier*>(record->GetEntity());
            ASSERT_NE(carrier, nullptr);
            EXPECT_EQ(identity::SerialOf(side.side->GetCarrier()), carrier->GetSerial());
            EXPECT_EQ(identity::SerialOf(carrier->GetOwner()), record->GetSerial());
            EXPECT_TRUE(record->IsActive());
            EXPECT_FALSE(record->IsDestroyed());
            EXPECT_TRUE(side.side->GetSwitch(VHPlayer::SwitchCarrierSpawned));
            EXPECT_EQ(std::string(carrier->GetName() ? carrier->GetName() : ""), side.name);
            EXPECT_LT((carrier->GetOrigin() - side.at).Length(), 1.0f);
            const auto kept = ids.emplace(side.side->GetName(), carrier->GetID()).first;
            EXPECT_EQ(kept->second, carrier->GetID()) << "the carrier the save held";
        }
        qlr::Entity* named = game->GetActionWorld()->FindNamedEntity(qlr::CStr("Flagship"));
        EXPECT_EQ(identity::SerialOf(named), identity::SerialOf(me->GetCarrier()));
    };
    check("spawned");
    EXPECT_EQ(me->GetAssembly(0)->GetSpawnObject(), nullptr) << "the record forgot its dock point";

    SaveInfo record("Medusa", savefix::Date(2026, 1, 1), SAVE_USER, SAVE_RECORD_VERSION, "carrier_check", false);
    ASSERT_TRUE(game->Save(record)) << LogText();
    ASSERT_TRUE(game->LoadGame("carrier_check")) << game->GetMessageText() << LogText();
    check("loaded");
}
