// The unit records a player keeps: the unit list built from the unit rows
// (classes, kinds and slots, the mirror of the carrier record, none for the
// neutral side), the state word's derived tests over each bit, the table of
// operations as a subclass sees it, the copy between records and the
// balance of script references.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/Records/BarqueBasic.h"
#include "ZeveDed/Entities/Records/CarrierBasic.h"
#include "ZeveDed/Entities/Records/CarrierMirrorBasic.h"
#include "ZeveDed/Entities/Records/EntityBasic.h"
#include "ZeveDed/Entities/Records/RizirBasic.h"
#include "ZeveDed/Entities/Records/RoriduBasic.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "math/qlr_matrix.h"
#include "world/qlr_baseworld.h"
#include "support/identity.h"
#include "support/log_capture.h"
#include "support/shipped_carrier_rows.h"

namespace {

using game::EntityBasic;

// The shipped carrier content: the carrier, four Roridu, four Rizir.
std::vector<VHPlayer::ContentRow> FixtureRows()
{
    return ShippedCarrierRows();
}

TEST(RecordsUnitListTest, ThePlayersListHoldsItsUnitsByKindAndSlot)
{
    VHPlayer player(1, "Me");
    player.SetUpgradeFlags(0x30);
    player.BuildAssemblies(FixtureRows());
    ASSERT_EQ(player.GetAssemblyCount(), 11u);
    struct Expected {
        int kind;
        const char* cls;
    };
    const Expected expected[11] = {{1, "carrier"}, {4, "roridu"}, {4, "roridu"}, {4, "roridu"}, {4, "roridu"},
                                   {3, "rizir"},   {3, "rizir"},  {3, "rizir"},  {3, "rizir"},  {1, "mirror"},
                                   {2, "barque"}};
    for (unsigned slot = 0; slot < 11; ++slot) {
        SCOPED_TRACE(slot);
        EntityBasic* record = player.GetAssembly(slot);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->GetKind(), expected[slot].kind);
        EXPECT_EQ(record->GetSlotIndex(), int(slot));
        EXPECT_EQ(identity::SerialOf(record->GetPlayer()), identity::SerialOf(&player));
        EXPECT_EQ(record->GetUpgradeFlags(), 0x30u) << "the owner's upgrade flags are copied";
        const std::string cls = dynamic_cast<game::RoriduBasic*>(record)         ? "roridu"
                                : dynamic_cast<game::RizirBasic*>(record)        ? "rizir"
                                : dynamic_cast<game::CarrierMirrorBasic*>(record) ? "mirror"
                                : dynamic_cast<game::CarrierBasic*>(record)      ? "carrier"
                                : dynamic_cast<game::BarqueBasic*>(record)       ? "barque"
                                                                                  : "plain";
        EXPECT_EQ(cls, expected[slot].cls);
        EXPECT_EQ(record->IsAssembly(), slot >= 1 && slot <= 8);
        EXPECT_EQ(record->IsNaval(), slot == 0 || slot == 10);
    }
    // The Rizir and Roridu records are resurrected from their unit item,
    // when the data holds it (no store here: none).
    EXPECT_EQ(player.GetAssembly(1)->GetResurrectItemId(), -1);
    EXPECT_EQ(identity::SerialOf(player.GetCarrierBasic()), identity::SerialOf(player.GetAssembly(0)));
    EXPECT_EQ(identity::SerialOf(player.GetMirror()), identity::SerialOf(player.GetAssembly(9)));
    EXPECT_EQ(identity::SerialOf(player.GetBarqueBasic()), identity::SerialOf(player.GetAssembly(10)));

    // Rows of another content type and unknown unit items make no record;
    // a record keeps the position of its row as its slot.
    VHPlayer other(2, "Other");
    other.BuildAssemblies({{1, 3211}, {2, 3212}, {1, 9999}, {1, 3212}, {1, 10756}});
    ASSERT_EQ(other.GetAssemblyCount(), 5u);
    EXPECT_EQ(other.GetAssembly(1)->GetSlotIndex(), 3);
    EXPECT_EQ(other.GetAssembly(1)->GetKind(), EntityBasic::KindRizir);
    EXPECT_EQ(other.GetAssembly(2)->GetSlotIndex(), 4);
    EXPECT_EQ(other.GetAssembly(2)->GetKind(), EntityBasic::KindBarque);
    EXPECT_TRUE(other.GetAssembly(2)->IsBarque());
    EXPECT_TRUE(other.GetAssembly(3)->IsMirror());
    EXPECT_EQ(other.GetAssembly(3)->GetSlotIndex(), 3);
    EXPECT_EQ(other.GetAssembly(4)->GetSlotIndex(), 4);

