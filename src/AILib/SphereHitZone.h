// A hit zone of some size: the points within its radius of its centre
// (equality counting as inside). Buildings' parts get these.
#pragma once

#include "AILib/PointHitZone.h"

namespace tideai {

class SphereHitZone : public PointHitZone {
public:
    SphereHitZone(const qlr::Vector3& centre, float radius, Object* owner, const char* name);

    bool Contains(const qlr::Vector3& point) override;

    float GetRadius() const { return m_radius; }

private:
    float m_radius;
};

} // namespace tideai
