// The bench of the item tests: items and weapons made from one "Component"
// entity of the scripts' Item or Weapon class over a store of Item,
// MountPoint, Weapon, WeaponData, Projectile and ProjectileType rows, the
// impact manager's tables built from it, the AI's recording records, and a
// holder that answers what items ask of an interactive entity.
#pragma once

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Entities/Items/ItemHolder.h"
#include "ZeveDed/Entities/Items/Weapon.h"
#include "ZeveDed/Impacts/ImpactManager.h"
#include "ZeveDed/Shell/Framework.h"
#include "part_world_test.h"
#include "script/qlr_scriptcontext.h"
#include "AILib/AIWeapon.h"
#include "AILib/AIWeaponOwner.h"
#include "fixed_ai_records.h"
#include "support/fake_ai_weapon_owner.h"

namespace item_test {

// A holder as items see it: its skill, AI object, side and sound centre
// are what the test sets. Registered with the scripts for its life, as an
// entity the scripts made is.
class FakeHolder : public game::GameEntity, public game::ItemHolder {
public:
    FakeHolder() : GameEntity(nullptr, nullptr) { qlr::ScriptContext::RegisterInstance(this); }
    ~FakeHolder() override { qlr::ScriptContext::UnregisterInstance(this); }
    float GetSkill() const override { return skill; }
    qlr::Instance* GetHolderAI() override { return ai; }
    bool IsDrivenByAI() override { return drivenByAI; }
    bool IsLocalPlayerUnit() override { return local; }
    game::UnitOwner* GetHolderOwner() override { return owner; }
    qlr::Vector3 GetHolderSoundCenter() override { return soundCenter; }
    bool IsInteractiveEntity() override { return true; }
    bool IsBuilding() override { return building; }
    // The shield events, noted in order ("hurt old now", "down left",
    // "regenerated").
    void OnShieldHurt(float old, float now) override
    {
        shieldEvents.push_back("hurt " + Number(old) + " " + Number(now));
    }
    void OnShieldDown(float left) override { shieldEvents.push_back("down " + Number(left)); }
    void OnShieldRegenerated() override { shieldEvents.push_back("regenerated"); }
    static std::string Number(float v)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%g", double(v));
        return text;
    }

    float skill = 1.0f;
    qlr::Instance* ai = nullptr;
    bool drivenByAI = true;
    bool local = false;
    game::UnitOwner* owner = nullptr;
    qlr::Vector3 soundCenter = qlr::Vector3(0.0f, 0.0f, 0.0f);
    bool building = false;
    std::vector<std::string> shieldEvents;
};

// An AI object as the records are made for.
using FakeAIObject = FakeAIWeaponOwner;

// Item 901: weapon 80 (two barrels, recoil that slides), data 60, tracer
// projectile 300, camera rows 5 and 6, Data row 7, Equip 1, Sort 5917,
// Order 3, Title "Gun"; 902: weapon 81 (SingleShot, one barrel), data 61,
// homing rocket 302; 903: the same Weapon row 80 as 901 with data 62
// (empty magazine); 904: weapon 83 (five barrels); 905: no Weapon row, the
// dummy projectile; 906: ballistic shell 301 on weapon 81; 907: laser 303;
// 908: weapon 84, whose recoil turns, on data 60. Mount points 70 (RangeMod
// 2) and 71 (RangeMod 0.5). Shields on Equipment rows (model Component 95,
// Health 100, RechargeTime 2, ShutdownTime 1, Radius 64, RechargeCount 3
// unless said): 950 plain; 951 ShowOnHit; 952 RechargeTime 0; 953
// RechargeCount 0; 954 DamageToUnits 5, Radius 200; 955 RechargeCount 2;
// 956 Adaptive.
// A shield's Equipment row: the values named over Health 100, RechargeTime
// 2, ShutdownTime 1, RechargeCount 3, Radius 64, Shield set, model 95.
inline Columns ShieldRow(const Columns& changed)
{
    Columns row = {{"Model", 95},       {"Health", 100.0f}, {"RechargeTime", 2.0f}, {"ShutdownTime", 1.0f},
                   {"RechargeCount", 3}, {"Radius", 64.0f}, {"Shield", 1.0f}};
    for (const auto& [name, value] : changed)
        row[name] = value;
    return row;
}

