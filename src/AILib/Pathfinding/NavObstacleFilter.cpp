#include "AILib/Pathfinding/NavObstacleFilter.h"

#include "script/qlr_scriptclass.h"
#include "terrain/qlr_terrain.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_entity.h"

int NavObstacleFilter::ClassKind(const qlr::Class* cls)
{
    if (!cls)
        return kOtherKind;
    if (cls->IsInherited("TreeModel"))
        return kTreeKind;
    if (cls->IsInherited("Building") || cls->IsInherited("StaticModel"))
        return kSolidKind;
    return kOtherKind;
}

bool NavObstacleFilter::TerrainHeightUnder(const qlr::BaseWorld* world, const qlr::AAB& box, float& height)
{
    if (!world)
        return false;
    const float x = (box.min.x + box.max.x) * 0.5f;
    const float y = (box.min.y + box.max.y) * 0.5f;
    for (qlr::uint i = 0; i < world->GetTerrainsCount(); ++i) {
        const qlr::Terrain* terrain = world->GetTerrain(i);
        float z = 0.0f;
        if (terrain && terrain->GetHeightWC(x, y, z)) {
            height = z;
            return true;
        }
    }
    return false;
}

bool NavObstacleFilter::Accept(const qlr::Entity* entity, const qlr::BaseWorld* world)
{
    if (!entity)
        return false;
    Candidate candidate;
    candidate.visual = entity->GetVObject() != nullptr;
    candidate.physics = entity->GetPhysics() != nullptr;
    candidate.flags = entity->GetFlags();
    candidate.classKind = ClassKind(entity->GetClass());
    candidate.box = entity->GetBBox();
    float height = 0.0f;
    const bool answered = candidate.classKind == kSolidKind && TerrainHeightUnder(world, candidate.box, height);
    return Accept(candidate, answered ? &height : nullptr);
}

bool NavObstacleFilter::Accept(const Candidate& candidate, const float* terrainHeight)
{
    if (!candidate.visual || !candidate.physics || (candidate.flags & kObstacleFlag) == 0)
        return false;
    m_lastKind = candidate.classKind;
    if (candidate.classKind == kTreeKind)
        return true;
    if (candidate.classKind != kSolidKind)
        return false;
    if ((candidate.box.max - candidate.box.min).LengthSquared() < m_minSize)
        return false;
    if (!terrainHeight)
        return true;
    const float ground = *terrainHeight < 0.0f ? 0.0f : *terrainHeight;
    return candidate.box.max.z - ground >= m_minHeight;
}
