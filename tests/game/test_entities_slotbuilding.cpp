// The slot building: deployments sent on a route chosen among those near
// the first unit that needed one, "OnDeploy" once a unit's plan ends, the
// warning and the lift closed behind a unit without a route, dock requests
// (refused with radio 66, a client's sent as unit message 7), dockings,
// the serviced units as tracking references, mayhem, the save record and
// the unit randomizer's queued units, built and reported.
#include <gtest/gtest.h>

#include <map>

#include "ZeveDed/Entities/Buildings/SlotBuilding.h"
#include "ZeveDed/Entities/Interactive/Units/HangarBay.h"
#include "ZeveDed/Entities/Interactive/Units/HangarBays.h"
#include "ZeveDed/Entities/Interactive/Units/Unit.h"
#include "ZeveDed/Entities/Parts/Door2.h"
#include "ZeveDed/Entities/Parts/Hangar.h"
#include "ZeveDed/Entities/Records/UnitRandomizerInstance.h"
#include "support/recording_bay_services.h"
#include "ZeveDed/Session/SessionUnitRandomizerServices.h"
#include "island_building_bench.h"
#include "math/qlr_random.h"
#include "support/identity.h"
#include "support/log_capture.h"
#include "support/object_save.h"

namespace island_building_test {

// A unit whose plan the test ends.
class RouteUnit : public game::Unit {
public:
    RouteUnit() : game::Unit(nullptr, nullptr) {}
    int GetTemplateListId() override { return 617; }
    bool HasPlan() override { return planned; }
    bool planned = true;
};

class SlotBuildingTest : public IslandBuildingTest {
protected:
    std::string Script() const override
    {
        return "int Deploys;\nint Docks;\n"
               "class TestSlot extends SlotBuilding\n{\n"
               "    void OnDeploy(GameEntity unit)\n    {\n        Deploys = Deploys + 1;\n    }\n"
               "    void OnDock(GameEntity unit)\n    {\n        Docks = Docks + 1;\n    }\n}\n";
    }
    // Content 9: a ramp bay first, then a lift; content 10: a lift first.
    std::map<std::string, Rows> Tables() const override
    {
        std::map<std::string, Rows> tables = IslandBuildingTest::Tables();
        tables["Item"][3212] = {};
        tables["Item"][3213] = {};
        tables["EntityContent"] = {
            {1, {{"Item", 3213}, {"Content", 9}, {"Order", 0}, {"DoorSpeed", 1.0f}, {"ZLimit", 10.0f}}},
            {2, {{"Item", 3212}, {"Content", 9}, {"Order", 1}, {"DoorSpeed", 1.0f}}},
            {3, {{"Item", 3212}, {"Content", 10}, {"Order", 0}, {"DoorSpeed", 1.0f}}}};
        return tables;
    }
    void SetUp() override
    {
        IslandBuildingTest::SetUp();
        Bays().Reset();
    }
    void TearDown() override
    {
        for (game::GameEntity* part : parts)
            part->Delete();
        parts.clear();
        units.clear();
        Bays().Reset();
        testsupport::RecordingBayServices::Withdraw();
        IslandBuildingTest::TearDown();
    }
    static testsupport::RecordingBayServices& Bays() { return testsupport::RecordingBayServices::Installed(); }
    // A slot building with a hangar over the content's doors.
    game::SlotBuilding* Slot(int content = 9)
    {
        auto* slot = MakeBuilding<game::SlotBuilding>("TestSlot");
        auto* hangar = New<game::Hangar>("Hangar");
        if (!slot || !hangar)
            return nullptr;
        parts.push_back(hangar);
        for (int row = 1; row <= 3; ++row) {
            auto* door = New<game::Door2>("Door2");
            door->SetEntityContentId(row);
            parts.push_back(door);
            hangar->AddDoor(door);
        }
        hangar->BuildBays(content);
        slot->AddHangar(hangar);
        return slot;
    }
    RouteUnit* Unit(const qlr::Vector3& at)
    {
        qlr::BaseWorld* current = qlr::BaseWorld::Current();
        qlr::BaseWorld::MakeCurrent(nullptr);
        units.push_back(std::make_unique<RouteUnit>());
        qlr::BaseWorld::MakeCurrent(current);
        units.back()->SetOrigin(at);
        units.back()->MakeEntityBasic(2);
        EXPECT_TRUE(units.back()->CreateAI(false));
        return units.back().get();
    }

