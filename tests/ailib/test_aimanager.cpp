// The AI manager's frame over recording layers: the order of its steps and
// its frame stamp, the re-filing of moved objects in the object index with
// their threat steps, the collision clock, the fight-group pass and its
// script call, the calm-position search, tickets, and the registrations.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>
#include <vector>

#include "../support/ai_layers.h"
#include "../support/threat_fixture.h"
#include "../support/memory_save.h"
#include "AILib/AIEventSink.h"
#include "AILib/ObjectIndexCell.h"
#include "AILib/Player.h"
#include "AILib/RelationTable.h"
#include "AILib/RouteInst.h"
#include "AILib/UnitAI/AIEventThrottle.h"
#include "AILib/UnitAI/MemberFunctionCallback.h"
#include "AILib/WPInst.h"

namespace {

using ailayers::AIWorld;
using ailayers::Log;

bool Filed(const AIWorld& ai, const Object* object, const qlr::Vector3& at)
{
    const ObjectIndexCell* cell = ai.manager->FindCell(at);
    if (!cell)
        return false;
    for (const ObjectListEntry& entry : cell->GetObjects())
        if (entry.serial == object->GetSerial())
            return true;
    return false;
}

// Only the fight-group pass's lines.
Log FightLines(Log log)
{
    std::erase_if(log, [](const std::string& line) {
        return line.rfind("NewFightGroup", 0) != 0 && line.rfind("join", 0) != 0 &&
               line.rfind("fight group", 0) != 0;
    });
    return log;
}

struct Reaction {
    explicit Reaction(Log& log) : log(log) {}
    void Run() { log.push_back("throttled call"); }
    Log& log;
};

TEST(AIManagerFrame, RunsEveryLayerInOrderOncePerStamp)
{
    // A reach and firepower for the object's threat step (the sensors
    // outlive the unit that reads them).
    ailayers::FixedSensors sensors;
    sensors.range = 300.0f;
    AIWorld ai;
    ailayers::RecordingExperts experts(ai.log);
    ai.manager->AddExpertSet(&experts);
    ai.manager->AddTacticsManager(new ailayers::RecordingTactics(ai.log));
    ASSERT_TRUE(tideai::AIManager::RegisterBehavior(new ailayers::RecordingBehavior(ai.log, "Patrol")));
    ai.manager->AddHandler(new ailayers::RecordingHandler(ai.log, "active"));
    ai.manager->AddHandler(new ailayers::RecordingHandler(ai.log, "asleep", false));
    Object* unit = ai.AddUnit(qlr::Vector3(100.0f, 100.0f, 0.0f));
    unit->SetSensors(&sensors);
    ai.GetUnit(unit).Arm(4.0f);
    unit->SetFlag(Object::kActive, true);
    unit->AddChannel(ailayers::MakeMotionChannel(ai.log, "object channel"));
    Player player("player", 0, nullptr);
    ai.manager->AddThreatMap(&player);
    unit->SetPlayer(&player);
    Reaction reaction(ai.log);
    AIEventThrottle throttle(std::make_unique<MemberFunctionCallback<Reaction>>(&reaction, &Reaction::Run), 0.0f);

    // Before Start nothing runs.
    ai.SetTime(1000.0f);
    ai.manager->Update(1, 0.05f);
    EXPECT_TRUE(ai.Take().empty());

    ai.manager->Start();
    ASSERT_TRUE(throttle.Fire());
    ai.manager->Update(1, 0.05f);
    EXPECT_EQ(ai.Take(), (Log{"pathfinder", "collision", "attributes", "experts 1000", "tactics",
                              "behaviour Patrol", "handler active", "handler after active", "object channel",
                              "throttled call"}));
    EXPECT_EQ(ai.manager->GetLastUpdateStamp(), 1);
    EXPECT_EQ(unit->GetThreatStampTime(), 1.0f) << "the object's threat step ran";

    // The same stamp again does nothing.
    ai.SetTime(1500.0f);
    ai.manager->Update(1, 0.05f);
    EXPECT_TRUE(ai.Take().empty());
    ai.manager->RemoveExpertSet(&experts);
}

TEST(AIManagerFrame, CollisionPassRunsWhenTheClockMovedMoreThan200EitherWay)
{
    AIWorld ai;
    ai.manager->Start();
    struct Row {
        float t;
        bool pass;
    };
    // The clock starts at 0 and is the last pass's time.
    for (const Row& row : {Row{200.0f, false}, Row{200.5f, true}, Row{400.0f, false}, Row{401.0f, true},
                           Row{150.0f, true}, Row{0.0f, false}}) {
        ai.Frame(row.t);
        const Log log = ai.Take();
        EXPECT_EQ(std::count(log.begin(), log.end(), "collision"), row.pass ? 1 : 0) << row.t;
    }
}

TEST(AIManagerRefiling, MovedObjectsAreFiledAgainAndSkipTheirThreatStepWhileInTheirCell)
{
    struct Row {
        const char* what;
        qlr::Vector3 from, to;
        bool threatStep;
        bool refiledIndexed; // the indexed position becomes the new one
    };
    const Row rows[] = {
        {"7.9 units", {100, 100, 0}, {107.9f, 100, 0}, true, false},
        {"9 units in one cell", {100, 100, 0}, {109, 100, 0}, false, true},
        {"8 units up and 1 across, in one cell", {100, 100, 0}, {101, 100, 8}, false, true},
        {"into the next cell", {495, 100, 0}, {505, 100, 0}, true, true},
        {"onto the cell's upper x edge", {490, 100, 0}, {500, 100, 0}, true, true},
        {"onto the cell's upper y edge", {100, 490, 0}, {100, 500, 0}, true, true},
    };
    ailayers::FixedSensors sensors;
    sensors.range = 300.0f;
    for (const Row& row : rows) {
        AIWorld ai;
        Object* unit = ai.AddUnit(row.from);
        unit->SetSensors(&sensors);
        ai.GetUnit(unit).Arm(4.0f);
        Player player("player", 0, nullptr);
        ai.manager->AddThreatMap(&player);
        unit->SetPlayer(&player);
        ai.manager->Start();
        ai.GetUnit(unit).MoveTo(row.to);
        ai.Frame(10.0f);
        // A still object is stamped at its first threat step.
        EXPECT_EQ(unit->GetThreatStampTime() >= 0.0f, row.threatStep) << row.what;
        const qlr::Vector3 indexed = unit->GetIndexedPosition();
        EXPECT_EQ(indexed.x, row.refiledIndexed ? row.to.x : row.from.x) << row.what;
        // Filed in the cell that holds its position: the upper edge belongs
        // to the next cell.
        EXPECT_TRUE(Filed(ai, unit, row.to)) << row.what;
        if (ai.manager->FindCell(row.to) != ai.manager->FindCell(row.from))
            EXPECT_FALSE(Filed(ai, unit, row.from)) << row.what;
    }
}

TEST(AIManagerRefiling, CellsTakeTheirLowerEdgesAndLeaveTheirUpperOnes)
{
    AIWorld ai;
    struct Row {
        qlr::Vector3 point;
        float minX, minY;
    };
    for (const Row& row : {Row{{0, 0, 0}, 0, 0}, Row{{499.99f, 0, 0}, 0, 0}, Row{{500, 0, 0}, 500, 0},
                           Row{{0, 500, 0}, 0, 500}, Row{{500, 500, 0}, 500, 500}}) {
        const ObjectIndexCell* cell = ai.manager->FindCell(row.point);
        ASSERT_NE(cell, nullptr) << row.point.x << " " << row.point.y;
        // The cell of the corner just inside it is the same cell.
        EXPECT_EQ(cell, ai.manager->FindCell(qlr::Vector3(row.minX + 1.0f, row.minY + 1.0f, 0.0f)));
    }
    EXPECT_EQ(ai.manager->FindCell(qlr::Vector3(1000, 10, 0)), nullptr);
    EXPECT_EQ(ai.manager->FindCell(qlr::Vector3(-1, 10, 0)), nullptr);
}

TEST(AIManagerRefiling, MovedObjectMarksItsCollisionRecordAndADeadOneIsNotRefiled)
{
    AIWorld ai;
    Object* unit = ai.AddUnit(qlr::Vector3(100, 100, 0));
    unit->SetCollisionRecord(std::make_unique<tideai::CollisionRecord>());
    Object* dead = ai.AddUnit(qlr::Vector3(100, 200, 0));
    dead->SetHealth(0.0f);
    ai.manager->Start();
    ai.GetUnit(unit).MoveTo(qlr::Vector3(600, 100, 0));
    ai.GetUnit(dead).MoveTo(qlr::Vector3(600, 200, 0));
    ai.Take();
    ai.Frame(10.0f);
    EXPECT_TRUE(unit->GetCollisionRecord()->moved);
    const Log log = ai.Take();
    EXPECT_EQ(std::count(log.begin(), log.end(), "collision dirty"), 1);
    EXPECT_TRUE(Filed(ai, unit, qlr::Vector3(600, 100, 0)));
    EXPECT_TRUE(Filed(ai, dead, qlr::Vector3(100, 200, 0)));
    EXPECT_FALSE(Filed(ai, dead, qlr::Vector3(600, 200, 0)));
}

// Two units aiming at one target while attacking, or one alone.
struct FightCase {
    const char* what;
    int attackers;
    int madeGroups; // what "NewFightGroup" answers: 1 a fight group, 0 null, -1 a plain instance
    Log expected;
};

TEST(AIManagerFightGroups, TwoAttackersOfOneTargetMakeOneGroupThroughTheScript)
{
    const FightCase cases[] = {
        {"two attackers", 2, 1, {"NewFightGroup 1", "join 2", "join 3", "fight group 1"}},
        {"one attacker", 1, 1, {}},
        {"the script makes none", 2, 0, {"NewFightGroup 1"}},
        {"the script makes no fight group", 2, -1, {"NewFightGroup 1"}},
    };
    for (const FightCase& c : cases) {
        AIWorld ai;
        qlr::Instance plain;
        if (c.madeGroups == 0)
            ai.script.make = [](Object*) -> qlr::Instance* { return nullptr; };
        if (c.madeGroups < 0)
            ai.script.make = [&plain](Object*) { return &plain; };
        Object* target = ai.AddUnit(qlr::Vector3(700, 700, 0));
        for (int i = 0; i < c.attackers; ++i) {
            Object* unit = ai.AddUnit(qlr::Vector3(100.0f + 10.0f * float(i), 100, 0));
            unit->AddChannel(ailayers::MakeAimChannel(ai.log, "aim"));
            unit->GetTargeting().SetAttacking(true);
            ailayers::AimOf(*unit)->SetObject(target);
        }
        ai.manager->Start();
        ai.Frame(10.0f);
        EXPECT_EQ(FightLines(ai.Take()), c.expected) << c.what;
        EXPECT_EQ(ai.manager->GetFightGroups().size(), c.madeGroups > 0 && c.attackers > 1 ? 1u : 0u) << c.what;
    }
}

TEST(AIManagerFightGroups, AnAttackerJoinsTheGroupOfItsTargetAndDeadGroupsAreLetGo)
{
    AIWorld ai;
    Object* target = ai.AddUnit(qlr::Vector3(700, 700, 0));
    std::vector<Object*> attackers;
    for (int i = 0; i < 3; ++i) {
        Object* unit = ai.AddUnit(qlr::Vector3(100.0f + 10.0f * float(i), 100, 0));
        unit->AddChannel(ailayers::MakeAimChannel(ai.log, "aim"));
        unit->GetTargeting().SetAttacking(true);
        attackers.push_back(unit);
    }
    ai.manager->Start();
    // Two attack first; the third later joins their group without a new
    // call.
    ailayers::AimOf(*attackers[0])->SetObject(target);
    ailayers::AimOf(*attackers[1])->SetObject(target);
    ai.Frame(10.0f);
    ASSERT_EQ(ai.script.groups.size(), 1u);
    ai.Take();
    ailayers::AimOf(*attackers[2])->SetObject(target);
    ai.Frame(20.0f);
    EXPECT_EQ(FightLines(ai.Take()), (Log{"join 4", "fight group 1"}));
    EXPECT_EQ(ai.script.groups.size(), 1u);

    ai.script.groups[0]->alive = false;
    ai.Frame(30.0f);
    EXPECT_EQ(FightLines(ai.Take()), (Log{"fight group released"}));
    EXPECT_TRUE(ai.manager->GetFightGroups().empty());
    for (const Object* unit : attackers)
        EXPECT_EQ(unit->GetFightGroup(), nullptr);
}

TEST(AIManagerCalmPosition, SpiralsOutFromTheCentreToTheMaximumRadius)
{
    struct Row {
        const char* what;
        float maxRadius;
        float threatAtCentre; // the other side's, up to x = 1100
        float threatBeyond;   // the other side's beyond x = 1100
        float thirdSide;      // a third side's, everywhere
        float resultX, resultY;
    };
    // The second point of the spiral: 320 units at 30 degrees.
    const Row rows[] = {
        {"below 320 only the centre", 319.0f, 5.0f, 1.0f, 0.0f, 1000.0f, 1000.0f},
        {"320 reaches the first step, the calmer", 320.0f, 5.0f, 1.0f, 0.0f, 1277.128f, 1160.0f},
        {"a calm centre ends the search", 5000.0f, 0.005f, 1.0f, 0.0f, 1000.0f, 1000.0f},
        {"the other sides are summed", 5000.0f, 0.005f, 0.0f, 0.005f, 1277.128f, 1160.0f},
    };
    for (const Row& row : rows) {
        AIWorld ai;
        Player us("us", 0, nullptr), them("them", 0, nullptr), third("third", 0, nullptr);
        const auto mapOf = [&ai](const Player& side) -> ThreatMap& {
            ThreatMapSet* set = ai.manager->AddThreatMap(&side);
            set->AddMap(threatfixture::MapOver(0, 0, 3000, 3000, 100.0f, side.GetSideId()));
            return *set->GetStaticMaps().back();
        };
        // The searching side's own threat does not count.
        threatfixture::Paint(mapOf(us), 0, 0, 3000, 3000, 10.0f);
        ThreatMap& theirs = mapOf(them);
        threatfixture::Paint(theirs, 0, 0, 1100, 3000, row.threatAtCentre);
        threatfixture::Paint(theirs, 1101, 0, 3000, 3000, row.threatBeyond);
        threatfixture::Paint(mapOf(third), 0, 0, 3000, 3000, row.thirdSide);
        qlr::Vector3 out(0, 0, 0);
        ai.manager->FindCalmPosition(out, &us, qlr::Vector3(1000, 1000, 0), row.maxRadius);
        EXPECT_NEAR(out.x, row.resultX, 0.01f) << row.what;
        EXPECT_NEAR(out.y, row.resultY, 0.01f) << row.what;
    }
}

TEST(AIManagerTickets, TicketsFromEightThreadsAreDistinctAndNeverNegative)
{
    AIWorld ai;
    MemorySave save;
    ASSERT_TRUE(save.Save([](qlr::SerializeOutputAdapter& out) { out.WriteInt32(0x7FFFFFF0); }));
    ASSERT_TRUE(save.Load([&ai](qlr::SerializeInputAdapter& in) { EXPECT_TRUE(ai.manager->ReadState(in)); }));
    EXPECT_EQ(ai.manager->GetTicketCounter(), 0x7FFFFFF0);
    constexpr int kThreads = 8;
    constexpr int kEach = 500;
    std::vector<std::vector<int>> drawn(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&ai, &drawn, t] {
            for (int i = 0; i < kEach; ++i)
                drawn[t].push_back(ai.manager->NewTicket());
        });
    for (std::thread& thread : threads)
        thread.join();
    std::set<int> all;
    for (const auto& list : drawn)
        for (int ticket : list) {
            EXPECT_GE(ticket, 0);
            all.insert(ticket);
        }
    EXPECT_EQ(all.size(), size_t(kThreads * kEach));
    // Past the top the counter wraps to the low numbers.
    EXPECT_TRUE(all.count(0x7FFFFFFF));
    EXPECT_TRUE(all.count(0));
}

