// A world entity's instance of its terrain: its world box is the terrain's
// own box (from its origin, VObject::GetOriginalBoundingBox) moved by the
// entity's translation (the rotation is not applied), and destroying it
// takes the terrain out of its world's terrain list (the list's reference
// goes with it, see Terrain::Release).
#pragma once

#include "core/qlr_typeids.h"
#include "resources/qlr_vobject.h"

namespace qlr {

class Terrain;

class QLR_API TerrainInstance : public VObjectInstance {
    QLR_TYPE_INFO_MEMBERS(TerrainInstance, VObjectInstance, TYPEID_TERRAININSTANCE)
public:
    // Instance flag bits a terrain instance carries.
    static constexpr uint FLAGS = 0x00400000u | 0x00800000u;

    TerrainInstance(Terrain* terrain, VObjectOwner* owner);
    ~TerrainInstance() override;
    AAB ComputeWorldBoundBox(const Matrix43& matrix, uint flags) override;
    // The terrain shown; null once the terrain has been destroyed.
    Terrain* GetTerrain() const;

private:
    VObjectOwner* m_pOwner;
};

} // namespace qlr
