// Units that sense each other through their AI objects' sensors: a turret's
// own search finds the units of the other side within its sight, its
// targeting keeps them as enemies, selects one and the turret fires at it;
// a wall on the line between two units hides one from the other unless the
// wall is part of either unit or one the target's traces ignore; a drone's
// sensor is the range search its services file first in its AI object's
// table; and a unit with a sensor stamps a threat around it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "AILib/AIManager.h"
#include "AILib/LineOfSightTester.h"
#include "AILib/Object.h"
#include "AILib/Pathfinding/ThreatMap.h"
#include "AILib/RangeSensor.h"
#include "AILib/SensorTable.h"
#include "AILib/TargetingComponent.h"
#include "AILib/AIWeapon.h"
#include "AILib/TypeSensorQuery.h"
#include "ZeveDed/AI/AI.h"
#include "ZeveDed/Entities/FightTally.h"
#include "ZeveDed/Entities/Interactive/GameLineOfSightWorld.h"
#include "ZeveDed/Entities/Interactive/Units/UnitCombatants.h"
#include "ZeveDed/Entities/Interactive/Units/UnitSensorFilter.h"
#include "ZeveDed/Entities/Interactive/Units/UnitSightSensor.h"
#include "ZeveDed/Entities/StandIns/EntityAI.h"
#include "ZeveDed/Entities/StandIns/StandInDroneServices.h"
#include "fixed_ai_records.h"
#include "support/identity.h"
#include "world/qlr_world.h"
#include "turret_bench.h"

using namespace turret_test;

