#include "render/qlr_vcachekeptvertices.h"

#include <cstring>

#include "render/qlr_rendvertexbuffer.h"

namespace qlr {

VertexBuffer* VCacheKeptVertices::Get(VCache* cache, const void* data, uint count, uint stride)
{
    if (!cache)
        return nullptr;
    VertexBuffer* current = cache->GetVertexBuffer();
    if (current && m_pBuffer == current && cache->IsValidEntry(m_Entry) &&
        (m_Entry.id != current->GetID() || m_Entry.offset + m_iBytes <= cache->GetWritePos(cache->GetCurrent())))
        return current;
    m_pBuffer = nullptr;
    void* memory = cache->Alloc(0, count, stride, &m_Entry);
    if (!memory) {
        m_Entry.id = 0xFFFFFFFFu;
        return nullptr;
    }
    m_iBytes = count * stride;
    std::memcpy(memory, data, m_iBytes);
    cache->EndAlloc();
    m_pBuffer = cache->GetVertexBuffer();
    return m_pBuffer;
}

} // namespace qlr
