// The carrier's weapon positions: the player steps through them only in
// the gunner view, the record keeps the one taken (also when it lets go of
// the entity), and a player who takes control sits at the kept one.
#include <gtest/gtest.h>

#include "ZeveDed/Entities/Interactive/EquipmentRack.h"
#include "ZeveDed/Entities/Records/CarrierBasic.h"
#include "carrier_launch_bench.h"
#include "support/identity.h"

namespace carrier_test {
namespace {

using game::Carrier;

class CarrierSeatTest : public CarrierLaunchTest {
public:
    void SetUp() override
    {
        CarrierLaunchTest::SetUp();
        auto tables = CarrierTables();
        for (int id : {3211, 3213, 3214})
            tables["Item"][id] = {{"Selectable", 1.0f}};
        Store(tables);
        carrier = Make();
        // Three weapon positions after the rack's own item.
        for (int id : {3211, 3213, 3214})
            Fit(*carrier, id);
        rack = carrier->GetRack();
        ASSERT_NE(rack, nullptr);
        ASSERT_EQ(rack->GetItems().size(), 4u);
        record = Record();
        ASSERT_NE(record, nullptr);
    }
    void TearDown() override
    {
        carrier.reset();
        CarrierLaunchTest::TearDown();
    }
    int Selected() const { return rack->m_current ? rack->IndexOf(rack->m_current) : -1; }
    std::unique_ptr<LaunchingCarrier> carrier;
    game::EquipmentRack* rack = nullptr;
    game::CarrierBasic* record = nullptr;
};

TEST_F(CarrierSeatTest, PositionsStepOnlyInTheGunnerViewAndTheRecordKeepsTheOneTaken)
{
    const struct {
        const char* what;
        int view;
        bool forward;
        int want;
    } cases[] = {
        {"gunner, next", Carrier::ViewGunner, true, 2},
        {"gunner, previous", Carrier::ViewGunner, false, 0},
        {"bridge: no step", Carrier::ViewBridge, true, 1},
        {"external: no step", Carrier::ViewExternal, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        rack->SelectByIndex(1);
        record->SetGunnerState(game::VehicleBasic::NoCrew);
        carrier->SetViewState(c.view);
        if (c.forward)
            carrier->NextWeapon();
        else
            carrier->PreviousWeapon();
        EXPECT_EQ(Selected(), c.want);
        EXPECT_EQ(record->GetGunnerState(), c.view == Carrier::ViewGunner ? c.want : game::VehicleBasic::NoCrew);
    }
    // Letting go of the entity keeps the position it holds.
    carrier->SetViewState(Carrier::ViewGunner);
    rack->SelectByIndex(3);
    record->DetachEntity();
    EXPECT_EQ(record->GetGunnerState(), 3);
}

// With no weapon selected the kept position takes the seat; none kept, or
// one the rack no longer has, leaves the first ready weapon (here none,
// these items being no weapons) and so the bridge.
TEST_F(CarrierSeatTest, TakingControlSitsAtTheKeptPosition)
{
    Carriers().manualEnabled = true;
    const struct {
        int stored;
        int view;
        int seat;
    } cases[] = {
        {2, Carrier::ViewGunner, 2},
        {0, Carrier::ViewGunner, 0},
        {game::VehicleBasic::NoCrew, Carrier::ViewBridge, -1},
        {4, Carrier::ViewBridge, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        rack->m_current = nullptr;
        record->SetGunnerState(c.stored);
        carrier->SetViewState(Carrier::ViewExternal);
        carrier->ChooseViewState();
        EXPECT_EQ(carrier->GetViewState(), c.view);
        EXPECT_EQ(Selected(), c.seat);
    }
    // A seat already taken stays.
    rack->SelectByIndex(1);
    record->SetGunnerState(3);
    carrier->ChooseViewState();
    EXPECT_EQ(Selected(), 1);
}

} // namespace
} // namespace carrier_test
