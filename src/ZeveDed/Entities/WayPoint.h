// A point the AI watches from: its horizontal and vertical field of view
// and flags. Enabling or disabling it complexly does nothing.
#pragma once

#include <cstdint>

#include "AILib/AIWayPoint.h"
#include "ZeveDed/Entities/WayPointBase.h"

namespace game {

class WayPoint : public WayPointBase, public AIWayPoint {
public:
    WayPoint(const qlr::Class* cls, const qlr::EntitySource* source);

    void InitFromSource(const qlr::EntitySource* source) override;
    void EnableComplex() override {}
    void DisableComplex() override {}
    using GameEntity::Serialize;
    // Flags (u32), horizontal and vertical field of view (f32), then the
    // game entity's record.
    void Serialize(qlr::SerializeOutputAdapter& out) override;
    void Serialize(qlr::SerializeInputAdapter& in) override;

    float GetHorizontalFOV() const { return m_horizontalFOV; }
    float GetVerticalFOV() const { return m_verticalFOV; }
    std::uint32_t GetPointFlags() const { return m_flags; }

    // The point as the AI's set-up makes its waypoint: the entity's position
    // and yaw, the horizontal field of view as the arc, the vertical one as
    // the second value, the flags.
    qlr::Vector3 GetWayPointPosition() const override { return IGetTranslation(); }
    float GetWayPointYaw() const override { return GetYawAngle(); }
    float GetWayPointArc() const override { return m_horizontalFOV; }
    float GetWayPointRange() const override { return m_verticalFOV; }
    std::uint32_t GetWayPointFlags() const override { return m_flags; }

private:
    void ReadWayPointKeys(const qlr::EntitySource* source);

    float m_horizontalFOV = 0.0f;
    float m_verticalFOV = 0.0f;
    std::uint32_t m_flags = 0;
};

} // namespace game