namespace {

// A world whose line traces meet only the walls the test puts up: a line
// that crosses a wall's box is blocked unless the trace's filter lets the
// wall through; every clear line measures nothing.
class WallWorld : public BenchWorld {
public:
    struct Wall {
        qlr::Entity* entity;
        qlr::AAB box;
    };
    bool TraceLine(qlr::_WNode*, const qlr::Vector3& from, const qlr::Vector3& to, qlr::uint,
                   qlr::EntityTraceFilter* filter, float* occlusion, qlr::uint) override
    {
        ++traces;
        for (const Wall& wall : walls)
            if (Crosses(from, to, wall.box) && (!filter || filter->Filter(wall.entity)))
                return false;
        if (occlusion)
            *occlusion = 0.0f;
        return true;
    }
    std::vector<Wall> walls;
    unsigned traces = 0;

private:
    static bool Crosses(const qlr::Vector3& from, const qlr::Vector3& to, const qlr::AAB& box)
    {
        float enter = 0.0f, leave = 1.0f;
        for (int axis = 0; axis < 3; ++axis) {
            const float start = from[axis], step = to[axis] - from[axis];
            const float low = box.min[axis], high = box.max[axis];
            if (step == 0.0f) {
                if (start < low || start > high)
                    return false;
                continue;
            }
            float t0 = (low - start) / step, t1 = (high - start) / step;
            if (t0 > t1)
                std::swap(t0, t1);
            enter = std::max(enter, t0);
            leave = std::min(leave, t1);
            if (enter > leave)
                return false;
        }
        return true;
    }
};

std::vector<std::uint32_t> SerialsOf(const std::vector<Object::Sighting>& sightings)
{
    std::vector<std::uint32_t> out;
    for (const Object::Sighting& s : sightings)
        out.push_back(identity::SerialOf(s.object.Get()));
    return out;
}

// Two sides' turrets armed with a gun of 100 m (3200 units) and an attack
// value of 30, on a world whose AI runs; the walls are the test's.
class UnitSensingTest : public TurretTest {
protected:
    void SetUp() override
    {
        TurretTest::SetUp();
        // The units stand in a world whose traces meet the test's walls.
        delete world;
        walls = new WallWorld();
        world = walls;
        game.world = world;
        auto tables = Tables();
        tables["MountPoint"][70] = {{"AIDexterity", 0.5f}, {"HAMin", -180.0f}, {"HAMax", 180.0f},
                                    {"VAMin", -90.0f},     {"VAMax", 90.0f},  {"RangeMod", 1.0f}};
        tables["Weapon"] = {{40, {{"Object", 95}}}};
        tables["WeaponData"] = {{41, {{"Ammo", 10}, {"Range", 100.0f}, {"FireRate", 1.0f}}}};
        tables["ProjectileType"] = {{7407, {}}};
        tables["Projectile"] = {{30, {{"Type", 7407}, {"Impulse", 100.0f}, {"Weight", 1.0f}}}};
        tables["Item"][501] = {{"Selectable", 1.0f}, {"Weapon", 40}, {"WeaponData", 41}, {"Projectile", 30},
                               {"Data", 71}};
        tables["ItemData"] = {{71, {{"FAttackAA", 30.0f}, {"FAttackAL", 30.0f}}}};
        Store(tables);
        WithImpacts();
        // The weapons' AI records, at a game time past their first cycle.
        chosenRecords = AIRecords::Get();
        records.gameTime = 100000.0f;
        AIRecords::Choose(&records);
        game::FightTally::Current().Reset();
        manager = AI::CreateInstance(world);
        ASSERT_TRUE(manager->Init());
        manager->Start();
    }
    void TearDown() override
    {
        units.clear();
        wallUnits.clear();
        AIRecords::Choose(chosenRecords);
        tideai::AIManager::DestroyInstance();
        game::FightTally::Current().Reset();
        TurretTest::TearDown();
    }
    // An AI-driven turret at the point with its loaded gun current; of the
    // other side when asked.
    BenchTurret& Turret(const qlr::Vector3& at, bool otherSide = false)
    {
        auto made = MakeTurret(otherSide ? "player 1" : "");
        BenchTurret& turret = *made;
        units.push_back(std::move(made));
        turret.SetEntityStyle(11);
        auto* gun = dynamic_cast<game::Weapon*>(turret.Equip(0, 501, true));
        EXPECT_NE(gun, nullptr);
        if (gun) {
            turret.GetRack()->m_current = gun;
            game::EquipmentRack::SetActive(gun, true);
            gun->SetAmmo(5);
        }
        turret.Teleport(at, 0.0f);
        EXPECT_TRUE(turret.CreateAI(false));
        // Its gun's AI record joins the AI object made now.
        turret.EnableItems();
        turret.GetAI()->Enable(true);
        turret.Update();
        return turret;
    }
    static Object& AgentOf(game::InteractiveEntity& unit) { return *unit.GetAI()->GetAgentObject(); }
    // A wall across the x axis between x0 and x1; its entity is a unit of
    // its own (made outside the world).
    game::InteractiveEntity& Wall(float x0, float x1)
    {
        auto made = MakeUnit<unit_test::BenchUnit>();
        game::InteractiveEntity& wall = *made;
        wallUnits.push_back(std::move(made));
        walls->walls.push_back({&wall, qlr::AAB(x0, -400.0f, -1000.0f, x1, 400.0f, 1000.0f)});
        return wall;
    }
    // One frame as the game runs it: the AI ticks of the units (their plans
    // and sensing), then the world's AI.
    void Frame()
    {
        Tick(0.1f);
        game::EntityAI::RunPlans();
        manager->Update(++stamp, 0.1f);
        for (const auto& unit : units)
            AgentOf(*unit).RefreshSnapshot();
    }
    // Frames until the unit's targeting knows an enemy (at most 5 s).
    bool SenseEnemies(game::InteractiveEntity& unit)
    {
        for (int i = 0; i < 50 && AgentOf(unit).GetFoes().empty(); ++i)
            Frame();
        return !AgentOf(unit).GetFoes().empty();
    }

    WallWorld* walls = nullptr;
    FixedAIRecords records;
    AIRecords* chosenRecords = nullptr;
    tideai::AIManager* manager = nullptr;
    std::vector<std::unique_ptr<BenchTurret>> units;
    std::vector<std::unique_ptr<unit_test::BenchUnit>> wallUnits;
    int stamp = 0;
};

} // namespace

