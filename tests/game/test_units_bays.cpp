// The hangar and dock bays: the kinds a content's rows make, the lift bay's
// docking time and deployment, the ramp bay's release into the water, the
// events of a tick, the proximity door, the set's record (a run restored in
// the middle, a record of another set refused), the instant forms and a unit
// deleted in its bay.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Entities/Interactive/Units/BayServices.h"
#include "ZeveDed/Entities/Interactive/Units/HangarBay.h"
#include "ZeveDed/Entities/Interactive/Units/HangarBays.h"
#include "ZeveDed/Entities/Interactive/Units/Roridu.h"
#include "ZeveDed/Entities/Parts/Door2.h"
#include "ZeveDed/Entities/Records/EntityBasic.h"
#include "ZeveDed/Entities/Records/EntityBasicClass.h"
#include "ZeveDed/Entities/Parts/Hangar.h"
#include "support/recording_bay_services.h"
#include "ground_vehicle_bench.h"
#include "roridu_bench.h"
#include "support/identity.h"
#include "support/log_capture.h"
#include "support/object_save.h"

namespace unit_test {
namespace {

using game::HangarBay;

// Which bay: told by the serials of the entity that owns it and of its
// door (every bay of the bench has a door of its own).
std::pair<unsigned, unsigned> BayOf(const HangarBay* bay)
{
    if (!bay || !bay->GetSet())
        return {0u, 0u};
    return {identity::SerialOf(bay->GetSet()->GetOwner()), identity::SerialOf(bay->GetDoor())};
}

// The contents of the bench: 900 a lift bay (row 1) and a ramp bay (row 2);
// 901 one row of every Item id and one unknown; 902 a ramp bay listed before
// a lift bay; 903 two lift bays; 904 a quiet ramp bay.
constexpr int LiftContent = 900;
constexpr int KindsContent = 901;
constexpr int RampFirstContent = 902;
constexpr int TwoLiftsContent = 903;
constexpr int QuietContent = 904;

const char* const kBayScript = R"(
string heard;
void Forget()
{
    heard = "";
}
void Launch(EntityBasic record, vector point, float heading)
{
    record.InstantDeploy(point, heading);
}
class EventHangar extends Hangar
{
    void OnGameEvent(string name) { heard = heard + name + ";"; }
}
)";

class BayTest : public GroundVehicleTest {
protected:
    std::string Script() const override { return kBayScript; }
    void SetUp() override
    {
        GroundVehicleTest::SetUp();
        Bays().Reset();
        Use(BayTables());
    }
    // The store's tables, kept for the doors MakeHangar gives.
    void Use(const std::map<std::string, Rows>& t)
    {
        tables = t;
        Store(t);
    }
    std::map<std::string, Rows> tables;
    void TearDown() override
    {
        Bays().Reset();
        testsupport::RecordingBayServices::Withdraw();
        GroundVehicleTest::TearDown();
    }
    static testsupport::RecordingBayServices& Bays() { return testsupport::RecordingBayServices::Installed(); }
    static Rows::value_type Row(int id, int item, int content, const Columns& extra = {})
    {
        Columns columns = {{"Item", float(item)},   {"Content", float(content)},     {"DoorSpeed", 1.0f},
                           {"IdleOnDock", 2.0f},    {"IdleOnDeploy", 1.0f},          {"IdleBeforeDeploy", 0.5f},
                           {"CarrierSlot", -1.0f}};
        for (const auto& [name, value] : extra)
            columns[name] = value;
        return {id, columns};
    }
    static std::map<std::string, Rows> BayTables()
    {
        auto tables = GroundTables();
        tables["Item"][3211] = {};
        tables["Item"][3212] = {};
        tables["Item"][3213] = {};
        tables["Item"][10756] = {};
        tables["Item"][13194] = {};
        tables["Item"][999] = {};
        for (int content : {LiftContent, KindsContent, RampFirstContent, TwoLiftsContent, QuietContent})
            tables["Content"][content] = {};
        tables["EntityContent"] = Rows{
            Row(1, 3212, LiftContent, {{"Order", 0.0f}, {"DeploySpeedLimit", 20.0f}}),
            Row(2, 3213, LiftContent, {{"Order", 1.0f}, {"ZLimit", 50.0f}, {"DeploySpeedLimit", 30.0f}}),
            Row(10, 3211, KindsContent),
            Row(11, 3212, KindsContent),
            Row(12, 3213, KindsContent),
            Row(13, 10756, KindsContent),
            Row(14, 13194, KindsContent),
            Row(15, 999, KindsContent),
            // Both dock in the same tick of a second: the lift draws in
            // over √2 s and the ramp ends its movement after 2.5 s.
            Row(20, 3213, RampFirstContent, {{"DoorSpeed", 0.0f}, {"IdleOnDock", 1.0f}, {"IdleOnDeploy", 2.5f}}),
            Row(21, 3212, RampFirstContent,
                {{"DoorSpeed", 0.0f}, {"IdleOnDock", 1.0f}, {"IdleBeforeDeploy", 0.0f}}),
            Row(30, 3212, TwoLiftsContent),
            Row(31, 3212, TwoLiftsContent),
            Row(40, 13194, QuietContent),
        };
        return tables;
    }

