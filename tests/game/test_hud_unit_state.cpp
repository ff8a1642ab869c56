// What the heads-up display reads of a unit through the game: its fuel as
// its energy, with its vehicle row's fuel warning as the level at which the
// panel warns, and the camera sight's tint (a Roridu's aim readiness) and
// opacity (how far the unit is out of its bay).
#include <gtest/gtest.h>

#include "ZeveDed/Entities/Interactive/EquipmentRack.h"
#include "ZeveDed/FrontEnd/GameHudServices.h"
#include "roridu_bench.h"

namespace unit_test {
namespace {

using frontend::GameHudServices;

TEST_F(RoriduTest, TheHudReadsEnergyAndSightOfTheUnit)
{
    auto roridu = MakeRoridu();
    roridu->SetFuel(0.15f);
    roridu->AddEquipmentByTemplate(501, true);
    game::Item* item = MakeWeapon(702);
    ASSERT_NE(item, nullptr);
    roridu->GetRack()->RackAdd(-1, item, false, true);
    roridu->GetRack()->m_current = item;
    roridu->SetViewPitch(354.0f);
    roridu->UpdateAimReadiness(true, 10.0f);

    HudServices::UnitState state;
    ASSERT_TRUE(GameHudServices::UnitStateOf(roridu.get(), state));
    EXPECT_FLOAT_EQ(state.energy, 0.15f);
    EXPECT_FLOAT_EQ(state.energyThreshold, 0.2f) << "the vehicle row's FuelWarning of 20 per cent";
    EXPECT_FLOAT_EQ(state.sightTint, 0.5f) << "4 degrees off the ballistic pitch";
    EXPECT_FLOAT_EQ(state.sightOpacity, 1.0f) << "out of any bay";

    // Without a target the sight is white again; the tank refilled no
    // longer warns.
    roridu->UpdateAimReadiness(false, 0.0f);
    roridu->SetFuel(1.0f);
    ASSERT_TRUE(GameHudServices::UnitStateOf(roridu.get(), state));
    EXPECT_FLOAT_EQ(state.sightTint, 0.0f);
    EXPECT_GT(state.energy, state.energyThreshold);

    // An entity that is no interactive entity is not read.
    qlr::Entity plain;
    EXPECT_FALSE(GameHudServices::UnitStateOf(&plain, state));
    EXPECT_FALSE(GameHudServices::UnitStateOf(nullptr, state));
}

} // namespace
} // namespace unit_test
