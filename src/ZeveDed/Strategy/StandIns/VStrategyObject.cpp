#include "ZeveDed/Strategy/StandIns/VStrategyObject.h"

#include "materials/qlr_material.h"
#include "materials/qlr_materialsystem.h"
#include "render/qlr_rendbuffer.h"
#include "render/qlr_renderer.h"
#include "render/qlr_rendindexbuffer.h"
#include "render/qlr_rendvertexbuffer.h"

VStrategyObject::VStrategyObject(const char* materialName) : m_materialName(materialName ? materialName : "")
{
    qlr::MaterialSystem* materials = qlr::GetMaterialSystem();
    if (materials && materialName && *materialName)
        m_material = materials->FindMaterial(qlr::CStr(materialName));
    if (m_material)
        m_material->Load();
}

VStrategyObject::~VStrategyObject()
{
    m_vertices.Reset(nullptr);
    m_indices.Reset(nullptr);
    if (m_material) {
        m_material->Unload();
        m_material->Release();
        m_material = nullptr;
    }
}

bool VStrategyObject::CreateBuffers(std::uint32_t vertexCount)
{
    if (m_vertices && m_indices && m_bufferCount == vertexCount)
        return true;
    m_vertices.Reset(nullptr);
    m_indices.Reset(nullptr);
    m_bufferCount = 0;
    qlr::Renderer* renderer = qlr::g_pRender;
    if (!renderer || vertexCount == 0)
        return false;
    m_vertices.Reset(renderer->CreateVertexBuffer(qlr::BUFFERUSAGE_WRITEONLY, vertexCount, VertexBytes,
                                                  qlr::CStr("VStrategyObject")));
    m_indices.Reset(renderer->CreateIndexBuffer(qlr::INDEXFORMAT_16, qlr::BUFFERUSAGE_WRITEONLY, vertexCount,
                                                qlr::CStr("VStrategyObject")));
    if (!m_vertices || !m_indices) {
        m_vertices.Reset(nullptr);
        m_indices.Reset(nullptr);
        return false;
    }
    m_bufferCount = vertexCount;
    return true;
}
