#include "terrain/qlr_terraininstance.h"

#include "terrain/qlr_terrain.h"
#include "terrain/qlr_terrainworld.h"

namespace qlr {

TerrainInstance::TerrainInstance(Terrain* terrain, VObjectOwner* owner) : VObjectInstance(terrain, owner), m_pOwner(owner)
{
    SetFlags(FLAGS);
}

TerrainInstance::~TerrainInstance()
{
    // A terrain destroyed first (its world unloaded) has let its instances
    // go already.
    Terrain* terrain = GetTerrain();
    if (!terrain)
        return;
    terrain->ForgetEntity(m_pOwner);
    // The terrain leaves its world with its entity: the list's reference
    // goes here, the instance's own one in the base, which destroys it.
    if (terrain->GetWorld() && terrain->GetWorld()->RemoveTerrainFromList(terrain))
        terrain->Unref();
}

Terrain* TerrainInstance::GetTerrain() const
{
    return static_cast<Terrain*>(GetVObject());
}

AAB TerrainInstance::ComputeWorldBoundBox(const Matrix43& matrix, uint)
{
    const Terrain* terrain = GetTerrain();
    if (!terrain)
        return AAB(matrix.m[3].x, matrix.m[3].y, matrix.m[3].z, matrix.m[3].x, matrix.m[3].y, matrix.m[3].z);
    const AAB& box = terrain->GetOriginalBoundingBox();
    const Vector3& t = matrix.m[3];
    return AAB(box.min.x + t.x, box.min.y + t.y, box.min.z + t.z, box.max.x + t.x, box.max.y + t.y, box.max.z + t.z);
}

} // namespace qlr