TEST_F(UnitSensingTest, TwoSidesSeeEachOtherInSightAndTheShooterSelectsItsTargetAndFires)
{
    BenchTurret& shooter = Turret(qlr::Vector3(0.0f, 0.0f, 0.0f));
    BenchTurret& enemy = Turret(qlr::Vector3(1500.0f, 0.0f, 0.0f), true);
    BenchTurret& distant = Turret(qlr::Vector3(0.0f, 4000.0f, 0.0f), true);
    // The turrets' sensors: their own search, as far as their guns reach.
    for (BenchTurret* unit : {&shooter, &enemy, &distant}) {
        auto* sensor = dynamic_cast<game::UnitSightSensor*>(
            unit->GetAI()->GetSensorTable().Find(game::UnitSightSensor::kKey));
        ASSERT_NE(sensor, nullptr);
        EXPECT_NE(dynamic_cast<game::UnitSensorFilter*>(sensor->GetQuery()), nullptr);
        EXPECT_FLOAT_EQ(AgentOf(*unit).GetThreatRange(), 3200.0f);
        EXPECT_EQ(AgentOf(*unit).GetTargeting().GetVisibilityTester(),
                  &game::GameLineOfSightWorld::TesterFor(game::GameLineOfSightWorld::UnitClass::Turret));
    }

    ASSERT_TRUE(SenseEnemies(shooter));
    ASSERT_TRUE(SenseEnemies(enemy));
    EXPECT_EQ(SerialsOf(AgentOf(shooter).GetFoes()), (std::vector<std::uint32_t>{identity::SerialOf(&AgentOf(enemy))}))
        << "the turret 4000 units away is out of sight";
    EXPECT_EQ(SerialsOf(AgentOf(enemy).GetFoes()), (std::vector<std::uint32_t>{identity::SerialOf(&AgentOf(shooter))}));
    EXPECT_GE(game::FightTally::Current().GetSightings(), 2u);

    // Once the enemy has been known longer than the reaction time, the
    // order to attack the distant turret goes to the target the shooter's
    // targeting selects: the enemy it sees.
    for (int i = 0; i < 10; ++i)
        Frame();
    game::UnitCombatants combatants;
    combatants.OrderAttack(shooter.GetAI()->GetSerial(), distant.GetAI()->GetSerial());
    EXPECT_EQ(identity::SerialOf(AgentOf(shooter).GetTargeting().GetTarget()), identity::SerialOf(&AgentOf(enemy)));
    EXPECT_EQ(game::FightTally::Current().GetSelections(), 1u);
    game.deferred.Execute();
    shooter.GetAI()->RunPlan();
    EXPECT_EQ(identity::SerialOf(shooter.GetAI()->m_target.entity), identity::SerialOf(&enemy));

    // Its gun's shot counts as one at the selected target.
    auto* gun = dynamic_cast<game::Weapon*>(shooter.GetRack()->m_current);
    ASSERT_NE(gun, nullptr);
    ASSERT_NE(gun->GetAIWeapon(), nullptr);
    gun->Shoot();
    EXPECT_EQ(game::FightTally::Current().GetAIShots(), 1u);
    EXPECT_EQ(game::FightTally::Current().GetTargetedShots(), 1u);
    // One without a selected target is an AI shot only.
    auto* enemyGun = dynamic_cast<game::Weapon*>(enemy.GetRack()->m_current);
    ASSERT_NE(enemyGun, nullptr);
    enemyGun->Shoot();
    EXPECT_EQ(game::FightTally::Current().GetAIShots(), 2u);
    EXPECT_EQ(game::FightTally::Current().GetTargetedShots(), 1u);
}

TEST_F(UnitSensingTest, AWallOnTheLineHidesTheTargetUnlessItIsPartOfEitherUnitOrIgnoredByTheTarget)
{
    BenchTurret& viewer = Turret(qlr::Vector3(0.0f, 0.0f, 0.0f));
    BenchTurret& target = Turret(qlr::Vector3(1500.0f, 0.0f, 0.0f), true);
    tideai::LineOfSightTester& tester =
        game::GameLineOfSightWorld::TesterFor(game::GameLineOfSightWorld::UnitClass::Turret);
    EXPECT_GT(tester.TestObject(&AgentOf(target), &AgentOf(viewer), nullptr, 0), 0.0f) << "no wall";
    game::InteractiveEntity& wall = Wall(700.0f, 800.0f);
    EXPECT_EQ(tester.TestObject(&AgentOf(target), &AgentOf(viewer), nullptr, 0), 0.0f) << "a wall between";

    const struct Case {
        const char* what;
        game::InteractiveEntity* root; // the unit the wall is part of (none: null)
        game::InteractiveEntity* ignoring; // the unit whose traces ignore it
        bool seen;
    } cases[] = {
        {"a part of the viewer", &viewer, nullptr, true},
        {"a part of the target", &target, nullptr, true},
        {"ignored by the target's traces", nullptr, &target, true},
        {"ignored by the viewer's traces only", nullptr, &viewer, false},
    };
    for (const Case& c : cases) {
        wall.SetRootLink(c.root);
        if (c.ignoring)
            c.ignoring->AddCollisionException(&wall);
        const float seen = tester.TestObject(&AgentOf(target), &AgentOf(viewer), nullptr, 0);
        EXPECT_EQ(seen > 0.0f, c.seen) << c.what;
        if (c.ignoring)
            c.ignoring->RemoveCollisionException(&wall);
        wall.SetRootLink(nullptr);
    }
    EXPECT_FALSE(target.IsCollisionException(&wall));

    // Behind the wall the target is in the viewer's sight range and known
    // as an enemy, but the viewer does not see it, and a selection that
    // needs a visible target takes none.
    ASSERT_TRUE(SenseEnemies(viewer));
    for (int i = 0; i < 20; ++i) {
        Frame();
        EXPECT_FALSE(AgentOf(viewer).GetTargeting().IsTargetInLOS(&AgentOf(target)));
    }
    EXPECT_EQ(AgentOf(viewer).GetTargeting().FindBestTarget(true, false, 0.0f, -1), nullptr);
    // The wall comes down: within a second the viewer sees the target.
    walls->walls.clear();
    bool seen = false;
    for (int i = 0; i < 10 && !seen; ++i) {
        Frame();
        seen = AgentOf(viewer).GetTargeting().IsTargetInLOS(&AgentOf(target));
    }
    EXPECT_TRUE(seen);
}

