// A game entity's body as the AI's obstacle shapes read it: its boxes, its
// matrix and pitch, the transforms into and out of its frame, a line trace
// against it alone (through its world's clip of one entity) and its world's
// mutex. It follows the entity through the anchor the entity carries: once
// the entity is gone the body has empty boxes, a zero position, and a trace
// never touches it.
#pragma once

#include "AILib/ObstacleEntityFace.h"
#include "ZeveDed/Entities/ReferenceAnchor.h"
#include "ZeveDed/Entities/TrackingLink.h"

namespace game {

class GameEntity;

class EntityObstacleBody : public ObstacleEntityFace {
public:
    // The entity and the anchor it carries (the same object seen as its
    // anchor: a unit or a part).
    EntityObstacleBody(GameEntity& entity, ReferenceAnchor& anchor);

    // The entity while it is there, else null.
    GameEntity* GetEntity() const;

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
    TrackingRef<ReferenceAnchor> m_anchor;
    GameEntity* m_entity;
};

} // namespace game
