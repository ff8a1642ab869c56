// The carrier in the action world: a carrier the world places brings its
// side's record into play and the owner's step of that record shows it (or
// hides it), which is what lets the drive move it; a ship's place follows
// its record's strategic position across its activation; taking control of
// a ship switches the controls to the ships' scheme; the engine level goes
// into the ship's save.
#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "carrier_bench.h"
#include "ZeveDed/Control/CInputManager.h"
#include "support/memory_save.h"

namespace {

using carrier_test::BenchCarrier;
using game::EntityBasic;
using game::NavalBasic;

class CarrierWorldTest : public carrier_test::CarrierTest {
protected:
    // Player 1's carrier record as the side's unit list holds it before
    // any carrier is in the world: lost, its shown state not decided.
    game::CarrierBasic* ListRecord()
    {
        auto record = std::make_unique<game::CarrierBasic>();
        record->BindPlayer(game.players[1].get());
        game::CarrierBasic* held = record.get();
        game.players[1]->carrier = std::move(record);
        return held;
    }
    static bool Solid(const game::Carrier& carrier)
    {
        return (carrier.GetFlags() & NavalBasic::ShownEntityFlags) == NavalBasic::ShownEntityFlags;
    }
    static bool Listening(const game::Carrier& carrier)
    {
        return (carrier.GetEventMask() & NavalBasic::ShownEventMask) == NavalBasic::ShownEventMask;
    }
    static constexpr float kSlice = 1.0f / 60.0f;
};

TEST_F(CarrierWorldTest, TheWorldsCarrierBringsItsRecordIntoPlayAndTheRecordsStepShowsIt)
{
    game::CarrierBasic* record = ListRecord();
    ASSERT_NE(record->GetFlags() & EntityBasic::FlagDestroyed, 0u) << "a side's record starts lost";
    auto* side = static_cast<interactive_test::FakePlayer*>(game.players[1].get());
    side->local = true;
    auto carrier = MakeUnit<BenchCarrier>();
    ASSERT_EQ(carrier->GetOwner(), record) << "the carrier takes its side's record";
    EXPECT_TRUE(record->IsActive());
    EXPECT_EQ(record->GetFlags() & EntityBasic::FlagDestroyed, 0u);
    EXPECT_EQ(record->GetShownState(), NavalBasic::ShownUndecided);
    carrier->Deactivate();
    EXPECT_FALSE(carrier->SimulateDrive(kSlice)) << "not shown yet: no drive";

    // The owner's step of its list: the local side's carrier is shown.
    record->Update(kSlice);
    EXPECT_TRUE(record->IsShown());
    EXPECT_FALSE(carrier->IsDeactivated());
    EXPECT_NE(carrier->GetPhysics(), nullptr) << "its hull is made";
    EXPECT_TRUE(Solid(*carrier));
    EXPECT_TRUE(Listening(*carrier));
    EXPECT_TRUE(carrier->SimulateDrive(kSlice));
    EXPECT_NE(record->GetFlags2() & game::Carrier::ActivatedShown, 0u);

    // A side that is not the local one, away from the current island and
    // with no enemy near: the next step hides it again.
    side->local = false;
    record->Update(kSlice);
    EXPECT_EQ(record->GetShownState(), NavalBasic::ShownOff);
    EXPECT_TRUE(carrier->IsDeactivated());
    EXPECT_EQ(carrier->GetPhysics(), nullptr);
    EXPECT_FALSE(Solid(*carrier));
    EXPECT_FALSE(Listening(*carrier));
    EXPECT_FALSE(carrier->SimulateDrive(kSlice));
    record->DetachEntity();
}

TEST_F(CarrierWorldTest, ACarrierReadFromASavedGameLeavesItsRecordAsSaved)
{
    game::CarrierBasic* record = ListRecord();
    static_cast<interactive_test::FakePlayer*>(game.players[1].get())->local = true;
    game.loading = true;
    auto carrier = MakeUnit<BenchCarrier>();
    game.loading = false;
    ASSERT_EQ(carrier->GetOwner(), record);
    EXPECT_EQ(record->GetFlags(), EntityBasic::NavalStart);
    record->Update(kSlice);
    EXPECT_EQ(record->GetShownState(), NavalBasic::ShownUndecided) << "a lost record is not shown";
    record->DetachEntity();
}

TEST_F(CarrierWorldTest, TheActivationPlacesTheShipAtItsRecordsStrategicPosition)
{
    auto carrier = MakeCarrier();
    game::CarrierBasic* record = Record();
    game.mapOrigin = qlr::Vector3(10.0f, 1.0f, 0.0f);
    game.mapToWorld = 100.0f;
    record->m_center = qlr::Vector3(12.0f, 3.0f, 0.0f);
    const qlr::Vector3 start(5.0f, 6.0f, 48.0f);
    struct Case {
        bool placed;
        qlr::Vector3 activated;
        qlr::Vector3 deactivated;
    } cases[] = {
        // On the map: in the action world at its sea height, and at the
        // origin while away.
        {true, qlr::Vector3(200.0f, 200.0f, 48.0f), qlr::Vector3(0.0f, 0.0f, 0.0f)},
        // No map object: no strategic position, and the ship keeps its
        // place both ways.
        {false, start, start},
    };
    for (const Case& c : cases) {
        if (c.placed)
            record->CreateMapObject(-1);
        else
            record->ReleaseMapObjectNow();
        ASSERT_EQ(record->GetMapObject() != nullptr, c.placed);
        carrier->SetOrigin(start);
        carrier->Activate();
        EXPECT_EQ(carrier->GetOrigin(), c.activated) << c.placed;
        carrier->Deactivate();
        EXPECT_EQ(carrier->GetOrigin(), c.deactivated) << c.placed;
    }
}

TEST_F(CarrierWorldTest, TakingControlOfAShipSwitchesTheControlsToTheShipsScheme)
{
    control::CInputManager controls;
    InputManager* previous = GetInputManager();
    SetInputManager(&controls);
    auto carrier = MakeCarrier();
    EXPECT_EQ(controls.GetControlScheme(), 0);
    carrier->OnControlTaken();
    EXPECT_EQ(controls.GetControlScheme(), game::NavalVehicle::ShipControlScheme);
    controls.SetControlScheme(2);
    carrier->OnControlReleased();
    EXPECT_EQ(controls.GetControlScheme(), 2) << "leaving the ship switches nothing";
    SetInputManager(previous);
    // Without the controls module there is nothing to switch.
    carrier->OnControlTaken();
}

TEST_F(CarrierWorldTest, TheEngineLevelFollowsTheVehiclesRecordInTheSave)
{
    // Made first, so that the carrier below takes the side's record.
    auto back = MakeUnit<BenchCarrier>();
    auto refused = MakeUnit<BenchCarrier>();
    auto carrier = MakeCarrier();
    auto save = [](game::Carrier& ship, MemorySave& into) {
        return into.Save([&](qlr::SerializeOutputAdapter& out) { ship.Serialize(out); });
    };
    carrier->SetEngineLevel(0.375f);
    MemorySave sound;
    ASSERT_TRUE(save(*carrier, sound));
    ASSERT_TRUE(sound.Load([&](qlr::SerializeInputAdapter& in) {
        back->Serialize(in);
        EXPECT_FALSE(in.HasReadError());
    }));
    EXPECT_EQ(back->GetEngineLevel(), 0.375f);

    // A level that is no number refuses the record: the ship keeps its own.
    carrier->SetEngineLevel(std::numeric_limits<float>::quiet_NaN());
    MemorySave broken;
    ASSERT_TRUE(save(*carrier, broken));
    refused->SetEngineLevel(0.5f);
    ASSERT_TRUE(broken.Load([&](qlr::SerializeInputAdapter& in) { refused->Serialize(in); }));
    EXPECT_EQ(refused->GetEngineLevel(), 0.5f);
}

} // namespace
