#include "render/qlr_rendquery.h"

#include "render/qlr_irenderer.h"

namespace qlr {

RenderQuery::RenderQuery(IRenderer* device, uint type) : DeviceResource(device), m_iType(type)
{
    SetManaged(false);
}

RenderQuery::~RenderQuery()
{
    Free();
}

uint RenderQuery::Allocate()
{
    Free();
    m_bIssued = false;
    plat::gfx9::Device* device = GetDevice() ? GetDevice()->GetDXDevice() : nullptr;
    if (!device || device->CreateQuery(m_iType, &m_pQuery) != plat::gfx9::OK) {
        m_pQuery = nullptr;
        return Renderer::RESULT_FAILED;
    }
    return 0;
}

void RenderQuery::Free()
{
    if (!m_pQuery)
        return;
    m_pQuery->GetData(nullptr, 0, GETDATA_FLUSH);
    plat::gfx9::SafeRelease(m_pQuery);
}

void RenderQuery::Issue(uint command)
{
    if (!m_pQuery)
        return;
    m_pQuery->Issue(command);
    if (command & ISSUE_BEGIN)
        m_bIssued = false;
    if (command & ISSUE_END)
        m_bIssued = true;
}

uint RenderQuery::GetData(void* data, uint size, uint flags)
{
    if (m_pQuery && m_pQuery->GetData(data, size, flags) == plat::gfx9::OK)
        return 0;
    return Renderer::RESULT_FAILED;
}

} // namespace qlr