TEST(AIManagerObjects, AnObjectLeavingTakesItsRelationsBothWaysWithIt)
{
    AIWorld ai;
    Object* unit = ai.AddUnit(qlr::Vector3(100, 100, 0));
    Object* other = ai.AddUnit(qlr::Vector3(200, 100, 0));
    Object* third = ai.AddUnit(qlr::Vector3(300, 100, 0));
    tideai::RelationTable& relations = ai.manager->GetRelationTable();
    relations.GetRecord(unit, other);
    relations.GetRecord(other, unit);
    relations.GetRecord(other, third);
    ai.manager->RemoveObject(unit);
    EXPECT_EQ(relations.FindRecord(unit, other), nullptr);
    EXPECT_EQ(relations.FindRecord(other, unit), nullptr);
    EXPECT_NE(relations.FindRecord(other, third), nullptr) << "the others' relations stay";
}

TEST(AIManagerObjects, RemovingADynamicObjectFilesItStaticAndForgetsItsRelations)
{
    AIWorld ai;
    Object* unit = ai.AddUnit(qlr::Vector3(100, 100, 0));
    unit->SetCollisionRecord(std::make_unique<tideai::CollisionRecord>());
    EXPECT_EQ(unit->GetReferences(), 2u); // the unit's and the dynamic list's
    ai.Take();
    ai.manager->RemoveObject(unit);
    EXPECT_EQ(ai.Take(), (Log{"collision remove 1"}));
    EXPECT_TRUE(unit->IsStatic());
    EXPECT_TRUE(ai.manager->GetDynamicObjects().empty());
    ASSERT_EQ(ai.manager->GetStaticObjects().size(), 1u);
    EXPECT_EQ(unit->GetReferences(), 2u);
    EXPECT_FALSE(Filed(ai, unit, qlr::Vector3(100, 100, 0)));

    // Added again it goes back to its cell and stays static, listed once.
    EXPECT_TRUE(ai.manager->AddObject(unit));
    EXPECT_TRUE(ai.manager->AddObject(unit));
    EXPECT_EQ(ai.manager->GetStaticObjects().size(), 1u);
    EXPECT_TRUE(ai.manager->GetDynamicObjects().empty());
    EXPECT_EQ(unit->GetReferences(), 2u);
    EXPECT_TRUE(Filed(ai, unit, qlr::Vector3(100, 100, 0)));

    // A static object removed stays where it is listed.
    ai.manager->RemoveObject(unit);
    EXPECT_EQ(ai.manager->GetStaticObjects().size(), 1u);
    EXPECT_TRUE(ai.Take().empty());

    // One that moved to another cell since it was filed leaves the cell it
    // was filed in as well.
    Object* mover = ai.AddUnit(qlr::Vector3(100, 100, 0));
    ai.GetUnit(mover).MoveTo(qlr::Vector3(700, 100, 0));
    ai.manager->RemoveObject(mover);
    EXPECT_FALSE(Filed(ai, mover, qlr::Vector3(100, 100, 0)));
    EXPECT_FALSE(Filed(ai, mover, qlr::Vector3(700, 100, 0)));
}

