// A part's obstacle as the AI holds it: an obstacle shape of the AI library
// (owned), the entity it stands for (while that is there), and whether it
// is registered with the path-finding worker of the world's AI. A shape
// still registered when the obstacle goes is withdrawn first, so that the
// worker never keeps a shape that is gone.
#pragma once

#include <memory>

#include "AILib/ObstacleShape.h"
#include "ZeveDed/Entities/Parts/PartObstacles.h"
#include "ZeveDed/Entities/TrackingLink.h"

namespace qlr {
struct XPathMesh;
}

namespace game {

class GameEntity;
class ReferenceAnchor;

class ShapeObstacle : public PartObstacle {
public:
    ShapeObstacle(std::unique_ptr<ObstacleShape> shape, GameEntity* entity);
    ~ShapeObstacle() override;
    ShapeObstacle(const ShapeObstacle&) = delete;
    ShapeObstacle& operator=(const ShapeObstacle&) = delete;

    // An entity shape over the entity's body (the entity seen as the anchor
    // it carries), on the first terrain of its world; null when the entity
    // carries no anchor.
    static std::unique_ptr<ObstacleShape> MakeEntityShape(GameEntity& entity);
    // A path mesh shape over the entity's body; null when the entity
    // carries no anchor or the path mesh does not make a shape.
    static std::unique_ptr<ObstacleShape> MakePathMeshShape(GameEntity& entity, const qlr::XPathMesh& mesh);
    // The first terrain of the entity's world; null without one.
    static const qlr::Terrain* TerrainOf(const GameEntity& entity);

    ObstacleShape& GetShape() const { return *m_shape; }
    // The entity the obstacle stands for; null once it is gone.
    GameEntity* GetEntity() const;

    // Handed to the worker of the world's AI (false, and not registered,
    // when there is no AI or no worker).
    bool Register();
    bool IsRegistered() const { return m_registered; }
    // The mark is cleared; a registered shape leaves the worker.
    void Withdraw();

private:
    std::unique_ptr<ObstacleShape> m_shape;
    std::unique_ptr<TrackingRef<ReferenceAnchor>> m_anchor;
    GameEntity* m_entity;
    bool m_registered = false;
};

} // namespace game