    // A hangar whose events the script hears, with a door for every row of
    // the content (each at the origin, turned to the heading) and its bays.
    game::Hangar* MakeHangar(int content, float doorHeading = 0.0f)
    {
        auto* hangar = New<game::Hangar>("EventHangar");
        EXPECT_NE(hangar, nullptr);
        for (const auto& [id, columns] : tables["EntityContent"]) {
            if (int(columns.at("Content")) != content)
                continue;
            auto* door = New<game::Door2>("Door2");
            door->SetEntityContentId(id);
            Place(*door, qlr::Vector3(0.0f, 0.0f, 0.0f), doorHeading);
            hangar->AddDoor(door);
        }
        hangar->BuildBays(content);
        return hangar;
    }
    static void Place(qlr::Entity& entity, const qlr::Vector3& at, float heading)
    {
        const float r = heading * 3.14159265f / 180.0f;
        qlr::Matrix43 m(true);
        m.m[0] = qlr::Vector3(std::cos(r), std::sin(r), 0.0f);
        m.m[1] = qlr::Vector3(-std::sin(r), std::cos(r), 0.0f);
        m.m[3] = at;
        entity.SetMatrix(m);
    }
    // Ticks until the bay reaches the state (false after a minute).
    static bool TickUntil(game::Hangar& hangar, HangarBay& bay, int state, float dt = 0.1f)
    {
        for (int i = 0; i < 600 && bay.GetState() != state; ++i)
            hangar.UpdateBays(dt);
        return bay.GetState() == state;
    }
    std::string Heard()
    {
        const std::string text = TextOf("heard");
        return text == "<null>" ? "" : text;
    }
};

TEST_F(BayTest, EachItemIdMakesItsKindAndAnUnknownOneNone)
{
    game::Hangar* hangar = MakeHangar(KindsContent);
    game::HangarBays* bays = game::HangarBays::Of(*hangar);
    ASSERT_EQ(bays->GetBayCount(), 5) << "the row of item 999 makes no bay";
    struct Case {
        int kind;
        bool lift;
        bool ramp;
    };
    const Case cases[] = {{HangarBay::KindPlain, false, false},
                          {HangarBay::KindLift, true, false},
                          {HangarBay::KindRamp, false, true},
                          {HangarBay::KindRamp, false, true},
                          {HangarBay::KindQuietRamp, false, false}};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(bays->GetBay(i)->GetKind(), cases[i].kind);
        EXPECT_EQ(bays->GetBay(i)->IsLift(), cases[i].lift);
        EXPECT_EQ(bays->GetBay(i)->IsRamp(), cases[i].ramp);
        EXPECT_NE(bays->GetBay(i)->GetDoor(), nullptr) << "the door of its row";
    }
    EXPECT_EQ(bays->GetBay(0)->GetOrder(), -1) << "a plain bay takes nothing of its row";
}

TEST_F(BayTest, TheSetsGuardsAnswerAtTheirBounds)
{
    game::Hangar* hangar = MakeHangar(LiftContent);
    game::HangarBays* bays = game::HangarBays::Of(*hangar);
    EXPECT_EQ(bays->GetMaxSpeedLimit(), 30.0f) << "the first bay's limit never counts";
    bays->GetBay(0)->GetDoor()->SetHealth(0.0f);
    EXPECT_FALSE(bays->IsBayEnabled(-1)) << "-1 answers for bay 0";
    EXPECT_TRUE(bays->IsBayEnabled(1));
    EXPECT_EQ(bays->GetRequestedItem(7), -1);
    EXPECT_FALSE(bays->IsReadyToProduce(7));
    EXPECT_EQ(bays->GetLaunchPoint(-1, true).z, 0.0f);
    EXPECT_EQ(bays->GetLaunchPoint(0, true).z, game::HangarBays::LiftRaise) << "a lift's raised point";
    EXPECT_EQ(bays->GetLaunchPoint(1, true).z, 0.0f) << "a ramp is never raised";

    game::Hangar* single = MakeHangar(QuietContent);
    EXPECT_EQ(game::HangarBays::Of(*single)->GetMaxSpeedLimit(), 0.0f);

    // Eleven rows: the set keeps nine bays, says so, and GetBay stops at 8.
    auto changed = BayTables();
    for (int i = 0; i < 10; ++i)
        changed["EntityContent"][100 + i] = Row(100 + i, 3212, QuietContent).second;
    Use(changed);
    game::HangarBays ten(false, nullptr);
    LogCapture log;
    ten.BuildFromTemplates(QuietContent);
    ASSERT_EQ(ten.GetBayCount(), game::HangarBays::MaxSlots);
    EXPECT_NE(ten.GetBay(8), nullptr);
    EXPECT_EQ(ten.GetBay(9), nullptr);
    ASSERT_FALSE(log.lines.empty());
    EXPECT_EQ(log.lines.back(),
              "3 !!! Bays of content " + std::to_string(QuietContent) + ": more than 9 bays, the rest are left out");
    EXPECT_EQ(ten.AddSlot(std::make_unique<HangarBay>(nullptr, nullptr, nullptr, nullptr)), -1);
    game::HangarBays empty(false, nullptr);
    EXPECT_EQ(empty.AddSlot(std::make_unique<HangarBay>(nullptr, nullptr, nullptr, nullptr)), 0);
    EXPECT_EQ(empty.AddSlot(std::make_unique<HangarBay>(nullptr, nullptr, nullptr, nullptr)), 1);
}

