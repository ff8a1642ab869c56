#include "world/qlr_pipelineterrainsink.h"

#include "materials/qlr_materialsystem.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_camera.h"
#include "world/qlr_entity.h"
#include "world/qlr_light.h"
#include "world/qlr_pipeline.h"
#include "world/qlr_wind.h"

namespace qlr {

namespace {

const ILight* AsLight(const TerrainLight* light)
{
    return dynamic_cast<const ILight*>(light);
}

} // namespace

bool PipelineTerrainSink::BeginObject(VObjectOwner* entity)
{
    m_pEntity = entity ? Entity::From(entity) : nullptr;
    SArray<const ILight*, 64> none;
    return m_pPipeline->BeginObject(m_pEntity, 0, &none, 0, 0) != nullptr;
}

void PipelineTerrainSink::EndObject()
{
    m_pPipeline->EndObject();
}

void* PipelineTerrainSink::BeginMesh(int sortValue, Material* material, const TerrainMeshDesc& desc)
{
    MeshItem* mesh = m_pPipeline->BeginMesh(desc.primitiveType, sortValue, material, 0, 0, nullptr);
    if (!mesh)
        return nullptr;
    mesh->indexBuffer = desc.indexBuffer;
    mesh->vertexBuffer = desc.vertexBuffer;
    mesh->vertexStride = static_cast<ushort>(desc.stride);
    mesh->baseVertex = desc.baseVertex;
    mesh->startIndex = static_cast<int>(desc.startIndex);
    mesh->vertexCount = static_cast<int>(desc.vertexCount);
    mesh->primitiveCount = static_cast<int>(desc.primitiveCount);
    mesh->userData = desc.userData;
    return mesh;
}

void PipelineTerrainSink::InsertToAmbientSet(void* mesh)
{
    m_pPipeline->InsertToAmbientSet(static_cast<MeshItem*>(mesh));
}

void PipelineTerrainSink::InsertToAmbientDepthSet(void* mesh)
{
    m_pPipeline->InsertToAmbientDepthSet(static_cast<MeshItem*>(mesh));
}

int PipelineTerrainSink::InsertLight(TerrainLight* light)
{
    const ILight* l = AsLight(light);
    return l ? static_cast<int>(m_pPipeline->InsertLight(l)) : -1;
}

void PipelineTerrainSink::InsertToLightSet(uint sortKey, void* mesh, TerrainLight* light)
{
    if (const ILight* l = AsLight(light))
        m_pPipeline->InsertToLightSet(sortKey, static_cast<MeshItem*>(mesh), l);
}

bool PipelineTerrainSink::IsLightVisible(TerrainLight* light) const
{
    const auto* l = dynamic_cast<const StaticLight*>(light);
    const BaseWorld* world = m_pPipeline->GetWorld();
    return l && world && world->IsLightVisible(l, m_pPipeline->GetCamera());
}

uint PipelineTerrainSink::DynamicLightCount() const
{
    return m_pPipeline->GetNumDLights();
}

TerrainLight* PipelineTerrainSink::DynamicLight(uint index) const
{
    return const_cast<ILight*>(m_pPipeline->GetDLight(index));
}

void PipelineTerrainSink::RenderDecals(void* list, TerrainLight* const* lights, uint count)
{
    BaseWorld* world = m_pPipeline->GetWorld();
    if (!world || !list)
        return;
    SArray<const ILight*, BaseWorld::MAX_OBJECT_LIGHTS> held;
    for (uint i = 0; i < count && i < BaseWorld::MAX_OBJECT_LIGHTS; ++i)
        if (const ILight* l = AsLight(lights[i]))
            held.Add(l);
    const Matrix43 placement = m_pEntity ? m_pEntity->IGetMatrix() : Matrix43();
    world->RenderDecals(m_pPipeline, static_cast<const List<Decal>*>(list), placement, count ? &held : nullptr);
}

uint PipelineTerrainSink::RenderType() const
{
    return static_cast<uint>(m_pPipeline->GetRenderType());
}

Vector3 PipelineTerrainSink::CameraPosition() const
{
    return m_pPipeline->GetCameraMatrix().m[3];
}

Vector3 PipelineTerrainSink::EyePosition() const
{
    const MaterialSystem* system = GetMaterialSystem();
    if (!system)
        return CameraPosition();
    const Vector4& eye = system->GetVector(MV_EYE_POS);
    return Vector3(eye.x, eye.y, eye.z);
}

float PipelineTerrainSink::CameraFOV() const
{
    const BaseWorld* world = m_pPipeline->GetWorld();
    return world ? world->GetCamera(m_pPipeline->GetCamera()).m_fFOV : 60.0f;
}

float PipelineTerrainSink::TargetWidth() const
{
    return m_pPipeline->GetTargetWidth();
}

float PipelineTerrainSink::TargetHeight() const
{
    return m_pPipeline->GetTargetHeight();
}

float PipelineTerrainSink::DepthRange() const
{
    const MaterialSystem* system = GetMaterialSystem();
    return system ? system->GetScalar(MV_DEPTH_RANGE) : 0.0f;
}

double PipelineTerrainSink::WorldTime() const
{
    return m_pPipeline->WorldTime();
}

TerrainWindRecord PipelineTerrainSink::WorldWind() const
{
    TerrainWindRecord out;
    if (const BaseWorld* world = m_pPipeline->GetWorld()) {
        const Vector3 dir = world->GetWindDir();
        out.dirX = dir.x;
        out.dirY = dir.y;
        out.speed = world->GetWindPower();
    }
    return out;
}

float PipelineTerrainSink::LocalWind(uint emitter, const Vector3& position, const TerrainWindRecord& wind,
                                     float frequency, Vector3& direction) const
{
    const BaseWorld* world = m_pPipeline->GetWorld();
    if (!world) {
        direction = Vector3(wind.dirX, wind.dirY, 0.0f);
        return wind.speed;
    }
    WindInfo info;
    info.cos = wind.dirX;
    info.sin = wind.dirY;
    info.power = wind.speed;
    info.time = wind.time;
    info.amplitude = wind.sway;
    return world->GetLocalWindDir(emitter, position, info, frequency, direction, 1);
}

} // namespace qlr
