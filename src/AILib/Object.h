// An AI object as the object index and its registry see it: a moving unit
// with a serial of its own (drawn when it is made),
// its position under its own lock, the extent of its box around that
// position, its health (alive above 0), the point at which it was last filed
// in the index and the box it is filed with, the stamp that segment traces leave on it, and a segment
// test of its own.
//
// As the steering behaviours see it (SteeredObject): its movement component
// (component 0, whose state the behaviours read and the movement update
// applies their outputs to; none until it is given one), the point it
// steers from (its second position, beside the one the index files), its
// navigation profile (interned by the AI, not owned) and the time slice of
// the AI world it lives in (0 without one). Its transform's axes give the
// way it faces: the first axis is its direction.
//
// The position, the steering origin and the transform are written by the
// main thread and read by the navigation worker: they go through the
// object's lock. The filed point and box and the stamp change only under
// the object index's lock.
//
// As the AI's events see it: the script instance of the game entity it
// stands for (none once its owner let the entity go), its data records by
// kind (kind 0's flags word marks a hit in bit 0), the attackers it knows
// (each with the times it was first and last attacked by it) and its foes.
// Both lists hold references on the objects they name. An object counts
// the references held on it: its maker holds the first, and the object is
// deleted when the last is released (ObjectRef holds one). References are
// taken and released on the main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "AILib/MovementState.h"
#include "AILib/ObjectRef.h"
#include "AILib/Pathfinding/NavUnit.h"
#include "AILib/SegmentHit.h"
#include "AILib/SteeredObject.h"
#include "core/qlr_thread.h"
#include "math/qlr_matrix.h"
#include "math/qlr_vector.h"

namespace qlr {
class BaseWorld;
class Instance;
} // namespace qlr

class AIEventListener;

class Object : public NavUnit, public SteeredObject {
public:
    // Further than this (straight, in three dimensions) from its filed point
    // an object is filed again.
    static constexpr float kRefileDistance = 8.0f;

    explicit Object(const qlr::Vector3& extent);
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    ~Object() override = default;

    std::uint32_t GetSerial() const { return m_serial; }

    // ---- references
    void AddReference() { ++m_references; }
    // The object is deleted when the last reference goes.
    void ReleaseReference();
    unsigned GetReferences() const { return m_references; }

    // ---- the game's side and the AI's records of the object
    // The script instance of the game entity the object stands for; null
    // when it stands for none (its owner clears it before the entity goes).
    qlr::Instance* GetEntityInstance() const { return m_entityInstance; }
    void SetEntityInstance(qlr::Instance* instance) { m_entityInstance = instance; }
    // A data record of the object, by kind.
    struct DataRecord {
        std::uint32_t flags = 0;
    };
    // Bit 0 of kind 0's flags: the object was hit.
    static constexpr std::uint32_t kHitFlag = 1;
    DataRecord* GetDataRecord(int kind);
    DataRecord& AddDataRecord(int kind) { return m_records[kind]; }

    // An attacker the object knows, with the AI world times of its first
    // and its last attack.
    struct Attacker {
        ObjectRef object;
        double first = 0.0;
        double last = 0.0;
    };
    const std::vector<Attacker>& GetAttackers() const { return m_attackers; }
    const std::vector<ObjectRef>& GetFoes() const { return m_foes; }
    // The damage entry once the damage is applied: with an attacker the
    // listener hears of the hit, then the attacker is recorded.
    void ReportDamage(Object* attacker, float damage, double time, AIEventListener& listener);
    // An attacker recorded at that time: one it did not know is added
    // (the listener hears that it is under attack first when it knew no
    // attacker, then that it is attacked); a known one only has its last
    // time refreshed.
    void RecordAttacker(Object* attacker, double time, AIEventListener& listener);
    // A hostile object seen: one that is not a foe yet is added, the
    // listener hearing of a first enemy before an empty list takes it and
    // of the spotted enemy after. False when it already was a foe (or is
    // none or the object itself).
    bool AddFoe(Object* enemy, AIEventListener& listener);
    // The foe leaves the list (its reference goes).
    void RemoveFoe(const Object* enemy);
    // The owner lets its entity go: no entity, no life, no attackers and
    // no foes (the references they held go).
    void Detach();