TEST(BayStates, LaunchingTakingInAndRequestsFollowTheState)
{
    struct Case {
        int state;
        bool launching, takingIn;
        int pendingAfterDock;
    } cases[] = {
        {0, false, false, 8},  {1, false, false, 8}, {2, false, false, 8}, {3, true, false, 14},
        {4, true, false, 8},   {5, true, false, 8},  {6, true, false, 8},  {7, false, false, 8},
        {8, false, true, 8},   {9, false, true, 8},  {10, false, true, 8}, {11, false, true, 8},
        {12, false, false, 8}, {13, false, false, 8},
    };
    for (const Case& c : cases) {
        HangarBay bay(nullptr, nullptr, nullptr, nullptr);
        bay.SetState(c.state);
        EXPECT_EQ(bay.IsLaunching(), c.launching) << c.state;
        EXPECT_EQ(bay.IsTakingIn(), c.takingIn) << c.state;
        bay.SetPending(HangarBay::PendingNone);
        bay.RequestDock();
        EXPECT_EQ(bay.GetPending(), c.pendingAfterDock) << c.state;
        bay.RequestDeploy();
        EXPECT_EQ(bay.GetPending(), HangarBay::PendingEmpty) << c.state;
        EXPECT_EQ(bay.GetState(), c.state) << "requests leave the state";
    }
}