    VHPlayer neutral(0, "Neutral");
    neutral.BuildAssemblies(FixtureRows());
    EXPECT_EQ(neutral.GetAssemblyCount(), 0u);
}

TEST(RecordsUnitListTest, TheMirrorFollowsTheCarrierRecordsFlagsAndEntity)
{
    VHPlayer player(1, "Me");
    player.BuildAssemblies(FixtureRows());
    EntityBasic* carrier = player.GetCarrierBasic();
    EntityBasic* mirror = player.GetMirror();
    ASSERT_TRUE(carrier && mirror);
    EXPECT_EQ(identity::SerialOf(mirror->GetMirrorTarget()), identity::SerialOf(carrier));
    EXPECT_EQ(identity::SerialOf(carrier->GetMirrorTarget()), identity::SerialOf(carrier));
    EXPECT_TRUE(mirror->IsSecondRecord() && mirror->TracksRadar());
    EXPECT_FALSE(carrier->IsSecondRecord());

    qlr::BaseWorld::MakeCurrent(nullptr);
    game::InteractiveEntity hull(nullptr, nullptr);
    carrier->SetEntity(&hull);
    carrier->SetFlags(EntityBasic::Active | EntityBasic::Listed);
    carrier->ClearFlags(EntityBasic::Destroyed);
    EXPECT_EQ(mirror->GetEntity(), nullptr) << "only a refresh moves the mirror";
    player.UpdateMirror();
    EXPECT_EQ(mirror->GetFlags(), carrier->GetFlags());
    EXPECT_EQ(identity::SerialOf(mirror->GetEntity()), identity::SerialOf(&hull));
    EXPECT_EQ(identity::SerialOf(hull.GetOwner()), identity::SerialOf(carrier)) << "the entity keeps its record";

    carrier->DetachEntity();
    EXPECT_EQ(hull.GetOwner(), nullptr);
    player.UpdateMirror();
    EXPECT_EQ(mirror->GetEntity(), nullptr);
}

// The state word's derived tests for a record holding exactly one bit.
TEST(RecordsStateWordTest, EachBitOfTheDeployableAndFullyDeployedMasks)
{
    struct Case {
        std::uint32_t bit;
        bool deployable, fullyDeployed, inBay, inBayOrDummy, inStorage, available;
    };
    const Case cases[] = {
        {0, true, false, false, false, true, true},
        {EntityBasic::Active, false, false, false, false, false, true},
        {EntityBasic::Destroyed, false, false, false, false, false, false},
        {EntityBasic::Kept, false, true, false, false, true, false},
        {EntityBasic::Repairing, true, false, false, false, true, true},
        {EntityBasic::Refuelling, true, false, false, false, true, true},
        {EntityBasic::Rearming, true, false, false, false, true, true},
        {EntityBasic::Parked, true, false, false, false, true, true},
        {EntityBasic::Dummy, true, false, false, true, true, true},
        {EntityBasic::Launched, true, true, false, false, true, true},
        {EntityBasic::Listed, true, false, false, false, true, true},
        {EntityBasic::Selected, true, false, false, false, true, true},
        {EntityBasic::InBay, false, false, true, true, true, true},
        {EntityBasic::Docking, false, false, false, false, true, true},
        {EntityBasic::Launching, false, false, false, false, true, true},
        {EntityBasic::DeployRequested, true, false, false, false, true, true},
        {EntityBasic::DockRequested, true, false, false, false, true, true},
        {EntityBasic::Restored, true, false, false, false, true, true},
        {EntityBasic::CommitPending, true, false, false, false, true, true},
        {EntityBasic::NoResurrect, true, false, false, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bit);
        EntityBasic record;
        record.ClearFlags(~0u);
        record.SetFlags(c.bit);
        EXPECT_EQ(record.IsDeployable(), c.deployable);
        EXPECT_EQ(record.IsFullyDeployed(), c.fullyDeployed);
        EXPECT_EQ(record.IsInBay(), c.inBay);
        EXPECT_EQ(record.IsInBayOrDummy(), c.inBayOrDummy);
        EXPECT_EQ(record.IsInStorage(), c.inStorage);
        EXPECT_EQ(record.IsAvailable(), c.available);
    }
    // A new record is destroyed and parked, its traits word 0x40.
    EntityBasic fresh;
    EXPECT_EQ(fresh.GetFlags(), 0x84u);
    EXPECT_EQ(fresh.GetFlags2(), 0x40u);
    EXPECT_EQ(fresh.GetSlotIndex(), -1);
    EXPECT_EQ(fresh.GetSlot(), EntityBasic::NoSlot);
    EXPECT_FALSE(fresh.IsDeployable());
}

