// The units' markers on the strategic map: a holder's marker made in the
// strategy world from its definition, of its record's kind, shown again
// when asked once more, and the marker an interactive entity shows,
// following it and registered with its side, and leaving the game's lists
// when it goes.
#include "session_worlds_fixture.h"

#include "ZeveDed/Entities/Interactive/Units/Unit.h"
#include "ZeveDed/Entities/Records/EntityBasic.h"
#include "ZeveDed/StrategyMap/Exquisite.h"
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
    // A unit record of a kind whose marker has the definition.
    static std::unique_ptr<game::EntityBasic> Record(int definition, int kind = game::EntityBasic::KindRoridu)
    {
        auto record = std::make_unique<game::EntityBasic>(kind, -1);
        record->SetMarkerDefinition(definition);
        return record;
    }
};

} // namespace

TEST_F(UnitMarkers, AHoldersMarkerTakesItsRecordsKindAndIsShownAgainWhenAskedOnceMore)
{
    const struct Case {
        const char* name;
        int holderDefinition;
        int askedDefinition;
        int recordKind;
        bool made;
        int kind;
    } cases[] = {
        {"-1 takes the holder's definition", 5, -1, game::EntityBasic::KindRoridu, true, game::Exquisite::KindVehicle},
        {"a definition given wins", -1, 2, game::EntityBasic::KindRoridu, true, game::Exquisite::KindVehicle},
        {"no definition anywhere: none", -1, -1, game::EntityBasic::KindRoridu, false, 0},
        {"the carrier's record", 3, -1, game::EntityBasic::KindCarrier, true, game::Exquisite::KindCarrier},
        {"a barque's record", 3, -1, game::EntityBasic::KindBarque, true, game::Exquisite::KindBarque},
    };
    for (const Case& c : cases) {
        const auto record = Record(c.holderDefinition, c.recordKind);
        game::GameEntity* made = game->CreateUnitMarker(record.get(), c.askedDefinition);
        auto* marker = dynamic_cast<game::Exquisite*>(made);
        if (!c.made) {
            EXPECT_EQ(made, nullptr) << c.name;
            EXPECT_EQ(record->GetMarker(), nullptr) << c.name;
            continue;
        }
        ASSERT_NE(marker, nullptr) << c.name;
        EXPECT_EQ(marker->GetKind(), c.kind) << c.name;
        EXPECT_EQ(identity::SerialOf(marker->GetWorld()), identity::SerialOf(game->GetStrategyWorld())) << c.name;
        EXPECT_TRUE(marker->IsShown()) << c.name;
        EXPECT_EQ(marker->GetTargetAlpha(), 1.0f) << c.name << ": it fades in";
        EXPECT_EQ(identity::SerialOf(record->GetMarker()), identity::SerialOf(marker)) << c.name;
        EXPECT_EQ(identity::SerialOf(marker->GetSource()), identity::SerialOf(record.get())) << c.name;

        // Hidden, then asked for again: the same marker, shown.
        marker->SetShown(false);
        EXPECT_FALSE(marker->IsShown() && marker->GetTargetAlpha() == 1.0f) << c.name;
        EXPECT_EQ(identity::SerialOf(game->CreateUnitMarker(record.get(), c.askedDefinition)),
                  identity::SerialOf(marker))
            << c.name;
        EXPECT_EQ(marker->GetTargetAlpha(), 1.0f) << c.name;
        marker->Delete();
    }

    // Without a holder, -1 is no definition; another makes a marker of no
    // source.
    EXPECT_EQ(game->CreateUnitMarker(nullptr, -1), nullptr);
    auto* loose = dynamic_cast<game::Exquisite*>(game->CreateUnitMarker(nullptr, 4));
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(loose->GetSource(), nullptr);
    loose->Delete();

    // A holder that goes first leaves its marker without one; a marker that
    // goes first leaves its holder without a marker.
    auto record = Record(1);
    auto* marker = dynamic_cast<game::Exquisite*>(game->CreateUnitMarker(record.get(), -1));
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(identity::SerialOf(dynamic_cast<const game::EntityBasic*>(marker->m_markerOwner)),
              identity::SerialOf(record.get()));
    record.reset();
    EXPECT_EQ(marker->m_markerOwner, nullptr);
    EXPECT_EQ(marker->GetSource(), nullptr);
    marker->Delete();
    record = Record(1);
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
        int definition;
        unsigned traits;
        bool made;
    } cases[] = {
        {"no definition", -1, 0u, false},
        {"trait bit 2", 3, 2u, false},
        {"a unit with a definition", 3, 0u, true},
    };
    for (const Case& c : cases) {
        game::Unit unit(nullptr, nullptr);
        game::EntityBasic record(game::EntityBasic::KindRoridu, -1);
        unit.SetOwner(&record);
        unit.SetTraits(c.traits);
        const size_t before = game->GetNeutralMarkerCount();
        game->SyncUnitMarker(&unit, c.definition);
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
        EXPECT_EQ(marker->GetKind(), game::Exquisite::KindVehicle) << c.name << ": a unit that is no character";
        EXPECT_EQ(identity::SerialOf(marker->GetFollowedEntity()), identity::SerialOf(&unit)) << c.name;
        EXPECT_TRUE(marker->GetMarkerFlags() & game::Exquisite::FlagUnit) << c.name;
        EXPECT_EQ(identity::SerialOf(marker->GetShownEntity()), identity::SerialOf(&unit)) << c.name;
        EXPECT_EQ(game->GetNeutralMarkerCount(), before + 1) << c.name << ": a unit of no side";

        // Synced again: no second marker, registered once more in place.
        game->SyncUnitMarker(&unit, c.definition);
        EXPECT_EQ(identity::SerialOf(dynamic_cast<const qlr::Entity*>(unit.GetMarker())), identity::SerialOf(marker))
            << c.name;
        EXPECT_EQ(game->GetNeutralMarkerCount(), before + 1) << c.name;
        game->DeleteEntity(marker);
        unit.SetOwner(nullptr);
        if (unit.GetWorld())
            unit.GetWorld()->RemoveEntity(&unit);
    }
}

TEST_F(UnitMarkers, AMarkerDeletedOnItsOwnLeavesTheGamesLists)
{
    // Deleted by whatever held it, not by the game: the game's list must
    // not keep it.
    auto* marker = dynamic_cast<game::Exquisite*>(game->CreateUnitMarker(nullptr, 4));
    ASSERT_NE(marker, nullptr);
    const size_t before = game->GetNeutralMarkerCount();
    ASSERT_TRUE(game->RegisterEntity(marker, nullptr));
    EXPECT_EQ(game->GetNeutralMarkerCount(), before + 1);
    marker->Delete();
    EXPECT_EQ(game->GetNeutralMarkerCount(), before);
}