TEST(AIManagerObjects, ObjectsOutliveTheUnitWhileTheManagerListsThem)
{
    struct Counted : Object {
        explicit Counted(int* deleted) : Object(1, nullptr), deleted(deleted) {}
        ~Counted() override { ++*deleted; }
        int* deleted;
    };
    int deleted = 0;
    {
        AIWorld ai;
        auto* object = new Counted(&deleted);
        ai.manager->AddObject(object);
        object->ReleaseReference(); // the maker lets it go
        EXPECT_EQ(deleted, 0);
        // The scripts' release never deletes.
        EXPECT_EQ(object->Release(), 0);
        EXPECT_EQ(object->Release(), 0);
        EXPECT_EQ(deleted, 0);
        object->AddRef();
    }
    EXPECT_EQ(deleted, 1);
}

TEST(AIManagerRegistration, HandlersRoutesWaypointsAndTemplates)
{
    AIWorld ai;
    auto* top = new ailayers::RecordingHandler(ai.log, "top");
    ailayers::RecordingHandler child(ai.log, "child", true, true);
    EXPECT_FALSE(ai.manager->AddHandler(&child));
    EXPECT_TRUE(ai.manager->AddHandler(top));
    EXPECT_TRUE(ai.manager->AddHandler(top));
    EXPECT_EQ(ai.manager->GetHandlers().size(), 1u);
    ai.manager->AddTacticsManager(new ailayers::RecordingTactics(ai.log));
    ai.Take();
    ai.manager->RemoveHandler(top);
    EXPECT_EQ(ai.Take(), (Log{"tactics handler removed"}));
    EXPECT_TRUE(ai.manager->GetHandlers().empty());
    delete top;

    // Routes: one without nodes is refused; nodes are filed in their cells.
    auto* empty = new RouteInst(nullptr, "empty");
    EXPECT_FALSE(ai.manager->AddRoute(empty));
    delete empty;
    auto* route = new RouteInst(nullptr, "coast");
    route->AddNode("a", qlr::Vector3(100, 100, 0));
    route->AddNode("b", qlr::Vector3(600, 100, 0));
    route->AddNode("outside", qlr::Vector3(5000, 100, 0));
    EXPECT_TRUE(ai.manager->AddRoute(route));
    EXPECT_EQ(ai.manager->FindCell(qlr::Vector3(100, 100, 0))->GetRouteNodes().Count(), 1u);
    EXPECT_EQ(ai.manager->FindCell(qlr::Vector3(600, 100, 0))->GetRouteNodes().Count(), 1u);
    EXPECT_EQ(ai.manager->FindRoute("coast"), route);
    EXPECT_EQ(ai.manager->FindRoute("Coast"), nullptr);

    // Waypoints: one outside every cell is refused.
    WPInst inside, outside;
    inside.SetUp(qlr::Vector3(100, 600, 0), 0.0f, 90.0f, 0.0f, 0);
    outside.SetUp(qlr::Vector3(-100, 600, 0), 0.0f, 90.0f, 0.0f, 0);
    EXPECT_TRUE(ai.manager->AddWaypoint(&inside));
    EXPECT_FALSE(ai.manager->AddWaypoint(&outside));
    EXPECT_EQ(ai.manager->FindCell(qlr::Vector3(100, 600, 0))->GetWaypoints().Count(), 1u);
    ai.manager->RemoveWaypoint(&inside);
    EXPECT_EQ(ai.manager->FindCell(qlr::Vector3(100, 600, 0))->GetWaypoints().Count(), 0u);

    // Templates by navigation type, with the interned record.
    Object source(5, nullptr);
    NavigationInfo info;
    info.agentId = 3;
    info.radius = 40.0f;
    source.SetNavigationProfile(&info);
    ai.manager->RegisterTemplate(source);
    ASSERT_NE(ai.manager->GetTemplate(3), nullptr);
    EXPECT_EQ(ai.manager->GetTemplate(3)->GetType(), 5);
    ASSERT_NE(ai.manager->GetTemplate(3)->GetNavigationProfile(), nullptr);
    EXPECT_EQ(ai.manager->GetTemplate(3)->GetNavigationProfile()->radius, 40.0f);
    const std::size_t records = ai.manager->GetNavigationInfoCount();
    ai.manager->InternNavigationInfo(info);
    EXPECT_EQ(ai.manager->GetNavigationInfoCount(), records) << "the template holds the interned record";
    EXPECT_EQ(ai.manager->GetTemplate(3)->GetEntity(), nullptr);
    ASSERT_NE(ai.manager->FindTemplateByType(5), nullptr);
    EXPECT_EQ(ai.manager->FindTemplateByType(5)->GetSerial(), ai.manager->GetTemplate(3)->GetSerial());
    EXPECT_EQ(ai.manager->FindTemplateByType(6), nullptr);
    EXPECT_EQ(ai.manager->GetTemplate(4), nullptr);
}