// A record that notes each operation of its table called on it.
class RecordingRecord : public EntityBasic {
public:
    std::vector<std::string> calls;
    void Note(const char* name) const { const_cast<RecordingRecord*>(this)->calls.push_back(name); }
    void UpdateRadarVisibility() override { Note("UpdateRadarVisibility"); }
    void DetachEntity() override { Note("DetachEntity"); }
    float GetFuelLevel() const override { return Note("GetFuelLevel"), 0.0f; }
    void SetCarrierIndex(int) override { Note("SetCarrierIndex"); }
    int GetCarrierIndex() const override { return Note("GetCarrierIndex"), 0; }
    bool IsShown() const override { return Note("IsShown"), true; }
    bool IsAssembly() const override { return Note("IsAssembly"), false; }
    void ResetSail() override { Note("ResetSail"); }
    void SetEntity(game::InteractiveEntity*) override { Note("SetEntity"); }
    bool ConsumeFuel(float) override { return Note("ConsumeFuel"), false; }
    void Stop(bool) override { Note("Stop"); }
    bool StartRefuel(bool) override { return Note("StartRefuel"), false; }
    bool IsReadyToDeploy() const override { return Note("IsReadyToDeploy"), false; }
    game::InteractiveEntity* SpawnEntity(const qlr::Matrix43&, bool, bool, bool, bool) override
    {
        return Note("SpawnEntity"), nullptr;
    }
    void CopyFrom(const EntityBasic&) override { Note("CopyFrom"); }
    void Process() override { Note("Process"); }
    void SetStyle(int) override { Note("SetStyle"); }
    void StoreSail() override { Note("StoreSail"); }
    void Revive() override { Note("Revive"); }
    void Respawn() override { Note("Respawn"); }
    const CItemTemplate* GetResurrectItem() const override { return Note("GetResurrectItem"), nullptr; }
    int GetResurrectItemId() const override { return Note("GetResurrectItemId"), -1; }
    bool IsMirror() const override { return Note("IsMirror"), false; }
    game::PathFollower* GetPathFollower() const override { return Note("GetPathFollower"), nullptr; }
    bool IsCruising() const override { return Note("IsCruising"), false; }
    int AddInstalledItem(int) override { return Note("AddInstalledItem(id)"), -1; }
    int AddInstalledItem(const CItemTemplate*) override { return Note("AddInstalledItem(item)"), -1; }
    void MountInstalledItems() override { Note("MountInstalledItems"); }
    void SetMirrorTarget(EntityBasic*) override { Note("SetMirrorTarget"); }
    EntityBasic* GetMirrorTarget() override { return Note("GetMirrorTarget"), this; }
    bool HasEquipmentSlots() const override { return Note("HasEquipmentSlots"), false; }
    bool IsNaval() const override { return Note("IsNaval"), false; }
    void SetResurrectItem(const CItemTemplate*) override { Note("SetResurrectItem"); }
    bool TracksRadar() const override { return Note("TracksRadar"), false; }
    void RequestRefresh() override { Note("RequestRefresh"); }
    void InstantDeploy(const qlr::Vector3&, float) override { Note("InstantDeploy"); }
    void InstantDock() override { Note("InstantDock"); }
    bool IsSecondRecord() const override { return Note("IsSecondRecord"), false; }
    bool IsBarque() const override { return Note("IsBarque"), false; }
    bool IsNearPath(const qlr::Vector2&) const override { return Note("IsNearPath"), false; }
    void CopyFromVehicle(const EntityBasic&) override { Note("CopyFromVehicle"); }
};

