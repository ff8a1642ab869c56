#include "common/qlr_memorybuffer.h"

#include <cstring>

#include "common/qlr_copybytes.h"

namespace qlr {

MemoryBuffer::MemoryBuffer(uint capacity)
    : m_pData(static_cast<uchar*>(MemoryManager::Alloc(capacity))), m_iCapacity(m_pData ? capacity : 0),
      m_iPosition(0), m_iSize(0)
{
}

MemoryBuffer::~MemoryBuffer()
{
    if (m_pData)
        MemoryManager::Free(m_pData);
}

bool MemoryBuffer::Grow(uint n)
{
    if (n <= m_iCapacity)
        return true;
    uint doubled = m_iCapacity > 0x7FFFFFFFu ? 0xFFFFFFFFu : m_iCapacity * 2;
    uint capacity = doubled > n ? doubled : n;
    auto* data = static_cast<uchar*>(MemoryManager::ReAlloc(m_pData, capacity));
    if (!data)
        return false;
    m_pData = data;
    m_iCapacity = capacity;
    return true;
}

void MemoryBuffer::Write(const void* source, uint n)
{
    if (n == 0)
        return;
    if (uchar* bytes = TakeRoom(n))
        CopyBytes(bytes, source, n);
}

uchar* MemoryBuffer::TakeRoomGrowing(uint n)
{
    if (n == 0 || n > 0xFFFFFFFFu - m_iPosition || !Grow(m_iPosition + n))
        return nullptr;
    uchar* bytes = m_pData + m_iPosition;
    m_iPosition += n;
    if (m_iSize < m_iPosition)
        m_iSize = m_iPosition;
    return bytes;
}

int MemoryBuffer::Read(void* destination, uint n)
{
    uint left = m_iSize - m_iPosition;
    uint count = n < left ? n : left;
    if (count)
        std::memcpy(destination, m_pData + m_iPosition, count);
    m_iPosition += count;
    return static_cast<int>(count);
}

uchar* MemoryBuffer::Append(uint n)
{
    // The size grows by n, so the room must cover the size as well as the
    // position: otherwise the size could pass the capacity.
    uint base = m_iSize > m_iPosition ? m_iSize : m_iPosition;
    if (n > 0xFFFFFFFFu - base || !Grow(base + n))
        return nullptr;
    m_iSize += n;
    return m_pData + m_iPosition;
}

void MemoryBuffer::Reallocate(uint n)
{
    auto* data = static_cast<uchar*>(MemoryManager::ReAlloc(m_pData, n));
    if (data || n == 0) {
        m_pData = data;
        m_iCapacity = n;
    }
    m_iPosition = 0;
    m_iSize = 0;
}

} // namespace qlr
