#include "AILib/Pathfinding/TerrainGrid.h"

#include <cstring>
#include <string>

#include "AILib/Pathfinding/NavGraphReader.h"
#include "files/qlr_iff.h"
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

bool TerrainGrid::Write(qlr::IFFOutput& output)
{
    if (!GridGraph::Write(output))
        return false;
    const qlr::CStr name = GetTerrainName();
    output.WriteString(name.cstr() ? name.cstr() : "");
    return true;
}

bool TerrainGrid::Read(NavGraphReader& input, int version)
{
    if (!GridGraph::Read(input, version))
        return false;
    std::string name;
    if (!input.ReadString(name, kMaxTerrainName, "terrain name"))
        return false;
    if (!FindTerrain(m_lookupWorld, name.c_str()))
        return input.Fail("terrain name", "names no terrain of the world");
    return true;
}