TEST(RecordsOperationsTest, TheFortyOneOperationsReachASubclassInTableOrder)
{
    RecordingRecord recording;
    EntityBasic& record = recording;
    EntityBasic other;
    qlr::Matrix43 at;
    record.UpdateRadarVisibility();
    record.DetachEntity();
    record.GetFuelLevel();
    record.SetCarrierIndex(2);
    record.GetCarrierIndex();
    record.IsShown();
    record.IsAssembly();
    record.ResetSail();
    record.SetEntity(nullptr);
    record.ConsumeFuel(0.5f);
    record.Stop(true);
    record.StartRefuel(false);
    record.IsReadyToDeploy();
    record.SpawnEntity(at, false, false, false, false);
    record.CopyFrom(other);
    record.Process();
    record.SetStyle(5);
    record.StoreSail();
    record.Revive();
    record.Respawn();
    record.GetResurrectItem();
    record.GetResurrectItemId();
    record.IsMirror();
    record.GetPathFollower();
    record.IsCruising();
    record.AddInstalledItem(3);
    record.AddInstalledItem(static_cast<const CItemTemplate*>(nullptr));
    record.MountInstalledItems();
    record.SetMirrorTarget(&other);
    record.GetMirrorTarget();
    record.HasEquipmentSlots();
    record.IsNaval();
    record.SetResurrectItem(nullptr);
    record.TracksRadar();
    record.RequestRefresh();
    record.InstantDeploy(qlr::Vector3(0.0f, 0.0f, 0.0f), 0.0f);
    record.InstantDock();
    record.IsSecondRecord();
    record.IsBarque();
    record.IsNearPath(qlr::Vector2(0.0f, 0.0f));
    record.CopyFromVehicle(other);
    const std::vector<std::string> order = {
        "UpdateRadarVisibility", "DetachEntity", "GetFuelLevel", "SetCarrierIndex", "GetCarrierIndex", "IsShown",
        "IsAssembly", "ResetSail", "SetEntity", "ConsumeFuel", "Stop", "StartRefuel", "IsReadyToDeploy",
        "SpawnEntity", "CopyFrom", "Process", "SetStyle", "StoreSail", "Revive", "Respawn", "GetResurrectItem",
        "GetResurrectItemId", "IsMirror", "GetPathFollower", "IsCruising", "AddInstalledItem(id)",
        "AddInstalledItem(item)", "MountInstalledItems", "SetMirrorTarget", "GetMirrorTarget", "HasEquipmentSlots",
        "IsNaval", "SetResurrectItem", "TracksRadar", "RequestRefresh", "InstantDeploy", "InstantDock",
        "IsSecondRecord", "IsBarque", "IsNearPath", "CopyFromVehicle"};
    ASSERT_EQ(order.size(), 41u);
    EXPECT_EQ(recording.calls, order);
}

TEST(RecordsOperationsTest, CopyTakesTheStateButNotSlotEquipmentOrPathLine)
{
    VHPlayer player(1, "Me");
    game::RizirBasic source(3212);
    source.SetPlayer(&player);
    source.SetSlot(4);
    source.SetFlags(EntityBasic::Kept);
    source.SetHealth(0.25f);
    source.SetFuel(0.5f);
    source.SetFuelCapacity(40.0f);
    source.SetStyleId(77);
    source.SetPosition(qlr::Vector3(1.0f, 2.0f, 3.0f));
    source.GetEquip().equipped[0] = 901;

    game::RoriduBasic target;
    target.SetSlot(6);
    target.GetEquip().equipped[0] = 555;
    target.MakePathLine();
    target.CopyFrom(source);
    EXPECT_EQ(target.GetKind(), EntityBasic::KindRizir);
    EXPECT_EQ(target.GetFlags(), source.GetFlags() | EntityBasic::Launched) << "a copy into a non-dummy launches";
    EXPECT_FLOAT_EQ(target.GetHealth(), 0.25f);
    EXPECT_FLOAT_EQ(target.GetFuelAmount(), 20.0f);
    EXPECT_EQ(target.GetStyleId(), 77);
    EXPECT_EQ(target.GetPosition().z, 3.0f);
    EXPECT_EQ(identity::SerialOf(target.GetPlayer()), identity::SerialOf(&player));
    EXPECT_EQ(target.GetSlotIndex(), 6);
    EXPECT_EQ(target.GetEquip().equipped[0], 555);
    EXPECT_NE(target.GetPathLine(), nullptr);

    game::RoriduBasic dummy;
    dummy.ClearFlags(~0u);
    dummy.SetFlags(EntityBasic::Dummy);
    dummy.CopyFrom(source);
    EXPECT_EQ(dummy.GetFlags(), source.GetFlags()) << "a dummy record is not launched by a copy";
}