TEST_F(UnitSensingTest, AUnitStampsItsThreatAsFarAsItsGunReaches)
{
    BenchTurret& gun = Turret(qlr::Vector3(0.0f, 0.0f, 0.0f));
    Object& object = AgentOf(gun);
    ASSERT_GT(object.GetThreatFirepower(), 0.0f);
    float reach = 0.0f;
    for (int i = 0; i < object.GetTargeting().GetWeaponCount(); ++i)
        reach = std::max(reach, object.GetTargeting().GetWeapon(i)->GetMaxShootRange());
    ASSERT_GT(reach, 0.0f);
    EXPECT_FLOAT_EQ(object.GetThreatRange(), reach) << "the gun's reach is the stamp's";
    ThreatMap map(qlr::AAB(-10000.0f, -10000.0f, 0.0f, 10000.0f, 10000.0f, 0.0f), 2048.0f, 0, nullptr);
    map.Stamp(object, qlr::Vector3(0.0f, 0.0f, 0.0f), object.GetThreatRange(), true);
    EXPECT_GT(map.Sample(qlr::Vector3(100.0f, 100.0f, 0.0f)), 0.0f);
    EXPECT_EQ(map.Sample(qlr::Vector3(9000.0f, 9000.0f, 0.0f)), 0.0f) << "beyond the gun's reach";

    // Its own sensors do not change how far it threatens.
    gun.GetAI()->GetSensorTable().Clear();
    EXPECT_FLOAT_EQ(object.GetThreatRange(), reach);
}

// The drone's services file the drone's sensor: a three-dimensional range
// search of the range asked, first in the AI object's table, through the
// filter the drone made for objects of type 3; freeing the filter takes it
// from the search.
TEST_F(UnitSensingTest, TheDroneServicesFileARangeSearchThroughTheDronesFilter)
{
    BenchTurret& unit = Turret(qlr::Vector3(0.0f, 0.0f, 0.0f));
    game::StandInDroneServices services;
    game::EntityAI* ai = unit.GetAI();
    ai->GetSensorTable().Clear();
    const game::DroneServices::Handle filter = services.CreateFilter(ai, 3);
    const game::DroneServices::Handle made = services.CreateSensor(ai, 2400.0f);
    auto* sensor = dynamic_cast<tideai::RangeSensor*>(ai->GetSensorTable().Find(0));
    ASSERT_NE(sensor, nullptr);
    EXPECT_EQ(made, static_cast<void*>(sensor));
    EXPECT_FLOAT_EQ(sensor->GetRange(), 2400.0f);
    EXPECT_TRUE(sensor->IsThreeD());
    auto* query = dynamic_cast<tideai::TypeSensorQuery*>(sensor->GetQuery());
    ASSERT_NE(query, nullptr);
    EXPECT_EQ(static_cast<void*>(query), filter);
    EXPECT_EQ(query->GetType(), 3);
    EXPECT_FLOAT_EQ(ai->GetSensorTable().GetMaxRange(), 2400.0f);

    // A type-3 object within the range (height counted) is reported.
    BenchTurret& other = Turret(qlr::Vector3(1000.0f, 0.0f, 1000.0f), true);
    AgentOf(other).Attach(3, &other);
    std::vector<Object*> found;
    EXPECT_TRUE(sensor->Collect(found));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(identity::SerialOf(found[0]), identity::SerialOf(&AgentOf(other)));

    services.FreeFilter(filter);
    EXPECT_EQ(sensor->GetQuery(), nullptr) << "the freed filter is the search's no more";
    found.clear();
    EXPECT_FALSE(sensor->Collect(found));
    EXPECT_EQ(services.filtersFreed, 1u);
}
