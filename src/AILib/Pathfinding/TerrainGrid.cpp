#include "AILib/Pathfinding/TerrainGrid.h"

#include <cstring>

#include "terrain/qlr_terrain.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_entity.h"

float TerrainGrid::GetHeight(float x, float y) const
{
    float z = 0.0f;
    if (m_terrain && m_terrain->GetHeightWC(x, y, z))
        return z;
    return GridGraph::GetHeight(x, y);
}

bool TerrainGrid::FindTerrain(const qlr::BaseWorld* world, const char* entityName)
{
    if (!world || !entityName || std::strlen(entityName) > static_cast<size_t>(kMaxTerrainName))
        return false;
    const qlr::Entity* entity = world->FindNamedEntity(qlr::CStr(entityName));
    qlr::VObject* shown = entity ? entity->GetVObject() : nullptr;
    qlr::Terrain* terrain = shown ? qlr::Terrain::SafeCast(shown) : nullptr;
    if (!terrain)
        return false;
    m_terrain = terrain;
    return true;
}

qlr::CStr TerrainGrid::GetTerrainName() const
{
    return m_terrain ? m_terrain->GetName() : qlr::CStr();
}
