#include "standins/qlr_standinoceanrenderer.h"

#include "core/qlr_logseam.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialsystem.h"
#include "plat_gfx9.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_rendvertexbuffer.h"
#include "world/qlr_pipeline.h"
#include "terrain/qlr_terrain.h"
#include "world/qlr_worldmanager.h"

namespace qlr {

StandInOceanRenderer::~StandInOceanRenderer()
{
    if (m_pUnderwaterQuad)
        m_pUnderwaterQuad->Release();
}

void StandInOceanRenderer::SetGrid(VertexBuffer* vertices, IndexBuffer* indices, uint vertexCount,
                                   uint primitiveCount)
{
    m_pGridVertices = vertices;
    m_pGridIndices = indices;
    m_iGridVertices = vertexCount;
    m_iGridPrimitives = primitiveCount;
}

void StandInOceanRenderer::UpdateFrameRecord()
{
    m_Frame.closestTerrain = FindClosestTerrain();
    m_Frame.heightMapVS = m_Frame.heightMapPS = m_pHeightMap;
    m_Frame.material = GetMaterial();
    const MaterialSystem* materials = GetMaterialSystem();
    if (!materials)
        return;
    Matrix44 rotation = materials->GetMatrix(MV_VIEW_MATRIX);
    rotation.m[3] = Vector4(0.0f, 0.0f, 0.0f, 1.0f);
    if (!rotation.GetInverse(m_Frame.camera))
        m_Frame.camera.SetIdentity();
    m_Frame.camera.m[3] = Vector4(0.0f, 0.0f, materials->GetVector(MV_EYE_POS).z, 1.0f);
    if (!m_Frame.camera.GetInverse(m_Frame.inverseCamera))
        m_Frame.inverseCamera.SetIdentity();
    if (!materials->GetMatrix(MV_PROJECT_MATRIX).GetInverse(m_Frame.inverseProjection))
        m_Frame.inverseProjection.SetIdentity();
    for (int i = 0; i < 3; ++i)
        m_Frame.forward[i] = m_Frame.camera.m[2][i];
}

void StandInOceanRenderer::Render(Pipeline* pipeline, const CameraParams&, const ViewFrustum&, RenderType)
{
    UpdateFrameRecord();
    if (!pipeline || !GetMaterial() || !m_pGridVertices || !m_pGridIndices || !IsEnabled())
        return;
    if (!pipeline->BeginObject(nullptr, 0, nullptr, 0, 0))
        return;
    if (MeshItem* mesh = pipeline->BeginMesh(plat::gfx9::PT_TRIANGLESTRIP, 0, GetMaterial(), 0, 0, nullptr)) {
        mesh->vertexStride = 8;
        mesh->vertexBuffer = m_pGridVertices;
        mesh->indexBuffer = m_pGridIndices;
        mesh->baseVertex = 0;
        mesh->startIndex = 0;
        mesh->vertexCount = static_cast<int>(m_iGridVertices);
        mesh->primitiveCount = static_cast<int>(m_iGridPrimitives);
        mesh->weightsPerVertex = 0;
        mesh->userData = &m_Frame;
        pipeline->InsertToAmbientSet(mesh);
    }
    pipeline->EndObject();
}

bool StandInOceanRenderer::RenderUnderWaterWorld(Pipeline* pipeline, Material* material)
{
    if (!pipeline || !material)
        return false;
    Vector4 corners[4];
    OceanMat::UnprojectPoints(m_Frame.camera, m_Frame.inverseProjection, OceanMat::NDCoordsNear, corners, 1.0f);
    float lowest = corners[0].z;
    for (const Vector4& c : corners)
        lowest = c.z < lowest ? c.z : lowest;
    lowest += m_Frame.camera.m[3].z;
    float surface = GetWaterLevel();
    if (const Material* sea = GetMaterial())
        surface += sea->GetScalarDef(OceanMat::MV_OCEAN_HEIGHT_OFFS, 0.0f) +
                   sea->GetScalarDef(OceanMat::MV_OCEAN_USER_HEIGHT, 3.0f);
    if (lowest > surface)
        return false;
    if (!m_pUnderwaterQuad) {
        Renderer* renderer = pipeline->GetRender();
        if (!renderer)
            return false;
        m_pUnderwaterQuad = renderer->CreateVertexBuffer(0, 4, 4, CStr("OceanUnderwaterQuad"));
        if (!m_pUnderwaterQuad)
            return false;
        if (auto* v = static_cast<float*>(m_pUnderwaterQuad->Lock(0, 4, 0))) {
            const float values[4] = {0.0f, 2.0f, 1.0f, 3.0f};
            for (int i = 0; i < 4; ++i)
                v[i] = values[i];
            m_pUnderwaterQuad->Unlock();
        }
    }
    if (!pipeline->BeginObject(nullptr, 0, nullptr, 0, 0))
        return false;
    MeshItem* mesh = pipeline->BeginMesh(plat::gfx9::PT_TRIANGLESTRIP, 0, material, 0, 0, nullptr);
    if (mesh) {
        mesh->vertexStride = 4;
        mesh->vertexBuffer = m_pUnderwaterQuad;
        mesh->indexBuffer = nullptr;
        mesh->baseVertex = 0;
        mesh->startIndex = 0;
        mesh->vertexCount = 4;
        mesh->primitiveCount = 2;
        mesh->weightsPerVertex = 0;
        mesh->userData = &m_Frame;
        pipeline->InsertToAmbientSet(mesh);
    }
    pipeline->EndObject();
    return mesh != nullptr;
}

bool StandInOceanRenderer::InitRenderer()
{
    MaterialSystem* system = GetMaterialSystem();
    MaterialClass* cls = system ? system->FindMaterialClass(CStr("OceanMatUnderwater")) : nullptr;
    Material* material = cls ? system->GetMaterial(CStr("__UnderWaterInternal")) : nullptr;
    if (!material || !material->SetMaterialClass(cls)) {
        LogSeamText(4, "OceanRenderer::InitRenderer -> Cannot create internal underwater material");
        return false;
    }
    material->Finalize();
    m_pUnderWater = material;
    return true;
}

MeshItem* StandInOceanRenderer::RenderAllInstances(Pipeline* pipeline, Material* material, bool realReflection)
{
    if (!pipeline || !material || m_Decals.empty() || !m_pDecalVertices || !m_pDecalIndices)
        return nullptr;
    MeshItem* mesh = pipeline->BeginMesh(plat::gfx9::PT_TRIANGLELIST, 0, material, 0, 0, nullptr);
    if (!mesh)
        return nullptr;
    const int decals = static_cast<int>(m_Decals.size());
    mesh->vertexStride = static_cast<ushort>(DECAL_STRIDE);
    mesh->vertexBuffer = m_pDecalVertices;
    mesh->indexBuffer = m_pDecalIndices;
    mesh->baseVertex = 0;
    mesh->startIndex = 0;
    mesh->vertexCount = decals * static_cast<int>(DECAL_VERTICES);
    mesh->primitiveCount = decals * static_cast<int>(DECAL_PRIMITIVES);
    mesh->weightsPerVertex = 0;
    mesh->userData = m_Decals.data();
    mesh->instanceLimit = 1;
    mesh->meshFlags |= realReflection ? DECAL_REAL_REFLECTION : DECAL_ENVIRONMENT;
    pipeline->InsertToAmbientSet(mesh);
    return mesh;
}

namespace {

InstanceFactory<StandInOceanRenderer> g_Factory("OceanRenderer");

void RegisterOcean(WorldManager& manager)
{
    manager.GetFactories().Register(g_Factory);
}

// Every world manager makes its oceans through this factory.
[[maybe_unused]] const bool g_bOceanRendererChosen = WorldManager::AddClassRegistrar(RegisterOcean);

} // namespace

} // namespace qlr
