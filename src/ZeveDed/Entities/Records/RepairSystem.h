// The carrier's repair system as its record holds it: an object the record
// owns, saved as an object block of its own under its class name (the save
// reader makes and restores it) and named by a reference in the record's
// block. The strategy layer's repair system implements it. A save reader
// makes the object of the block; the one record that names it takes it
// (a second record naming the same object is refused it).
//
// The carrier entity reaches its zones through it by zone kind (the
// RepairZone row ID of the carrier's zone).
#pragma once

#include <vector>

#include "math/qlr_vector.h"

namespace qlr {
class Entity;
class Instance;
class SerializeInputAdapter;
class SerializeOutputAdapter;
} // namespace qlr

namespace game {

class CarrierBasic;

class RepairSystem {
public:
    virtual ~RepairSystem() = default;
    // The class name its object block is saved under.
    virtual const char* GetSaveClassName() const = 0;
    virtual void Write(qlr::SerializeOutputAdapter& out) const = 0;
    // False when the block is cut short; the object is then unchanged.
    virtual bool Read(qlr::SerializeInputAdapter& in) = 0;
    // The repairs of a strategic time step.
    virtual void Update(float dt) = 0;
    // Its two change flags (0: the zones' doors, 1: the carrier's range),
    // each cleared as it is read.
    virtual bool TakeChange(int which) = 0;
    // The record that holds it (made for it, or taken from a save).
    virtual void TakeRecord(CarrierBasic* record) = 0;

    // ---- the carrier entity's side
    // It keeps zones (a carrier template without RepairZone rows has none).
    virtual bool HasZones() const = 0;
    // The repairs and the carrier's health of a game-time step (seconds).
    virtual void StepFrame(float step) = 0;
    // The health of the zone of the kind (false without the zone).
    virtual bool GetZoneHealth(int kind, float& health) const = 0;
    // A hit on the zone of the kind at a point of the carrier's frame.
    virtual void HitZone(int kind, const qlr::Vector3& localPoint, float damage) = 0;
    // Repairs end and every zone falls to health 0 (the carrier died).
    virtual void DestroyZones() = 0;
    // The zone of the kind as the scripts' object (null without it).
    virtual qlr::Instance* GetZoneObject(int kind) const = 0;
    // The slow-down value of the template of the zone of the kind (false
    // without the zone), and the part entities its hit zones hold (none
    // without it).
    virtual bool GetZoneSlowDown(int kind, float& slowDown) const = 0;
    virtual std::vector<qlr::Entity*> GetZoneParts(int kind) const = 0;
    // A part put on the carrier joins the hit zones that wait for it: those
    // of its HitZone row when it names one (-1: none), else the one linked
    // to its mount point (-1: none), which measures its hit volume. A part
    // taken off leaves the hit zone that holds it.
    virtual void LearnPart(qlr::Entity* part, int hitZoneRowId, int mountPointId) = 0;
    virtual void ForgetPart(qlr::Entity* part) = 0;
    // The hit zones' damage particles advanced by the time slice; their
    // parts shown or hidden with the carrier; their hit volumes registered
    // anew with the carrier's AI (its targets were made afresh); their
    // parts let go of, owned ones deleted (the carrier is going).
    virtual void RefreshDamageEffects(float timeSlice) = 0;
    virtual void ShowParts(bool visible) = 0;
    virtual void RebuildPartVolumes() = 0;
    virtual void ReleaseParts() = 0;

    // Marks the object as held by a record; false when one holds it.
    bool Hold()
    {
        if (m_held)
            return false;
        m_held = true;
        return true;
    }
    bool IsHeld() const { return m_held; }

private:
    bool m_held = false;
};

} // namespace game
