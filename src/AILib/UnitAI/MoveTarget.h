// The request of a motion channel: where the unit is to go this update
// (a point, or the next of a prepared route's waypoints), which way it is to
// face, how fast, within which action area, and how it is to get there
// (path finding, the motion behaviour bits). Behaviours, unit actions,
// handlers and natives each set only what they name.
#pragma once

#include <cstdint>

#include "AILib/UnitAI/ChannelOwnerRef.h"
#include "AILib/UnitAI/ControlInput.h"
#include "common/qlr_containers.h"
#include "math/qlr_vector.h"

class MoveTarget : public ControlInput {
public:
    // Modes: no destination point, or move to the point.
    static constexpr int kModeNone = 0;
    static constexpr int kModePoint = 1;
    // Flag bits: damaged by an attacker in this update, use path finding, a
    // new path is required.
    static constexpr std::uint8_t kFlagDamaged = 1u << 0;
    static constexpr std::uint8_t kFlagUsePath = 1u << 1;
    static constexpr std::uint8_t kFlagNewPath = 1u << 3;
    // A point whose every component is smaller than this is no point.
    static constexpr float kEmptyPoint = 0.0001f;

    MoveTarget() { Reset(); }

    // Every field back to its reset value: mode 0, no object, zero vectors,
    // no waypoints, speed 1, action radius 0, only the path-finding flag,
    // move id -1, no behaviour bits, range hint -1.
    void Reset() override;
    // Mode 0: no object named; mode 1: no point.
    bool IsEmpty() const override;

    // Mode 1 towards the point, naming no object.
    void SetPoint(const qlr::Vector3& p);
    qlr::Vector3 GetPoint() const { return m_point; }
    void SetTargetObject(ChannelOwner* object) { m_targetObject.Set(object); }
    ChannelOwner* GetTargetObject() const { return m_targetObject.Get(); }
    void SetMode(int mode) { m_mode = mode; }
    int GetMode() const { return m_mode; }

    void SetMoveId(int id) { m_moveId = id; }
    int GetMoveId() const { return m_moveId; }
    void RequestNewPath() { m_flags = static_cast<std::uint8_t>(m_flags | kFlagNewPath); }
    void SetUsePath(bool use);
    void SetDamaged(bool damaged);
    std::uint8_t GetFlags() const { return m_flags; }
    bool UsesPath() const { return (m_flags & kFlagUsePath) != 0; }
    bool NeedsNewPath() const { return (m_flags & kFlagNewPath) != 0; }
    bool WasDamaged() const { return (m_flags & kFlagDamaged) != 0; }

    void SetActionArea(const qlr::Vector3& centre, float radius)
    {
        m_actionCentre = centre;
        m_actionRadius = radius;
    }
    void SetActionRadius(float radius) { m_actionRadius = radius; }
    const qlr::Vector3& GetActionCentre() const { return m_actionCentre; }
    float GetActionRadius() const { return m_actionRadius; }
    // True when no action area is set (its centre is exactly the origin)
    // or the position lies within the radius of the centre, on x and y
    // (the edge counts as inside).
    bool IsInActionArea(const qlr::Vector3& position) const;

    void SetSpeed(float speed) { m_speed = speed; }
    float GetSpeed() const { return m_speed; }
    // Facing a direction clears the look-at point, and the other way round.
    void SetOrientation(const qlr::Vector3& orientation);
    void SetLookAtPoint(const qlr::Vector3& point);
    const qlr::Vector3& GetOrientation() const { return m_orientation; }
    const qlr::Vector3& GetLookAtPoint() const { return m_lookAtPoint; }

    void ClearBehaviour() { m_behaviour = 0; }
    void AddBehaviour(std::uint32_t bits) { m_behaviour |= bits; }
    std::uint32_t GetBehaviour() const { return m_behaviour; }

    void SetRangeHint(float range) { m_rangeHint = range; }
    float GetRangeHint() const { return m_rangeHint; }

    // Appends to the remaining waypoints; when they have no room for all,
    // their block first grows to 2 * (old + added) + 2 points. False when
    // the block could not grow (nothing is appended).
    bool AppendWaypoints(const qlr::Array<qlr::Vector3>& points);
    const qlr::Array<qlr::Vector3>& GetWaypoints() const { return m_waypoints; }
    qlr::Array<qlr::Vector3>& GetWaypoints() { return m_waypoints; }

private:
    int m_mode = kModeNone;
    ChannelOwnerRef m_targetObject;
    qlr::Vector3 m_point{0.0f, 0.0f, 0.0f};
    qlr::Array<qlr::Vector3> m_waypoints;
    qlr::Vector3 m_orientation{0.0f, 0.0f, 0.0f};
    qlr::Vector3 m_lookAtPoint{0.0f, 0.0f, 0.0f};
    float m_speed = 1.0f;
    qlr::Vector3 m_actionCentre{0.0f, 0.0f, 0.0f};
    float m_actionRadius = 0.0f;
    std::uint8_t m_flags = kFlagUsePath;
    int m_moveId = -1;
    std::uint32_t m_behaviour = 0;
    float m_rangeHint = -1.0f;
};
