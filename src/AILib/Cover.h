// A place where AI soldiers and vehicles hide from a threat, seen by the
// scripts as an instance of the AI script module's class "Cover". A cover
// offers a few slots, each for one agent at a time and only for the object
// types (Object::GetType) the cover was prepared for. Its kinds: a point
// (PointCover), the sides of an entity's box (BoxCover) and a waypoint that
// gives cover (WaypointCover). The cover search (CoverSearch) makes them,
// prepares them for the registered agent sizes and keeps them in its cache,
// which reads each cover's last used time, enabled flag and locked count.
//
// The scripts lock and unlock slots and ask whether a slot still shields.
// Slot numbers from a script are checked: one outside the cover's slots
// answers false (or the zero vector) and changes nothing. Locking does not
// ask whether the slot is locked already, nor unlocking whether it is: the
// count moves by one on every call with a valid slot.
//
// Every live cover is known by address until it is destroyed, so that the
// natives pass over a script's stale reference to a cover the cache
// dropped. Main thread only.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "AILib/NamedAIScriptInstance.h"
#include "math/qlr_vector.h"

class CoverWorld;
class Object;

class Cover : public NamedAIScriptInstance {
public:
    // (object type, footprint box around the agent's origin) entries.
    using AgentSizes = std::vector<std::pair<int, qlr::AAB>>;
    // A footprint wider than this in x or y never uses a point or waypoint
    // cover.
    static constexpr float kMaxPointFootprint = 64.0f;

    // What evaluating a cover as a candidate gives.
    struct Candidate {
        float score = 0.0f;
        qlr::Vector3 position{0.0f, 0.0f, 0.0f};
        int slot = -1;
        Cover* cover = nullptr;
    };

    Cover(CoverWorld& world);
    ~Cover() override;
    Cover(const Cover&) = delete;
    Cover& operator=(const Cover&) = delete;

    // The live cover the instance is, or null (not a cover, or destroyed).
    static Cover* FromInstance(qlr::Instance* instance);

    // ---- the kinds' operations
    virtual int GetSlotCount() const = 0;
    virtual bool IsFull() const = 0;
    // The slot the agent may take against the threat (the hint, when not
    // negative, asks for that slot), with its position; -1 for none.
    virtual int FindSlot(const Object& agent, const qlr::Vector3& threat, qlr::Vector3& out, int hint) = 0;
    // Where an agent stands in the slot against the threat.
    virtual void GetSlotPosition(qlr::Vector3& out, int slot, const qlr::Vector3& threat) const = 0;
    // The cover's position as seen from the reference point.
    virtual void GetPosition(qlr::Vector3& out, const qlr::Vector3& reference) const = 0;
    // Prepares the cover for the agent sizes; true when it serves any.
    virtual bool Prepare(const AgentSizes& sizes) = 0;
    // The locker of a valid slot (0: free) and its setter.
    virtual std::uint32_t GetLocker(int slot) const = 0;
    virtual void SetLocker(int slot, std::uint32_t locker) = 0;

    bool IsValidSlot(int slot) const { return slot >= 0 && slot < GetSlotCount(); }
    // True for a valid slot: stores the locker's serial (0 for none) and
    // counts one more locked slot.
    bool LockSlot(int slot, const Object* locker);
    // For a valid slot: frees it and counts one fewer.
    bool UnlockSlot(int slot);

    // ---- what the search and its cache use
    float GetLastUsed() const { return m_lastUsed; }
    void SetLastUsed(float time) { m_lastUsed = time; }
    int GetLockedSlots() const { return m_lockedSlots; }
    bool IsAnySlotLocked() const { return m_lockedSlots > 0; }
    bool IsEnabled() const { return m_enabled; }
    void Disable() { m_enabled = false; }
    // The cover as a candidate for the agent at the search point against
    // the threat: not one when disabled, full, the excluded cover, further
    // than the limit (squared, in x and y) from the point, or without a
    // slot; else the last used time becomes the time and the candidate is
    // scored by its slot position's squared distance to the point less
    // that to the threat (x and y).
    bool Evaluate(const qlr::Vector3& point, float limitSq, const Object& agent, const qlr::Vector3& threat,
                  float time, const Cover* excluded, Candidate& out);

    // ---- the scripts' natives
    bool NativeLockCoverSlot(int slot, qlr::Instance* locker);
    void NativeUnlockCoverSlot(int slot);
    qlr::Vector3 NativeGetRealCover(int slot, const qlr::Vector3& threat);
    bool NativeProvidesCover(qlr::Instance* agent, const qlr::Vector3& threat, int slot);
    void NativeNotifyUsed();

protected:
    CoverWorld& GetWorld() const { return m_world; }

private:
    CoverWorld& m_world;
    float m_lastUsed = 0.0f;
    int m_lockedSlots = 0;
    bool m_enabled = true;
};
