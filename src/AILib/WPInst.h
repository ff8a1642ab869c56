// A waypoint of the AI (script class "WPInst"), made from a way point of
// the world when the world is loaded: where it stands, which way it looks
// and how wide it sees (its arc), whether it gives cover or is good for
// sniping, and whether an agent holds it (a flag, not a count).
#pragma once

#include <cstdint>

#include "AILib/NamedAIScriptInstance.h"
#include "math/qlr_vector.h"

namespace qlr {
class SerializeInputAdapter;
class SerializeOutputAdapter;
} // namespace qlr

class AIWayPoint;

class WPInst : public NamedAIScriptInstance {
public:
    // Flag bits.
    static constexpr std::uint32_t kCover = 0x1;
    static constexpr std::uint32_t kSnipe = 0x2;

    // A waypoint of the scripts' own (or of a test), unset.
    WPInst() = default;
    // A waypoint the AI makes.
    explicit WPInst(qlr::ScriptModule* module);

    // The waypoint's set-up: its position, its yaw and arc in degrees (the
    // direction becomes (cos yaw, sin yaw, 0)), its second value, its
    // flags; it is unlocked.
    void SetUp(const qlr::Vector3& position, float yawDegrees, float arcDegrees, float range, std::uint32_t flags);
    // The same from the way point of the world.
    void SetUp(const AIWayPoint& point);
    // The script instance's own Init (its class) stays in view.
    using NamedAIScriptInstance::Init;
    // The set-up from a direction already made: position, direction, arc in
    // degrees, second value, flags; unlocked, the half-arc cosine worked out.
    void Init(const qlr::Vector3& position, const qlr::Vector3& direction, float arcDegrees, float range,
              std::uint32_t flags);

    qlr::Vector3 GetPosition() const { return m_position; }
    const qlr::Vector3& GetDirection() const { return m_direction; }
    float GetArc() const { return m_arc; }
    float GetRange() const { return m_range; }
    // cos(arc / 2).
    float GetHalfArcCosine() const { return m_halfArcCosine; }
    std::uint32_t GetFlags() const { return m_flags; }

    bool IsLocked() const { return m_locked; }
    void Lock() { m_locked = true; }
    void Unlock() { m_locked = false; }

    // The flag set and the horizontal direction from the waypoint to the
    // point within its arc (its dot product with the direction at least the
    // half-arc cosine). A point straight above or below lies at a right
    // angle.
    bool ProvidesCover(const qlr::Vector3& point) const;
    bool IsGoodForSnipe(const qlr::Vector3& point) const;
    // The arc test alone: a point straight above or below (no horizontal
    // direction) is inside only for an arc of 180 degrees or more.
    bool InCone(const qlr::Vector3& point) const;

    // Position, direction (vectors), arc, range, half-arc cosine (floats),
    // flags (u32), locked (bool).
    void Serialize(qlr::SerializeOutputAdapter& out) override;
    void Serialize(qlr::SerializeInputAdapter& in) override;

private:
    qlr::Vector3 m_position{0.0f, 0.0f, 0.0f};
    qlr::Vector3 m_direction{1.0f, 0.0f, 0.0f};
    float m_arc = 0.0f;
    float m_range = 0.0f;
    float m_halfArcCosine = 1.0f;
    std::uint32_t m_flags = 0;
    bool m_locked = false;
};
