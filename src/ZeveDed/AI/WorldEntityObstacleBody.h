// A world entity's body (a tree, a building, a static model that the
// obstacle filter takes) as the AI's entity obstacle shape reads it: its
// boxes, its matrix and pitch, the transforms into and out of its frame, a
// line trace against it alone (its world's clip of one entity) and its
// world's mutex. It names the entity without holding it: the game's AI
// forgets the shape before the entity goes (ForgetEntity, the reset of the
// world's globals).
#pragma once

#include "AILib/ObstacleEntityFace.h"

namespace qlr {
class Entity;
}

namespace game {

class WorldEntityObstacleBody : public ObstacleEntityFace {
public:
    explicit WorldEntityObstacleBody(qlr::Entity& entity) : m_entity(&entity) {}

    qlr::Entity* GetEntity() const { return m_entity; }

    void GetBoundBox(qlr::AAB& out) const override;
    void GetVisualBox(qlr::AAB& out) const override;
    void GetMatrix(qlr::Matrix43& out) const override;
    qlr::Vector3 GetTranslation() const override;
    float GetPitchAngle() const override;
    qlr::Vector3 CoordToLocal(const qlr::Vector3& point) const override;
    qlr::Vector3 CoordToParent(const qlr::Vector3& point) const override;
    bool ClipTrace(const qlr::Vector3& from, const qlr::Vector3& to, unsigned flags) const override;
    qlr::CMutex* GetWorldMutex() const override;

private:
    qlr::Entity* m_entity;
};

} // namespace game
