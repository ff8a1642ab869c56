// A game entity's body as an obstacle. Every test holds the entity's world
// mutex while it reads the entity; an inactive shape is free everywhere and
// has empty boxes and a zero position.
#pragma once

#include "AILib/ObstacleShape.h"

class ObstacleEntityFace;

class EntityObstacleShape : public ObstacleShape {
public:
    static constexpr unsigned kTraceFlags = 0x70;
    // How far above the top and below the bottom of the bound box the point
    // test's vertical trace runs.
    static constexpr float kTraceReach = 64.0f;

    EntityObstacleShape(ObstacleEntityFace* entity, const qlr::Terrain* terrain);

    ObstacleEntityFace* GetEntity() const { return m_entity; }

    // A vertical trace through the point, from above the bound box down to
    // below it, or to the terrain where the shape's terrain has a height.
    bool IsFree(const qlr::Vector3& point, const Object* querying) const override;
    // A trace from start to end; the hits receive the two ends.
    bool IsSegmentFree(const qlr::Vector3& from, const qlr::Vector3& to, qlr::Vector3& firstHit,
                       qlr::Vector3& secondHit, const Object* querying) const override;
    // The turned box against the entity's visual box under its matrix.
    bool IsBoxFree(const qlr::AAB& box, const qlr::Matrix43& transform, const Object* querying) const override;
    void GetWorldBox(qlr::AAB& out) const override;
    void GetLocalBox(qlr::AAB& out) const override;
    // The owner's position, else the entity's.
    void GetPosition(qlr::Vector3& out) const override;
    float GetPitch() const override;

private:
    ObstacleEntityFace* m_entity;
};
