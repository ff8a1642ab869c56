// What a terrain asks of the world's decal builder when it cuts a decal:
// the decal's position and box in the terrain's local frame (x and y the
// sample coordinates times the unit scale, z the raw height times the
// height scale less 32768), the terrain entity's matrix that places that
// frame in the world, the triangles it collects (each clipped against the
// decal's planes; false once 1024 vertices are reached), and the decal
// built from them and linked into a decal list. The world implements it
// for each decal request on a terrain.
#pragma once

#include "math/qlr_matrix.h"

namespace qlr {

class QLR_API TerrainDecalBuilder {
public:
    virtual Vector3 GetDecalPosition() const = 0;
    virtual AAB GetDecalBox() const = 0;
    virtual const Matrix43& GetEntityMatrix() const = 0;
    virtual bool AddTriangle(const Vector3 (&corners)[3]) = 0;
    // The decal of the triangles collected (null for none), linked into the
    // list at *list (made on first use).
    virtual void* BuildAndLink(void** list) = 0;

protected:
    TerrainDecalBuilder() = default;
    TerrainDecalBuilder(const TerrainDecalBuilder&) = default;
    TerrainDecalBuilder& operator=(const TerrainDecalBuilder&) = default;
    ~TerrainDecalBuilder() = default;
};

} // namespace qlr
