// The AI object: its pause over its channels, its threat stamps and their
// move to another player, its behaviour hooks, its targeting answers, its
// obstacles and teardown, its moves, and its save record (with the AI
// manager's section read back whole, and damaged sections refused).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "../support/ai_layers.h"
#include "../support/fake_ai_weapon_owner.h"
#include "../support/log_capture.h"
#include "../support/memory_save.h"
#include "AILib/AIPositionProvider.h"
#include "AILib/AIStateReader.h"
#include "AILib/ObstacleShape.h"
#include "AILib/Player.h"
#include "AILib/Pathfinding/GameRandom.h"
#include "common/qlr_memorybuffer.h"
#include "common/qlr_staticbuffer.h"
#include "common/qlr_stream.h"

namespace {

using ailayers::AIWorld;
using ailayers::Log;

TEST(AIObjectSnapshot, TheProviderGivesThePointsAndPhysicsTheVelocity)
{
    struct Provider : tideai::AIPositionProvider {
        qlr::Vector3 GetPosition() const override { return qlr::Vector3(1, 0, 0); }
        qlr::Vector3 GetThirdPoint() const override { return qlr::Vector3(2, 0, 0); }
        qlr::Vector3 GetNavigationPoint() const override { return qlr::Vector3(3, 0, 0); }
        float GetFirepower() const override { return 0.0f; }
    };
    struct Moving : ailayers::TestEntity {
        void GetMatrix(qlr::Matrix43& out) const override
        {
            ailayers::TestEntity::GetMatrix(out);
            out[1] = qlr::Vector3(0, 5, 0);
        }
        bool GetPhysicsVelocity(qlr::Vector3& out) const override
        {
            out = qlr::Vector3(0, 0, 7);
            return true;
        }
    };
    Moving entity;
    entity.position = qlr::Vector3(9, 9, 9);
    Object object(1, &entity);
    qlr::Vector3 p, nav, right, velocity;
    object.GetPositionLocked(p);
    object.GetNavPoint(nav);
    EXPECT_EQ(p.x, 9.0f);
    EXPECT_EQ(nav.x, 9.0f);
    Provider provider;
    object.SetPositionProvider(&provider);
    object.RefreshSnapshot();
    object.GetPositionLocked(p);
    object.GetNavPoint(nav);
    EXPECT_EQ(p.x, 1.0f);
    EXPECT_EQ(object.GetThirdPoint().x, 2.0f);
    EXPECT_EQ(nav.x, 3.0f);
    object.GetRightVectorLocked(right);
    EXPECT_EQ(right.y, -5.0f);
    object.GetVelocityLocked(velocity);
    EXPECT_TRUE(object.HasPhysics());
    EXPECT_EQ(velocity.z, 7.0f);
    object.Detach();
}

TEST(AIObjectPause, ChannelsIdleUntilThePauseEndsAndRunOnThatFrame)
{
    AIWorld ai;
    Object* unit = ai.AddUnit(qlr::Vector3(100, 100, 0));
    unit->SetFlag(Object::kActive, true);
    unit->AddChannel(ailayers::MakeMotionChannel(ai.log, "motion"));
    unit->AddChannel(ailayers::MakeAimChannel(ai.log, "aim"));
    ai.manager->Start();
    ai.SetTime(1000.0f);
    unit->Pause(500.0f);
    EXPECT_EQ(unit->GetPauseEnd(), 1500.0f);
    struct Row {
        float t;
        Log ran;
    };
    for (const Row& row :
         {Row{1200.0f, {}}, Row{1499.0f, {}}, Row{1500.0f, {"motion", "aim"}}, Row{1600.0f, {"motion", "aim"}}}) {
        ai.Take();
        ai.Frame(row.t);
        Log log = ai.Take();
        std::erase_if(log, [](const std::string& l) { return l != "motion" && l != "aim"; });
        EXPECT_EQ(log, row.ran) << row.t;
    }
    EXPECT_FALSE(unit->IsPaused());

    // An inactive object idles its channels: the request is reset.
    unit->SetFlag(Object::kActive, false);
    ailayers::AimOf(*unit)->SetPoint(qlr::Vector3(5, 5, 5));
    ai.Frame(1700.0f);
    EXPECT_TRUE(ailayers::AimOf(*unit)->IsEmpty());
}

// A player's one threat map over (0, 0) to (10000, 10000) in cells of 500,
// whose centres lie on the multiples of 500.
ThreatMap& GiveThreatMap(AIWorld& ai, const Player& player)
{
    ThreatMapSet* set = ai.manager->AddThreatMap(&player);
    set->AddMap(std::make_unique<ThreatMap>(qlr::AAB(0, 0, 0, 10000, 10000, 0), 500.0f, player.GetSideId(), ai.manager.get()));
    return *set->GetStaticMaps().back();
}

float CellAt(const ThreatMap& map, float x, float y)
{
    return map.Sample(qlr::Vector3(x, y, 0));
}

// Threat value 4 (half of it at the unit), the reach of the unit's sensors:
// at the cell centre (0, 0) from (100, 100) with reach 300.
const float kNearCell = 2.0f * (1.0f - std::sqrt(2.0f) * 100.0f / 300.0f);

// A unit whose sensors or weapons are still to come threatens nowhere: its
// stamp waits for them, and a unit that does not move is stamped once they
// are there.
TEST(AIObjectThreatStamp, TheFirstStampWaitsForAReachAndFirepower)
{
    ailayers::FixedSensors sensors;
    AIWorld ai;
    Player side("side", 0, nullptr);
    const ThreatMap& map = GiveThreatMap(ai, side);
    Object* still = ai.AddUnit(qlr::Vector3(100, 100, 0));
    still->SetSensors(&sensors);
    still->SetPlayer(&side);
    const struct Step {
        const char* what;
        float range;
        float firepower;
        bool stamped;
    } steps[] = {
        {"no reach, no firepower", 0.0f, 0.0f, false},
        {"a reach without firepower", 300.0f, 0.0f, false},
        {"firepower without a reach", 0.0f, 4.0f, false},
        {"both", 300.0f, 4.0f, true},
    };
    for (const Step& step : steps) {
        sensors.range = step.range;
        ai.GetUnit(still).Arm(step.firepower);
        still->UpdateThreatStamp(10.0f);
        EXPECT_EQ(still->GetThreatStampTime() >= 0.0f, step.stamped) << step.what;
        EXPECT_EQ(CellAt(map, 10, 10) > 0.0f, step.stamped) << step.what;
    }
    EXPECT_NEAR(CellAt(map, 10, 10), kNearCell, 1e-5f);
}

// A unit threatens as far as its longest weapon reaches; while the AI sees
// no weapon of it with a reach, as far as its sensors reach.
TEST(AIObjectThreatStamp, TheStampReachesAsFarAsTheLongestWeapon)
{
    // The sensors and weapons outlive the units that read them.
    ailayers::FixedSensors sensors;
    sensors.range = 300.0f;
    FakeAIWeaponOwner owner;
    AIWeapon shortGun(&owner, 100.0f, 1, nullptr);
    AIWeapon longGun(&owner, 100.0f, 2, nullptr);
    AIWeapon unranged(&owner, 100.0f, 3, nullptr);
    shortGun.SetRanges(0.0f, 200.0f, 600.0f);
    longGun.SetRanges(0.0f, 500.0f, 900.0f);
    AIWorld ai;
    const struct Row {
        const char* what;
        std::vector<AIWeapon*> weapons;
        float reach;
    } rows[] = {
        {"no weapon", {}, 300.0f},
        {"a weapon without a reach", {&unranged}, 300.0f},
        {"the longer of two", {&shortGun, &longGun, &unranged}, 900.0f},
    };
    std::vector<std::unique_ptr<Player>> sides;
    for (const Row& row : rows) {
        sides.push_back(std::make_unique<Player>(row.what, 0, nullptr));
        const ThreatMap& map = GiveThreatMap(ai, *sides.back());
        Object* unit = ai.AddUnit(qlr::Vector3(100, 100, 0));
        ai.GetUnit(unit).Arm(4.0f);
        unit->SetSensors(&sensors);
        for (AIWeapon* weapon : row.weapons)
            unit->GetTargeting().RegisterWeapon(weapon);
        unit->SetPlayer(sides.back().get());
        EXPECT_FLOAT_EQ(unit->GetThreatRange(), row.reach) << row.what;
        unit->UpdateThreatStamp(10.0f);
        // The cell centred at (500, 0) lies about 412 from the unit.
        const float expected = row.reach > 412.0f ? 2.0f * (1.0f - std::sqrt(170000.0f) / row.reach) : 0.0f;
        EXPECT_NEAR(CellAt(map, 500, 10), expected, 1e-4f) << row.what;
        for (AIWeapon* weapon : row.weapons)
            unit->GetTargeting().UnregisterWeapon(weapon);
    }
}

TEST(AIObjectThreatStamp, AStillUnitIsStampedOnceAndAMovingOneAfter1024UnitsAnd2000)
{
    // The sensors outlive the units that read them.
    ailayers::FixedSensors sensors;
    sensors.range = 300.0f;
    AIWorld ai;
    Player still_side("still", 0, nullptr), moving_side("moving", 0, nullptr);
    const ThreatMap& stillMap = GiveThreatMap(ai, still_side);
    const ThreatMap& movingMap = GiveThreatMap(ai, moving_side);

    // Movement class 0: once, at stamp time 1.
    Object* still = ai.AddUnit(qlr::Vector3(100, 100, 0));
    ai.GetUnit(still).Arm(4.0f);
    still->SetSensors(&sensors);
    still->SetPlayer(&still_side);
    still->UpdateThreatStamp(10.0f);
    EXPECT_NEAR(CellAt(stillMap, 10, 10), kNearCell, 1e-5f);
    EXPECT_EQ(CellAt(stillMap, 500, 10), 0.0f) << "beyond the reach";
    ai.GetUnit(still).MoveTo(qlr::Vector3(5000, 100, 0));
    still->UpdateThreatStamp(9000.0f);
    EXPECT_NEAR(CellAt(stillMap, 10, 10), kNearCell, 1e-5f);
    EXPECT_EQ(CellAt(stillMap, 5000, 10), 0.0f);
    EXPECT_EQ(still->GetThreatStampTime(), 1.0f);

    NavigationInfo moving;
    moving.movementKind = 1;
    Object* unit = ai.AddUnit(qlr::Vector3(100, 100, 0));
    unit->SetNavigationProfile(ai.manager->InternNavigationInfo(moving));
    ai.GetUnit(unit).Arm(4.0f);
    unit->SetSensors(&sensors);
    unit->SetPlayer(&moving_side);
    unit->UpdateThreatStamp(100.0f);
    EXPECT_NEAR(CellAt(movingMap, 10, 10), kNearCell, 1e-5f);
    EXPECT_EQ(unit->GetThreatStampTime(), 100.0f);
    struct Row {
        const char* what;
        qlr::Vector3 to;
        float t;
        float stampedX;
    };
    const Row rows[] = {
        {"1000 units, long after", {1100, 100, 0}, 5000.0f, 100.0f},
        {"1100 units, 2000 after", {1200, 100, 0}, 2100.0f, 100.0f},
        {"1100 units, past 2000 after", {1200, 100, 0}, 2100.5f, 1200.0f},
        {"back again at once", {100, 100, 0}, 2200.0f, 1200.0f},
    };
    for (const Row& row : rows) {
        sensors.range = 250.0f;
        ai.GetUnit(unit).MoveTo(row.to);
        unit->UpdateThreatStamp(row.t);
        EXPECT_EQ(unit->GetThreatStampPosition().x, row.stampedX) << row.what;
    }
    // The old stamp leaves the cells of its own box, but each weighs the
    // unit as it is now, with the shorter reach: the old cell keeps what
    // the two reaches differ by. The new stamp has the new reach: the cell
    // centre (1000, 0) lies 223.6 from (1200, 100).
    EXPECT_NEAR(CellAt(movingMap, 10, 10), kNearCell - 2.0f * (1.0f - std::sqrt(2.0f) * 100.0f / 250.0f), 1e-5f);
    EXPECT_NEAR(CellAt(movingMap, 1000, 10), 2.0f * (1.0f - std::sqrt(200.0f * 200.0f + 100.0f * 100.0f) / 250.0f),
                1e-5f);
    EXPECT_EQ(unit->GetThreatStampRadius(), 250.0f);
    EXPECT_EQ(unit->GetThreatStampTime(), 2100.5f);

    // No stamp at the origin.
    Object* nowhere = ai.AddUnit(qlr::Vector3(0, 0, 0));
    nowhere->SetPlayer(&moving_side);
    nowhere->UpdateThreatStamp(10.0f);
    EXPECT_LT(nowhere->GetThreatStampTime(), 0.0f);
    // Nor without a set for the player.
    AIScriptInstance setless;
    Object* alone = ai.AddUnit(qlr::Vector3(100, 100, 0));
    alone->SetPlayer(&setless);
    alone->UpdateThreatStamp(10.0f);
    EXPECT_LT(alone->GetThreatStampTime(), 0.0f);
}

TEST(AIObjectThreatStamp, SetPlayerMovesTheStampOnlyToAnotherPlayer)
{
    ailayers::FixedSensors sensors;
    sensors.range = 300.0f;
    AIWorld ai;
    Player red("red", 0, nullptr), blue("blue", 0, nullptr);
    const ThreatMap& redMap = GiveThreatMap(ai, red);
    const ThreatMap& blueMap = GiveThreatMap(ai, blue);
    Object* unit = ai.AddUnit(qlr::Vector3(100, 100, 0));
    ai.GetUnit(unit).Arm(4.0f);
    unit->SetSensors(&sensors);
    // Not stamped yet: nothing to move.
    unit->SetPlayer(&blue);
    EXPECT_EQ(CellAt(blueMap, 10, 10), 0.0f);
    unit->SetPlayer(&red);
    unit->UpdateThreatStamp(10.0f);
    EXPECT_NEAR(CellAt(redMap, 10, 10), kNearCell, 1e-5f);
    unit->SetPlayer(&red);
    EXPECT_NEAR(CellAt(redMap, 10, 10), kNearCell, 1e-5f) << "the same player changes nothing";
    unit->SetPlayer(&blue);
    EXPECT_EQ(CellAt(redMap, 10, 10), 0.0f);
    EXPECT_NEAR(CellAt(blueMap, 10, 10), kNearCell, 1e-5f);
    unit->SetPlayer(&blue);
    EXPECT_NEAR(CellAt(blueMap, 10, 10), kNearCell, 1e-5f) << "blue is the player now";
    // Blue's side made anew under its id: the stamp stays in blue's maps.
    Player renewed("blue", 0, nullptr, blue.GetSideId());
    unit->SetPlayer(&renewed);
    EXPECT_NEAR(CellAt(blueMap, 10, 10), kNearCell, 1e-5f) << "the same side";
    EXPECT_EQ(CellAt(redMap, 10, 10), 0.0f);
    // Teardown takes the stamp out of the player's maps.
    unit->Detach();
    EXPECT_EQ(CellAt(blueMap, 10, 10), 0.0f);
    EXPECT_EQ(CellAt(redMap, 10, 10), 0.0f);
}

TEST(AIObjectBehaviour, HooksRunOnChangeOnly)
{
    AIWorld ai;
    ailayers::RecordingBehavior patrol(ai.log, "patrol"), guard(ai.log, "guard");
    Object* unit = ai.AddUnit(qlr::Vector3(100, 100, 0));
    unit->SetIdle(false);
    unit->SetBehavior(&patrol);
    unit->SetBehavior(&patrol);
    unit->SetIdle(true);
    unit->SetBehavior(&guard);
    unit->SetBehavior(nullptr);
    EXPECT_EQ(ai.Take(),
              (Log{"patrol enabled 1", "patrol disabled 1", "guard enabled 1", "guard idle 1", "guard disabled 1"}));
}

TEST(AIObjectTargeting, AttackTargetNeedsAnAttackingAimAtALiveObject)
{
    struct Row {
        const char* what;
        int mode; // 0 object, 1 hit zone, 2 point
        bool attacking;
        bool targetAlive;
        bool found;
        int zone;
    };
    const Row rows[] = {
        {"object", 0, true, true, true, -1},        {"hit zone", 1, true, true, true, 2},
        {"point", 2, true, true, false, -1},        {"not attacking", 0, false, true, false, -1},
        {"dead target", 1, true, false, false, -1},
    };
    for (const Row& row : rows) {
        AIWorld ai;
        Object* unit = ai.AddUnit(qlr::Vector3(100, 100, 0));
        Object* target = ai.AddUnit(qlr::Vector3(200, 100, 0));
        unit->AddChannel(ailayers::MakeAimChannel(ai.log, "aim"));
        unit->GetTargeting().SetAttacking(row.attacking);
        target->SetHealth(row.targetAlive ? 1.0f : 0.0f);
        AimTarget* aim = ailayers::AimOf(*unit);
        if (row.mode == 0)
            aim->SetObject(target);
        else if (row.mode == 1)
            aim->SetObjectHitZone(target, 2);
        else
            aim->SetPoint(qlr::Vector3(1, 2, 3));
        int zone = 7;
        const Object* found = unit->GetAttackTarget(zone);
        EXPECT_EQ(found != nullptr, row.found) << row.what;
        if (found)
            EXPECT_EQ(found->GetSerial(), target->GetSerial()) << row.what;
        EXPECT_EQ(zone, row.zone) << row.what;
    }
    // Without an aim channel there is none.
    AIWorld ai;
    Object* bare = ai.AddUnit(qlr::Vector3(100, 100, 0));
    int zone = 7;
    EXPECT_EQ(bare->GetAttackTarget(zone), nullptr);
    EXPECT_EQ(zone, -1);
}

TEST(AIObjectTargeting, ForceHitZoneTakesMinusOneOrAZoneTheTargetHas)
{
    struct Row {
        int zone;
        bool taken;
    };
    for (const Row& row :
         {Row{-1, true}, Row{0, true}, Row{2, true}, Row{3, false}, Row{-5, false}, Row{-2, false}}) {
        AIWorld ai;
        Object* unit = ai.AddUnit(qlr::Vector3(100, 100, 0));
        Object* target = ai.AddUnit(qlr::Vector3(200, 100, 0));
        unit->AddChannel(ailayers::MakeAimChannel(ai.log, "aim"));
        AimTarget* aim = ailayers::AimOf(*unit);
        aim->SetPoint(qlr::Vector3(9, 9, 9));
        EXPECT_EQ(unit->ForceHitZone(target, row.zone, 3), row.taken) << row.zone;
        if (row.taken) {
            EXPECT_EQ(aim->GetMode(), AimTarget::kModeHitZone) << row.zone;
            EXPECT_EQ(aim->GetHitZone(), row.zone) << row.zone;
        } else {
            // Nothing changed: still aiming at the point.
            EXPECT_EQ(aim->GetMode(), AimTarget::kModePoint) << row.zone;
            EXPECT_EQ(aim->GetPoint().x, 9.0f) << row.zone;
        }
    }
}

TEST(AIObjectTargeting, SightingsRefreshOnlyForALiveObjectThatAsksAndSees)
{
    struct Sensors : ailayers::FixedSensors {
        bool Collect(std::vector<Object*>& out) override
        {
            for (Object* seen : found)
                out.push_back(seen);
            return !found.empty();
        }
        std::vector<Object*> found;
    };
    struct Row {
        const char* what;
        bool alive, asks;
        bool sees;
        bool refreshed;
    };
    AIWorld ai;
    Object* other = ai.AddUnit(qlr::Vector3(10, 10, 0));
    for (const Row& row : {Row{"alive, asks, sees one", true, true, true, true}, Row{"dead", false, true, true, false},
                           Row{"does not ask", true, false, true, false}, Row{"sees none", true, true, false, false}}) {
        Sensors sensors;
        if (row.sees)
            sensors.found = {other};
        Object object(1, nullptr);
        object.SetSensors(&sensors);
        object.SetHealth(row.alive ? 1.0f : 0.0f);
        object.SetFlag(Object::kRefreshTargeting, row.asks);
        object.RefreshTargetMemory();
        // Neither has a side: the other is an enemy.
        EXPECT_EQ(object.GetTargeting().GetEnemies().size(), row.refreshed ? 1u : 0u) << row.what;
        object.Detach();
        object.SetSensors(nullptr);
    }
}

TEST(AIObjectTargeting, ANewCollisionRecordTakesTheOldOnesPlaceWithTheMonitor)
{
    AIWorld ai;
    Object* unit = ai.AddUnit(qlr::Vector3(100, 100, 0));
    unit->SetCollisionRecord(std::make_unique<tideai::CollisionRecord>());
    unit->SetCollisionRecord(std::make_unique<tideai::CollisionRecord>());
    EXPECT_EQ(ai.Take(), (Log{"collision add 1", "collision remove 1", "collision add 1"}));
    ASSERT_NE(unit->GetCollisionRecord()->object, nullptr);
    EXPECT_EQ(unit->GetCollisionRecord()->object->GetSerial(), unit->GetSerial());
}

struct TestShape : ObstacleShape {
    TestShape(int kind, int* deleted) : ObstacleShape(kind, 0.0f), deleted(deleted) {}
    ~TestShape() override { ++*deleted; }
    bool IsSphereClear(const qlr::Vector3&, float, const ObstacleOwner*) const override { return true; }
    bool IsPointClear(const qlr::Vector3&, const NavUnit*) const override { return true; }
    bool IsFree(const qlr::Vector3&, const Object*) const override { return true; }
    bool IsSegmentFree(const qlr::Vector3&, const qlr::Vector3&, qlr::Vector3&, qlr::Vector3&,
                       const Object*) const override
    {
        return true;
    }
    bool IsBoxFree(const qlr::AAB&, const qlr::Matrix43&, const Object*) const override { return true; }
    void GetWorldBox(qlr::AAB& out) const override { out = qlr::AAB(0, 0, 0, 0, 0, 0); }
    void GetLocalBox(qlr::AAB& out) const override { out = qlr::AAB(0, 0, 0, 0, 0, 0); }
    void GetPosition(qlr::Vector3& out) const override { out = qlr::Vector3(0, 0, 0); }
    float GetPitch() const override { return 0.0f; }
    int* deleted;
};

TEST(AIObjectObstacles, CurrentModeShapesGoToTheWorkerAndLeaveItOnDetach)
{
    int deleted = 0;
    {
        AIWorld ai;
        Object* unit = ai.AddUnit(qlr::Vector3(100, 100, 0));
        auto* dynamic = new TestShape(4, &deleted);
        unit->AddObstacle(dynamic, 4, 0);
        unit->AddObstacle(new TestShape(2, &deleted), 2, 0);
        unit->AddObstacle(new TestShape(4, &deleted), 4, 1);
        EXPECT_EQ(ai.Take(), (Log{"pathfinder add", "pathfinder add"}));
        const auto* owner = dynamic_cast<const Object*>(dynamic->GetOwner());
        ASSERT_NE(owner, nullptr);
        EXPECT_EQ(owner->GetSerial(), unit->GetSerial());
        unit->DeactivateObstacles();
        EXPECT_FALSE(dynamic->IsActive());
        // Only the current mode's shapes of kind 4 leave the worker.
        unit->AddChannel(ailayers::MakeMotionChannel(ai.log, "motion"));
        unit->SetCollisionRecord(std::make_unique<tideai::CollisionRecord>());
        ai.Take();
        unit->Detach();
        EXPECT_EQ(ai.Take(), (Log{"pathfinder remove", "collision remove 1"}));
        EXPECT_EQ(unit->GetChannel(Object::kMotionChannel), nullptr);
        EXPECT_EQ(unit->GetCollisionRecord(), nullptr);
        EXPECT_EQ(unit->GetEntity(), nullptr);
        EXPECT_FALSE(unit->IsAlive());
        EXPECT_EQ(deleted, 0);
    }
    // The object's shapes go with it.
    EXPECT_EQ(deleted, 3);
}

// Every shape the worker was handed and still holds leaves it before the
// object deletes it, whatever its kind: the worker never keeps a shape that
// is gone. Shapes of other modes and those a detach withdrew are not
// withdrawn again.
TEST(AIObjectObstacles, TheWorkerLetsGoOfEveryShapeItHoldsBeforeTheObjectDeletesIt)
{
    AIWorld ai;
    int deleted = 0;
    {
        Object object(1, nullptr);
        object.AddObstacle(new TestShape(2, &deleted), 2, 0);
        object.AddObstacle(new TestShape(4, &deleted), 4, 0);
        object.AddObstacle(new TestShape(5, &deleted), 5, 1);
        const std::vector<Object::ObstacleEntry>* set = object.GetObstacleSet(0);
        ASSERT_NE(set, nullptr);
        ASSERT_EQ(set->size(), 2u);
        EXPECT_EQ((*set)[0].kind, 2);
        EXPECT_TRUE((*set)[0].withWorker && (*set)[1].withWorker);
        EXPECT_FALSE(object.GetObstacleSet(1)->front().withWorker);
        EXPECT_EQ(object.GetObstacleSet(3), nullptr);
        object.Detach();
        EXPECT_FALSE((*set)[1].withWorker);
        EXPECT_EQ(ai.Take(), (Log{"pathfinder add", "pathfinder add", "pathfinder remove"}));
    }
    EXPECT_EQ(ai.Take(), (Log{"pathfinder remove"}));
    EXPECT_EQ(deleted, 3);
}

TEST(AIObjectState, SmallOperations)
{
    AIWorld ai;
    Object* unit = ai.AddUnit(qlr::Vector3(100, 100, 0));
    // Categories modulo 32.
    unit->IgnoreObstacleCategory(1);
    unit->IgnoreObstacleCategory(33);
    unit->IgnoreObstacleCategory(-1);
    EXPECT_EQ(unit->GetObstacleIgnoreMask(), 0x80000002u);
    // The random value: drawn from the game's generator when max > 0.
    unit->SetRandomValue(3.0f, 0.0f);
    EXPECT_EQ(unit->GetRandomValue(), 3.0f);
    SeedRandom(11);
    const float expected = 2.0f + RandomFloat(4.0f);
    SeedRandom(11);
    unit->SetRandomValue(2.0f, 6.0f);
    EXPECT_EQ(unit->GetRandomValue(), expected);
    // A channel of a kind the object has is not taken.
    ControlChannel* motion = ailayers::MakeMotionChannel(ai.log, "motion");
    EXPECT_TRUE(unit->AddChannel(motion));
    std::unique_ptr<ControlChannel> second(ailayers::MakeMotionChannel(ai.log, "second"));
    EXPECT_FALSE(unit->AddChannel(second.get()));
    EXPECT_EQ(unit->GetChannel(Object::kMotionChannel)->GetKind(), ControlChannel::kMotion);
    // The motion answers: the top speed is at least 1; the velocity is the
    // planned one without physics.
    unit->SetMaxSpeed(0.5f);
    EXPECT_EQ(unit->GetMaxSpeed(), 1.0f);
    unit->SetMaxSpeed(40.0f);
    unit->SetTurnRate(6.25f);
    EXPECT_EQ(unit->GetMaxSpeed(), 40.0f);
    EXPECT_EQ(unit->GetTurnRate(), 6.25f);
    dynamic_cast<MotionOutput*>(motion->GetOutput())->GetState().velocity = qlr::Vector3(3, 4, 0);
    qlr::Vector3 velocity;
    unit->GetVelocityLocked(velocity);
    EXPECT_EQ(velocity.y, 4.0f);
    Object* bare = ai.AddUnit(qlr::Vector3(100, 100, 0));
    bare->SetMaxSpeed(40.0f);
    EXPECT_EQ(bare->GetMaxSpeed(), 0.0f);
    bare->GetVelocityLocked(velocity);
    EXPECT_EQ(velocity.y, 0.0f);
    // Moves: only present identifiers of 0 or more are reached.
    unit->AddMove(5);
    unit->MarkMoveReached(5);
    unit->MarkMoveReached(6);
    EXPECT_TRUE(unit->IsMoveReached(5));
    EXPECT_FALSE(unit->IsMoveReached(6));
    EXPECT_FALSE(unit->IsMoveReached(-1));
    unit->RemoveMove(5);
    EXPECT_FALSE(unit->IsMoveReached(5));
}

TEST(AIObjectState, MovesTravelWithTheirReachedFlag)
{
    Object from(1, nullptr);
    from.AddMove(5);
    from.MarkMoveReached(5);
    from.AddMove(6);
    MemorySave save;
    ASSERT_TRUE(save.Save([&from](qlr::SerializeOutputAdapter& out) {
        for (int id : {5, 6, 9})
            from.WriteMove(id, out);
    }));
    Object to(1, nullptr);
    std::vector<int> ids;
    ASSERT_TRUE(save.Load([&to, &ids](qlr::SerializeInputAdapter& in) {
        for (int i = 0; i < 3; ++i)
            ids.push_back(to.ReadMove(in));
    }));
    EXPECT_EQ(ids, (std::vector<int>{5, 6, 9}));
    EXPECT_TRUE(to.IsMoveReached(5));
    EXPECT_FALSE(to.IsMoveReached(6));
    // An absent move is written but not filed again.
    to.MarkMoveReached(9);
    EXPECT_FALSE(to.IsMoveReached(9));
    to.MarkMoveReached(6);
    EXPECT_TRUE(to.IsMoveReached(6));
}

// ---- save

// A save of the AI section held in memory, read back through the AI's
// reader into a second manager.
class SectionSave {
public:
    static constexpr qlr::uint kSave = 0x45564153u; // "SAVE"

