#include "ZeveDed/Entities/Parts/ShapeObstacle.h"

#include <utility>

#include "AILib/AIManager.h"
#include "AILib/AIPathfinderFace.h"
#include "AILib/EntityObstacleShape.h"
#include "AILib/PathMeshObstacleShape.h"
#include "ZeveDed/Entities/EntityObstacleBody.h"
#include "ZeveDed/Entities/GameEntity.h"
#include "ZeveDed/Entities/ReferenceAnchor.h"
#include "world/qlr_baseworld.h"

namespace game {

namespace {

tideai::AIPathfinderFace* WorldPathfinder()
{
    tideai::AIManager* manager = tideai::AIManager::GetInstance();
    return manager ? manager->GetPathfinder() : nullptr;
}

} // namespace

ShapeObstacle::ShapeObstacle(std::unique_ptr<ObstacleShape> shape, GameEntity* entity)
    : m_shape(std::move(shape)), m_entity(entity)
{
    if (auto* anchor = dynamic_cast<ReferenceAnchor*>(entity)) {
        m_anchor = std::make_unique<TrackingRef<ReferenceAnchor>>();
        m_anchor->Set(anchor);
    }
}

ShapeObstacle::~ShapeObstacle()
{
    Withdraw();
}

const qlr::Terrain* ShapeObstacle::TerrainOf(const GameEntity& entity)
{
    const qlr::BaseWorld* world = entity.GetWorld();
    return world && world->GetTerrainsCount() ? world->GetTerrain(0) : nullptr;
}

std::unique_ptr<ObstacleShape> ShapeObstacle::MakeEntityShape(GameEntity& entity)
{
    auto* anchor = dynamic_cast<ReferenceAnchor*>(&entity);
    if (!anchor)
        return nullptr;
    auto body = std::make_unique<EntityObstacleBody>(entity, *anchor);
    auto shape = std::make_unique<EntityObstacleShape>(body.get(), TerrainOf(entity));
    shape->HoldEntityFace(std::move(body));
    return shape;
}

std::unique_ptr<ObstacleShape> ShapeObstacle::MakePathMeshShape(GameEntity& entity, const qlr::XPathMesh& mesh)
{
    auto* anchor = dynamic_cast<ReferenceAnchor*>(&entity);
    if (!anchor)
        return nullptr;
    auto body = std::make_unique<EntityObstacleBody>(entity, *anchor);
    std::unique_ptr<ObstacleShape> shape(PathMeshObstacleShape::Create(body.get(), &mesh, TerrainOf(entity)));
    if (shape)
        shape->HoldEntityFace(std::move(body));
    return shape;
}

GameEntity* ShapeObstacle::GetEntity() const
{
    return m_anchor && *m_anchor ? m_entity : nullptr;
}

bool ShapeObstacle::Register()
{
    if (m_registered)
        return true;
    tideai::AIPathfinderFace* pathfinder = WorldPathfinder();
    if (!pathfinder)
        return false;
    pathfinder->AddObstacle(m_shape.get());
    m_registered = true;
    return true;
}

void ShapeObstacle::Withdraw()
{
    if (!m_registered)
        return;
    m_registered = false;
    if (tideai::AIPathfinderFace* pathfinder = WorldPathfinder())
        pathfinder->RemoveObstacle(m_shape.get());
}

} // namespace game
