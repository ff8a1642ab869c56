#include "ZeveDed/StrategyMap/VStrategyObject.h"

#include <cstring>

#include "materials/qlr_material.h"
#include "materials/qlr_materialsystem.h"
#include "render/qlr_renddeviceresource.h"
#include "render/qlr_renderer.h"
#include "render/qlr_rendindexbuffer.h"
#include "render/qlr_rendvertexbuffer.h"
#include "world/qlr_entity.h"
#include "world/qlr_pipeline.h"
#include "world/qlr_visibleentity.h"

namespace strategymap {

namespace {

std::int64_t IdOf(const qlr::DeviceResource* resource)
{
    return resource ? std::int64_t(resource->GetID()) : -1;
}

} // namespace

VStrategyObject::VStrategyObject(const char* materialName)
{
    Init();
    qlr::MaterialSystem* materials = qlr::GetMaterialSystem();
    if (materials && materialName && *materialName)
        m_material = materials->GetMaterialForFormat(qlr::CStr(materialName), MaterialFlags);
    if (m_material)
        m_material->Load();
}

VStrategyObject::~VStrategyObject()
{
    if (m_material) {
        m_material->Unload();
        m_material->Release();
        m_material = nullptr;
    }
    ReleaseBuffers();
}

void VStrategyObject::Init()
{
    m_geometry = Geometry();
    m_draw = false;
    const qlr::AAB box(-1.0f, -1.0f, -32.0f, 1.0f, 1.0f, 32.0f);
    SetBoundingBox(box, (box.max - box.min).Length() * 0.5f);
}

void VStrategyObject::ReleaseBuffers()
{
    qlr::SafeReleaseDeviceResource(m_indexBuffer);
    qlr::SafeReleaseDeviceResource(m_vertexBuffer);
    m_indexBufferId = -1;
    m_vertexBufferId = -1;
}

bool VStrategyObject::SetBufferSizes(std::uint32_t vertexCount, std::uint32_t indexCount)
{
    if (m_vertexBuffer && m_vertexBuffer->GetNumVerts() != vertexCount)
        qlr::SafeReleaseDeviceResource(m_vertexBuffer);
    if (m_indexBuffer && m_indexBuffer->GetSize() != indexCount)
        qlr::SafeReleaseDeviceResource(m_indexBuffer);
    qlr::Renderer* renderer = qlr::g_pRender;
    if (!m_vertexBuffer && renderer && vertexCount > 0)
        m_vertexBuffer = renderer->CreateVertexBuffer(BufferUsage, vertexCount, VertexStride, qlr::CStr(BufferName));
    if (!m_indexBuffer && renderer && indexCount > 0)
        m_indexBuffer = renderer->CreateIndexBuffer(IndexFormat16, BufferUsage, indexCount, qlr::CStr(BufferName));
    m_vertexBufferId = IdOf(m_vertexBuffer);
    m_indexBufferId = IdOf(m_indexBuffer);
    return (vertexCount == 0 || m_vertexBuffer) && (indexCount == 0 || m_indexBuffer);
}

bool VStrategyObject::UploadGeometry(qlr::VertexBuffer* vertexBuffer, const void* vertices,
                                     std::uint32_t vertexCount, qlr::IndexBuffer* indexBuffer,
                                     const std::uint16_t* indices, std::uint32_t indexCount)
{
    bool ok = true;
    if (vertexBuffer && vertices && vertexCount > 0) {
        if (void* out = vertexBuffer->Lock(0, vertexCount, DiscardLock)) {
            std::memcpy(out, vertices, std::size_t(vertexCount) * VertexStride);
            vertexBuffer->Unlock();
        } else {
            ok = false;
        }
    }
    if (indexBuffer && indices && indexCount > 0) {
        if (void* out = indexBuffer->Lock(0, indexCount, DiscardLock)) {
            std::memcpy(out, indices, std::size_t(indexCount) * sizeof(std::uint16_t));
            indexBuffer->Unlock();
        } else {
            ok = false;
        }
    }
    return ok;
}

qlr::VObjectInstance* VStrategyObject::AllocInstance(qlr::VObjectOwner* owner, qlr::CStr name)
{
    qlr::VObjectInstance* instance = qlr::VObject::AllocInstance(owner, name);
    if (instance)
        instance->SetFlags(InstanceFlags);
    return instance;
}

bool VStrategyObject::Render(const qlr::TVisibleEntity& entry, qlr::Pipeline* pipeline)
{
    if (!m_draw || !pipeline)
        return false;
    if (IdOf(m_vertexBuffer) != m_vertexBufferId || IdOf(m_indexBuffer) != m_indexBufferId)
        Rebuild();
    // A rebuild that could not fill the buffers leaves nothing to draw.
    if (!m_draw || !m_vertexBuffer || !m_material)
        return false;
    if (!pipeline->BeginObject(entry.entity, 0, nullptr, 0, 0))
        return false;
    qlr::MeshItem* mesh = pipeline->BeginMesh(m_primitiveType, 0, m_material, 0, 0, nullptr);
    if (!mesh) {
        pipeline->EndObject();
        return false;
    }
    mesh->indexBuffer = m_indexBuffer;
    mesh->vertexBuffer = m_vertexBuffer;
    mesh->vertexStride = VertexStride;
    mesh->baseVertex = 0;
    mesh->startIndex = 0;
    mesh->weightsPerVertex = 0;
    mesh->userData = nullptr;
    mesh->vertexCount = int(m_geometry.vertexCount);
    mesh->primitiveCount = int(m_geometry.primitiveCount);
    pipeline->InsertToAmbientSet(mesh);
    pipeline->EndMesh();
    pipeline->EndObject();
    return true;
}

void VStrategyObject::FinishBuild(qlr::Entity* entity, const qlr::AAB& box)
{
    FinishBuild(entity, box, (box.max - box.min).Length() * 0.5f);
}

void VStrategyObject::FinishBuild(qlr::Entity* entity, const qlr::AAB& box, float radius)
{
    SetBoundingBox(box, radius);
    if (entity)
        entity->DirtyFlags(0);
}

bool VStrategyObject::RenderGroup(qlr::TVisibleEntity* entries, qlr::uint first, qlr::VisibleGroup* group,
                                  qlr::Pipeline* pipeline)
{
    return RenderEachInView(entries, first, group, pipeline);
}

} // namespace strategymap
