// Set-up of the turret and barque tests: the unit bench with the defence
// keys in the entity definitions, a mount point with its dexterities, an
// item camera, a naval row for the barque's style, and the defences'
// services reset to the stand-in's first state.
#pragma once

#include <memory>
#include <string>

#include "ZeveDed/Entities/Interactive/EquipmentRack.h"
#include "ZeveDed/Entities/Interactive/Units/Naval/Barque.h"
#include "ZeveDed/Entities/Interactive/Units/DefenseServices.h"
#include "ZeveDed/Entities/Interactive/Units/Turret.h"
#include "ZeveDed/Entities/Items/Weapon.h"
#include "ZeveDed/Entities/StandIns/StandInDefenseServices.h"
#include "unit_bench.h"

namespace turret_test {

using BenchTurret = unit_test::BenchUnitOf<game::Turret>;
using BenchBarque = unit_test::BenchUnitOf<game::Barque>;

class TurretTest : public unit_test::UnitTest {
protected:
    std::string ExtraKeys() const override
    {
        return "<key name=\"IslandDefenseType\" type=\"int\"/><key name=\"IslandDefenseLevel\" type=\"int\"/>"
               "<key name=\"AIObstacle\" type=\"int\"/>";
    }
    void SetUp() override
    {
        UnitTest::SetUp();
        Defense().Reset();
        SetAIDexterity(0.5f);
    }
    void TearDown() override
    {
        Defense().Reset();
        UnitTest::TearDown();
    }
    static game::StandInDefenseServices& Defense()
    {
        return static_cast<game::StandInDefenseServices&>(game::DefenseServices::Get());
    }
    // A turret whose entity keys are given as "key value" lines.
    std::unique_ptr<BenchTurret> MakeTurret(const std::string& plain = "")
    {
        std::string keys;
        std::size_t at = 0;
        while (at < plain.size()) {
            std::size_t end = plain.find('\n', at);
            if (end == std::string::npos)
                end = plain.size();
            const std::string line = plain.substr(at, end - at);
            const std::size_t space = line.find(' ');
            if (space != std::string::npos)
                keys += " " + line.substr(0, space) + " \"" + line.substr(space + 1) + "\"\n";
            at = end + 1;
        }
        return MakeUnit<BenchTurret>(keys);
    }
    // Stores the tables again with another AI dexterity. Item 501 is a
    // weapon (row 40, over-aim 3) firing ballistic shells (projectile 30:
    // impulse 100, weight 1) on mount 70, which turns within yawLimit
    // either way and 90 degrees up and down.
    void SetAIDexterity(float dexterity)
    {
        auto tables = Tables();
        tables["MountPoint"][70]["AIDexterity"] = dexterity;
        tables["MountPoint"][70]["PlayerDexterity"] = 0.25f;
        tables["MountPoint"][70]["HAMin"] = -yawLimit;
        tables["MountPoint"][70]["HAMax"] = yawLimit;
        tables["MountPoint"][70]["VAMin"] = -90.0f;
        tables["MountPoint"][70]["VAMax"] = 90.0f;
        tables["MountPoint"][70]["RangeMod"] = rangeMod;
        tables["Weapon"] = {{40, {{"Object", 95}}}};
        tables["WeaponData"] = {{41, {{"Ammo", 10}, {"Range", 1000.0f}, {"FireRate", 1.0f}, {"OverAim", 3.0f}}}};
        tables["ProjectileType"] = {{7407, {}}};
        tables["Projectile"] = {{30, {{"Type", 7407}, {"Impulse", 100.0f}, {"Weight", 1.0f}}}};
        tables["Item"][501]["Weapon"] = 40.0f;
        tables["Item"][501]["WeaponData"] = 41.0f;
        tables["Item"][501]["Projectile"] = 30.0f;
        tables["Item"][501]["Camera"] = 90.0f;
        tables["Camera"] = {{90, {{"X", 1.0f}, {"Y", 2.0f}, {"Z", 3.0f}}}};
        tables["Vehicle"][50]["NavalVehicle_id"] = 80.0f;
        tables["NavalVehicle"] = {{80, {{"Elevation", elevation}}}};
        Store(tables);
    }
    // A turret of style 11 with the weapon of item 501 current and active.
    std::unique_ptr<BenchTurret> ArmedTurret(const std::string& keys = "")
    {
        auto turret = MakeTurret(keys);
        turret->SetEntityStyle(11);
        game::Item* item = turret->Equip(0, 501, true);
        EXPECT_NE(dynamic_cast<game::Weapon*>(item), nullptr);
        if (item && turret->GetRack()) {
            turret->GetRack()->m_current = item;
            game::EquipmentRack::SetActive(item, true);
        }
        return turret;
    }
    static game::Weapon* WeaponOf(game::InteractiveEntity& entity)
    {
        return dynamic_cast<game::Weapon*>(entity.GetCurrentItem());
    }
    float elevation = 48.0f;
    float yawLimit = 180.0f;
    // The mount's range factor (0: the weapon reaches nothing).
    float rangeMod = 0.0f;
};

} // namespace turret_test