TEST(AIManagerNavigationInfo, InterningComparesTheListedFieldsOnly)
{
    AIWorld ai;
    ASSERT_NE(ai.manager->GetDefaultNavigationInfo(), nullptr);
    EXPECT_EQ(ai.manager->GetNavigationInfoCount(), 1u) << "the default record is interned at construction";
    ai.manager->InternNavigationInfo(NavigationInfo());
    EXPECT_EQ(ai.manager->GetNavigationInfoCount(), 1u) << "a default record is the default one";
    struct Row {
        const char* what;
        void (*change)(NavigationInfo&);
        bool same;
    };
    const Row rows[] = {
        {"arrival radius", [](NavigationInfo& n) { n.arrivalScale = 1.0f; }, true},
        {"height tolerance", [](NavigationInfo& n) { n.searchValue = 9.0f; }, true},
        {"movement class", [](NavigationInfo& n) { n.movementKind = 2; }, false},
        {"secondary class", [](NavigationInfo& n) { n.thirdWord = 1; }, false},
        {"radius", [](NavigationInfo& n) { n.radius = 1.0f; }, false},
        {"height", [](NavigationInfo& n) { n.verticalExtent = 1.0f; }, false},
        {"second radius", [](NavigationInfo& n) { n.value4 = 1.0f; }, false},
        {"reach radius", [](NavigationInfo& n) { n.searchRadius = 1.0f; }, false},
        {"max height", [](NavigationInfo& n) { n.heightLimit = 1.0f; }, false},
        {"height margin", [](NavigationInfo& n) { n.flightHeight = 1.0f; }, false},
        {"scale a", [](NavigationInfo& n) { n.value9 = 2.0f; }, false},
        {"scale b", [](NavigationInfo& n) { n.value10 = 2.0f; }, false},
        {"flag bit 4", [](NavigationInfo& n) { n.SetFlag(AITuningRecord::kPassesMarkedCells, true); }, false},
        {"navigation type", [](NavigationInfo& n) { n.agentId = 2; }, false},
    };
    for (const Row& row : rows) {
        NavigationInfo changed;
        row.change(changed);
        const std::size_t before = ai.manager->GetNavigationInfoCount();
        const NavigationInfo* interned = ai.manager->InternNavigationInfo(changed);
        EXPECT_EQ(ai.manager->GetNavigationInfoCount() == before, row.same) << row.what;
        // The one interned first stays.
        if (row.same)
            EXPECT_EQ(interned->arrivalScale, 256.0f) << row.what;
        const std::size_t after = ai.manager->GetNavigationInfoCount();
        ai.manager->InternNavigationInfo(changed);
        EXPECT_EQ(ai.manager->GetNavigationInfoCount(), after) << row.what << ": interned once";
    }
    // The navigation type compares unsigned: -1 sorts after every type.
    NavigationInfo low, none;
    low.agentId = 7;
    EXPECT_TRUE(AITuningRecord::InternBefore(low, none));
    EXPECT_FALSE(AITuningRecord::InternBefore(none, low));
}

