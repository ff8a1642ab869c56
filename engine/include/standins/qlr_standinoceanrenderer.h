// Stand-in: the ocean renderer. Each frame it rebuilds its frame record
// from the view and files the sea's grid (a strip of 2D vertices it is
// handed) with its material; under water it files the underwater quad. The
// world manager's factory "OceanRenderer" makes it (entered by its class
// registrar).
#pragma once

#include <vector>

#include "materials/qlr_oceanmat.h"
#include "world/qlr_oceanrenderer.h"

namespace qlr {

class IndexBuffer;
class Material;
struct MeshItem;
class Terrain;
class VertexBuffer;

class QLR_API StandInOceanRenderer : public OceanRenderer {
public:
    ~StandInOceanRenderer() override;
    void Render(Pipeline* pipeline, const CameraParams&, const ViewFrustum&, RenderType) override;

    // The sea's material is the renderer's own (SetMaterial). The height
    // map is the one the owner hands it (not held).
    Texture* GetHeightMap() const override { return m_pHeightMap; }
    void SetHeightMap(Texture* map) { m_pHeightMap = map; }
    // The terrain nearest the view (null: none is near); the stand-in
    // answers the one it was given.
    Terrain* FindClosestTerrain() const { return m_pClosestTerrain; }
    void SetClosestTerrain(Terrain* terrain) { m_pClosestTerrain = terrain; }
    // The grid: an indexed strip of 2D vertices (stride 8); not owned.
    void SetGrid(VertexBuffer* vertices, IndexBuffer* indices, uint vertexCount, uint primitiveCount);
    const OceanFrameRecord& GetFrameRecord() const { return m_Frame; }
    // Rebuilds the frame record from the material system's view.
    void UpdateFrameRecord();
    // Files the underwater quad of `material` unless the near plane lies
    // wholly above the water; answers whether it did.
    bool RenderUnderWaterWorld(Pipeline* pipeline, Material* material);

    // ---- Decals and the underwater view
    // One water decal as the decal shader reads it: two four-float
    // registers.
    struct DecalInstance {
        float registers[2][4];
    };
    static constexpr uint DECAL_STRIDE = 12;
    static constexpr uint DECAL_VERTICES = 6;
    static constexpr uint DECAL_PRIMITIVES = 2;
    // Mesh flags of a decal mesh that may show the real reflection, and of
    // one that may not.
    static constexpr uint DECAL_REAL_REFLECTION = 0x800000;
    static constexpr uint DECAL_ENVIRONMENT = 0x400000;

    // Makes the internal material "__UnderWaterInternal" of the class
    // "OceanMatUnderwater" and finalises it; false, with a level-4 line,
    // when the material system, the class or the material is missing.
    bool InitRenderer();
    Material* GetUnderWaterMaterial() const { return m_pUnderWater; }
    // The buffers the decal meshes draw from and the decals of the frame.
    void SetDecalBuffers(VertexBuffer* vertices, IndexBuffer* indices)
    {
        m_pDecalVertices = vertices;
        m_pDecalIndices = indices;
    }
    void AddDecal(const DecalInstance& decal) { m_Decals.push_back(decal); }
    void ClearDecals() { m_Decals.clear(); }
    // Files the decals as one triangle list of `material` into the ambient
    // set (the decal records as its user data); null when there is nothing
    // to file.
    MeshItem* RenderAllInstances(Pipeline* pipeline, Material* material, bool realReflection);

private:
    Texture* m_pHeightMap = nullptr;
    OceanFrameRecord m_Frame;
    Terrain* m_pClosestTerrain = nullptr;
    VertexBuffer* m_pGridVertices = nullptr;
    IndexBuffer* m_pGridIndices = nullptr;
    uint m_iGridVertices = 0;
    uint m_iGridPrimitives = 0;
    // The underwater quad: four vertices holding the floats 0, 2, 1, 3.
    VertexBuffer* m_pUnderwaterQuad = nullptr;
    Material* m_pUnderWater = nullptr;
    VertexBuffer* m_pDecalVertices = nullptr;
    IndexBuffer* m_pDecalIndices = nullptr;
    std::vector<DecalInstance> m_Decals;
};

} // namespace qlr
