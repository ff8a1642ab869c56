// The repair system of a carrier: its repair zones (one per RepairZone row
// of the carrier), the active ones (damaged, waiting for repair, in order
// of damage), and the switch the scripts turn repairs on with. Every frame
// it repairs the active zones of the highest priority (the level) over the
// game-time step, paying fuel from the carrier storage of the carrier's
// player; the carrier's health follows from the zones' health. Hits on the
// carrier land on the hit zone nearest to them. Only one zone holds
// priority 3 at a time.
//
// It is a script instance of the class "RepairSystem", it is the face
// through which the carrier's damage books the hits of its part zones, and
// it is the repair system the carrier's record holds and saves.
//
// Saved record: Reference "INST" owner; Bool repairs enabled; Bool
// changed; Bool health changed; UInt32 level; UInt32 zone count, every
// zone; UInt32 active count, the zones' indices as UInt8 (255: none).
#pragma once

#include <memory>
#include <vector>

#include "ZeveDed/Entities/Interactive/RepairBook.h"
#include "ZeveDed/Entities/Records/RepairSystem.h"
#include "ZeveDed/Strategy/InteractiveRepairZone.h"
#include "math/qlr_vector.h"
#include "script/qlr_instance.h"

struct CHitZoneTemplate;
struct CRepairZoneTemplate;
class RepairHitZone;
class RepairOwner;

namespace qlr {
class SerializeInputAdapter;
class Entity;
class SerializeOutputAdapter;
class ShapeCollection;
} // namespace qlr

class RepairSystem : public qlr::Instance, public game::RepairBook, public game::RepairSystem {
public:
    // The carrier health a level's zones need to be repaired (levels 0-3).
    static constexpr float LevelThreshold[4] = {0.75f, 0.5f, 0.25f, 0.125f};
    // The index a save writes for an active zone that is not a zone.
    static constexpr unsigned NoZoneIndex = 255;

    explicit RepairSystem(RepairOwner* owner);
    ~RepairSystem() override;
    RepairSystem(const RepairSystem&) = delete;
    RepairSystem& operator=(const RepairSystem&) = delete;

    // ---- the scripts' natives
    void EnableRepairs(bool on) { m_enabled = on; }
    bool IsRepairEnabled() const { return m_enabled; }

    RepairOwner* GetOwner() const { return m_owner; }
    bool IsLocalSide() const;

    // The repairs of the game-time step (game seconds).
    void Update(float step) override;
    // Changed cleared; the level is the highest priority of the active
    // zones; the carrier's health becomes the overall health.
    void Recompute();
    float OverallHealth() const;
    bool IsChanged() const { return m_changed; }
    bool IsHealthChanged() const { return m_healthChanged; }
    int GetLevel() const { return m_level; }

    // A hit of the damage at a point of the carrier's frame.
    void HitAt(const qlr::Vector3& position, float damage);
    // A hit on the zone at its hit zone nearest to the point, when the
    // zone has health left.
    void HitZoneNear(InteractiveRepairZone* zone, const qlr::Vector3& position, float damage);

    // The zone of the row, or a new one appended.
    InteractiveRepairZone* GetOrCreateZone(const CRepairZoneTemplate* row);
    // The zone of the RepairZone row ID; null without one.
    InteractiveRepairZone* FindZone(int rowId) const;
    int GetZoneCount() const { return int(m_zones.size()); }
    InteractiveRepairZone* GetZone(int index) const;
    // The zone's index; -1 when it is not one of them.
    int IndexOf(const InteractiveRepairZone* zone) const;
    int GetActiveCount() const { return int(m_active.size()); }
    InteractiveRepairZone* GetActive(int index) const;

