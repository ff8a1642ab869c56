// The answer of an aim channel: the object and hit zone aimed at (none for
// a point), the point aimed at and the unit direction towards it. Cleared
// before every update.
#pragma once

#include "AILib/UnitAI/ChannelOwnerRef.h"
#include "AILib/UnitAI/ControlOutput.h"
#include "math/qlr_vector.h"

class AimOutput : public ControlOutput {
public:
    AimOutput() = default;

    void Reset() override;
    void PreStep() override { Reset(); }

    void SetTargetObject(ChannelOwner* object) { m_targetObject.Set(object); }
    ChannelOwner* GetTargetObject() const { return m_targetObject.Get(); }
    void SetHitZone(int zone) { m_hitZone = zone; }
    int GetHitZone() const { return m_hitZone; }
    void SetDirection(const qlr::Vector3& direction) { m_direction = direction; }
    const qlr::Vector3& GetDirection() const { return m_direction; }
    void SetPoint(const qlr::Vector3& point) { m_point = point; }
    const qlr::Vector3& GetPoint() const { return m_point; }

private:
    ChannelOwnerRef m_targetObject;
    int m_hitZone = -1;
    qlr::Vector3 m_direction{0.0f, 0.0f, 0.0f};
    qlr::Vector3 m_point{0.0f, 0.0f, 0.0f};
};