TEST(RecordsOperationsTest, SmallQueriesOfTheRecord)
{
    struct Case {
        int kind, other;
        bool transports;
    };
    const Case cases[] = {{4, 4, true}, {3, 4, true}, {3, 3, true}, {4, 3, false}, {1, 4, false}, {3, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " carries " + std::to_string(c.other));
        EntityBasic carrier(c.kind, -1), carried(c.other, -1);
        EXPECT_EQ(carrier.CanTransport(&carried), c.transports);
        EXPECT_FALSE(carrier.CanTransport(nullptr));
    }
    EntityBasic record(EntityBasic::KindRizir, -1);
    record.SetSlot(3);
    EXPECT_EQ(record.GetTelemetryIcon(), 2);
    record.SetSlot(0);
    EXPECT_EQ(record.GetTelemetryIcon(), 0);
    record.SetHealth(0.0f);
    EXPECT_EQ(record.GetTelemetryIcon(), 1);
    EXPECT_FALSE(record.IsOwnerLocal()) << "no owner";
    record.SetHealth(1.5f);
    EXPECT_EQ(record.GetHealth(), 1.0f);
    record.SetHealth(-1.0f);
    EXPECT_EQ(record.GetHealth(), 0.0f);
    EXPECT_EQ(EntityBasic::TemplateOfKind(1), 3);
    EXPECT_EQ(EntityBasic::TemplateOfKind(2), 10931);
    EXPECT_EQ(EntityBasic::TemplateOfKind(3), 2);
    EXPECT_EQ(EntityBasic::TemplateOfKind(4), 1);
    EXPECT_EQ(EntityBasic::TemplateOfKind(6), 108);
    EXPECT_EQ(EntityBasic::TemplateOfKind(5), -1);
}

TEST(RecordsOperationsTest, LosingTheEntityLeavesARecordInStorageOrDestroyed)
{
    qlr::BaseWorld::MakeCurrent(nullptr);
    game::InteractiveEntity unit(nullptr, nullptr), stranger(nullptr, nullptr);
    EntityBasic record(EntityBasic::KindRoridu, -1);
    record.SetEntity(&unit);
    record.SetFlags(EntityBasic::Active);
    record.OnEntityLost(&stranger);
    EXPECT_EQ(identity::SerialOf(record.GetEntity()), identity::SerialOf(&unit)) << "another entity is no loss";
    record.SetFlags(EntityBasic::Parked | EntityBasic::Dummy | EntityBasic::Launched | EntityBasic::Listed);
    record.OnEntityLost(&unit);
    EXPECT_EQ(record.GetEntity(), nullptr);
    EXPECT_EQ(record.GetFlags(), EntityBasic::Destroyed) << "an active unit's loss clears 0xE82 and destroys it";

    // A record in storage only forgets the entity; a kept one survives.
    EntityBasic stored(EntityBasic::KindRoridu, -1);
    stored.SetEntity(&unit);
    stored.SetFlags(EntityBasic::InBay);
    stored.OnEntityLost(&unit);
    EXPECT_EQ(stored.GetFlags(), EntityBasic::InBay);
    EXPECT_EQ(stored.GetEntity(), nullptr);
    EntityBasic kept(EntityBasic::KindRoridu, -1);
    kept.SetEntity(&unit);
    kept.SetFlags(EntityBasic::Active | EntityBasic::Kept | EntityBasic::Launched);
    kept.GetEquip().equipped[0] = 501;
    kept.OnEntityLost(&unit);
    EXPECT_EQ(kept.GetFlags(), EntityBasic::Kept) << "out of the world, not destroyed";
    EXPECT_EQ(kept.GetEquip().equipped[0], 501) << "with its equipment";
}

TEST(RecordsOperationsTest, ScriptReferencesBalanceAndAnUnbalancedRecordIsReported)
{
    LogCapture log;
    {
        EntityBasic record;
        EXPECT_EQ(record.AddInstanceRef(), 1);
        EXPECT_EQ(record.AddInstanceRef(), 2);
        EXPECT_EQ(record.ReleaseInstance(), 1);
        EXPECT_EQ(record.ReleaseInstance(), 0);
        EXPECT_EQ(record.ReleaseInstance(), 0) << "a release without a reference is refused";
    }
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("released without a reference"), std::string::npos);
    log.lines.clear();
    {
        EntityBasic leaked;
        leaked.AddInstanceRef();
    }
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("deleted with 1 script references held"), std::string::npos);
}

} // namespace
