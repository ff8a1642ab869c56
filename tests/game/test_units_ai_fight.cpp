// A unit in a fight: the units as the AI's attack orders see them, the AI
// trigger held on every weapon that can fire at the point the attack aims
// at, every item aiming there, and a hit that reaches a unit's health told
// once, with the kill it makes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <algorithm>

#include "AILib/AICombatSolverFace.h"
#include "AILib/AIManager.h"
#include "AILib/AIMountComponent.h"
#include "AILib/AIScriptFunctions.h"
#include "AILib/Object.h"
#include "AILib/SingleObjectHandler.h"
#include "ZeveDed/AI/AI.h"
#include "ZeveDed/Entities/FightTally.h"
#include "ZeveDed/Entities/Interactive/HitRecord.h"
#include "ZeveDed/Entities/Interactive/Units/UnitCombatants.h"
#include "ZeveDed/Entities/StandIns/EntityAI.h"
#include "support/identity.h"
#include "support/log_capture.h"
#include "turret_bench.h"

using namespace turret_test;

namespace {

// The lines of the capture that are the text (after the level).
std::vector<std::string> Told(const LogCapture& log, const std::string& start)
{
    std::vector<std::string> lines;
    for (const std::string& line : log.lines) {
        const std::string text = line.substr(line.find(' ') + 1);
        if (text.compare(0, start.size(), start) == 0)
            lines.push_back(text);
    }
    return lines;
}

// A turret with two weapons on two mounts: item 501 reaches 100 m (3200
// units), item 502 10 m (320 units), both firing shells of projectile 30.
class AIWeaponsTest : public TurretTest {
protected:
    void SetUp() override
    {
        TurretTest::SetUp();
        auto tables = Tables();
        for (const int mount : {70, 71})
            tables["MountPoint"][mount] = {{"AIDexterity", 0.5f}, {"HAMin", -180.0f}, {"HAMax", 180.0f},
                                           {"VAMin", -90.0f},     {"VAMax", 90.0f},  {"RangeMod", 1.0f}};
        tables["EntityMountPoint"][2] = {{"Entity", 617}, {"MountPoint", 71}};
        tables["ItemMountPoint"][2] = {{"Item", 502}, {"MountPoint", 71}};
        tables["Weapon"] = {{40, {{"Object", 95}}}};
        tables["WeaponData"] = {{41, {{"Ammo", 10}, {"Range", 100.0f}, {"FireRate", 1.0f}}},
                                {42, {{"Ammo", 10}, {"Range", 10.0f}, {"FireRate", 1.0f}}}};
        tables["ProjectileType"] = {{7407, {}}};
        tables["Projectile"] = {{30, {{"Type", 7407}, {"Impulse", 100.0f}, {"Weight", 1.0f}}}};
        tables["Item"][501] = {{"Selectable", 1.0f}, {"Weapon", 40}, {"WeaponData", 41}, {"Projectile", 30}};
        tables["Item"][502] = {{"Selectable", 1.0f}, {"Weapon", 40}, {"WeaponData", 42}, {"Projectile", 30}};
        Store(tables);
        WithImpacts();
    }
    void TearDown() override
    {
        target.reset();
        TurretTest::TearDown();
    }
    // The AI-driven turret at the origin, its two weapons active with
    // rounds, the first current; an enemy unit to aim at.
    std::unique_ptr<BenchTurret> TwoGunTurret()
    {
        auto turret = MakeTurret();
        turret->SetEntityStyle(11);
        far = dynamic_cast<game::Weapon*>(turret->Equip(0, 501, true));
        near = dynamic_cast<game::Weapon*>(turret->Equip(1, 502, true));
        EXPECT_NE(far, nullptr);
        EXPECT_NE(near, nullptr);
        if (!far || !near)
            return turret;
        turret->GetRack()->m_current = far;
        for (game::Weapon* weapon : {far, near}) {
            game::EquipmentRack::SetActive(weapon, true);
            weapon->SetAmmo(5);
        }
        turret->Teleport(qlr::Vector3(0.0f, 0.0f, 0.0f), 0.0f);
        EXPECT_TRUE(turret->CreateAI(false));
        turret->GetAI()->Enable(true);
        target = MakeUnit<unit_test::BenchUnit>();
        EXPECT_TRUE(target->CreateAI(false));
        turret->Update();
        return turret;
    }
    static bool Held(const game::Weapon& weapon)
    {
        const std::uint32_t held = game::Weapon::WEAPON_TRIGGER | game::Weapon::WEAPON_AI_TRIGGER;
        return (weapon.GetState() & held) == held;
    }
    std::unique_ptr<unit_test::BenchUnit> target;
    game::Weapon* far = nullptr;
    game::Weapon* near = nullptr;
};

TEST_F(AIWeaponsTest, TheAITriggerHoldsEveryWeaponThatCanFireAtTheAimedPoint)
{
    auto turret = TwoGunTurret();
    ASSERT_TRUE(far && near);
    game::EquipmentRack* rack = turret->GetRack();
    const struct Case {
        const char* what;
        float distance;
        int nearAmmo;
        bool aiDriven;
        float rackTrigger;
        bool farHeld, nearHeld;
    } cases[] = {
        {"both reach the point", 200.0f, 5, true, 1.0f, true, true},
        {"only the far gun reaches it", 1000.0f, 5, true, 1.0f, true, false},
        {"neither reaches it", 4000.0f, 5, true, 1.0f, false, false},
        {"a gun without rounds is not pulled", 200.0f, 0, true, 1.0f, true, false},
        {"no attack holds the rack's trigger", 200.0f, 5, true, 0.0f, false, false},
        {"no AI drives the unit", 200.0f, 5, false, 1.0f, false, false},
    };
    for (const Case& c : cases) {
        near->SetAmmo(c.nearAmmo);
        turret->GetAI()->Enable(c.aiDriven);
        rack->SetTrigger(c.rackTrigger);
        const qlr::Vector3 point(c.distance, 0.0f, 0.0f);
        turret->AimItemAt(target.get(), point);
        // Every item aims at the attack's point, the current one and the
        // other alike.
        EXPECT_EQ(far->GetTargetPoint().x, c.distance) << c.what;
        EXPECT_EQ(near->GetTargetPoint().x, c.distance) << c.what;
        turret->PullAITriggers();
        EXPECT_EQ(Held(*far), c.farHeld) << c.what;
        EXPECT_EQ(Held(*near), c.nearHeld) << c.what;
        // Pulled again nothing changes.
        turret->PullAITriggers();
        EXPECT_EQ(Held(*far), c.farHeld) << c.what;
        EXPECT_EQ(Held(*near), c.nearHeld) << c.what;
        // The attack lets go: so does every weapon.
        turret->GetAI()->Enable(true);
        rack->SetTrigger(0.0f);
        turret->PullAITriggers();
        EXPECT_FALSE(Held(*far) || Held(*near)) << c.what;
    }
    EXPECT_EQ(turret->GetWeaponReach(), 3200.0f) << "the far gun's range";
    far->SetAmmo(0);
    EXPECT_EQ(turret->GetWeaponReach(), 320.0f) << "a gun without rounds reaches nothing";
}

TEST_F(AIWeaponsTest, AWeaponServedByAMountsComponentKeepsTheTriggerItOrdered)
{
    auto turret = TwoGunTurret();
    ASSERT_TRUE(far && near);
    AIMountComponent mount(2, qlr::Vector3(0.0f, 0.0f, 0.0f), qlr::Vector3(1.0f, 0.0f, 0.0f), 3.1415927f, -1.0f,
                           1.0f);
    near->SetMountComponent(&mount);
    // No attack holds the rack's trigger; the mount's orders pressed the
    // near gun's, and the far gun's was pressed too.
    turret->GetRack()->SetTrigger(0.0f);
    near->SetTrigger(true, true, false);
    far->SetTrigger(true, true, false);
    turret->PullAITriggers();
    EXPECT_TRUE(Held(*near)) << "the unit's pull leaves the mount's weapon alone";
    EXPECT_FALSE(Held(*far));
    // Released by its orders, the attack does not press it either.
    near->SetTrigger(false, true, false);
    turret->GetRack()->SetTrigger(1.0f);
    turret->AimItemAt(target.get(), qlr::Vector3(200.0f, 0.0f, 0.0f));
    turret->PullAITriggers();
    EXPECT_FALSE(Held(*near));
    EXPECT_TRUE(Held(*far));
    near->SetMountComponent(nullptr);
}

TEST_F(AIWeaponsTest, AWeaponTakenFromItsTemplateComesWithAFullMagazine)
{
    auto turret = MakeTurret();
    turret->SetEntityStyle(11);
    turret->AddEquipmentByTemplate(502, true);
    auto* weapon = dynamic_cast<game::Weapon*>(turret->GetRack() ? turret->GetRack()->Find(502) : nullptr);
    ASSERT_NE(weapon, nullptr);
    EXPECT_EQ(weapon->GetAmmoCapacity(), 10);
    EXPECT_EQ(weapon->GetAmmo(), 10);
}

TEST_F(AIWeaponsTest, TheUnitsSideOfTheAIsFaceListsThemAndCarriesTheOrderOut)
{
    auto turret = TwoGunTurret();
    ASSERT_TRUE(far && near);
    auto enemy = MakeUnit<unit_test::BenchUnit>(" player \"1\"\n");
    ASSERT_TRUE(enemy->CreateAI(false));
    game::UnitCombatants units;
    // The unit of that number as listed (id 0: not listed).
    const auto find = [&units](unsigned id) {
        std::vector<AICombatants::Combatant> all;
        units.Collect(all);
        for (const AICombatants::Combatant& c : all)
            if (c.id == id)
                return c;
        return AICombatants::Combatant();
    };
    const unsigned self = turret->GetAI()->GetSerial();
    const unsigned foe = enemy->GetAI()->GetSerial();
    const unsigned friendly = target->GetAI()->GetSerial();
    const AICombatants::Combatant listed = find(self);
    EXPECT_EQ(listed.id, self);
    EXPECT_TRUE(listed.orderable);
    EXPECT_FALSE(listed.busy);
    EXPECT_TRUE(listed.attackable);
    EXPECT_EQ(listed.reach, 3200.0f);
    EXPECT_EQ(find(foe).id, foe);
    EXPECT_FALSE(find(foe).orderable) << "its AI is not enabled";
    EXPECT_EQ(find(foe).reach, 0.0f);
    EXPECT_TRUE(units.AreEnemies(self, foe));
    EXPECT_FALSE(units.AreEnemies(self, friendly));
    EXPECT_FALSE(units.AreEnemies(self, 0u)) << "a number no unit has";
    // The order is the unit's own attack, carried out after the frame; from
    // then on the unit is busy with it and its AI aims at the enemy.
    units.OrderAttack(self, foe);
    EXPECT_FALSE(find(self).busy);
    game.deferred.Execute();
    EXPECT_TRUE(find(self).busy);
    turret->GetAI()->RunPlan();
    EXPECT_EQ(identity::SerialOf(turret->GetAI()->m_target.entity), identity::SerialOf(enemy.get()));
    // A destroyed enemy is no target any more (its AI object may go with
    // it).
    enemy->Kill();
    game.deferred.Execute();
    EXPECT_FALSE(find(foe).attackable);
}

// The script's side of the fight-group pass as the AI manager sees it: the
// serials of the targets it was asked to form a group against; it forms
// none.
class AskedGroups : public tideai::AIScriptFunctions {
public:
    qlr::Instance* NewFightGroup(Object* target) override
    {
        asked.push_back(identity::SerialOf(target));
        return nullptr;
    }
    std::vector<unsigned> asked;
};

TEST_F(AIWeaponsTest, TwoUnitsOrderedOntoOneEnemyAskTheScriptForOneFightGroup)
{
    tideai::AIManager* manager = AI::CreateInstance(world);
    ASSERT_TRUE(manager->Init());
    manager->Start();
    AskedGroups groups;
    manager->SetScriptFunctions(&groups);
    auto first = TwoGunTurret();
    auto second = TwoGunTurret();
    auto enemy = MakeUnit<unit_test::BenchUnit>(" player \"1\"\n");
    ASSERT_TRUE(enemy->CreateAI(false));
    game::UnitCombatants units;
    int stamp = 0;
    // A frame as the game runs it: the orders carried out, the units' plans
    // run (which write the aim requests), then the AI's update, whose
    // fight-group pass reads the attack targets from those requests.
    const auto plans = [&] {
        game.deferred.Execute();
        game::EntityAI::RunPlans();
    };
    const auto targetOf = [](BenchTurret& unit) {
        int zone = 0;
        const Object* target = unit.GetAI()->GetAgentObject()->GetAttackTarget(zone);
        EXPECT_EQ(zone, -1) << "the whole target";
        return identity::SerialOf(target);
    };
    const unsigned foe = identity::SerialOf(enemy->GetAI()->GetAgentObject());
    // One attacker is no fight: the script is not asked.
    units.OrderAttack(first->GetAI()->GetSerial(), enemy->GetAI()->GetSerial());
    plans();
    EXPECT_EQ(targetOf(*first), foe) << "the attack order aims the unit's AI object at the enemy's";
    EXPECT_EQ(targetOf(*second), 0u);
    manager->Update(++stamp, 0.05f);
    EXPECT_TRUE(groups.asked.empty());
    // A second attacker on the same enemy: one group is asked for, against
    // it, in the frame the second takes its aim.
    units.OrderAttack(second->GetAI()->GetSerial(), enemy->GetAI()->GetSerial());
    plans();
    EXPECT_EQ(targetOf(*first), foe);
    EXPECT_EQ(targetOf(*second), foe);
    manager->Update(++stamp, 0.05f);
    EXPECT_EQ(groups.asked, std::vector<unsigned>{foe});
    enemy.reset();
    first.reset();
    second.reset();
    tideai::AIManager::DestroyInstance();
}

// A unit's combat solver as its handler drives it: the serial of the
// target of each solve ("solve <serial>") and each reset of the target.
class SolveLog : public tideai::AICombatSolverFace {
public:
    explicit SolveLog(std::vector<std::string>& lines) : m_lines(lines) {}
    void OnUpdateEquipment() override {}
    void ResetTarget() override { m_lines.push_back("reset"); }
    qlr::Vector3 Solve(Object* target, int zone) override
    {
        m_lines.push_back("solve " + std::to_string(identity::SerialOf(target)) + " zone " + std::to_string(zone));
        return qlr::Vector3(0.0f, 0.0f, 0.0f);
    }

private:
    std::vector<std::string>& m_lines;
};

// Each unit's handler stays the world AI manager's top-level handler (one
// made before the manager was is listed by the unit's first tick), and the
// manager's update runs its combat step once a frame: the solver resets
// while the unit has no target, and solves for the target the unit's
// attack order aims it at while it has one.
TEST_F(AIWeaponsTest, AUnitsCombatSolverSolvesForItsTargetInTheAIsUpdate)
{
    auto early = TwoGunTurret();
    tideai::AIManager* manager = AI::CreateInstance(world);
    ASSERT_TRUE(manager->Init());
    manager->Start();
    ASSERT_TRUE(early->GetAI()->JoinWorldAI());
    auto late = TwoGunTurret();
    auto enemy = MakeUnit<unit_test::BenchUnit>(" player \"1\"\n");
    ASSERT_TRUE(enemy->CreateAI(false));
    std::vector<std::string> earlyLines;
    std::vector<std::string> lateLines;
    early->GetAI()->GetObjectHandler()->SetCombatSolver(std::make_unique<SolveLog>(earlyLines));
    late->GetAI()->GetObjectHandler()->SetCombatSolver(std::make_unique<SolveLog>(lateLines));
    game::UnitCombatants units;
    int stamp = 0;
    const auto frame = [&] {
        game.deferred.Execute();
        game::EntityAI::RunPlans();
        manager->Update(++stamp, 0.05f);
    };
    const auto listed = [manager](BenchTurret& unit) {
        const std::vector<tideai::AIHandlerFace*>& handlers = manager->GetHandlers();
        const tideai::AIHandlerFace* handler = unit.GetAI()->GetObjectHandler();
        return std::count(handlers.begin(), handlers.end(), handler);
    };
    frame();
    EXPECT_EQ(listed(*early), 1);
    EXPECT_EQ(listed(*late), 1);
    EXPECT_EQ(earlyLines, std::vector<std::string>{"reset"});
    EXPECT_EQ(lateLines, std::vector<std::string>{"reset"});
    earlyLines.clear();
    lateLines.clear();
    // The early unit is ordered onto the enemy: from the frame its plan
    // aims it there, its solver solves for the enemy's AI object, once a
    // frame; the other keeps resetting.
    units.OrderAttack(early->GetAI()->GetSerial(), enemy->GetAI()->GetSerial());
    frame();
    frame();
    const std::string solve = "solve " + std::to_string(identity::SerialOf(enemy->GetAI()->GetAgentObject())) + " zone -1";
    EXPECT_EQ(earlyLines, (std::vector<std::string>{solve, solve}));
    EXPECT_EQ(lateLines, (std::vector<std::string>{"reset", "reset"}));
    EXPECT_EQ(listed(*early), 1) << "the unit's tick leaves its handler listed";
    // The enemy is destroyed: no target any more, and the solver resets.
    earlyLines.clear();
    enemy->Kill();
    frame();
    frame();
    ASSERT_FALSE(earlyLines.empty());
    EXPECT_EQ(earlyLines.back(), "reset");
    // A unit that goes takes its handler out of the manager's list.
    const std::size_t before = manager->GetHandlers().size();
    late.reset();
    EXPECT_EQ(manager->GetHandlers().size(), before - 1);
    enemy.reset();
    early.reset();
    tideai::AIManager::DestroyInstance();
}

// Hits on a unit's health, from another unit and from nothing. The bench's
// units stand outside the world, without the name a world gives.
using HitReportTest = unit_test::UnitTest;

TEST_F(HitReportTest, AHitOnTheHealthIsToldOnceAndTheKillOnce)
{
    auto warden = MakeUnit();
    auto harrier = MakeUnit();
    game::FightTally& tally = game::FightTally::Current();
    tally.Reset();
    LogCapture log;
    game::HitRecord hit;
    hit.attacker = harrier.get();
    hit.point = warden->GetOrigin();
    hit.damage = 25.0f;
    warden->TakeHit(hit, 1.0f);
    // Half the hit at half the weapon's effectiveness.
    warden->TakeHit(hit, 0.5f);
    hit.attacker = nullptr;
    hit.damage = 10.0f;
    warden->TakeHit(hit, 1.0f);
    // The killing hit tells what it took; the wreck takes no more.
    hit.attacker = harrier.get();
    hit.damage = 200.0f;
    warden->TakeHit(hit, 1.0f);
    warden->TakeHit(hit, 1.0f);
    game.deferred.Execute();
    warden->TakeHit(hit, 1.0f);
    const std::vector<std::string> hits = {
        "Hit an unnamed entity: 25.00 from an unnamed entity, health 1.00 to 0.75",
        "Hit an unnamed entity: 12.50 from an unnamed entity, health 0.75 to 0.62",
        "Hit an unnamed entity: 10.00 from none, health 0.62 to 0.52",
        "Hit an unnamed entity: 200.00 from an unnamed entity, health 0.52 to 0.00"};
    EXPECT_EQ(Told(log, "Hit "), hits);
    EXPECT_EQ(Told(log, "Killed "), std::vector<std::string>{"Killed an unnamed entity by an unnamed entity"});
    EXPECT_EQ(tally.GetHits(), 4u);
    EXPECT_FLOAT_EQ(tally.GetDamage(), 247.5f);
    EXPECT_EQ(tally.GetKills(), 1u);
    // A repair hit heals: it is no hit on the health.
    auto other = MakeUnit();
    hit.flags = game::HitRecord::RepairHit;
    hit.damage = 10.0f;
    other->TakeHit(hit, 1.0f);
    EXPECT_EQ(Told(log, "Hit "), hits);
    tally.Reset();
}

} // namespace
