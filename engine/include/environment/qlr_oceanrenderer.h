// The open sea of a world. Each frame the renderer hands the ocean material
// one fixed grid of screen points (a projected grid) that the material's
// vertex stage lays on the water, with the height map of the wave
// simulation the renderer owns and advances; a full-screen underwater quad
// when the camera's near plane may reach below the surface; the terrain
// nearest the eye, whose height texture the grid pass samples; and the
// wakes on the water (water decals), which drift, grow, fade and are drawn
// in instanced batches by material.
//
// It is the world's water surface renderer: the world manager makes it by
// the class name "OceanRenderer", the world draws it from its sky-box step
// for every camera of its mask, and BaseWorld::AddWaterDecal hands it the
// game's wakes.
#pragma once
#include "common/qlr_containers.h"
#include "environment/qlr_waterdecal.h"
#include "materials/qlr_oceanmat.h"
#include "world/qlr_worldrenderers.h"

namespace qlr {

class IndexBuffer;
class Terrain;
class TessendorfSimulation;
class VertexBuffer;

// The simulation's resolution level of detail (its quality shift) that
// Load and Render use; 0, and nothing in the library changes it.
QLR_API extern uint g_OceanResLOD;

class QLR_API OceanRenderer : public WaterSurfaceRenderer {
    QLR_TYPE_INFO(OceanRenderer, WaterSurfaceRenderer, TYPEID_OCEANRENDERER)
public:
    static constexpr uint RTResolution = 256; // the water resolution of the simulation
    static constexpr uint GridSizeX = 256;    // grid points a row
    static constexpr uint GridSizeY = 128;    // grid rows
    // Decal batches: quads of one draw, and the mesh flags of the variant
    // that samples the reflection texture and of the plain one.
    static constexpr uint DecalBatch = 100;
    static constexpr uint DecalReflectedFlag = 0x800000;
    static constexpr uint DecalPlainFlag = 0x400000;

    // What the decal material receives of one visible decal: two
    // four-float registers.
    struct WatDecalInstanceData {
        float x, y, z;
        float fade;
        float angle;
        float size;
        float animationX, animationY;
    };

    OceanRenderer() = default;
    // The simulation and the buffers are the renderer's own: a copy would
    // free them twice.
    OceanRenderer(const OceanRenderer&) = delete;
    OceanRenderer& operator=(const OceanRenderer&) = delete;
    ~OceanRenderer() override;

    // The material is loaded and held; the simulation reads its waves.
    void SetMaterial(Material* material) override;
    // The simulation, the grid, the underwater material and the decal
    // buffers; a second load keeps what has the same sizes.
    bool Load() override;
    void Render(Pipeline* pipeline, const CameraParams& camera, const ViewFrustum& frustum,
                RenderType type) override;
    // Advances the waves once per world time of the pipeline's world.
    void Simulate(Pipeline* pipeline);
    // Deletes the simulation (load again before the next Render); with
    // releaseMaterial also lets go of the material.
    void ReleaseData(bool releaseMaterial);
    TessendorfSimulation* GetSimulation() const { return m_pSimulation; }

    // 32000 without a material, else the material's deepest visible
    // terrain depth times 32 and times 1.5.
    float GetWaterDepthVisibility() const override;
    Vector3 GetWaterSpeed() override { return Vector3(1.0f, 1.0f, 1.0f); }
    virtual Vector2 GetWaterSpeed2D() { return Vector2(-1.0f, -1.0f); }
    Texture* GetHeightMap() const override;

    // A wake from now for `lifetime` units of the world's time.
    void AddWaterDecal(const WaterDecalDesc& desc, float lifetime) override;

    // ---- What the renderer keeps (read by tests and tools) ----------------------------
    const OceanRenderData& GetRenderData() const { return m_RenderData; }
    uint GetGridSizeX() const { return m_iGridSizeX; }
    uint GetGridSizeY() const { return m_iGridSizeY; }
    uint GetGridIndexCount() const { return m_iGridIndexCount; }
    VertexBuffer* GetGridVertexBuffer() const { return m_pGridVB; }
    IndexBuffer* GetGridIndexBuffer() const { return m_pGridIB; }
    Material* GetUnderWaterMaterial() const { return m_pUnderWaterMaterial; }
    double GetSimulationTime() const { return m_dSimulationTime; }
    double GetLastWorldTime() const { return m_dLastWorldTime; }
    // How many times the waves were advanced.
    uint GetSimulationSteps() const { return m_iSimulationSteps; }
    const Array<WaterDecal>& GetDecals() const { return m_Decals; }
    VertexBuffer* GetDecalVertexBuffer() const { return m_pDecalVB; }
    IndexBuffer* GetDecalIndexBuffer() const { return m_pDecalIB; }
    // Decal batches filed since the renderer was made.
    uint GetDecalBatches() const { return m_iDecalBatches; }

private:
    // One render set: a decal material and the instances of one step.
    struct RenderSet {
        const Material* material;
        Array<WatDecalInstanceData>* instances;
    };

    void InitRenderer(uint waterRes, uint waterResLOD, uint gridX, uint gridY);
    void InitProjectionGrid(uint x, uint y);
    void CreateVertexBuffer();
    void CreateIndexBuffer();
    void ReleaseBuffers();
    Terrain* FindClosestTerrain(BaseWorld* world, const ViewFrustum* frustum);
    void RenderProjectionGrid(Pipeline* pipeline);
    void RenderUnderWaterWorld(Pipeline* pipeline);

    void InitializeDecalBuffers();
    void SimulateDecals(Pipeline* pipeline);
    void InitRenderSet();
    Array<WatDecalInstanceData>& FindRenderSet(const Material* material, bool reflected);
    void RenderAllInstances(Pipeline* pipeline, const WatDecalInstanceData* instances, uint count,
                            Material* material, bool reflected);
    void RenderDecal(Pipeline* pipeline, const WaterDecal& decal);
    static void DestroyRenderSets(Array<RenderSet>& sets);

    uint m_iGridSizeX = 0;
    uint m_iGridSizeY = 0;
    uint m_iGridIndexCount = 0;
    IndexBuffer* m_pGridIB = nullptr;
    VertexBuffer* m_pGridVB = nullptr;
    OceanRenderData m_RenderData;
    TessendorfSimulation* m_pSimulation = nullptr;
    double m_dSimulationTime = 0.0;
    double m_dLastWorldTime = 0.0;
    Array<WaterDecal> m_Decals;
    VertexBuffer* m_pDecalVB = nullptr;
    IndexBuffer* m_pDecalIB = nullptr;
    Material* m_pUnderWaterMaterial = nullptr;
    Array<RenderSet> m_ReflectedSets;
    Array<RenderSet> m_PlainSets;
    uint m_iSimulationSteps = 0;
    uint m_iDecalBatches = 0;
};

} // namespace qlr
