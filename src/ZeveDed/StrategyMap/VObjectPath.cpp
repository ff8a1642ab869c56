#include "ZeveDed/StrategyMap/VObjectPath.h"

#include <vector>

#include "ZeveDed/StrategyMap/StripRecord.h"
#include "ZeveDed/StrategyMap/VStrategyObject.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialsystem.h"
#include "render/qlr_renddeviceresource.h"
#include "render/qlr_renderer.h"
#include "render/qlr_rendindexbuffer.h"
#include "render/qlr_rendvertexbuffer.h"
#include "world/qlr_pipeline.h"
#include "world/qlr_visibleentity.h"

namespace strategymap {

VObjectPath::VObjectPath(const char* materialName)
{
    qlr::MaterialSystem* materials = qlr::GetMaterialSystem();
    if (materials && materialName && *materialName)
        m_material = materials->GetMaterialForFormat(qlr::CStr(materialName), VStrategyObject::MaterialFlags);
    if (m_material)
        m_material->Load();
    const qlr::AAB box(-32.0f, -32.0f, -32.0f, 32.0f, 32.0f, 32.0f);
    SetBoundingBox(box, (box.max - box.min).Length() * 0.5f);
}

VObjectPath::~VObjectPath()
{
    if (m_material) {
        m_material->Unload();
        m_material->Release();
        m_material = nullptr;
    }
    ReleaseBuffers();
}

void VObjectPath::ReleaseBuffers()
{
    qlr::SafeReleaseDeviceResource(m_indexBuffer);
    qlr::SafeReleaseDeviceResource(m_vertexBuffer);
}

bool VObjectPath::Upload(const StripRecord* records, std::uint32_t count)
{
    ReleaseBuffers();
    m_recordCount = records ? count : 0;
    m_indexCount = 0;
    if (m_recordCount == 0)
        return true;

    std::vector<std::uint16_t> indices;
    indices.reserve(3 * std::size_t(m_recordCount));
    for (std::uint32_t i = 0; i < m_recordCount / 2; ++i) {
        const auto first = std::uint16_t(4 * i);
        if (i > 0)
            indices.push_back(first);
        indices.insert(indices.end(), {first, std::uint16_t(first + 1), std::uint16_t(first + 2),
                                       std::uint16_t(first + 3), std::uint16_t(first + 3)});
    }

    std::vector<VStrategyObject::Vertex> vertices;
    vertices.reserve(2 * std::size_t(m_recordCount));
    const qlr::Vector3 start(records[0].centre.x, records[0].centre.y, 0.0f);
    qlr::AAB box(start, start);
    for (std::uint32_t r = 0; r < m_recordCount; ++r) {
        const StripRecord& record = records[r];
        for (int s = 0; s < 2; ++s) {
            vertices.push_back({qlr::Vector3(record.centre.x, record.centre.y, 0.0f),
                                qlr::Vector3(record.offset[s].x, record.offset[s].y, 0.0f), record.u[s],
                                record.v[s]});
            const qlr::Vector3 corner(record.centre.x + record.offset[s].x, record.centre.y + record.offset[s].y,
                                      0.0f);
            box.ExtendByPoints(&corner, 1, sizeof corner);
        }
    }
    SetBoundingBox(box, (box.max - box.min).Length() * 0.5f);

    qlr::Renderer* renderer = qlr::g_pRender;
    if (!renderer)
        return false;
    // Room for three indices a record holds what the quads write.
    m_indexBuffer = renderer->CreateIndexBuffer(VStrategyObject::IndexFormat16, VStrategyObject::BufferUsage,
                                                3 * m_recordCount, qlr::CStr(BufferName));
    m_vertexBuffer = renderer->CreateVertexBuffer(VStrategyObject::BufferUsage, 2 * m_recordCount,
                                                  VStrategyObject::VertexStride, qlr::CStr(BufferName));
    const auto indexCount = std::uint32_t(indices.size());
    const auto vertexCount = std::uint32_t(vertices.size());
    if (!m_vertexBuffer || (indexCount > 0 && !m_indexBuffer) ||
        !VStrategyObject::UploadGeometry(m_vertexBuffer, vertices.data(), vertexCount, m_indexBuffer,
                                         indices.data(), indexCount)) {
        ReleaseBuffers();
        return false;
    }
    m_indexCount = indexCount;
    return true;
}

qlr::VObjectInstance* VObjectPath::AllocInstance(qlr::VObjectOwner* owner, qlr::CStr name)
{
    qlr::VObjectInstance* instance = qlr::VObject::AllocInstance(owner, name);
    if (instance)
        instance->SetFlags(VStrategyObject::InstanceFlags);
    return instance;
}

bool VObjectPath::Render(const qlr::TVisibleEntity& entry, qlr::Pipeline* pipeline)
{
    // A strip of one quad has five indices; fewer draw nothing.
    if (m_recordCount == 0 || m_indexCount < 5 || !m_vertexBuffer || !m_indexBuffer || !m_material || !pipeline)
        return false;
    if (!pipeline->BeginObject(entry.entity, 0, nullptr, 0, 0))
        return false;
    qlr::MeshItem* mesh = pipeline->BeginMesh(VStrategyObject::TriangleStrip, 0, m_material, 0, 0, nullptr);
    if (!mesh) {
        pipeline->EndObject();
        return false;
    }
    mesh->indexBuffer = m_indexBuffer;
    mesh->vertexBuffer = m_vertexBuffer;
    mesh->vertexStride = VStrategyObject::VertexStride;
    mesh->baseVertex = 0;
    mesh->startIndex = 0;
    mesh->weightsPerVertex = 0;
    mesh->userData = nullptr;
    mesh->vertexCount = int(2 * m_recordCount);
    // The last index repeats its quad's corner: the strip's final triangle
    // is left out.
    mesh->primitiveCount = int(m_indexCount - 3);
    pipeline->InsertToAmbientSet(mesh);
    pipeline->EndMesh();
    pipeline->EndObject();
    return true;
}

bool VObjectPath::RenderGroup(qlr::TVisibleEntity* entries, qlr::uint first, qlr::VisibleGroup* group,
                                 qlr::Pipeline* pipeline)
{
    return RenderEachInView(entries, first, group, pipeline);
}

} // namespace strategymap