TEST(AIManagerEvents, TheLibrarysSinkMarksTheMotionRequestOfADamagedObject)
{
    AIWorld ai;
    Object* unit = ai.AddUnit(qlr::Vector3(100, 100, 0));
    Object* bare = ai.AddUnit(qlr::Vector3(200, 100, 0));
    unit->AddChannel(ailayers::MakeMotionChannel(ai.log, "motion"));
    ai.manager->GetEventSink().OnDamaged(unit, bare, 10.0f);
    ai.manager->GetEventSink().OnDamaged(bare, unit, 10.0f);
    auto* request = dynamic_cast<MoveTarget*>(unit->GetChannel(Object::kMotionChannel)->GetInput());
    ASSERT_NE(request, nullptr);
    EXPECT_TRUE(request->WasDamaged());
}

TEST(AIManagerLifetime, OneManagerAtATime)
{
    EXPECT_EQ(tideai::AIManager::GetInstance(), nullptr);
    qlr::PlainWorld world;
    new tideai::AIManager(&world);
    ASSERT_NE(tideai::AIManager::GetInstance(), nullptr);
    EXPECT_NE(tideai::AIManager::GetInstance()->GetWorld(), nullptr);
    tideai::AIManager::DestroyInstance();
    EXPECT_EQ(tideai::AIManager::GetInstance(), nullptr);
    tideai::AIManager::DestroyInstance();
}

} // namespace
