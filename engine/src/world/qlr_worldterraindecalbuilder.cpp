#include "world/qlr_worldterraindecalbuilder.h"

#include "world/qlr_entity.h"

namespace qlr {

WorldTerrainDecalBuilder::WorldTerrainDecalBuilder(DecalBase& projector, Entity* entity)
    : m_Projector(projector), m_pEntity(entity)
{
    m_Identity.SetIdentity();
}

const Matrix43& WorldTerrainDecalBuilder::GetEntityMatrix() const
{
    return m_pEntity ? m_pEntity->IGetMatrix() : m_Identity;
}

bool WorldTerrainDecalBuilder::AddTriangle(const Vector3 (&corners)[3])
{
    AddClippedTriangle(m_Buffer, m_Projector, corners);
    // Full once another clipped triangle could not fit.
    return m_Buffer.vertexCount + DECAL_MAX_CLIP_VERTICES < DecalBuildBuffer::MAX_VERTICES;
}

void* WorldTerrainDecalBuilder::BuildAndLink(void** list)
{
    StaticDecal* decal = BuildStaticDecal(m_Buffer, m_Projector);
    if (decal)
        decal->Link(m_pEntity ? m_pEntity->GetWorld() : nullptr, reinterpret_cast<List<Decal>**>(list), MAX_DECALS);
    return decal;
}

} // namespace qlr