TEST_F(BayTest, ALiftDrawsAnAircraftInOverATimeOfItsDistanceAndTurn)
{
    struct Case {
        float distance;
        float heading;
        float factor;
    };
    // The bay's heading is 0: a heading of -120 is a turn of +120 to it.
    const Case cases[] = {{100.0f, -120.0f, std::sqrt(4.5f)}, {150.0f, 120.0f, std::sqrt(5.0f)}, {50.0f, 0.0f, std::sqrt(2.0f)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        game::Hangar* hangar = MakeHangar(LiftContent);
        game::HangarBays* bays = game::HangarBays::Of(*hangar);
        HangarBay& lift = *bays->GetBay(0);
        // A unit of the storage: kept in the bay once docked.
        auto record = std::make_unique<game::EntityBasic>(game::EntityBasic::KindRizir, -1);
        auto unit = MakeUnit();
        record->SetSlot(2);
        record->Adopt(unit.get());
        Place(*unit, qlr::Vector3(c.distance, 0.0f, 0.0f), c.heading);
        ASSERT_TRUE(bays->BeginDock(0, unit.get()));
        EXPECT_EQ(lift.GetState(), HangarBay::StateDockOpening);
        EXPECT_EQ(lift.GetDoor()->m_doorState, game::Door2::CLOSED) << "the dock start leaves the door";
        ASSERT_TRUE(TickUntil(*hangar, lift, HangarBay::StateDockRunning));
        EXPECT_NEAR(lift.GetSpan(), 2.0f * c.factor, 1e-4f);
        ASSERT_TRUE(TickUntil(*hangar, lift, HangarBay::StateHeld));
        EXPECT_EQ(identity::SerialOf(lift.GetUnit()), identity::SerialOf(unit.get()));
        ASSERT_NE(lift.GetDoor(), nullptr);
        EXPECT_EQ(BayOf(unit->GetCurrentBay()), BayOf(&lift));
        EXPECT_NEAR(unit->GetOrigin().x, 0.0f, 1e-4f) << "held at the anchor";
    }
}

TEST_F(BayTest, ALiftDeploymentRunsStatesThreeToSevenAndReleasesTheUnit)
{
    game::Hangar* hangar = MakeHangar(LiftContent);
    game::HangarBays* bays = game::HangarBays::Of(*hangar);
    HangarBay& lift = *bays->GetBay(0);
    auto unit = MakeUnit();
    bays->SetRequestedItem(0, 77);
    bays->BeginDeploy(0, unit.get());
    EXPECT_EQ(bays->GetRequestedItem(0), -1) << "the request is taken";
    EXPECT_TRUE(bays->IsWorking());
    std::vector<int> states = {lift.GetState()};
    for (int i = 0; i < 100 && lift.GetState() != HangarBay::StateDeployed; ++i) {
        hangar->UpdateBays(0.1f);
        if (states.back() != lift.GetState())
            states.push_back(lift.GetState());
    }
    EXPECT_EQ(states, (std::vector<int>{3, 4, 5, 6, 7}));
    EXPECT_EQ(lift.GetUnit(), nullptr) << "released";
    EXPECT_EQ(unit->GetCurrentBay(), nullptr);
    EXPECT_FALSE(bays->IsWorking());
    EXPECT_EQ(Heard(), "rizirdeploy;");
}

TEST_F(BayTest, ARampBayReleasesItsVehicleIntoTheWaterAtZLimit)
{
    auto changed = BayTables();
    changed["EntityContent"][2]["ZOffset"] = 10.0f;
    Use(changed);
    game::Hangar* hangar = MakeHangar(LiftContent);
    game::HangarBays* bays = game::HangarBays::Of(*hangar);
    HangarBay& ramp = *bays->GetBay(1);
    auto roridu = MakeVehicle<SoundingUnitOf<game::Roridu>>(6);
    bays->BeginDeploy(1, roridu.get());
    EXPECT_NEAR(roridu->GetOrigin().z, 10.0f, 1e-4f) << "placed at the hold point";
    EXPECT_FALSE(roridu->IsInWater());
    ASSERT_TRUE(TickUntil(*hangar, ramp, HangarBay::StateDeployRunning));
    EXPECT_EQ(ramp.GetUnit(), nullptr) << "released as the door opened";
    EXPECT_NEAR(roridu->GetOrigin().z, 50.0f, 1e-4f);
    EXPECT_TRUE(roridu->IsInWater());
    EXPECT_EQ(Heard(), "roridudeploy;");
}

TEST_F(BayTest, EventsArePostedOncePerTickInTheirOwnOrder)
{
    // Two lifts starting their deployments in one tick: one event.
    game::Hangar* lifts = MakeHangar(TwoLiftsContent);
    auto first = MakeUnit();
    auto second = MakeUnit();
    game::HangarBays::Of(*lifts)->BeginDeploy(0, first.get());
    game::HangarBays::Of(*lifts)->BeginDeploy(1, second.get());
    lifts->UpdateBays(0.1f);
    EXPECT_EQ(Heard(), "rizirdeploy;");

    // A ramp (bay 0) and a lift (bay 1) finishing their dockings in one
    // tick: the aircraft's event first.
    Run("Forget");
    game::Hangar* mixed = MakeHangar(RampFirstContent);
    game::HangarBays* bays = game::HangarBays::Of(*mixed);
    auto vehicle = MakeUnit();
    auto aircraft = MakeUnit();
    ASSERT_TRUE(bays->BeginDock(0, vehicle.get()));
    ASSERT_TRUE(bays->BeginDock(1, aircraft.get()));
    std::vector<std::string> perTick;
    for (int i = 0; i < 8; ++i) {
        mixed->UpdateBays(1.0f);
        perTick.push_back(Heard());
    }
    EXPECT_EQ(perTick[3], "") << "nothing before both are drawn in";
    EXPECT_EQ(perTick[4], "rizirdock;roridudock;");
    EXPECT_EQ(perTick.back(), "rizirdock;roridudock;") << "and nothing after";
}

TEST_F(BayTest, TheProximityDoorOpensForTheAssignedUnitOnlyInFullControl)
{
    auto changed = BayTables();
    changed["EntityContent"][1]["CarrierSlot"] = 0.0f;
    Use(changed);
    struct Case {
        const char* what;
        bool full;
        float distance;
        int from;
        int to;
    };
    const Case cases[] = {
        {"near, full control", true, 1000.0f, HangarBay::StateEmpty, HangarBay::StateOpening},
        {"near, not full control", false, 1000.0f, HangarBay::StateEmpty, HangarBay::StateEmpty},
        {"far", true, 1300.0f, HangarBay::StateEmpty, HangarBay::StateEmpty},
        {"deployed and far", false, 1300.0f, HangarBay::StateDeployed, HangarBay::StateClosing},
        {"deployed and near", true, 1000.0f, HangarBay::StateDeployed, HangarBay::StateDeployed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game::Hangar* hangar = MakeHangar(LiftContent);
        hangar->SetPlayer(game.players[1]->object);
        HangarBay& lift = *game::HangarBays::Of(*hangar)->GetBay(0);
        auto unit = MakeUnit();
        auto& record = game.players[1]->storage[0];
        record = std::make_unique<game::EntityBasic>(game::EntityBasic::KindRizir, -1);
        record->SetSlot(0);
        record->SetFlags(game::EntityBasic::FlagActive);
        record->Adopt(unit.get());
        // Far on the ground, close in height: only the horizontal distance
        // counts.
        Place(*unit, qlr::Vector3(c.distance, 0.0f, 3000.0f), 0.0f);
        Bays().controlModeFull = c.full;
        if (c.from == HangarBay::StateDeployed) {
            // Deployed: the door stands open.
            lift.GetDoor()->SetMoveTime(0.0f);
            lift.GetDoor()->Open();
        }
        lift.SetState(c.from);
        hangar->UpdateBays(0.1f);
        EXPECT_EQ(lift.GetState(), c.to);
    }
}

TEST_F(BayTest, ASaveInTheMiddleOfALiftRunFinishesWithTheSameTimeLeft)
{
    game::Hangar* hangar = MakeHangar(LiftContent);
    HangarBay& lift = *game::HangarBays::Of(*hangar)->GetBay(0);
    auto unit = MakeUnit();
    game::HangarBays::Of(*hangar)->BeginDeploy(0, unit.get());
    ASSERT_TRUE(TickUntil(*hangar, lift, HangarBay::StateDeployRunning));
    hangar->UpdateBays(0.1f);
    hangar->UpdateBays(0.1f);
    const float timer = lift.GetTimer();
    ASSERT_GT(timer, 0.0f);

    ObjectSave save;
    std::vector<qlr::Entity*> doors;
    for (game::Door2* door : game::HangarBays::Of(*hangar)->GetDoors())
        doors.push_back(door);
    std::vector<ObjectSave::Entry<qlr::Entity>> entries = {{1, unit.get()}, {2, doors[0]}, {3, doors[1]}, {4, hangar}};
    ASSERT_TRUE(save.Save<qlr::Entity>(entries, [](qlr::SerializeOutputAdapter& out, qlr::Entity* e) {
        if (auto* h = dynamic_cast<game::Hangar*>(e))
            h->WriteBays(out);
    }));

    game::Hangar* restored = New<game::Hangar>("EventHangar");
    bool read = false;
    ASSERT_TRUE(save.Load<qlr::Entity>({unit.get(), doors[0], doors[1], restored},
                                       [&](qlr::SerializeInputAdapter& in, qlr::Entity* e) {
                                           if (auto* h = dynamic_cast<game::Hangar*>(e))
                                               read = h->ReadBays(in);
                                       }));
    ASSERT_TRUE(read);
    HangarBay& again = *game::HangarBays::Of(*restored)->GetBay(0);
    EXPECT_EQ(again.GetState(), HangarBay::StateDeployRunning);
    EXPECT_EQ(again.GetTimer(), timer);
    EXPECT_EQ(identity::SerialOf(again.GetUnit()), identity::SerialOf(unit.get()));
    ASSERT_NE(again.GetDoor(), nullptr);
    EXPECT_EQ(BayOf(unit->GetCurrentBay()), BayOf(&again));

    int ticksLeft = 0;
    while (again.GetState() == HangarBay::StateDeployRunning && ticksLeft < 100) {
        restored->UpdateBays(0.1f);
        ++ticksLeft;
    }
    int originalLeft = 0;
    while (lift.GetState() == HangarBay::StateDeployRunning && originalLeft < 100) {
        hangar->UpdateBays(0.1f);
        ++originalLeft;
    }
    EXPECT_EQ(ticksLeft, originalLeft);
}

TEST_F(BayTest, ASavedSetOfOtherBaysIsRefusedNamingItsOwner)
{
    game::Hangar* hangar = MakeHangar(LiftContent);
    ObjectSave save;
    std::vector<ObjectSave::Entry<qlr::Entity>> entries = {{1, hangar}};
    ASSERT_TRUE(save.Save<qlr::Entity>(entries, [](qlr::SerializeOutputAdapter& out, qlr::Entity* e) {
        static_cast<game::Hangar*>(e)->WriteBays(out);
    }));

    struct Case {
        const char* what;
        void (*change)(std::map<std::string, Rows>&);
    };
    const Case cases[] = {
        {"a surplus bay record", [](std::map<std::string, Rows>& t) { t["EntityContent"].erase(2); }},
        {"a bay of another kind", [](std::map<std::string, Rows>& t) { t["EntityContent"][1]["Item"] = 3211.0f; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto changed = BayTables();
        c.change(changed);
        Use(changed);
        game::Hangar* target = New<game::Hangar>("EventHangar");
        LogCapture log;
        bool read = true;
        save.Load<qlr::Entity>({target}, [&](qlr::SerializeInputAdapter& in, qlr::Entity* e) {
            read = static_cast<game::Hangar*>(e)->ReadBays(in);
        });
        EXPECT_FALSE(read);
        ASSERT_FALSE(log.lines.empty());
        EXPECT_NE(log.lines.back().find("Bays of EventHangar"), std::string::npos) << log.lines.back();
    }
}

TEST_F(BayTest, OnlyLiftAndRampBaysDockAtOnce)
{
    game::Hangar* hangar = MakeHangar(KindsContent);
    game::HangarBays* bays = game::HangarBays::Of(*hangar);
    struct Case {
        int bay;
        bool docks;
    };
    for (const Case& c : {Case{0, false}, Case{1, true}, Case{2, true}, Case{4, false}}) {
        SCOPED_TRACE(c.bay);
        auto unit = MakeUnit();
        HangarBay& bay = *bays->GetBay(c.bay);
        bay.DockInstantly(unit.get());
        EXPECT_EQ(bay.GetState(), c.docks ? HangarBay::StateSettling : HangarBay::StateEmpty);
        // The unit has no storage slot: it is queued for removal and not kept.
        EXPECT_EQ(Bays().removals.size(), c.docks ? 1u : 0u);
        EXPECT_EQ(bay.GetUnit(), nullptr);
        Bays().removals.clear();
    }
}

TEST_F(BayTest, AUnitDeletedInItsBayFreesTheBay)
{
    game::Hangar* hangar = MakeHangar(LiftContent);
    game::HangarBays* bays = game::HangarBays::Of(*hangar);
    auto record = std::make_unique<game::EntityBasic>(game::EntityBasic::KindRizir, -1);
    auto unit = MakeUnit();
    record->SetSlot(2);
    record->Adopt(unit.get());
    bays->PlaceDocked(0, unit.get());
    HangarBay& lift = *bays->GetBay(0);
    ASSERT_EQ(identity::SerialOf(lift.GetUnit()), identity::SerialOf(unit.get()));
    hangar->UpdateBays(0.1f);
    EXPECT_EQ(lift.GetState(), HangarBay::StateHeld);
    unit.reset();
    EXPECT_EQ(lift.GetUnit(), nullptr);
    EXPECT_EQ(lift.GetState(), HangarBay::StateEmpty);
    auto next = MakeUnit();
    bays->BeginDeploy(0, next.get());
    hangar->UpdateBays(0.1f);
    EXPECT_EQ(lift.GetState(), HangarBay::StateDeployReleasing) << "the bay serves the next unit";
}

TEST_F(BayTest, TheScriptsLaunchARecordsUnitAtOnceFromItsBay)
{
    game::Hangar* hangar = MakeHangar(LiftContent);
    game::HangarBays* bays = game::HangarBays::Of(*hangar);
    game::EntityBasic record(game::EntityBasic::KindRizir, -1);
    ASSERT_NE(identity::SerialOf(&record), 0u);
    ASSERT_EQ(identity::SerialOf(game::EntityBasicClass::Hand(&record)), identity::SerialOf(&record)) << LogText();
    auto launch = [&](float x) {
        const float point[3] = {x, 20.0f, 0.0f};
        return context->CallFunction("Launch", static_cast<qlr::Instance*>(&record), point, 90.0) != nullptr;
    };
    // Neither an entity nor a bay: nothing happens.
    ASSERT_TRUE(launch(10.0f)) << LogText();
    auto unit = MakeUnit();
    record.SetSlot(2);
    record.Adopt(unit.get());
    ASSERT_TRUE(launch(10.0f));
    EXPECT_EQ(record.GetFlags() & (game::EntityBasic::Active | game::EntityBasic::Launched | game::EntityBasic::InBay | game::EntityBasic::Launching), 0u) << "a unit outside every bay stays";

    bays->PlaceDocked(0, unit.get());
    HangarBay& lift = *bays->GetBay(0);
    hangar->UpdateBays(0.1f);
    ASSERT_EQ(lift.GetState(), HangarBay::StateHeld);
    ASSERT_TRUE(launch(10.0f)) << LogText();
    EXPECT_EQ(record.GetFlags() & (game::EntityBasic::Active | game::EntityBasic::Launched | game::EntityBasic::InBay | game::EntityBasic::Launching), game::EntityBasic::Active | game::EntityBasic::Launched)
        << "launched and out of the bay";
    EXPECT_NEAR(unit->GetOrigin().x, 10.0f, 1e-3f) << "placed at the given point";
    EXPECT_NEAR(unit->GetOrigin().y, 20.0f, 1e-3f);
    unit->SetOwner(nullptr);
    record.Unbind();
}

TEST_F(BayTest, ACarriersRecordKeepsItsBaySetWithItsDoorsAndUnits)
{
    auto* carrier = New<game::Carrier>("Carrier");
    ASSERT_NE(carrier, nullptr);
    game::HangarBays* bays = carrier->MakeBays();
    std::vector<qlr::Entity*> doors;
    for (int id : {1, 2}) {
        auto* door = New<game::Door2>("Door2");
        door->SetEntityContentId(id);
        bays->AddDoor(door);
        doors.push_back(door);
    }
    bays->BuildFromTemplates(LiftContent);
    carrier->m_bayNumber = 1;
    auto record = std::make_unique<game::EntityBasic>(game::EntityBasic::KindRizir, -1);
    auto unit = MakeUnit();
    record->SetSlot(2);
    record->Adopt(unit.get());
    bays->PlaceDocked(0, unit.get());
    ASSERT_EQ(identity::SerialOf(bays->GetBay(0)->GetUnit()), identity::SerialOf(unit.get()));

    // The carrier's whole record, its doors and its docked unit saved as
    // objects of one save and read back into a fresh carrier.
    ObjectSave save;
    std::vector<ObjectSave::Entry<qlr::Entity>> entries = {
        {1, unit.get()}, {2, doors[0]}, {3, doors[1]}, {4, carrier}};
    ASSERT_TRUE(save.Save<qlr::Entity>(entries, [&](qlr::SerializeOutputAdapter& out, qlr::Entity* e) {
        if (e == carrier)
            carrier->Serialize(out);
    }));
    auto* restored = New<game::Carrier>("Carrier");
    ASSERT_NE(restored, nullptr);
    bool readError = true;
    ASSERT_TRUE(save.Load<qlr::Entity>({unit.get(), doors[0], doors[1], restored},
                                       [&](qlr::SerializeInputAdapter& in, qlr::Entity* e) {
                                           if (e == restored) {
                                               restored->Serialize(in);
                                               readError = in.HasReadError();
                                           }
                                       }));
    ASSERT_FALSE(readError);
    game::HangarBays* again = game::HangarBays::Of(*restored);
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(identity::SerialOf(again->GetOwner()), identity::SerialOf(restored)) << "the fresh carrier's own set";
    EXPECT_TRUE(again->IsCarrier());
    EXPECT_EQ(restored->m_bayNumber, 1);
    ASSERT_EQ(again->GetBayCount(), bays->GetBayCount());
    ASSERT_EQ(again->GetDoors().size(), 2u);
    EXPECT_EQ(identity::SerialOf(again->GetDoors()[0]), identity::SerialOf(doors[0]));
    EXPECT_EQ(identity::SerialOf(again->GetDoors()[1]), identity::SerialOf(doors[1]));
    EXPECT_EQ(identity::SerialOf(again->GetBay(0)->GetUnit()), identity::SerialOf(unit.get()));
    EXPECT_EQ(again->GetBay(0)->GetState(), bays->GetBay(0)->GetState());
}

TEST_F(BayTest, AUnitIsNearItsDockingBayWithinReachAndHeight)
{
    auto* carrier = New<game::Carrier>("Carrier");
    ASSERT_NE(carrier, nullptr);
    game::HangarBays* bays = carrier->MakeBays();
    EXPECT_TRUE(bays->IsCarrier());
    for (int id : {1, 2}) {
        auto* door = New<game::Door2>("Door2");
        door->SetEntityContentId(id);
        bays->AddDoor(door);
    }
    bays->BuildFromTemplates(LiftContent);
    ASSERT_NE(carrier->GetHangarBays(), nullptr);
    EXPECT_EQ(identity::SerialOf(carrier->GetHangarBays()->GetOwner()), identity::SerialOf(carrier));
    EXPECT_EQ(identity::SerialsOf(carrier->GetHangarBays()->GetDoors()), identity::SerialsOf(bays->GetDoors()));
    EXPECT_EQ(carrier->GetHangarBays()->GetDoors().size(), 2u);
    struct Case {
        const char* what;
        int kind;
        unsigned slot;
        qlr::Vector3 at;
        bool water;
        bool near;
    };
    const int rizir = game::EntityBasic::KindRizir;
    const int roridu = game::EntityBasic::KindRoridu;
    const Case cases[] = {
        {"the lift's raised point", rizir, 0, qlr::Vector3(0.0f, 0.0f, 512.0f + 319.0f), false, true},
        {"at the reach", rizir, 0, qlr::Vector3(320.0f, 0.0f, 512.0f), false, false},
        {"within reach", rizir, 0, qlr::Vector3(319.0f, 0.0f, 512.0f), false, true},
        {"a ramp's point is not raised", rizir, 1, qlr::Vector3(0.0f, 300.0f, 0.0f), false, true},
        {"no bay for the slot", rizir, 4, qlr::Vector3(0.0f, 0.0f, 0.0f), false, false},
        {"a Roridu 320 off the water", roridu, 1, qlr::Vector3(0.0f, 0.0f, 0.0f), true, true},
        {"a Roridu further off the water", roridu, 1, qlr::Vector3(0.0f, 0.0f, -1.0f), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game.hasWater = c.water;
        game.waterLevel = 320.0f;
        auto record = std::make_unique<game::EntityBasic>(c.kind, -1);
        auto unit = MakeUnit();
        record->SetSlot(c.slot);
        record->Adopt(unit.get());
        Place(*unit, c.at, 0.0f);
        EXPECT_EQ(unit->IsNearDockingBay(carrier), c.near);
    }
}

// A Roridu used on its carrier asks its own bay test: near its bay the
// carrier is asked to dock it at once; a quiet use anywhere else does
// nothing.
TEST_F(BayTest, ARoriduUsedOnItsCarrierDocksAtOnceOnlyNearItsBay)
{
    auto* carrier = New<game::Carrier>("Carrier");
    ASSERT_NE(carrier, nullptr);
    game::HangarBays* bays = carrier->MakeBays();
    for (int id : {1, 2}) {
        auto* door = New<game::Door2>("Door2");
        door->SetEntityContentId(id);
        bays->AddDoor(door);
    }
    bays->BuildFromTemplates(LiftContent);
    struct Case {
        const char* what;
        unsigned slot;
        qlr::Vector3 at;
        bool docked;
    };
    const Case cases[] = {
        {"at its ramp, 320 off the water", 1, qlr::Vector3(0.0f, 0.0f, 0.0f), true},
        {"further off the water", 1, qlr::Vector3(0.0f, 0.0f, -1.0f), false},
        {"beyond the reach", 1, qlr::Vector3(400.0f, 0.0f, 0.0f), false},
        {"not in the carrier's storage", game::EntityBasic::NoSlot, qlr::Vector3(0.0f, 0.0f, 0.0f), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GroundServices().Reset();
        game.hasWater = true;
        game.waterLevel = 320.0f;
        auto record = std::make_unique<game::EntityBasic>(game::EntityBasic::KindRoridu, -1);
        auto roridu = MakeUnit<unit_test::BenchRoridu>();
        record->SetSlot(c.slot);
        record->Adopt(roridu.get());
        Place(*roridu, c.at, 0.0f);
        EXPECT_EQ(roridu->UseItemOn(carrier, true, false), c.docked);
        EXPECT_EQ(GroundServices().dockRequests.size(), c.docked ? 1u : 0u);
    }
}

TEST_F(BayTest, AHangarProducesTheRequestedUnitAndTheReleaseTellsWhoControlsIt)
{
    struct Case {
        const char* what;
        bool local;
        bool commandCenter;
        const char* tele;
    };
    const Case cases[] = {
        {"the local player's unit", true, false, "OnUnDock"},
        {"another side's unit, with a command centre", false, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bays().Reset();
        game::Hangar* hangar = MakeHangar(LiftContent);
        game::HangarBays* bays = game::HangarBays::Of(*hangar);
        auto record = std::make_unique<game::EntityBasic>(game::EntityBasic::KindRizir, -1);
        auto unit = MakeUnit();
        record->SetSlot(2);
        record->BindPlayer(game.players[1].get());
        record->Adopt(unit.get());
        game.players[1]->local = c.local;
        Bays().commandCenter = c.commandCenter;
        Bays().nextProduced = unit.get();

        hangar->Deploy(0, 3212);
        EXPECT_TRUE(hangar->IsWorking()) << "the request keeps it working";
        hangar->UpdateBays(0.1f);
        ASSERT_EQ(Bays().productions.size(), 1u);
        EXPECT_EQ(Bays().productions[0].second, 3212);
        EXPECT_EQ(identity::SerialOf(bays->GetBay(0)->GetUnit()), identity::SerialOf(unit.get()))
            << "the unit deploys through bay 0";
        EXPECT_TRUE(bays->IsDeploying(0));
        hangar->UpdateBays(0.1f);
        EXPECT_EQ(Bays().productions.size(), 1u) << "nothing more is made while it deploys";

        // Released, the bay's request to empty closes the door behind it.
        ASSERT_TRUE(TickUntil(*hangar, *bays->GetBay(0), HangarBay::StateClosing));
        EXPECT_EQ(bays->GetBay(0)->GetPending(), HangarBay::PendingNone);
        EXPECT_EQ(record->GetFlags() & (game::EntityBasic::Active | game::EntityBasic::Launched | game::EntityBasic::InBay | game::EntityBasic::Launching), game::EntityBasic::Active | game::EntityBasic::Launched)
            << "launched and out of the bay";
        if (c.tele) {
            ASSERT_EQ(Bays().teleCalls.size(), 1u);
            EXPECT_EQ(Bays().teleCalls[0].first, c.tele);
            EXPECT_EQ(identity::SerialOf(Bays().teleCalls[0].second), identity::SerialOf(unit.get()));
        } else {
            EXPECT_TRUE(Bays().teleCalls.empty()) << "the AI flies it";
        }
        EXPECT_EQ(Bays().builderDeploys.size(), c.commandCenter ? 1u : 0u);
    }
}

} // namespace
} // namespace unit_test
