// Set-up of the turret and barque tests: the unit bench with the defence
// keys in the entity definitions, a mount point with its dexterities, an
// item camera, a naval row for the barque's style, and the defences'
// services reset to the stand-in's first state.
#pragma once

#include <memory>
#include <string>

#include "ZeveDed/Entities/Interactive/EquipmentRack.h"
#include "ZeveDed/Entities/Interactive/Units/Barque.h"
#include "ZeveDed/Entities/Interactive/Units/DefenseServices.h"
#include "ZeveDed/Entities/Interactive/Units/Turret.h"
#include "ZeveDed/Entities/StandIns/EquipmentItem.h"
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
    // Stores the tables again with another AI dexterity.
    void SetAIDexterity(float dexterity)
    {
        auto tables = Tables();
        tables["MountPoint"][70]["AIDexterity"] = dexterity;
        tables["MountPoint"][70]["PlayerDexterity"] = 0.25f;
        tables["Item"][501]["Camera"] = 90.0f;
        tables["Camera"] = {{90, {{"X", 1.0f}, {"Y", 2.0f}, {"Z", 3.0f}}}};
        tables["Vehicle"][50]["NavalVehicle_id"] = 80.0f;
        tables["NavalVehicle"] = {{80, {{"Elevation", elevation}}}};
        Store(tables);
    }
    // A turret of style 11 with item 501 current (its muzzle and matrix at
    // the turret's position).
    std::unique_ptr<BenchTurret> ArmedTurret(const std::string& keys = "")
    {
        auto turret = MakeTurret(keys);
        turret->SetEntityStyle(11);
        game::EquipmentItem* item = turret->Equip(0, 501, true);
        EXPECT_NE(item, nullptr);
        if (item && turret->GetRack())
            turret->GetRack()->m_current = item;
        return turret;
    }
    float elevation = 48.0f;
};

} // namespace turret_test
