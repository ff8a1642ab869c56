// The command centre: its build range, regeneration by state, who may
// rebuild, capture or hack it, the hand-over of the island's buildings when
// it is built, the scripts' deferred build and hack calls and the
// announcement of a capture.
#include <gtest/gtest.h>

#include <cmath>

#include "ZeveDed/Entities/Buildings/CommandCenter.h"
#include "island_building_bench.h"
#include "support/identity.h"

namespace island_building_test {

class CommandCenterTest : public IslandBuildingTest {
protected:
    std::string Script() const override
    {
        return "int Built;\nint Hacks;\nint Captured;\nint IslandCaptured;\n"
               "class TestCenter extends CommandCenter\n{\n"
               "    void OnBuilt()\n    {\n        Built = Built + 1;\n    }\n"
               "    void OnHack()\n    {\n        Hacks = Hacks + 1;\n    }\n"
               "    void OnCaptured(VHPlayer p)\n    {\n        Captured = Captured + 1;\n    }\n"
               "    void OnIslandCaptured(VHPlayer p)\n    {\n        IslandCaptured = IslandCaptured + 1;\n    }\n}\n"
               "class TestSite extends Building\n{\n}\n";
    }
    game::CommandCenter* Ruin() { return MakeBuilding<game::CommandCenter>("TestCenter", " spawn \"2\"\n"); }
    game::CommandCenter* StandingCenter() { return MakeBuilding<game::CommandCenter>("TestCenter"); }
};

TEST_F(CommandCenterTest, BuildRangeIsStrictAtBothBoundsAndForceOnlyOnASite)
{
    game::CommandCenter* ruin = Ruin();
    game::CommandCenter* standing = StandingCenter();
    ASSERT_TRUE(ruin && standing);
    ASSERT_TRUE(ruin->IsConstructionSite());
    const qlr::Vector3 rest = ruin->GetRestPosition();
    // Distances along a slanted direction: the range is measured in three
    // dimensions, 32 world units to the template unit (2 and 10 here).
    const qlr::Vector3 dir = qlr::Vector3(2.0f, 1.0f, 2.0f) * (1.0f / 3.0f);
    struct Case {
        float distance;
        bool force;
        bool expected;
    } cases[] = {{64.0f, false, false},   {64.5f, false, true},   {200.0f, false, true},
                 {319.5f, false, true},   {320.0f, false, false}, {5000.0f, false, false},
                 {5000.0f, true, true},   {0.0f, true, true}};
    for (const Case& c : cases) {
        const qlr::Vector3 point = rest + dir * c.distance;
        EXPECT_EQ(ruin->IsInBuildRange(point, c.force), c.expected) << c.distance << " force " << c.force;
        EXPECT_FALSE(standing->IsInBuildRange(point, c.force)) << "a standing centre is never a site";
    }
}

TEST_F(CommandCenterTest, RegenerationFollowsTheState)
{
    game::CommandCenter* centre = Ruin();
    ASSERT_NE(centre, nullptr);
    // Any interactive entity regenerates by the game's centre; without one
    // it does not.
    auto entity = Make();
    Island().commandCenter = centre;
    EXPECT_FALSE(centre->SupportsRegeneration()) << "ruin";
    EXPECT_FALSE(entity->CanRegenerate()) << "ruin";
    ASSERT_TRUE(centre->TryCapture(nullptr, Side(1), game::Building::BuildItem));
    std::map<std::uint32_t, bool> seen;
    for (int i = 0; i < 5000 && centre->GetState() != game::Building::Standing; ++i) {
        seen[centre->GetState()] = centre->SupportsRegeneration();
        EXPECT_EQ(entity->CanRegenerate(), centre->SupportsRegeneration()) << centre->GetState();
        centre->Frame(0.1f, 0.1f);
    }
    seen[centre->GetState()] = centre->SupportsRegeneration();
    EXPECT_TRUE(entity->CanRegenerate());
    const std::map<std::uint32_t, bool> expected = {{2, true}, {3, true}, {4, true}, {5, true}, {6, true}, {7, false}};
    EXPECT_EQ(seen, expected);
    Island().commandCenter = nullptr;
    EXPECT_FALSE(entity->CanRegenerate()) << "no centre";
    Island().commandCenter = centre;
    centre->DestroyEntity();
    EXPECT_EQ(centre->GetState(), game::Building::Collapsing);
    EXPECT_FALSE(centre->SupportsRegeneration());
    EXPECT_FALSE(entity->CanRegenerate());
    Island().commandCenter = nullptr;
}

TEST_F(CommandCenterTest, TheCentresOwnerAndHackAnswersReachCallersOfTheBase)
{
    game::CommandCenter* centre = StandingCenter();
    auto* site = MakeBuilding<game::Building>("TestSite", " spawn \"2\"\n");
    ASSERT_TRUE(centre && site);
    // Asked as a building or an interactive entity, the centre answers for
    // itself: both sides at once, whatever its state or owner.
    game::InteractiveEntity* asEntity = centre;
    EXPECT_TRUE(asEntity->IsOwnerLocal());
    EXPECT_TRUE(asEntity->IsOwnerRemote());
    // A plain building counts only while present: a site is neither.
    ASSERT_TRUE(site->IsConstructionSite());
    EXPECT_FALSE(static_cast<game::InteractiveEntity*>(site)->IsOwnerLocal());
    EXPECT_FALSE(static_cast<game::InteractiveEntity*>(site)->IsOwnerRemote());

    // An activator with a use angle and distance makes the centre hackable
    // by a unit of another side that holds the capture item.
    auto activator = Make();
    activator->m_useAngle = 30.0f;
    activator->m_useDistance = 200.0f;
    centre->RegisterActivator(activator.get());
    auto holder = Make();
    holder->SetPlayer(Side(2));
    ASSERT_NE(holder->Equip(0, game::Building::CaptureItem, true), nullptr);
    auto empty = Make();
    empty->SetPlayer(Side(2));
    game::Building* asBuilding = centre;
    EXPECT_TRUE(asBuilding->CanBeHackedBy(holder.get()));
    EXPECT_TRUE(asBuilding->CanBeWorkedBy(holder.get()));
    EXPECT_FALSE(asBuilding->CanBeHackedBy(empty.get()));
    EXPECT_FALSE(asBuilding->CanBeWorkedBy(empty.get()));
    centre->ReleaseActivator();
    EXPECT_FALSE(asBuilding->CanBeHackedBy(holder.get()));
    // A ruined centre is worked by rebuilding only.
    game::CommandCenter* ruin = Ruin();
    ASSERT_NE(ruin, nullptr);
    auto builder = Make();
    ASSERT_NE(builder->Equip(0, game::Building::BuildItem, true), nullptr);
    EXPECT_TRUE(static_cast<game::Building*>(ruin)->CanBeWorkedBy(builder.get()));
    EXPECT_FALSE(static_cast<game::Building*>(ruin)->CanBeWorkedBy(holder.get()));
}

TEST_F(CommandCenterTest, OnlyAUnitWithAConstructionItemRebuildsARuin)
{
    game::CommandCenter* ruin = Ruin();
    game::CommandCenter* standing = StandingCenter();
    ASSERT_TRUE(ruin && standing);
    struct Case {
        int item;
        bool rebuilds;
    } cases[] = {{3218, true}, {3520, true}, {3521, true}, {7028, false}, {501, false}, {0, false}};
    for (const Case& c : cases) {
        auto unit = Make();
        if (c.item) {
            ASSERT_NE(unit->Equip(0, c.item, true), nullptr) << c.item;
        }
        EXPECT_EQ(ruin->CanBeRebuiltBy(unit.get()), c.rebuilds) << c.item;
        EXPECT_FALSE(standing->CanBeRebuiltBy(unit.get())) << c.item;
        EXPECT_FALSE(ruin->CanBeCapturedBy(unit.get()));
        EXPECT_FALSE(standing->CanBeCapturedBy(unit.get()));
    }
}

TEST_F(CommandCenterTest, BuildingItHandsTheTrackedBuildingsToThePlayer)
{
    game::CommandCenter* centre = Ruin();
    auto* site = MakeBuilding<game::Building>("TestSite", " spawn \"2\"\n");
    auto* standing = MakeBuilding<game::Building>("TestSite");
    ASSERT_TRUE(centre && site && standing);
    Island().trackedBuildings = {centre, site, standing};
    // Without a player nothing changes.
    centre->OnBuilt(nullptr, true);
    EXPECT_EQ(IntOf("Built"), 0);
    EXPECT_TRUE(services.built.empty());
    EXPECT_EQ(site->GetState(), game::Building::Ruin);

    ASSERT_TRUE(centre->TryCapture(nullptr, Side(2), game::Building::BuildItem));
    RunToStanding(centre);
    ASSERT_EQ(centre->GetState(), game::Building::Standing);
    EXPECT_EQ(IntOf("Built"), 1);
    ASSERT_EQ(services.built.size(), 1u);
    EXPECT_EQ(services.built[0].type, 1);
    EXPECT_EQ(services.built[0].actionId, game::Building::BuildItem);
    EXPECT_EQ(SideOf(services.built[0].player), 2);
    EXPECT_EQ(SideOf(centre->GetPlayer()), 2);
    // The site starts its construction for the player; the standing one
    // changes hands.
    EXPECT_EQ(site->GetState(), game::Building::Preparing);
    EXPECT_EQ(SideOf(site->GetPendingOwner()), 2);
    EXPECT_EQ(SideOf(standing->GetPlayer()), 2);
    EXPECT_EQ(standing->GetState(), game::Building::Standing);
}

TEST_F(CommandCenterTest, ScriptCallsRunLaterAndCheckTheirState)
{
    game::CommandCenter* ruin = Ruin();
    game::CommandCenter* standing = StandingCenter();
    ASSERT_TRUE(ruin && standing);
    auto builder = Make();
    builder->SetPlayer(Side(2));
    world->AddEntity(builder.get());
    builder->SetID(4242);

    standing->BuildByPlayer(Side(2));
    ruin->BuildWith(builder.get());
    standing->HackByPlayer(nullptr);
    EXPECT_EQ(ruin->GetState(), game::Building::Ruin) << "nothing runs inside the script call";
    islandGame.deferred.Execute();
    EXPECT_EQ(ruin->GetState(), game::Building::Preparing);
    EXPECT_EQ(SideOf(ruin->GetPendingOwner()), 2);
    EXPECT_EQ(standing->GetState(), game::Building::Standing) << "no longer a site: nothing";
    EXPECT_EQ(IntOf("Hacks"), 0) << "a hack without a player does nothing";

    // A hack by a unit that is gone when the call runs does nothing.
    standing->Hack(builder.get());
    world->RemoveEntity(builder.get());
    builder.reset();
    islandGame.deferred.Execute();
    EXPECT_EQ(IntOf("Hacks"), 0);

    standing->HackByPlayer(Side(2));
    islandGame.deferred.Execute();
    EXPECT_EQ(IntOf("Hacks"), 1);
    EXPECT_EQ(SideOf(standing->GetPlayer()), 2);
    ASSERT_EQ(services.built.size(), 1u) << "the island is told of the hack";
    EXPECT_EQ(SideOf(services.built[0].player), 2);
}

TEST_F(CommandCenterTest, EnablingAnnouncesAndACaptureIsToldToCentreAndWorld)
{
    game::CommandCenter* centre = StandingCenter();
    game::CommandCenter* worldEntity = StandingCenter();
    ASSERT_TRUE(centre && worldEntity);
    centre->OnComplexEnabled();
    ASSERT_EQ(Island().announced.size(), 1u);
    EXPECT_EQ(identity::SerialOf(Island().announced[0]), identity::SerialOf(centre));
    centre->SetPlayer(nullptr);
    Island().worldEntity = worldEntity;
    centre->AnnounceCapture();
    // Each is told its own: the centre "OnCaptured", the world entity
    // "OnIslandCaptured".
    EXPECT_EQ(IntOf("Captured"), 1);
    EXPECT_EQ(IntOf("IslandCaptured"), 1);
}

} // namespace island_building_test