inline std::map<std::string, Rows> ItemRows()
{
    return {
        {"Component", {{95, {}}}},
        {"MountPoint", {{70, {{"RangeMod", 2.0f}, {"DamageMod", 1.5f}}}, {71, {{"RangeMod", 0.5f}}}}},
        {"ProjectileType",
         {{1, {{"ShootNoiseDistance", 10}, {"ImpactNoiseDistance", 20}}},
          {3, {{"ShootNoiseDistance", 30}, {"ImpactNoiseDistance", 40}}},
          {7407, {{"ShootNoiseDistance", 5}, {"ImpactNoiseDistance", 6}}},
          {10311, {}}}},
        {"Projectile",
         {{300, {{"Type", 1}, {"Speed", 50.0f}, {"Spread", 0.25f}}},
          {301, {{"Type", 7407}, {"Impulse", 100.0f}, {"Weight", 1.0f}}},
          {302, {{"Type", 3}, {"Speed", 100.0f}, {"Homing", 1.0f}, {"Spread", 0.5f}}},
          {303, {{"Type", 10311}}}}},
        {"WeaponAnimation", {{40, {{"Slide", 0.5f}}}, {41, {{"Angle", 10.0f}}}}},
        {"Weapon",
         {{80, {{"Object", 95}, {"Animation", 40}}},
          {81, {{"Object", 95}, {"SingleShot", 1.0f}, {"ForwardAim", 1.0f}}},
          {83, {{"Object", 95}}},
          {84, {{"Object", 95}, {"Animation", 41}}}}},
        {"WeaponBarrel",
         {{1, {{"Weapon", 80}, {"Order", 0}}},
          {2, {{"Weapon", 80}, {"Order", 1}}},
          {3, {{"Weapon", 81}}},
          {4, {{"Weapon", 83}}},
          {5, {{"Weapon", 83}}},
          {6, {{"Weapon", 83}}},
          {7, {{"Weapon", 83}}},
          {8, {{"Weapon", 83}}}}},
        {"WeaponData",
         {{60,
           {{"Ammo", 40},
            {"AmmoBox", 10},
            {"AmmoLow", 5},
            {"Range", 100.0f},
            {"FireRate", 4.0f},
            {"AimAngle", 1.0f},
            {"AimHelpPlayer", 3.0f},
            {"AimHelpAI", 6.0f},
            {"WarmUp", 2.0f},
            {"CoolDown", 4.0f},
            {"OverHeatLength", 3.0f},
            {"OverAim", 0.75f}}},
          {61, {{"Ammo", 1}, {"Range", 100.0f}, {"FireRate", 2.0f}, {"AimAngle", 10.0f}}},
          {62, {{"Range", 10.0f}}}}},
        {"Equipment",
         {{40, ShieldRow({})},
          {41, ShieldRow({{"ShowOnHit", 1.0f}})},
          {42, ShieldRow({{"RechargeTime", 0.0f}})},
          {43, ShieldRow({{"RechargeCount", 0}})},
          {44, ShieldRow({{"DamageToUnits", 5.0f}, {"Radius", 200.0f}})},
          {45, ShieldRow({{"RechargeCount", 2}})},
          {46, ShieldRow({{"Adaptive", 1.0f}})}}},
        {"Camera", {{5, {}}, {6, {}}}},
        {"ItemData", {{7, {}}}},
        {"ItemEquip", {{1, {}}, {2, {}}}},
        {"ItemSort", {{5917, {}}, {5918, {}}}},
        {"Item",
         {{901,
           {{"Weapon", 80},
            {"WeaponData", 60},
            {"Projectile", 300},
            {"Camera", 5},
            {"CameraExterior", 6},
            {"Data", 7},
            {"Equip", 1},
            {"Sort", 5917},
            {"Order", 3},
            {"Visible", 1.0f},
            {"IsDummy", 1.0f}}},
          {902, {{"Weapon", 81}, {"WeaponData", 61}, {"Projectile", 302}, {"Equip", 2}, {"Sort", 5918},
                 {"EnergyItem", 1.0f}, {"Visible", 1.0f}}},
          {903, {{"Weapon", 80}, {"WeaponData", 62}, {"Projectile", 300}}},
          {904, {{"Weapon", 83}, {"WeaponData", 60}, {"Projectile", 300}}},
          {905, {{"Weapon", -1}, {"WeaponData", -1}, {"Projectile", -1}, {"Data", -1}}},
          {906, {{"Weapon", 81}, {"WeaponData", 61}, {"Projectile", 301}}},
          {907, {{"Weapon", 81}, {"WeaponData", 61}, {"Projectile", 303}}},
          {908, {{"Weapon", 84}, {"WeaponData", 60}, {"Projectile", 300}}},
          {950, {{"Equipment", 40}, {"Visible", 1.0f}}},
          {951, {{"Equipment", 41}, {"Visible", 1.0f}}},
          {952, {{"Equipment", 42}, {"Visible", 1.0f}}},
          {953, {{"Equipment", 43}, {"Visible", 1.0f}}},
          {954, {{"Equipment", 44}, {"Visible", 1.0f}}},
          {955, {{"Equipment", 45}, {"Visible", 1.0f}}},
          {956, {{"Equipment", 46}, {"Visible", 1.0f}}},
          {7028, {}},
          {3520, {}},
          {13198, {}}}},
    };
}

class ItemTest : public part_test::PartWorldTest {
protected:
    void SetUp() override
    {
        InteractiveTest::SetUp();
        if (HasFatalFailure())
            return;
        Store(ItemRows(), {{"Item", {{901, {{"Title", "Gun"}}}}}});
        framework = CreateFramework(nullptr);
        ASSERT_NE(GetImpactManager(), nullptr);
        GetImpactManager()->Init(*store, nullptr);
        chosenRecords = AIRecords::Get();
        AIRecords::Choose(&records);
    }
    void TearDown() override
    {
        DeleteParts();
        AIRecords::Choose(chosenRecords);
        ShutdownFramework();
        PartWorldTest::TearDown();
    }
    // An entity of the scripts' class (Item or Weapon) made from a plain
    // source; null when none is made.
    template <class T> T* Make(const char* scriptClass)
    {
        return dynamic_cast<T*>(MakeFromText("$ent Component {\n coords \"0 0 0\"\n}\n", scriptClass));
    }
    game::Item* MakeItem() { return Make<game::Item>("Item"); }
    game::Weapon* MakeWeapon() { return Make<game::Weapon>("Weapon"); }
    // A weapon of the Item row on mount 70, held by the holder.
    game::Weapon* MakeWeapon(int item, FakeHolder* by = nullptr)
    {
        game::Weapon* weapon = MakeWeapon();
        if (!weapon)
            return nullptr;
        weapon->SetMount(nullptr, store->GetMountPointList()->Get(70));
        weapon->SetItem(item, true);
        if (by)
            weapon->SetOwner(by);
        return weapon;
    }
    // The AI's record the weapon's AI data made; null without one.
    static AIWeapon* RecordOf(const game::Weapon& weapon) { return weapon.GetAIWeapon(); }

    Framework* framework = nullptr;
    FixedAIRecords records;
    AIRecords* chosenRecords = nullptr;
};

} // namespace item_test
