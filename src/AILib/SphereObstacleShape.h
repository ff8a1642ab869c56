// A circular obstacle: a centre and a radius, its box the cube of half-size
// the radius around the centre. The tests work in x and y; the querying
// object's agent radius widens the circle for the point and segment tests.
#pragma once

#include "AILib/ObstacleShape.h"

class SphereObstacleShape : public ObstacleShape {
public:
    SphereObstacleShape(const qlr::Vector3& centre, float radius, const qlr::Terrain* terrain);

    const qlr::Vector3& GetCentre() const { return m_centre; }
    float GetRadius() const { return m_radius; }

    bool IsFree(const qlr::Vector3& point, const Object* querying) const override;
    // Where the segment's line crosses the widened circle within the
    // segment's x-y extent, at height 0: the first crossing, and the second
    // when there is one (else zero). A segment of no x-y length is the
    // point test at its start with both hits zero.
    bool IsSegmentFree(const qlr::Vector3& from, const qlr::Vector3& to, qlr::Vector3& firstHit,
                       qlr::Vector3& secondHit, const Object* querying) const override;
    bool IsBoxFree(const qlr::AAB& box, const qlr::Matrix43& transform, const Object* querying) const override;
    // Round the eight points of the circle at the start's height.
    void FindDetour(const qlr::Vector3& start, const qlr::Vector3& end, float margin,
                    std::vector<qlr::Vector3>& out) const override;
    void GetWorldBox(qlr::AAB& out) const override { out = m_box; }
    void GetLocalBox(qlr::AAB& out) const override;
    // The owner's position, else the centre.
    void GetPosition(qlr::Vector3& out) const override;
    float GetPitch() const override { return 0.0f; }
    bool RotationMatters(float) const override { return false; }
    void SetCentre(const qlr::Vector3& centre) override;

private:
    qlr::Vector3 m_centre;
    float m_radius;
    qlr::AAB m_box;
};