    void GetPositionLocked(qlr::Vector3& out) const;
    void SetPositionLocked(const qlr::Vector3& position);
    // The transform: its axes (rows, the first the object's direction) and
    // its position, both set at once.
    void TransformLocked(qlr::Matrix33& axes, qlr::Vector3& position) const;
    void SetTransformLocked(const qlr::Matrix33& axes, const qlr::Vector3& position);
    // The first axis of the transform.
    void GetDirectionLocked(qlr::Vector3& out) const;
    void GetSteeringOrigin(qlr::Vector3& out) const override;
    void SetSteeringOriginLocked(const qlr::Vector3& origin);

    // Component 0, the movement component; null until it is given.
    MovementState* GetMovementState() override { return m_movement.get(); }
    void SetMovementState(std::unique_ptr<MovementState> state) { m_movement = std::move(state); }
    const AITuningRecord* GetNavigationProfile() const override { return m_profile; }
    void SetNavigationProfile(const AITuningRecord* profile) { m_profile = profile; }
    // The AI world (not owned; null: none) and its time slice in seconds.
    const qlr::BaseWorld* GetWorld() const { return m_world; }
    void SetWorld(const qlr::BaseWorld* world) { m_world = world; }
    float GetTimeSlice() const override;
    // Half the size of the object's box on each axis.
    const qlr::Vector3& GetExtent() const { return m_extent; }

    float GetHealth() const { return m_health; }
    void SetHealth(float health) { m_health = health; }
    bool IsAlive() const { return m_health > 0.0f; }

    // The box the object was last filed with: the cells that hold it. It
    // stays while the filed point moves within the cell that holds it.
    const qlr::AAB& GetFiledBox() const { return m_filedBox; }
    // Its box around its current position, for filing.
    qlr::AAB GetBoxLocked() const;
    void SetFiledBox(const qlr::AAB& box) { m_filedBox = box; }
    const qlr::Vector3& GetFiledPoint() const { return m_filedPoint; }
    void SetFiledPoint(const qlr::Vector3& point) { m_filedPoint = point; }
    // The filed point becomes the current position (the agent's reset).
    void ResetFiledPoint();
    bool HasMovedFromFiledPoint() const;

    std::uint32_t GetStamp() const { return m_stamp; }
    void SetStamp(std::uint32_t stamp) { m_stamp = stamp; }

    // Traces the segment against the object: true with the hit filled in
    // (fraction below 1) when the segment meets it.
    virtual bool TraceSegment(const qlr::Vector3& from, const qlr::Vector3& to, SegmentHit& hit) const = 0;

private:
    std::uint32_t m_serial;
    unsigned m_references = 1;
    qlr::Instance* m_entityInstance = nullptr;
    std::map<int, DataRecord> m_records;
    std::vector<Attacker> m_attackers;
    std::vector<ObjectRef> m_foes;
    mutable qlr::CMutex m_lock;
    qlr::Vector3 m_position = qlr::Vector3(0.0f, 0.0f, 0.0f);
    qlr::Matrix33 m_axes = qlr::Matrix33::Identity();
    qlr::Vector3 m_steeringOrigin = qlr::Vector3(0.0f, 0.0f, 0.0f);
    std::unique_ptr<MovementState> m_movement;
    const AITuningRecord* m_profile = nullptr;
    const qlr::BaseWorld* m_world = nullptr;
    qlr::Vector3 m_extent;
    float m_health = 1.0f;
    qlr::Vector3 m_filedPoint = qlr::Vector3(0.0f, 0.0f, 0.0f);
    qlr::AAB m_filedBox = qlr::AAB(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    std::uint32_t m_stamp = 0;
};