    SectionSave() : m_saved(qlr::g_pStatic), m_pool(qlr::CreateStaticBuffer(1 << 20, 0))
    {
        qlr::g_pStatic = m_pool.get();
        tideai::AIStateReader::RegisterClasses();
    }
    ~SectionSave()
    {
        qlr::SerializeFactory::Clear();
        qlr::g_pStatic = m_saved;
    }
    SectionSave(const SectionSave&) = delete;
    SectionSave& operator=(const SectionSave&) = delete;

    std::vector<unsigned char> Write(tideai::AIManager& manager)
    {
        qlr::MemoryBuffer buffer;
        qlr::CMemoryOutputStream stream(&buffer);
        qlr::SerializeOutputAdapter out(kSave, 1, 0, &stream);
        manager.WriteSection(out);
        EXPECT_TRUE(out.Close());
        return std::vector<unsigned char>(buffer.GetData(), buffer.GetData() + buffer.GetSize());
    }
    bool Read(const std::vector<unsigned char>& bytes, tideai::AIManager& manager)
    {
        qlr::MemoryBuffer buffer;
        if (!bytes.empty())
            buffer.Write(bytes.data(), static_cast<qlr::uint>(bytes.size()));
        buffer.Seek(0);
        qlr::CMemoryInputStream input(&buffer);
        std::unique_ptr<qlr::StaticBuffer> pool(qlr::CreateStaticBuffer(1 << 16, 0));
        tideai::AIStateReader reader(kSave, 1, 0, &input, pool.get(), manager);
        return reader.Load();
    }

private:
    qlr::StaticBuffer* m_saved;
    std::unique_ptr<qlr::StaticBuffer> m_pool;
};

// What a test compares of a restored object.
std::string Fields(const Object& o)
{
    char text[256];
    std::snprintf(text, sizeof text,
                  "type %d flags %02x precise %d pause %g mask %08x health %g reaction %g "
                  "attackable %d attacking %d combat %u stance %d behaviour %s",
                  o.GetType(), o.GetFlags(), o.IsPreciseArrival(), double(o.GetPauseEnd()),
                  o.GetObstacleIgnoreMask(), double(o.GetTargeting().GetHealth()),
                  double(o.GetTargeting().GetReaction()), o.GetTargeting().IsAttackable(),
                  o.GetTargeting().IsAttacking(), o.GetTargeting().GetCombatBehaviour(),
                  o.GetCurrentStance() ? o.GetCurrentStance()->GetIdentifier() : -1,
                  o.GetBehavior() ? o.GetBehavior()->GetName() : "");
    return text;
}

TEST(AIObjectSave, TheSectionComesBackWhole)
{
    SectionSave save;
    std::vector<unsigned char> bytes;
    std::vector<std::string> written;
    {
        AIWorld ai;
        tideai::AIManager::RegisterBehavior(new ailayers::RecordingBehavior(ai.log, "Patrol"));
        for (int i = 0; i < 7; ++i)
            ai.manager->NewTicket();
        Object* a = ai.AddUnit(qlr::Vector3(100, 100, 0));
        Object* b = ai.AddUnit(qlr::Vector3(600, 100, 0));
        a->SetFlag(Object::kActive, true);
        a->SetFlag(Object::kIdle, false);
        a->SetPreciseArrival(true);
        a->IgnoreObstacleCategory(5);
        a->SetBehavior(tideai::AIManager::FindBehavior("Patrol"));
        a->AddStance(new ailayers::TestStance(3), true);
        a->GetTargeting().SetHealth(0.5f);
        a->GetTargeting().SetReaction(2.5f);
        a->GetTargeting().SetAttacking(true);
        a->GetTargeting().SetAttackable(false);
        a->GetTargeting().SetCombatBehaviour(9);
        a->GetTargeting().SetTarget(b);
        ai.SetTime(400.0f);
        b->Pause(100.0f);
        ai.manager->RemoveObject(b); // static now
        ai.manager->AddHandler(new ailayers::RecordingHandler(ai.log, "h"));
        for (const Object* o : ai.manager->GetDynamicObjects())
            written.push_back(Fields(*o));
        for (const Object* o : ai.manager->GetStaticObjects())
            written.push_back(Fields(*o));
        bytes = save.Write(*ai.manager);
        // The same state writes the same bytes.
        EXPECT_EQ(save.Write(*ai.manager), bytes);
    }
    AIWorld back;
    tideai::AIManager::RegisterBehavior(new ailayers::RecordingBehavior(back.log, "Patrol"));
    ASSERT_TRUE(save.Read(bytes, *back.manager));
    EXPECT_EQ(back.manager->GetTicketCounter(), 7);
    EXPECT_TRUE(back.manager->IsStarted());
    ASSERT_EQ(back.manager->GetDynamicObjects().size(), 1u);
    ASSERT_EQ(back.manager->GetStaticObjects().size(), 1u);
    std::vector<std::string> read;
    for (const Object* o : back.manager->GetDynamicObjects())
        read.push_back(Fields(*o));
    for (const Object* o : back.manager->GetStaticObjects())
        read.push_back(Fields(*o));
    // The stance key comes back, but no stance is filed in the new object:
    // none is current.
    EXPECT_EQ(back.manager->GetDynamicObjects()[0]->GetPendingStance(), 3);
    std::string expectedA = written[0];
    expectedA.replace(expectedA.find("stance 3"), 8, "stance -1");
    // The type is the unit's, not saved.
    expectedA.replace(0, 6, "type 0");
    std::string expectedB = written[1];
    expectedB.replace(0, 6, "type 0");
    EXPECT_EQ(read, (std::vector<std::string>{expectedA, expectedB}));
    const Object* a = back.manager->GetDynamicObjects()[0];
    const Object* b = back.manager->GetStaticObjects()[0];
    ASSERT_NE(a->GetTargeting().GetTarget(), nullptr);
    EXPECT_EQ(a->GetTargeting().GetTarget()->GetSerial(), b->GetSerial());
    EXPECT_EQ(a->GetSavedReferences(), 2u);
    // The restored objects are the manager's alone.
    EXPECT_EQ(a->GetReferences(), 1u);
}

TEST(AIObjectSave, StanceIsMinusOneWithoutACurrentFiledStance)
{
    SectionSave save;
    struct Row {
        const char* what;
        bool addStance;
        bool makeCurrent;
        int pending;
    };
    for (const Row& row : {Row{"no stance", false, false, -1}, Row{"filed, not current", true, false, -1},
                           Row{"filed and current", true, true, 4}}) {
        std::vector<unsigned char> bytes;
        {
            AIWorld ai;
            Object* unit = ai.AddUnit(qlr::Vector3(100, 100, 0));
            if (row.addStance)
                unit->AddStance(new ailayers::TestStance(4), row.makeCurrent);
            bytes = save.Write(*ai.manager);
        }
        AIWorld back;
        ASSERT_TRUE(save.Read(bytes, *back.manager)) << row.what;
        ASSERT_EQ(back.manager->GetDynamicObjects().size(), 1u);
        EXPECT_EQ(back.manager->GetDynamicObjects()[0]->GetPendingStance(), row.pending) << row.what;
        EXPECT_EQ(back.manager->GetDynamicObjects()[0]->GetCurrentStance(), nullptr) << row.what;
    }
    // A key read back picks the stance filed under it after loading.
    Object object;
    object.AddStance(new ailayers::TestStance(4), false);
    object.AddStance(new ailayers::TestStance(6), true);
    object.AfterLoad(); // pending key 0: none filed
    EXPECT_EQ(object.GetCurrentStance(), nullptr);
}

// The saves the game wrote before hold the object's record as its
// stand-in wrote it: a save's "AIOB" block reads into an Object whole.
class BlockReader : public qlr::SerializeInputAdapter {
public:
    BlockReader(qlr::CInputStream* stream, qlr::StaticBuffer* pool)
        // The game's save files: "SCVH", version 3.1.
        : qlr::SerializeInputAdapter(qlr::MakeTypeCode('H', 'V', 'C', 'S'), 3, 1, stream, pool)
    {
    }
    void* CreateObject(qlr::uint, qlr::uint type, const char*) override
    {
        if (type != Object::kSaveTag)
            return nullptr;
        objects.push_back(std::make_unique<Object>());
        return objects.back().get();
    }
    void RestoreObject(void* object, qlr::uint type, const char*) override
    {
        if (type == Object::kSaveTag)
            whole.push_back(static_cast<Object*>(object)->Read(*this) && CheckEnd(GetCurrentObject()));
    }
    std::vector<std::unique_ptr<Object>> objects;
    std::vector<bool> whole;
};

TEST(AIObjectSave, ReadsTheRecordsOfTheGamesSaves)
{
    AIWorld ai;
    tideai::AIManager::RegisterBehavior(new ailayers::RecordingBehavior(ai.log, "Guard"));
    FILE* file = std::fopen(QLR_TEST_DATA_DIR "/../fuzz/save/canonical4.bin", "rb");
    ASSERT_NE(file, nullptr);
    std::vector<unsigned char> bytes(1 << 16);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    std::fclose(file);
    SectionSave names; // the factory knows "Object"
    qlr::MemoryBuffer buffer;
    buffer.Write(bytes.data(), static_cast<qlr::uint>(bytes.size()));
    buffer.Seek(0);
    qlr::CMemoryInputStream input(&buffer);
    std::unique_ptr<qlr::StaticBuffer> pool(qlr::CreateStaticBuffer(1 << 16, 0));
    BlockReader reader(&input, pool.get());
    ASSERT_TRUE(reader.IsValid());
    ASSERT_TRUE(reader.CreateAllObjects());
    reader.RestoreAllObjects();
    ASSERT_EQ(reader.whole, std::vector<bool>{true});
    const Object& object = *reader.objects[0];
    EXPECT_EQ(object.GetPauseEnd(), 12.5f);
    EXPECT_EQ(object.GetHealth(), 0.75f);
    ASSERT_NE(object.GetBehavior(), nullptr);
    EXPECT_STREQ(object.GetBehavior()->GetName(), "Guard");
    // The stand-in's stance key.
    EXPECT_EQ(object.GetPendingStance(), 1);
}

TEST(AIObjectSave, DamagedSectionsFailWithAMessage)
{
    SectionSave save;
    std::vector<unsigned char> bytes;
    {
        AIWorld ai;
        Object* a = ai.AddUnit(qlr::Vector3(100, 100, 0));
        Object* b = ai.AddUnit(qlr::Vector3(200, 100, 0));
        a->GetTargeting().SetTarget(b);
        bytes = save.Write(*ai.manager);
    }
    struct Row {
        const char* what;
        std::vector<unsigned char> bytes;
    };
    std::vector<Row> rows;
    rows.push_back({"empty", {}});
    rows.push_back(
        {"cut in the tables", std::vector<unsigned char>(bytes.begin(), bytes.begin() + bytes.size() / 2)});
    // Flip the tag of the AI manager's block in its table entry to one the
    // AI does not save.
    std::vector<unsigned char> retagged = bytes;
    const unsigned char aist[4] = {'A', 'I', 'S', 'T'};
    auto tag = std::find_end(retagged.begin(), retagged.end(), aist, aist + 4);
    if (tag != retagged.end())
        (*tag) = 'X';
    rows.push_back({"unknown tag", retagged});
    // Written by hand: an object record whose target names the manager's
    // block, and one whose health no object has.
    const auto section = [](float health, bool badTarget) {
        qlr::MemoryBuffer buffer;
        qlr::CMemoryOutputStream stream(&buffer);
        qlr::SerializeOutputAdapter out(SectionSave::kSave, 1, 0, &stream);
        const int manager = 0, object = 0;
        out.BeginObject(tideai::AIManager::kStateTag, tideai::AIManager::kStateClass, &manager);
        out.WriteInt32(3);
        out.BeginObject(Object::kSaveTag, "Object", &object);
        out.WriteUInt32(1);
        out.WriteReference(Object::kHandlerTag, nullptr);
        out.WriteInt32(-1);
        out.WriteString(qlr::CStr(""));
        for (int bit = 0; bit < 6; ++bit)
            out.WriteBool(false);
        out.WriteFloat(-1.0f);
        out.WriteUInt32(0);
        out.WriteFloat(health);
        out.WriteFloat(0.0f);
        out.WriteBool(true);
        out.WriteBool(false);
        out.WriteUInt32(0);
        out.WriteReference(Object::kSaveTag, badTarget ? &manager : nullptr);
        out.EndObject();
        out.EndObject();
        out.Close();
        return std::vector<unsigned char>(buffer.GetData(), buffer.GetData() + buffer.GetSize());
    };
    {
        // The same record, sound, loads.
        AIWorld back;
        EXPECT_TRUE(save.Read(section(1.0f, false), *back.manager));
        EXPECT_EQ(back.manager->GetDynamicObjects().size(), 1u);
        EXPECT_EQ(back.manager->GetTicketCounter(), 3);
    }
    rows.push_back({"target names no object", section(1.0f, true)});
    rows.push_back({"health above 1", section(1.5f, false)});
    for (const Row& row : rows) {
        AIWorld back;
        LogCapture capture;
        EXPECT_FALSE(save.Read(row.bytes, *back.manager)) << row.what;
        EXPECT_TRUE(back.manager->GetDynamicObjects().empty()) << row.what;
        EXPECT_TRUE(std::any_of(capture.lines.begin(), capture.lines.end(), [](const std::string& line) {
            return line.find("AIStateReader::Load") != std::string::npos;
        })) << row.what;
    }
}

} // namespace