    RepairHitZone* RegisterHitZone(InteractiveRepairZone* zone, const CHitZoneTemplate* row, float health,
                                   std::unique_ptr<game::DamageParticleAnchor> effect = nullptr);
    // Priority 3 is taken from any other zone holding it first.
    void SetZonePriority(InteractiveRepairZone* zone, int priority);
    // A component entity given to the hit zones of that HitZone row (in
    // zones with hit zones without a mount point).
    void AttachComponentByRow(int hitZoneRowId, qlr::Entity* component);
    // A component mounted at the mount point: the hit zone linked to that
    // MountPoint row takes it and measures its volume; one taken off is let
    // go of by the hit zone holding it (zones with mounted hit zones).
    void AttachComponentAtMount(int mountPointId, qlr::Entity* component);
    void DetachComponent(qlr::Entity* component);
    // Every hit zone's volume measured again and registered anew with the
    // carrier's AI.
    void RebuildHitVolumes();
    // Every hit zone's component shown (its volume re-armed when its health
    // is above 0) or hidden.
    void ShowComponents(bool visible);
    // Every hit zone's damage particles advanced by the time slice.
    void RefreshEffects(float timeSlice);
    // The debug drawing of every hit zone into the collection (the current
    // one when null): a sphere of its volume in its zone's colour, or,
    // without a volume, a diamond at its bone; a bone the carrier does not
    // know is logged.
    void DrawHitZones(qlr::ShapeCollection* collection) const;
    // Every zone's hit zones let go of (volumes dropped, owned components
    // deleted): the system is going.
    void ReleaseAll();

    // ---- what the zones report
    void AddActive(InteractiveRepairZone* zone);
    void RemoveActive(InteractiveRepairZone* zone);
    void MarkChanged() { m_changed = true; }
    void MarkHealthChanged() { m_healthChanged = true; }
    // "OnRepairZoneRepair" and "OnRepairZoneDestroy" on the owner's
    // script instance, with the zone's index.
    void RaiseRepaired(const InteractiveRepairZone& zone);
    void RaiseDestroyed(const InteractiveRepairZone& zone);

    // ---- the carrier's damage
    void TakePartDamage(game::InteractiveEntity* entity, float amount, const game::HitRecord& hit, int zone) override;
    // With no zones there is nothing to lose: 1.
    float GetIntegrity() const override;

    // ---- the carrier record's and entity's side
    const char* GetSaveClassName() const override { return "RepairSystem"; }
    // 0: the changed flag, 1: the health-changed flag.
    bool TakeChange(int which) override;
    // The owner is the carrier's; a system made for a record has nothing
    // to keep of it.
    void TakeRecord(game::CarrierBasic*) override {}
    bool HasZones() const override { return !m_zones.empty(); }
    // Update, then Recompute.
    void StepFrame(float step) override;
    bool GetZoneHealth(int kind, float& health) const override;
    void HitZone(int kind, const qlr::Vector3& localPoint, float damage) override;
    void DestroyZones() override;
    qlr::Instance* GetZoneObject(int kind) const override { return FindZone(kind); }
    // The slow-down value is the zone row's Multiplier.
    bool GetZoneSlowDown(int kind, float& slowDown) const override;
    std::vector<qlr::Entity*> GetZoneParts(int kind) const override;
    void LearnPart(qlr::Entity* part, int hitZoneRowId, int mountPointId) override;
    void ForgetPart(qlr::Entity* part) override { DetachComponent(part); }
    void RefreshDamageEffects(float timeSlice) override { RefreshEffects(timeSlice); }
    void ShowParts(bool visible) override { ShowComponents(visible); }
    void RebuildPartVolumes() override { RebuildHitVolumes(); }
    // The hit zones stay (the record keeps its zones): their components go,
    // owned ones deleted, with their volumes and particles.
    void ReleaseParts() override;

    void Write(qlr::SerializeOutputAdapter& out) const override;
    // Reads a whole record before anything changes: false (and the system
    // as it was) when it is cut short. Rows are found by ID; saved active
    // indices that name no zone are passed over.
    bool Read(qlr::SerializeInputAdapter& in) override;

protected:
    // A system whose owner is set once its maker is built around it.
    void SetOwner(RepairOwner* owner) { m_owner = owner; }

private:
    std::vector<std::unique_ptr<InteractiveRepairZone>> m_zones;
    std::vector<InteractiveRepairZone*> m_active;
    RepairOwner* m_owner;
    bool m_enabled = false;
    bool m_changed = false;
    bool m_healthChanged = false;
    int m_level = 0;
};
