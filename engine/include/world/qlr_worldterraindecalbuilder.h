// The world's decal builder as a terrain uses it for one decal request: the
// projector's position and box, the placing entity's matrix, the clipped
// triangles in a local build buffer, and the static decal built from them,
// linked into a block's list of at most 256 decals.
#pragma once

#include "terrain/qlr_terraindecalbuilder.h"
#include "world/qlr_decal.h"

namespace qlr {

class Entity;

class QLR_API WorldTerrainDecalBuilder : public TerrainDecalBuilder {
public:
    static constexpr uint MAX_DECALS = 256;

    WorldTerrainDecalBuilder(DecalBase& projector, Entity* entity);
    Vector3 GetDecalPosition() const override { return m_Projector.centre; }
    AAB GetDecalBox() const override { return GetProjectorBounds(m_Projector); }
    const Matrix43& GetEntityMatrix() const override;
    bool AddTriangle(const Vector3 (&corners)[3]) override;
    void* BuildAndLink(void** list) override;

private:
    DecalBase& m_Projector;
    Entity* m_pEntity;
    Matrix43 m_Identity;
    DecalBuildBuffer m_Buffer;
};

} // namespace qlr