    std::vector<game::GameEntity*> parts;
    std::vector<std::unique_ptr<RouteUnit>> units;
};

TEST_F(SlotBuildingTest, RoutesAreGatheredOnceAroundTheFirstUnit)
{
    game::SlotBuilding* slot = Slot();
    ASSERT_NE(slot, nullptr);
    Island().routes = {{"near", {100.0f, 200.0f, 9000.0f}},
                       {"edge", {100.0f + 640.0f, 200.0f, 0.0f}},
                       {"beyond", {100.0f, 200.0f + 641.0f, 0.0f}}};
    RouteUnit* first = Unit({100.0f, 200.0f, 50.0f});
    RouteUnit* far = Unit({20000.0f, 20000.0f, 0.0f});
    slot->OnBayUnitDeployed(first);
    slot->OnBayUnitDeployed(far);
    EXPECT_EQ(Island().routeQueries, 1u);
    EXPECT_EQ(slot->GetRouteCandidates(), (std::vector<std::string>{"near", "edge"}));
    EXPECT_EQ(identity::SerialsOf(slot->GetPendingDeploys()), identity::SerialsOf({first, far}));
    EXPECT_EQ(identity::SerialsOf(slot->GetServicedUnits()), identity::SerialsOf({first, far}));
    EXPECT_EQ(identity::SerialOf(first->m_servicingBuilding.Get()), identity::SerialOf(slot));
    EXPECT_EQ(first->GetStance(), 3);
    // "OnDeploy" waits for the end of each unit's plan.
    EXPECT_EQ(IntOf("Deploys"), 0);
    slot->FinishEndedDeploys();
    EXPECT_EQ(IntOf("Deploys"), 0);
    far->planned = false;
    slot->FinishEndedDeploys();
    EXPECT_EQ(IntOf("Deploys"), 1);
    EXPECT_EQ(identity::SerialsOf(slot->GetPendingDeploys()), identity::SerialsOf({first}));
    EXPECT_EQ(far->GetStance(), 0) << "not the local player's";
    // A pending unit deleted before its plan ends leaves both lists.
    units.erase(units.begin());
    slot->FinishEndedDeploys();
    EXPECT_EQ(IntOf("Deploys"), 1);
    EXPECT_TRUE(slot->GetPendingDeploys().empty());
    EXPECT_EQ(identity::SerialsOf(slot->GetServicedUnits()), identity::SerialsOf({far}));
}

TEST_F(SlotBuildingTest, WithoutARouteAUnitFinishesAtOnceAndTheRampWarns)
{
    struct Case {
        int content;
        bool warns;
        bool liftCloses;
    } cases[] = {{9, true, false}, {10, false, true}};
    for (const Case& c : cases) {
        game::SlotBuilding* slot = Slot(c.content);
        ASSERT_NE(slot, nullptr);
        LogCapture log;
        const int before = IntOf("Deploys");
        const unsigned queries = Island().routeQueries;
        slot->DeployMarked(0, 3212, 1);
        EXPECT_EQ(slot->GetDeployMark(), 1);
        RouteUnit* unit = Unit({100.0f, 200.0f, 50.0f});
        slot->OnBayUnitDeployed(unit);
        slot->OnBayUnitDeployed(Unit({100.0f, 200.0f, 50.0f}));
        EXPECT_EQ(slot->GetDeployMark(), 0);
        EXPECT_FALSE(slot->HasRandomRoute());
        EXPECT_EQ(Island().routeQueries, queries + 1) << "no second search";
        EXPECT_EQ(IntOf("Deploys"), before + 2);
        EXPECT_TRUE(slot->GetPendingDeploys().empty());
        // Only the marked unit completes a production order.
        ASSERT_FALSE(Bays().completedDeploys.empty());
        EXPECT_EQ(identity::SerialOf(Bays().completedDeploys.back().first), identity::SerialOf(slot));
        EXPECT_EQ(identity::SerialOf(Bays().completedDeploys.back().second), identity::SerialOf(unit));
        std::size_t warnings = 0;
        for (const std::string& line : log.lines)
            warnings += line.find("WARNING: Garage") != std::string::npos;
        EXPECT_EQ(warnings, c.warns ? 2u : 0u) << c.content;
        const game::HangarBay* first = slot->GetHangarBays()->GetBay(0);
        EXPECT_EQ(first->GetState() == game::HangarBay::StateClosing, c.liftCloses) << c.content;
        if (c.liftCloses) {
            EXPECT_EQ(first->GetPending(), game::HangarBay::PendingNone);
        }
    }
    EXPECT_EQ(Bays().completedDeploys.size(), 2u);
}

TEST_F(SlotBuildingTest, DockRequestsAreRefusedSentOrBegun)
{
    islandGame.players[1]->local = true;
    game::SlotBuilding* bare = MakeBuilding<game::SlotBuilding>("TestSlot");
    game::SlotBuilding* slot = Slot();
    ASSERT_TRUE(bare && slot);
    auto unit = Make();
    unit->MakeEntityBasic(2);
    ASSERT_NE(unit->GetOwner(), nullptr);
    auto noRecord = Make();

    EXPECT_FALSE(slot->RequestDock(noRecord.get()));
    EXPECT_TRUE(Island().radio.empty());
    EXPECT_FALSE(bare->RequestDock(unit.get()));
    EXPECT_EQ(Island().radio, std::vector<int>{66});
    // Bay 0's door broken: refused too.
    game::Door2* door = slot->GetHangarBays()->GetBay(0)->GetDoor();
    door->SetHealth(0.0f);
    EXPECT_FALSE(slot->RequestDock(unit.get()));
    EXPECT_EQ(Island().radio, (std::vector<int>{66, 66}));
    door->SetHealth(1.0f);
    // A client sends the request to the server.
    islandGame.client = true;
    EXPECT_TRUE(slot->RequestDock(unit.get()));
    islandGame.client = false;
    ASSERT_EQ(Island().unitMessages.size(), 1u);
    EXPECT_EQ(Island().unitMessages[0].first, 7u);
    EXPECT_EQ(identity::SerialOf(Island().unitMessages[0].second), identity::SerialOf(unit.get()));
    EXPECT_EQ(slot->GetHangarBays()->GetBay(0)->GetState(), game::HangarBay::StateEmpty);
    // The server (or a single game) starts the docking in bay 0.
    EXPECT_TRUE(slot->RequestDock(unit.get()));
    EXPECT_EQ(slot->GetHangarBays()->GetBay(0)->GetState(), game::HangarBay::StateDockOpening);
    EXPECT_EQ(identity::SerialOf(slot->GetHangarBays()->GetBay(0)->GetUnit()), identity::SerialOf(unit.get()));
    slot->GetHangarBays()->EmptyAll();
    // A player not local hears no radio.
    islandGame.players[1]->local = false;
    EXPECT_FALSE(bare->RequestDock(unit.get()));
    EXPECT_EQ(Island().radio.size(), 2u);
}

TEST_F(SlotBuildingTest, DockingAndCaptureReleaseServicedUnits)
{
    game::SlotBuilding* slot = Slot();
    ASSERT_NE(slot, nullptr);
    RouteUnit* a = Unit({100.0f, 200.0f, 50.0f});
    RouteUnit* b = Unit({100.0f, 200.0f, 50.0f});
    RouteUnit* c = Unit({100.0f, 200.0f, 50.0f});
    for (RouteUnit* u : {a, b, c})
        slot->OnBayUnitDeployed(u);
    slot->OnBayUnitDocked(a);
    EXPECT_EQ(IntOf("Docks"), 1);
    EXPECT_EQ(a->m_servicingBuilding.Get(), nullptr);
    EXPECT_EQ(identity::SerialsOf(slot->GetServicedUnits()), identity::SerialsOf({b, c}));
    slot->RemoveServicedUnit(b);
    EXPECT_EQ(b->m_servicingBuilding.Get(), nullptr);
    slot->OnHacked(Side(2), true);
    EXPECT_TRUE(slot->GetServicedUnits().empty());
    EXPECT_EQ(c->m_servicingBuilding.Get(), nullptr);
    // Without a bay set a docking raises nothing.
    game::SlotBuilding* bare = MakeBuilding<game::SlotBuilding>("TestSlot");
    ASSERT_NE(bare, nullptr);
    bare->OnBayUnitDocked(c);
    EXPECT_EQ(IntOf("Docks"), 1);
    EXPECT_FALSE(bare->IsEnabled(0));
    EXPECT_FALSE(bare->IsWorking());
    // A building deleted first leaves its units no dangling link.
    slot->OnBayUnitDeployed(c);
    ASSERT_EQ(identity::SerialOf(c->m_servicingBuilding.Get()), identity::SerialOf(slot));
    made.erase(std::find(made.begin(), made.end(), slot));
    slot->Delete();
    EXPECT_EQ(c->m_servicingBuilding.Get(), nullptr);
}

TEST_F(SlotBuildingTest, AUnitLeavesItsBuildingWhenDestroyedDeletedOrTakenElsewhere)
{
    Island().routes = {{"r1", qlr::Vector3(100.0f, 200.0f, 0.0f)}};
    game::SlotBuilding* first = Slot();
    game::SlotBuilding* second = Slot();
    ASSERT_TRUE(first && second);
    RouteUnit* moved = Unit({100.0f, 200.0f, 50.0f});
    RouteUnit* wrecked = Unit({100.0f, 200.0f, 50.0f});
    RouteUnit* deleted = Unit({100.0f, 200.0f, 50.0f});
    RouteUnit* docked = Unit({100.0f, 200.0f, 50.0f});
    for (RouteUnit* u : {moved, wrecked, deleted, docked})
        first->OnBayUnitDeployed(u);
    ASSERT_EQ(first->GetPendingDeploys().size(), 4u);

    // Deployed from another building: the first one's lists let it go.
    second->OnBayUnitDeployed(moved);
    EXPECT_EQ(identity::SerialOf(moved->m_servicingBuilding.Get()), identity::SerialOf(second));
    // A unit destroyed in the field, and one deleted, leave too; a wreck
    // whose plan ends is no deployment to finish.
    wrecked->OnDestroyed();
    EXPECT_EQ(wrecked->m_servicingBuilding.Get(), nullptr);
    deleted->OnDelete();
    EXPECT_EQ(deleted->m_servicingBuilding.Get(), nullptr);
    EXPECT_EQ(identity::SerialsOf(first->GetServicedUnits()), identity::SerialsOf({docked}));
    EXPECT_EQ(identity::SerialsOf(first->GetPendingDeploys()), identity::SerialsOf({docked}));
    wrecked->planned = false;
    first->FinishEndedDeploys();
    EXPECT_EQ(IntOf("Deploys"), 0);

    // Docked in a bay of another owner: out of the first one's service.
    game::HangarBays* bays = second->GetHangarBays();
    bays->GetBay(1)->DockInstantly(docked);
    EXPECT_EQ(docked->m_servicingBuilding.Get(), nullptr);
    EXPECT_TRUE(first->GetServicedUnits().empty());
    EXPECT_TRUE(first->GetPendingDeploys().empty());
    EXPECT_EQ(identity::SerialsOf(second->GetServicedUnits()), identity::SerialsOf({moved}));
    bays->EmptyBay(1);
}

TEST_F(SlotBuildingTest, MayhemWalksACopyAndSparesCarrierUnits)
{
    game::SlotBuilding* slot = Slot();
    ASSERT_NE(slot, nullptr);
    std::vector<std::unique_ptr<interactive_test::BenchInteractive>> owned;
    for (int i = 0; i < 24; ++i) {
        owned.push_back(Make());
        owned.back()->MakeEntityBasic(2);
        owned.back()->SetPlayer(Side(2));
        Island().islandOwnerEntities.push_back(owned.back().get());
    }
    Island().firstPlayer = Side(1);
    // The same draws, replayed: a hit on a draw of at least 0.5, then the
    // fate of the next draw.
    qlr::SetRandomState(1234u);
    std::vector<int> expected;
    for (std::size_t i = 0; i < owned.size(); ++i)
        expected.push_back(qlr::NextRandomUnit() < 0.5f ? -1 : qlr::NextRandom() % 3);
    qlr::SetRandomState(1234u);
    slot->CauseMayhem();
    std::map<int, int> fates;
    for (std::size_t i = 0; i < owned.size(); ++i) {
        game::InteractiveEntity* e = owned[i].get();
        const bool disabled = (e->GetOwner()->GetFlags() & game::SlotBuilding::RecordDisabled) != 0;
        const bool defected = SideOf(e->GetPlayer()) == 1;
        const bool wrecked = e->GetHealth() <= 0.0f;
        const int fate = disabled ? 0 : defected ? 1 : wrecked ? 2 : -1;
        EXPECT_EQ(fate, expected[i]) << i;
        ++fates[fate];
        if (disabled) {
            EXPECT_EQ(e->GetOwner()->GetFlags() & game::SlotBuilding::RecordHighlight, 0u);
        }
    }
    EXPECT_GT(fates[-1], 0);
    EXPECT_GT(fates[0] + fates[1] + fates[2], 0);
}

TEST_F(SlotBuildingTest, TheRecordKeepsFlagsHangarAndServicedUnits)
{
    game::SlotBuilding* slot = Slot(10);
    ASSERT_NE(slot, nullptr);
    auto* unit = New<game::Unit>("Unit");
    ASSERT_NE(unit, nullptr);
    parts.push_back(unit);
    slot->DeployMarked(0, 3212, 1);
    slot->OnBayUnitDeployed(unit);
    slot->DeployMarked(0, 3212, 1);
    ASSERT_FALSE(slot->HasRandomRoute());
    // The hangar and the unit are saved beside the building (with no
    // record of their own here), so the references name them.
    game::GameEntity* hangar = slot->GetHangar();
    ObjectSave save;
    const qlr::uint tag = qlr::Entity::INSTANCE_TAG;
    ASSERT_TRUE(save.Save<game::GameEntity>({{tag, slot}, {tag, hangar}, {tag, unit}},
                                            [&](qlr::SerializeOutputAdapter& out, game::GameEntity* e) {
                                                if (e == slot)
                                                    slot->Serialize(out);
                                            }));
    auto* fresh = New<game::SlotBuilding>("TestSlot");
    ASSERT_NE(fresh, nullptr);
    made.push_back(fresh);
    ASSERT_TRUE(save.Load<game::GameEntity>({fresh, hangar, unit},
                                            [&](qlr::SerializeInputAdapter& in, game::GameEntity* e) {
                                                if (e == fresh)
                                                    fresh->Serialize(in);
                                            }));
    EXPECT_EQ(fresh->GetDeployMark(), 1);
    EXPECT_FALSE(fresh->HasRandomRoute());
    ASSERT_NE(hangar, nullptr);
    EXPECT_EQ(identity::SerialOf(fresh->GetHangar()), identity::SerialOf(hangar));
    EXPECT_EQ(identity::SerialsOf(fresh->GetServicedUnits()), identity::SerialsOf({unit}));
    EXPECT_EQ(identity::SerialOf(unit->m_servicingBuilding.Get()), identity::SerialOf(fresh));
}

TEST_F(SlotBuildingTest, AUnitPreparedForAQueuedForceIsReportedOnceBuiltAndTheRestQueuedAgain)
{
    game::SlotBuilding* slot = Slot(10);
    ASSERT_NE(slot, nullptr);
    SessionUnitRandomizerServices services;
    game::UnitRandomizerServices::Install(&services);
    using Randomizer = game::UnitRandomizerInstance;
    Randomizer::ClearPendingList();
    // A unit that nothing prepared reports nothing.
    slot->OnBayUnitDeployed(Unit({100.0f, 200.0f, 50.0f}));
    EXPECT_FALSE(slot->IsPreparedUnitReady());
    Randomizer::Force force;
    force.force = 10;
    force.mask = 1;
    force.fraction = 0.5f;
    ASSERT_TRUE(Randomizer::QueueSpawn({slot, nullptr, nullptr}, force));
    EXPECT_EQ(slot->GetPreparedUnit(), Randomizer::UnitTypes[0][0]);
    EXPECT_TRUE(slot->IsPreparedUnitReady());
    ASSERT_EQ(Randomizer::GetPendingList().size(), 1u);
    // Built: the unit's point (no armour, no equipment table) comes off and
    // the rest is prepared at the same building.
    slot->OnBayUnitDeployed(Unit({100.0f, 200.0f, 50.0f}));
    ASSERT_EQ(Randomizer::GetPendingList().size(), 1u);
    EXPECT_EQ(Randomizer::GetPendingList()[0].force.force, 9);
    EXPECT_EQ(identity::SerialOf(Randomizer::GetPendingList()[0].a.Get()), identity::SerialOf(slot));
    EXPECT_TRUE(slot->IsPreparedUnitReady());
    Randomizer::ClearPendingList();
    game::UnitRandomizerServices::Install(nullptr);
}

} // namespace island_building_test
