#include "math/qlr_convexstatbuff.h"

#include <cstdint>

#include "common/qlr_memory.h"
#include "core/qlr_logseam.h"

namespace qlr {

namespace {
unsigned char* const NO_BLOCK = reinterpret_cast<unsigned char*>(~std::uintptr_t(0));
}

ConvexStaticBuffer::ConvexStaticBuffer(uint capacity) : m_pLast(NO_BLOCK)
{
    uint rounded = (capacity + ALIGNMENT - 1) & ~(ALIGNMENT - 1);
    if (rounded < capacity) // wrapped past 4 GiB
        rounded = ~(ALIGNMENT - 1);
    if (rounded) {
        m_pBase = static_cast<unsigned char*>(MemoryManager::Alloc(rounded));
        if (m_pBase)
            m_iCapacity = rounded;
    }
}

ConvexStaticBuffer::~ConvexStaticBuffer()
{
    if (m_pBase)
        MemoryManager::Free(m_pBase);
}

void* ConvexStaticBuffer::Alloc(uint size)
{
    uint r = (size + m_iAlignment - 1) & ~(m_iAlignment - 1);
    if (r < size || r > m_iCapacity || !m_pBase) {
        LogSeamF(3, "ConvexStaticBuffer: a block of %u bytes does not fit in the scratch ring of %u bytes", size,
                 m_iCapacity);
        return nullptr;
    }
    unsigned char* block;
    if (m_iUsed + r > m_iCapacity || m_iUsed + r < m_iUsed) {
        block = m_pBase; // wrap: the oldest memory is reused
        m_iUsed = r;
    } else {
        block = m_pBase + m_iUsed;
        m_iUsed += r;
    }
    m_pLast = block;
    return block;
}

void* ConvexStaticBuffer::Resize(void* block, uint size)
{
    if (block && block == m_pLast) {
        uint offset = static_cast<uint>(static_cast<unsigned char*>(block) - m_pBase);
        uint r = (size + m_iAlignment - 1) & ~(m_iAlignment - 1);
        if (r >= size && offset + r >= offset && offset + r <= m_iCapacity) {
            m_iUsed = offset + r;
            return block;
        }
    }
    return Alloc(size);
}

ConvexStaticBuffer& ConvexStaticBuffer::Get()
{
    static ConvexStaticBuffer s_Buffer(DEFAULT_CAPACITY);
    return s_Buffer;
}

} // namespace qlr
