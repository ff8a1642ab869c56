#include "ZeveDed/AI/AIPartObstacles.h"

#include <utility>

#include "AILib/AIManager.h"
#include "AILib/SphereObstacleShape.h"
#include "ZeveDed/Entities/GameEntity.h"
#include "ZeveDed/Entities/Parts/ShapeObstacle.h"
#include "models/qlr_meshobject.h"

namespace {

std::unique_ptr<game::PartObstacle> Registered(std::unique_ptr<ObstacleShape> shape, game::GameEntity& part)
{
    if (!shape)
        return nullptr;
    auto obstacle = std::make_unique<game::ShapeObstacle>(std::move(shape), &part);
    obstacle->Register();
    return obstacle;
}

game::ShapeObstacle* AsShape(game::PartObstacle& obstacle)
{
    return dynamic_cast<game::ShapeObstacle*>(&obstacle);
}

} // namespace

bool AIPartObstacles::HasGraph()
{
    return tideai::AIManager::GetInstance() != nullptr;
}

std::unique_ptr<game::PartObstacle> AIPartObstacles::Add(game::GameEntity& part, const qlr::MeshObject& mesh)
{
    if (!HasGraph())
        return nullptr;
    std::unique_ptr<ObstacleShape> shape;
    if (mesh.GetNumPathMeshes() > 0 && mesh.GetPathMesh(0))
        shape = game::ShapeObstacle::MakePathMeshShape(part, *mesh.GetPathMesh(0));
    if (!shape)
        shape = game::ShapeObstacle::MakeEntityShape(part);
    return Registered(std::move(shape), part);
}

std::unique_ptr<game::PartObstacle> AIPartObstacles::AddSphere(game::GameEntity& part, const qlr::Vector3& centre,
                                                               float radius)
{
    if (!HasGraph())
        return nullptr;
    return Registered(std::make_unique<SphereObstacleShape>(centre, radius, game::ShapeObstacle::TerrainOf(part)),
                      part);
}

std::unique_ptr<game::PartObstacle> AIPartObstacles::AddBlocker(game::GameEntity& part, const qlr::AAB&, float, float)
{
    if (!HasGraph())
        return nullptr;
    return Registered(game::ShapeObstacle::MakeEntityShape(part), part);
}

void AIPartObstacles::Enable(game::PartObstacle& obstacle, bool on)
{
    if (game::ShapeObstacle* shaped = AsShape(obstacle)) {
        shaped->GetShape().SetActive(on);
        shaped->GetShape().SetBlocking(on);
    }
}

void AIPartObstacles::Move(game::PartObstacle& obstacle, const qlr::Vector3& position)
{
    if (game::ShapeObstacle* shaped = AsShape(obstacle))
        shaped->GetShape().SetCentre(position);
}

void AIPartObstacles::Remove(game::PartObstacle& obstacle)
{
    if (game::ShapeObstacle* shaped = AsShape(obstacle))
        shaped->Withdraw();
}
