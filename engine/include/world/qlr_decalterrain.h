// A terrain as the land-mark decals lay their triangles on it: a grid of
// cells (each cell two triangles between its four sample positions), the
// valid cell bounds, and the terrain's decal list. It is the visual object
// (type 2009, "Terrain") the entity under the decal shows. The terrain
// subsystem's terrain implements it; until that subsystem exists its
// stand-in does.
#pragma once

#include "resources/qlr_vobject.h"
#include "world/qlr_decal.h"
#include "world/qlr_worldvisual.h"

namespace qlr {

class QLR_API DecalTerrain : public VObject, public WorldVisual {
public:
    static constexpr uint TYPE_ID = 2009;

    bool HasType(uint id) const override { return id == TYPE_ID || VObject::HasType(id); }
    uint GetTypeID() const override { return TYPE_ID; }
    const char* GetTypeName() const override { return "Terrain"; }

    virtual float GetCellsPerUnit() const = 0;
    // The world position of sample (i, j).
    virtual Vector3 GetSamplePosition(int i, int j) const = 0;
    virtual int GetFirstColumn() const = 0;
    virtual int GetLastColumn() const = 0;
    virtual int GetFirstRow() const = 0;
    virtual int GetLastRow() const = 0;
    virtual List<Decal>** GetDecalList() = 0;
};

} // namespace qlr
