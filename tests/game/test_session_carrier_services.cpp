// What the carrier asks of the game, answered by its owner's player and the
// controls: the movement bits (the local player's from the controls module,
// another's from the input records of its slot), the hand-steering switch,
// the current unit and its readout, the carrier's hold; nothing for an
// owner that is no player, and no zones beside the record's repair system.
#include <gtest/gtest.h>

#include "ZeveDed/Control/CInputManager.h"
#include "ZeveDed/Control/PlayerController.h"
#include "ZeveDed/Entities/GameEntity.h"
#include "ZeveDed/Session/SessionCarrierServices.h"
#include "ZeveDed/Shell/InputManager.h"
#include "ZeveDed/Strategy/CarrierStorage.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "ZeveDed/Strategy/VHPlayerClass.h"
#include "bridge_fixture.h"
#include "economy_fixture.h"

namespace {

// A side that is no player of the game.
class Stranger : public game::UnitOwner {
public:
    game::EntityBasic* GetCarrierBasic() override { return nullptr; }
};

class SessionCarriers : public bridge_test::BridgeTest {
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        ASSERT_TRUE(LoadAndBind("")) << LogText();
        cls = VHPlayerClass::Find(qlr::g_pScript);
        ASSERT_NE(cls, nullptr);
    }
    economy_test::EconomyStore economy;
    SessionCarrierServices carriers;
    const qlr::Class* cls = nullptr;
};

} // namespace

TEST_F(SessionCarriers, AnOwnerThatIsNoPlayerHasNothing)
{
    Stranger stranger;
    for (game::UnitOwner* owner : {static_cast<game::UnitOwner*>(nullptr), static_cast<game::UnitOwner*>(&stranger)}) {
        EXPECT_EQ(carriers.GetMovementBits(owner), 0u);
        EXPECT_FALSE(carriers.IsCarrierManualEnabled(owner));
        EXPECT_FALSE(carriers.StorageHolds(owner, economy_test::Supply));
        carriers.RefreshCurrentUnit(owner);
    }
    float health = 1.0f;
    EXPECT_FALSE(carriers.HasRepairSystem(nullptr));
    EXPECT_FALSE(carriers.GetZoneHealth(nullptr, 1, health));
    EXPECT_EQ(health, 1.0f);
}

TEST_F(SessionCarriers, ThePlayersSwitchCurrentUnitHoldAndReadoutAnswer)
{
    VHPlayer player(1, "Me", cls);
    auto* unit = New<game::GameEntity>("GameEntity");
    auto* other = New<game::GameEntity>("GameEntity");
    ASSERT_NE(unit, nullptr);
    ASSERT_NE(other, nullptr);

    player.EnableCarrierManual(false);
    EXPECT_FALSE(carriers.IsCarrierManualEnabled(&player));
    player.EnableCarrierManual(true);
    EXPECT_TRUE(carriers.IsCarrierManualEnabled(&player));

    EXPECT_FALSE(carriers.IsCurrentUnit(&player, unit));
    player.SetCurrentUnit(unit);
    EXPECT_TRUE(carriers.IsCurrentUnit(&player, unit));
    EXPECT_FALSE(carriers.IsCurrentUnit(&player, other));
    EXPECT_FALSE(carriers.IsCurrentUnit(&player, nullptr));

    EXPECT_FALSE(carriers.StorageHolds(&player, economy_test::Supply));
    player.GetCarrierStorage()->AddItem(5, economy_test::Supply, 2);
    EXPECT_TRUE(carriers.StorageHolds(&player, economy_test::Supply));
    EXPECT_FALSE(carriers.StorageHolds(&player, economy_test::Fuel)) << "only what the hold has";
    player.GetStockpileStorage()->AddItem(5, economy_test::Fuel, 2);
    EXPECT_FALSE(carriers.StorageHolds(&player, economy_test::Fuel)) << "the stockpile is not the carrier's hold";

    player.GetReadout().ClearWeaponChanged();
    carriers.RefreshCurrentUnit(&player);
    EXPECT_TRUE(player.GetReadout().HasWeaponChanged()) << "the readout reads the unit again";
}

TEST_F(SessionCarriers, MovementComesFromTheControlsForTheLocalPlayerAndFromTheSlotForOthers)
{
    VHPlayer local(1, "Me", cls);
    VHPlayer remote(2, "You", cls);
    local.SetControlled(true);
    EXPECT_EQ(carriers.GetMovementBits(&remote), 0u) << "no controls module";

    control::CInputManager controls;
    SetInputManager(&controls);
    InputRecordSets& records = controls.GetPlayerController().GetSlotRecords();
    // Every button of both slots is down: only the four movement bits count,
    // and the local player's come from its own controls.
    records.Get(1)->common.SetButton(0xFFFFFFFFu, true, false);
    records.Get(2)->common.SetButton(game::CarrierServices::MoveForward | game::CarrierServices::MoveLeft | 0x30u,
                                     true, false);
    EXPECT_EQ(carriers.GetMovementBits(&remote),
              game::CarrierServices::MoveForward | game::CarrierServices::MoveLeft);
    EXPECT_EQ(carriers.GetMovementBits(&local), controls.GetMovementBits() & 0xFu);
    EXPECT_EQ(carriers.GetMovementBits(&local), 0u) << "no key is down here";
    SetInputManager(nullptr);
}
