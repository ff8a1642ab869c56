// The thunder of a lightning, sent once the sound has covered the
// lightning's distance: that distance and the unit direction towards it.
#pragma once
#include "environment/qlr_skyevent.h"
#include "math/qlr_vector.h"

namespace qlr {

class QLR_API SkyThunderEvent : public SkyEvent {
    QLR_TYPE_INFO(SkyThunderEvent, SkyEvent, 1u)
public:
    SkyThunderEvent(float distance, const Vector3& direction) : m_fDistance(distance), m_Direction(direction) {}
    SkyThunderEvent(const SkyThunderEvent&) = default;
    SkyThunderEvent& operator=(const SkyThunderEvent&) = default;

    float GetDistance() const { return m_fDistance; }
    const Vector3& GetDirection() const { return m_Direction; }

private:
    float m_fDistance;
    Vector3 m_Direction;
};

} // namespace qlr
