// The carrier's own state: what a fresh one is, the repair-zone kinds of
// its zone indices, the mounts' zone factors, the speed samples, the
// storage checks, its death and its removal.
#include <gtest/gtest.h>

#include <set>

#include "carrier_bench.h"

namespace carrier_test {
namespace {

using game::Carrier;

TEST_F(CarrierTest, AFreshCarrierIsInTheExternalViewWithWorkingMounts)
{
    auto carrier = MakeCarrier();
    EXPECT_EQ(carrier->GetViewState(), Carrier::ViewExternal);
    EXPECT_EQ(carrier->GetCurrentViewState(), Carrier::ViewExternal);
    EXPECT_TRUE(carrier->IsExternalView());
    EXPECT_FALSE(carrier->IsInGunnerView());
    EXPECT_FALSE(carrier->IsBusy());
    EXPECT_EQ(carrier->GetDroneFormation(), 1);
    for (unsigned mount = 0; mount < Carrier::MountCount; ++mount)
        EXPECT_EQ(carrier->GetZoneFactor(mount), 1.0f) << mount;
    EXPECT_EQ(carrier->GetDescriptorId(), 3);
    EXPECT_EQ(carrier->GetControlScheme(), 4);
    EXPECT_FALSE(carrier->IsMovable());
    EXPECT_EQ(carrier->GetElevation(), 48.0f);
    EXPECT_EQ(carrier->GetOrigin().z, 48.0f) << "spawned at its elevation";
    // The mask made (8) and the one of a spawned carrier.
    EXPECT_EQ(carrier->GetEventMask(), 0xcc0001c0u | 0x8u);
}

TEST(CarrierZones, EachRepairZoneIndexTakesItsKind)
{
    const int kinds[] = {10, 1, 4, 5, 6, 7, 8, 2, 3, 9};
    for (unsigned index = 0; index < 10; ++index)
        EXPECT_EQ(Carrier::RepairZoneKind(index), kinds[index]) << index;
    EXPECT_EQ(Carrier::RepairZoneKind(10), -1);
}

TEST_F(CarrierTest, TheZoneIndexHealthIsTheFirstZoneOfItsKind)
{
    auto carrier = MakeCarrier();
    Carriers().SetZone(carrier.get(), 4, 0.25f);
    Carriers().SetZone(carrier.get(), 9, 0.75f);
    float health = -1.0f;
    EXPECT_TRUE(carrier->GetRepairZoneHealth(2, health));
    EXPECT_EQ(health, 0.25f);
    EXPECT_TRUE(carrier->GetRepairZoneHealth(9, health));
    EXPECT_EQ(health, 0.75f);
    EXPECT_FALSE(carrier->GetRepairZoneHealth(0, health)) << "no zone of kind 10";
    EXPECT_FALSE(carrier->GetRepairZoneHealth(10, health));
}

TEST_F(CarrierTest, AMountsFactorFollowsItsPartAndOthersStayNeutral)
{
    auto carrier = MakeCarrier();
    // Indices that name no mount answer 1 and change nothing.
    for (int index : {-1, 5, 7})
        EXPECT_EQ(carrier->UpdateZoneFactor(index, false, 0.5f), 1.0f) << index;
    for (unsigned mount = 0; mount < Carrier::MountCount; ++mount)
        EXPECT_EQ(carrier->GetZoneFactor(mount), 1.0f);
    // A dead part: towards 0 by the slice; then alive: back towards 1.
    EXPECT_FLOAT_EQ(carrier->UpdateZoneFactor(2, false, 0.25f), 0.75f);
    EXPECT_FLOAT_EQ(carrier->UpdateZoneFactor(2, false, 0.5f), 0.375f);
    EXPECT_FLOAT_EQ(carrier->UpdateZoneFactor(2, false, 5.0f), 0.0f) << "kept between its ends";
    EXPECT_FLOAT_EQ(carrier->UpdateZoneFactor(2, true, 0.5f), 0.5f);
    EXPECT_EQ(carrier->GetZoneFactor(1), 1.0f);
    EXPECT_EQ(carrier->GetZoneFactor(3), 1.0f);
}

TEST_F(CarrierTest, TheSpeedSampleUsesTheWholeTimeGatheredAndKeepsTheRest)
{
    auto carrier = MakeCarrier();
    const qlr::Vector3 start = carrier->GetOrigin();
    carrier->SampleSpeed(0.2f);
    EXPECT_EQ(carrier->GetMeasuredSpeed(), 0.0f);
    carrier->SetOrigin(start + qlr::Vector3(30.0f, 0.0f, 0.0f));
    carrier->SampleSpeed(0.1f);
    EXPECT_FLOAT_EQ(carrier->GetMeasuredSpeed(), 100.0f) << "30 units over 0.3 s";
    // 0.05 s were kept: the next sample comes 0.2 s later.
    carrier->SetOrigin(start + qlr::Vector3(30.0f, 40.0f, 0.0f));
    carrier->SampleSpeed(0.15f);
    EXPECT_FLOAT_EQ(carrier->GetMeasuredSpeed(), 100.0f) << "no sample yet";
    carrier->SampleSpeed(0.05f);
    EXPECT_FLOAT_EQ(carrier->GetMeasuredSpeed(), 160.0f) << "40 units over 0.25 s";
}

TEST_F(CarrierTest, TheStorageChecksAskTheOwnersCarrierStorage)
{
    const struct {
        std::set<int> storage;
        bool drones, uav, hammerhead, flares;
    } cases[] = {
        {{}, false, false, false, false},
        {{13203}, true, false, false, false},
        {{13204}, false, true, false, false},
        {{6223}, false, false, true, false},
        {{6427}, false, false, false, true},
        {{13203, 13204, 6223, 6427}, true, true, true, true},
    };
    auto carrier = MakeCarrier();
    for (const auto& c : cases) {
        Carriers().storage = c.storage;
        EXPECT_EQ(carrier->CheckStorageItem13203(), c.drones);
        EXPECT_EQ(carrier->CheckStorageItem13204(), c.uav);
        EXPECT_EQ(carrier->CheckStorageItem6223(), c.hammerhead);
        EXPECT_EQ(carrier->HasDecoyFlares(), c.flares);
    }
}

TEST_F(CarrierTest, ItsDeathEmptiesEveryZoneAndMarksItsRecordDestroyed)
{
    auto carrier = MakeCarrier();
    Carriers().SetZone(carrier.get(), 1, 0.5f);
    Carriers().SetZone(carrier.get(), 10, 1.0f);
    carrier->OnKilled(0.0f);
    const auto& system = Carriers().repairSystems.at(carrier->GetSerial());
    EXPECT_FALSE(system.repairsEnabled);
    for (const auto& zone : system.zones)
        EXPECT_EQ(zone.second, 0.0f) << zone.first;
    EXPECT_TRUE(carrier->GetOwner()->IsDestroyed());
}

TEST_F(CarrierTest, ARemovedCarrierOnlyRunsItsRemovalOnce)
{
    auto carrier = MakeCarrier();
    carrier->SetEngineLevel(1.0f);
    carrier->SetRemoved();
    for (int frame = 0; frame < 3; ++frame)
        carrier->UpdateFrame(1.0f / 60.0f);
    EXPECT_TRUE(Played().empty()) << "no sound of its frame";
    EXPECT_EQ(carrier->probes, 0) << "no depth check";
    EXPECT_TRUE(carrier->GetOwner()->IsDestroyed());
    EXPECT_EQ(carrier->GetMeasuredSpeed(), 0.0f);
}

} // namespace
} // namespace carrier_test
