// Stand-ins for what decals ask of subsystems not built yet: the material
// fields decals read that materials do not carry yet (the dynamic-light
// flag and the main texture's size) and a height-grid terrain (type 2009)
// with its cell bounds and decal list. The real material fields and
// terrain replace them; mesh models cut their decals themselves.
#pragma once
#include <vector>

#include "resources/qlr_vobject.h"
#include "world/qlr_decal.h"
#include "world/qlr_worldvisual.h"

namespace qlr {

class Material;

// The creation flag of the decal variant of a material (the mesh format
// word of decal meshes).
constexpr uint MATVARIANT_DECAL = 0x80;

// Stand-in: the decal fields of a material that its class will give, kept
// beside it by address.
struct DecalMaterialInfo {
    bool dynamicLights = false;
    uint textureWidth = 0;
    uint textureHeight = 0;
};

class QLR_API DecalMaterials {
public:
    static void Set(const Material* material, const DecalMaterialInfo& info);
    // The material's fields; defaults for a material never set.
    static DecalMaterialInfo Get(const Material* material);
    static void Clear();
};

// Stand-in: a terrain as decals use it: a grid of 16-bit height samples
// (columns + 1 by rows + 1), square cells, the valid cell bounds and one
// decal list of at most 256 decals. Sample (i, j) lies at (i * cell size,
// j * cell size, height scale * sample - 32768).
class QLR_API DecalTerrain : public VObject, public WorldVisual {
public:
    static constexpr uint TYPE_ID = 2009;
    static constexpr uint MAX_DECALS = 256;

    DecalTerrain(uint columns, uint rows, float cellSize, float heightScale);
    // Decals still listed are marked for removal and forget the list.
    ~DecalTerrain() override;

    bool HasType(uint id) const override { return id == TYPE_ID || VObject::HasType(id); }
    uint GetTypeID() const override { return TYPE_ID; }
    const char* GetTypeName() const override { return "Terrain"; }

    float GetCellsPerUnit() const { return m_fCellsPerUnit; }
    float GetCellSize() const { return m_fCellSize; }
    float GetHeightScale() const { return m_fHeightScale; }
    uint GetStride() const { return m_iColumns + 1; }
    const ushort* GetSamples() const { return m_Samples.data(); }
    void SetSample(uint i, uint j, ushort value) { m_Samples[j * GetStride() + i] = value; }
    Vector3 GetSamplePosition(int i, int j) const;
    int GetFirstColumn() const { return 0; }
    int GetLastColumn() const { return static_cast<int>(m_iColumns) - 1; }
    int GetFirstRow() const { return 0; }
    int GetLastRow() const { return static_cast<int>(m_iRows) - 1; }
    List<Decal>** GetDecalList() { return &m_pDecals; }
    const List<Decal>* GetDecals() const { return m_pDecals; }

    bool DecalsSupport() const override { return true; }
    // The triangles of the cells under the projector, clipped into one
    // static decal linked into the decal list.
    void* AddDecal(DecalBase& projector, Entity* entity) override;
    uint GetNumAddDecalCalls() const { return m_iAddDecalCalls; }
    // Destroys the decal list through the entity's world.
    void ReleaseData(BaseWorld* world);

private:
    uint m_iColumns;
    uint m_iRows;
    float m_fCellSize;
    float m_fCellsPerUnit;
    float m_fHeightScale;
    std::vector<ushort> m_Samples;
    List<Decal>* m_pDecals = nullptr;
    uint m_iAddDecalCalls = 0;
};

} // namespace qlr
