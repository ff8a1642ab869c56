// The ocean renderer: the simulation, the projected grid and its strip, the
// frame's record for the water materials, the closest terrain, the
// underwater quad and the factory the world manager makes it by.
#include "environment/qlr_oceanrenderer.h"

#include <cmath>

#include "core/qlr_logseam.h"
#include "environment/qlr_tessendorfsimulation.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialsystem.h"
#include "plat_gfx9.h"
#include "render/qlr_renderer.h"
#include "render/qlr_rendindexbuffer.h"
#include "render/qlr_rendvertexbuffer.h"
#include "render/qlr_vcachekeptvertices.h"
#include "terrain/qlr_terrain.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_camera.h"
#include "world/qlr_pipeline.h"
#include "world/qlr_worldmanager.h"

namespace qlr {

uint g_OceanResLOD = 0;

namespace {

constexpr uint OCEAN_WRITE_ONLY = 8;
constexpr uint OCEAN_GRID_STRIDE = 8;
constexpr uint OCEAN_QUAD_STRIDE = 4;
constexpr uint OCEAN_MAX_16BIT_POINTS = 65530;
constexpr float OCEAN_TERRAIN_REACH_SQ = 9216000000.0f; // 96,000 squared
constexpr uint OCEAN_RENDER_REFLECTION = 3;
constexpr uint OCEAN_RENDER_ENVMAP = 4;

// Whether a box lies wholly outside one plane of the frustum (none: it
// never does).
bool OutsideFrustum(const ViewFrustum& frustum, const AAB& box)
{
    return !frustum.TestAABB(box);
}

template <class T> void DropOceanRef(T*& p)
{
    if (p)
        p->Release();
    p = nullptr;
}

// The underwater quad's corner numbers, written once into a pipeline's
// static vertex cache and again only when the cache has lost them.
VCacheKeptVertices g_UnderwaterQuad;

constexpr float kUnderwaterCorners[4] = {0.0f, 2.0f, 1.0f, 3.0f};

InstanceFactory<OceanRenderer> s_OceanRendererFactory("OceanRenderer");

void RegisterOceanRenderer(WorldManager& manager)
{
    manager.GetFactories().Register(s_OceanRendererFactory);
}

// Every world manager makes its oceans through this factory.
[[maybe_unused]] const bool g_bOceanRendererRegistered = WorldManager::AddClassRegistrar(RegisterOceanRenderer);

} // namespace

OceanRenderer::~OceanRenderer()
{
    delete m_pSimulation;
    m_pSimulation = nullptr;
    SetMaterial(nullptr);
    ReleaseBuffers();
    DestroyRenderSets(m_PlainSets);
    DestroyRenderSets(m_ReflectedSets);
    DropOceanRef(m_pUnderWaterMaterial);
    DropOceanRef(m_pDecalIB);
    DropOceanRef(m_pDecalVB);
}

void OceanRenderer::SetMaterial(Material* material)
{
    WaterSurfaceRenderer::SetMaterial(material);
    if (m_pSimulation)
        m_pSimulation->SetMaterial(material);
}

bool OceanRenderer::Load()
{
    InitRenderer(RTResolution, g_OceanResLOD, GridSizeX, GridSizeY);
    InitializeDecalBuffers();
    return true;
}

void OceanRenderer::ReleaseData(bool releaseMaterial)
{
    delete m_pSimulation;
    m_pSimulation = nullptr;
    if (releaseMaterial)
        SetMaterial(nullptr);
}

float OceanRenderer::GetWaterDepthVisibility() const
{
    const Material* material = GetMaterial();
    if (!material)
        return 32000.0f;
    const float depth = material->GetScalar(OceanMat::MV_HEIGHT_MAXDEPTH) * 32.0f;
    return depth * 1.5f;
}

Texture* OceanRenderer::GetHeightMap() const
{
    return m_pSimulation ? m_pSimulation->GetHeightMap() : nullptr;
}

void OceanRenderer::InitRenderer(uint waterRes, uint waterResLOD, uint gridX, uint gridY)
{
    // The simulation answers its cells a side, the resolution it was made
    // for shifted down by its level.
    if (m_pSimulation && ((m_pSimulation->GetWaterRes() << m_pSimulation->GetWaterResLOD()) != waterRes ||
                          m_pSimulation->GetWaterResLOD() != waterResLOD)) {
        delete m_pSimulation;
        m_pSimulation = nullptr;
    }
    if (!m_pSimulation)
        m_pSimulation = new TessendorfSimulation(waterRes, waterResLOD, GetMaterial());
    if (gridX != m_iGridSizeX || gridY != m_iGridSizeY)
        InitProjectionGrid(gridX, gridY);
    if (!m_pUnderWaterMaterial) {
        MaterialSystem* system = GetMaterialSystem();
        m_pUnderWaterMaterial = system ? system->GetMaterial(CStr("__UnderWaterInternal")) : nullptr;
        if (m_pUnderWaterMaterial) {
            MaterialClass* cls = system->FindMaterialClass(CStr("OceanMatUnderwater"));
            if (cls && m_pUnderWaterMaterial->SetMaterialClass(cls))
                m_pUnderWaterMaterial->Finalize();
            else
                DropOceanRef(m_pUnderWaterMaterial);
        }
        if (!m_pUnderWaterMaterial)
            LogSeamText(4, "OceanRenderer::InitRenderer -> Cannot create internal underwater material");
    }
    m_dSimulationTime = 0.0;
    m_dLastWorldTime = -1.0;
}

void OceanRenderer::InitProjectionGrid(uint x, uint y)
{
    m_iGridSizeX = x;
    m_iGridSizeY = y;
    m_iGridIndexCount = 0;
    ReleaseBuffers();
    CreateVertexBuffer();
    CreateIndexBuffer();
}

void OceanRenderer::ReleaseBuffers()
{
    DropOceanRef(m_pGridIB);
    DropOceanRef(m_pGridVB);
}

void OceanRenderer::CreateVertexBuffer()
{
    const uint x = m_iGridSizeX, y = m_iGridSizeY;
    if (!g_pRender || x < 2 || y < 2)
        return;
    m_pGridVB = g_pRender->CreateVertexBuffer(OCEAN_WRITE_ONLY, x * y, OCEAN_GRID_STRIDE, CStr("OceanRenderer"));
    auto* v = m_pGridVB ? static_cast<float*>(m_pGridVB->Lock(0, 0, 0)) : nullptr;
    if (!v)
        return;
    const float stepX = 2.0f / float(x - 1);
    const float stepY = 2.0f / float(y - 1);
    for (uint i = 0; i < y; ++i)
        for (uint j = 0; j < x; ++j) {
            *v++ = float(j) * stepX - 1.0f;
            *v++ = 1.0f - float(i) * stepY;
        }
    m_pGridVB->Unlock();
}

void OceanRenderer::CreateIndexBuffer()
{
    const uint x = m_iGridSizeX, y = m_iGridSizeY;
    if (!g_pRender || x < 2 || y < 2)
        return;
    const bool small = x * y <= OCEAN_MAX_16BIT_POINTS;
    m_pGridIB = g_pRender->CreateIndexBuffer(small ? INDEXFORMAT_16 : INDEXFORMAT_32, OCEAN_WRITE_ONLY,
                                             y * (x + 1) * 2, CStr("OceanRenderer"));
    void* memory = m_pGridIB ? m_pGridIB->Lock(0, 0, 0) : nullptr;
    if (!memory)
        return;
    uint written = 0;
    const auto put = [&](uint index) {
        if (small)
            static_cast<uint16_t*>(memory)[written++] = static_cast<uint16_t>(index);
        else
            static_cast<uint32_t*>(memory)[written++] = index;
    };
    uint last = 0;
    for (uint r = 0; r + 1 < y; ++r) {
        for (uint j = 0; j < x; ++j) {
            put(r * x + j);
            last = (r + 1) * x + j;
            put(last);
        }
        if (r + 2 < y) {
            put(last);
            put((r + 1) * x);
        }
    }
    m_iGridIndexCount = written;
    m_pGridIB->Unlock();
}

void OceanRenderer::Render(Pipeline* pipeline, const CameraParams& camera, const ViewFrustum& frustum,
                           RenderType type)
{
    if (!IsEnabled() || type == OCEAN_RENDER_REFLECTION || type == OCEAN_RENDER_ENVMAP || !pipeline)
        return;
    BaseWorld* world = pipeline->GetWorld();
    if (!world)
        return;

    // The water below the camera's reach must be in view.
    const float reach = camera.m_fFarPlane * 1.4f;
    const Vector3& eye = camera.m_Camera.m[3];
    const AAB& bounds = world->GetBoundBox();
    const float level = GetWaterLevel();
    AAB box;
    box.min = Vector3(std::fmax(eye.x - reach, bounds.min.x), std::fmax(eye.y - reach, bounds.min.y),
                      std::fmax(level - reach, bounds.min.z));
    box.max = Vector3(std::fmin(eye.x + reach, bounds.max.x), std::fmin(eye.y + reach, bounds.max.y), level);
    if (OutsideFrustum(frustum, box))
        return;

    Terrain* closest = FindClosestTerrain(world, &pipeline->GetViewFrustum());
    if (!m_pSimulation || g_OceanResLOD != m_pSimulation->GetWaterResLOD())
        InitRenderer(RTResolution, g_OceanResLOD, GridSizeX, GridSizeY);
    Simulate(pipeline);

    Texture* heightMap = m_pSimulation ? m_pSimulation->GetHeightMap() : nullptr;
    m_RenderData.heightMapVS = heightMap;
    m_RenderData.heightMapPS = heightMap;
    m_RenderData.closestTerrain = closest;
    m_RenderData.material = GetMaterial();
    if (const MaterialSystem* system = GetMaterialSystem()) {
        Matrix44& inverseView = m_RenderData.camera;
        if (!system->GetMatrix(MV_VIEW_MATRIX).GetInverse(inverseView))
            inverseView.SetIdentity();
        for (int i = 0; i < 3; ++i)
            m_RenderData.forward[i] = inverseView.m[2][i];
        inverseView.m[3].z = system->GetVector(MV_EYE_POS).z;
        if (!inverseView.GetInverse(m_RenderData.inverseCamera))
            m_RenderData.inverseCamera.SetIdentity();
        if (!system->GetMatrix(MV_PROJECT_MATRIX).GetInverse(m_RenderData.inverseProjection))
            m_RenderData.inverseProjection.SetIdentity();
    }

    RenderProjectionGrid(pipeline);
    RenderUnderWaterWorld(pipeline);
    SimulateDecals(pipeline);
}

Terrain* OceanRenderer::FindClosestTerrain(BaseWorld* world, const ViewFrustum* frustum)
{
    const MaterialSystem* system = GetMaterialSystem();
    if (!world || !system)
        return nullptr;
    const Vector4& eye = system->GetVector(MV_EYE_POS);
    Terrain* result = nullptr;
    float best = OCEAN_TERRAIN_REACH_SQ;
    for (uint i = 0; i < world->GetTerrainsCount(); ++i) {
        Terrain* terrain = world->GetTerrain(i);
        if (!terrain)
            continue;
        const AAB& box = terrain->GetBoundingBox();
        const float dx = eye.x - std::fmin(std::fmax(eye.x, box.min.x), box.max.x);
        const float dy = eye.y - std::fmin(std::fmax(eye.y, box.min.y), box.max.y);
        const float dz = eye.z - std::fmin(std::fmax(eye.z, box.min.z), box.max.z);
        const float distance = dx * dx + dy * dy + dz * dz;
        if (distance < best && !(frustum && OutsideFrustum(*frustum, box))) {
            result = terrain;
            best = distance;
        }
    }
    return result;
}

void OceanRenderer::Simulate(Pipeline* pipeline)
{
    if (!IsEnabled() || !pipeline || pipeline->GetRenderType() == OCEAN_RENDER_ENVMAP || !m_pSimulation)
        return;
    m_pSimulation->TestMaterial(GetMaterial());
    const BaseWorld* world = pipeline->GetWorld();
    const double t = world ? world->GetElapsedTime() : 0.0;
    if (t == m_dLastWorldTime && !m_pSimulation->AreTexturesInvalid())
        return;
    m_dLastWorldTime = t;
    const Renderer* renderer = pipeline->GetRender() ? pipeline->GetRender() : g_pRender;
    uint gpus = renderer ? renderer->GetCurrentGPUCount() : 1;
    if (gpus == 0)
        gpus = 1;
    if (pipeline->GetFrameCount() % gpus == 0 || m_dSimulationTime < 0.0001)
        m_dSimulationTime = GetTickCount();
    m_pSimulation->SimulateOcean(static_cast<float>(m_dSimulationTime));
    ++m_iSimulationSteps;
}

void OceanRenderer::RenderProjectionGrid(Pipeline* pipeline)
{
    // A strip of fewer than three indices (its buffer could not be filled)
    // draws nothing.
    if (m_iGridIndexCount < 3 || !m_pGridVB || !m_pGridIB)
        return;
    MeshItem* mesh = pipeline->BeginMesh(plat::gfx9::PT_TRIANGLESTRIP, 0, GetMaterial(), 0, 0, nullptr);
    if (!mesh)
        return;
    mesh->baseVertex = 0;
    mesh->startIndex = 0;
    mesh->vertexStride = OCEAN_GRID_STRIDE;
    mesh->vertexCount = static_cast<int>(m_iGridSizeX * m_iGridSizeY);
    mesh->primitiveCount = static_cast<int>(m_iGridIndexCount - 2);
    mesh->vertexBuffer = m_pGridVB;
    mesh->indexBuffer = m_pGridIB;
    mesh->userData = &m_RenderData;
    pipeline->InsertToAmbientSet(mesh);
}

void OceanRenderer::RenderUnderWaterWorld(Pipeline* pipeline)
{
    Vector4 corners[4];
    OceanMat::UnprojectPoints(m_RenderData.camera, m_RenderData.inverseProjection, OceanMat::NDCoordsNear, corners,
                              1.0f);
    const float eyeZ = m_RenderData.camera.m[3].z;
    float lowest = eyeZ;
    for (const Vector4& c : corners)
        lowest = std::fmin(lowest, eyeZ + c.z);
    float surface = GetWaterLevel();
    if (const Material* sea = GetMaterial())
        surface += sea->GetScalar(OceanMat::MV_OCEAN_HEIGHT_OFFS) + sea->GetScalar(OceanMat::MV_OCEAN_USER_HEIGHT);
    if (lowest > surface)
        return;
    MeshItem* mesh = pipeline->BeginMesh(plat::gfx9::PT_TRIANGLESTRIP, 0, m_pUnderWaterMaterial, 0, 0, nullptr);
    if (!mesh)
        return;
    VertexBuffer* buffer =
        g_UnderwaterQuad.Get(pipeline->GetStaticCache(), kUnderwaterCorners, 4, OCEAN_QUAD_STRIDE);
    if (!buffer) {
        // The mesh item stays unfiled: nothing is drawn this pass.
        return;
    }
    mesh->baseVertex = static_cast<int>(g_UnderwaterQuad.GetOffset() / OCEAN_QUAD_STRIDE);
    mesh->startIndex = 0;
    mesh->vertexStride = OCEAN_QUAD_STRIDE;
    mesh->vertexCount = 4;
    mesh->primitiveCount = 2;
    mesh->vertexBuffer = buffer;
    mesh->indexBuffer = nullptr;
    mesh->userData = &m_RenderData;
    pipeline->InsertToAmbientSet(mesh);
}

} // namespace qlr
