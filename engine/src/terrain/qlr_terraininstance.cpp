#include "terrain/qlr_terraininstance.h"

#include "terrain/qlr_terrain.h"
#include "terrain/qlr_terrainworld.h"

namespace qlr {

TerrainInstance::TerrainInstance(Terrain* terrain, VObjectOwner* owner)
    : VObjectInstance(terrain, owner), m_pTerrain(terrain)
{
    SetFlags(FLAGS);
}

TerrainInstance::~TerrainInstance()
{
    // The base then lets go of the terrain, which destroys it.
    if (m_pTerrain && m_pTerrain->GetWorld())
        m_pTerrain->GetWorld()->RemoveTerrainFromList(m_pTerrain);
}

AAB TerrainInstance::ComputeWorldBoundBox(const Matrix43& matrix, uint)
{
    if (!m_pTerrain)
        return AAB(matrix.m[3].x, matrix.m[3].y, matrix.m[3].z, matrix.m[3].x, matrix.m[3].y, matrix.m[3].z);
    const AAB& box = m_pTerrain->GetOriginalBoundingBox();
    const Vector3& t = matrix.m[3];
    return AAB(box.min.x + t.x, box.min.y + t.y, box.min.z + t.z, box.max.x + t.x, box.max.y + t.y, box.max.z + t.z);
}

} // namespace qlr
