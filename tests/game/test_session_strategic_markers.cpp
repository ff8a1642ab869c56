// The units' markers on the strategic map: a holder's marker made in the
// strategy world for its kind and island, shown again when asked once more,
// and the marker an interactive entity shows, registered with its side.
#include "session_worlds_fixture.h"

#include "ZeveDed/Entities/Interactive/Units/Unit.h"
#include "ZeveDed/Entities/Records/EntityBasic.h"
#include "ZeveDed/Entities/StandIns/StandInEntities.h"
#include "support/identity.h"

using namespace session_worlds_test;

namespace {

// A new game over the strategy world's island Medusa.
class UnitMarkers : public SessionWorlds {
protected:
    void SetUp() override
    {
        SessionWorlds::SetUp();
        fsfix::Write(folder.File("data/worlds/StrategyWorld.ent"), "$ent World Strategy {\n}\n"
                                                                  "$ent IslandModel Medusa {\n}\n");
        ASSERT_TRUE(game->StartNewGame());
        ASSERT_NE(game->GetStrategyWorld(), nullptr);
    }
    // A unit record of the marker kind at the island.
    static std::unique_ptr<game::EntityBasic> Record(int markerKind, int island)
    {
        auto record = std::make_unique<game::EntityBasic>(game::EntityBasic::KindRoridu, -1);
        record->SetMarkerKind(markerKind);
        record->SetIsland(island);
        return record;
    }
};

} // namespace

TEST_F(UnitMarkers, AHoldersMarkerTakesItsKindAndIslandAndIsShownAgainWhenAskedOnceMore)
{
    const struct Case {
        const char* name;
        int holderKind;
        int askedKind;
        int kind;
    } cases[] = {
        {"-1 takes the holder's kind", 5, -1, 5},
        {"a kind given wins", 5, 2, 2},
        {"no kind anywhere: none", -1, -1, -1},
        {"a kind given for a holder without one", -1, 3, 3},
    };
    for (const Case& c : cases) {
        const auto record = Record(c.holderKind, 7);
        game::GameEntity* made = game->CreateUnitMarker(record.get(), c.askedKind);
        auto* marker = dynamic_cast<game::Exquisite*>(made);
        if (c.kind < 0) {
            EXPECT_EQ(made, nullptr) << c.name;
            EXPECT_EQ(record->GetMarker(), nullptr) << c.name;
            continue;
        }
        ASSERT_NE(marker, nullptr) << c.name;
        EXPECT_EQ(marker->GetKind(), c.kind) << c.name;
        EXPECT_EQ(marker->GetIsland(), 7) << c.name << ": the holder's island";
        EXPECT_EQ(identity::SerialOf(marker->GetWorld()), identity::SerialOf(game->GetStrategyWorld())) << c.name;
        EXPECT_TRUE(marker->IsShown()) << c.name;
        EXPECT_EQ(identity::SerialOf(record->GetMarker()), identity::SerialOf(marker)) << c.name;

        // Hidden, then asked for again: the same marker, shown.
        marker->SetShown(false);
        EXPECT_EQ(identity::SerialOf(game->CreateUnitMarker(record.get(), c.askedKind)), identity::SerialOf(marker))
            << c.name;
        EXPECT_TRUE(marker->IsShown()) << c.name;
        marker->Delete();
    }

    // Without a holder, -1 is no kind; another kind makes a marker of no
    // island.
    EXPECT_EQ(game->CreateUnitMarker(nullptr, -1), nullptr);
    auto* loose = dynamic_cast<game::Exquisite*>(game->CreateUnitMarker(nullptr, 4));
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(loose->GetIsland(), -1);
    loose->Delete();

    // A holder that goes first leaves its marker without one; a marker that
    // goes first leaves its holder without a marker.
    auto record = Record(1, 2);
    auto* marker = dynamic_cast<game::Exquisite*>(game->CreateUnitMarker(record.get(), -1));
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(identity::SerialOf(dynamic_cast<const game::EntityBasic*>(marker->m_markerOwner)),
              identity::SerialOf(record.get()));
    record.reset();
    EXPECT_EQ(marker->m_markerOwner, nullptr);
    marker->Delete();
    record = Record(1, 2);
    {
        game::Exquisite held(nullptr, nullptr);
        record->BindMarker(&held, held.m_markerOwner);
        EXPECT_EQ(identity::SerialOf(record->GetMarker()), identity::SerialOf(&held));
        if (held.GetWorld())
            held.GetWorld()->RemoveEntity(&held);
    }
    EXPECT_EQ(record->GetMarker(), nullptr);
}

TEST_F(UnitMarkers, AnInteractiveEntityGetsItsMarkerOnceAndItIsRegistered)
{
    const struct Case {
        const char* name;
        int kind;
        unsigned traits;
        bool made;
    } cases[] = {
        {"a negative kind", -1, 0u, false},
        {"trait bit 2", 3, 2u, false},
        {"a unit of kind 3", 3, 0u, true},
    };
    for (const Case& c : cases) {
        game::Unit unit(nullptr, nullptr);
        game::EntityBasic record(game::EntityBasic::KindRoridu, -1);
        record.SetIsland(4);
        unit.SetOwner(&record);
        unit.SetTraits(c.traits);
        const size_t before = game->GetNeutralMarkerCount();
        game->SyncUnitMarker(&unit, c.kind);
        auto* marker = dynamic_cast<game::Exquisite*>(unit.GetMarker());
        EXPECT_EQ(marker != nullptr, c.made) << c.name;
        EXPECT_EQ(game->IsMarkerRefreshWanted(), c.made) << c.name;
        if (!marker) {
            EXPECT_EQ(game->GetNeutralMarkerCount(), before) << c.name;
            unit.SetOwner(nullptr);
            if (unit.GetWorld())
                unit.GetWorld()->RemoveEntity(&unit);
            continue;
        }
        EXPECT_EQ(marker->GetKind(), c.kind) << c.name;
        EXPECT_EQ(marker->GetIsland(), 4) << c.name << ": the record's island";
        EXPECT_EQ(identity::SerialOf(marker->GetShownEntity()), identity::SerialOf(&unit)) << c.name;
        EXPECT_EQ(game->GetNeutralMarkerCount(), before + 1) << c.name << ": a unit of no side";

        // Synced again: no second marker, registered once more in place.
        game->SyncUnitMarker(&unit, c.kind);
        EXPECT_EQ(identity::SerialOf(dynamic_cast<const qlr::Entity*>(unit.GetMarker())), identity::SerialOf(marker))
            << c.name;
        EXPECT_EQ(game->GetNeutralMarkerCount(), before + 1) << c.name;
        game->DeleteEntity(marker);
        unit.SetOwner(nullptr);
        if (unit.GetWorld())
            unit.GetWorld()->RemoveEntity(&unit);
    }
}
