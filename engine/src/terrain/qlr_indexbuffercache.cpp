#include "terrain/qlr_indexbuffercache.h"

#include "render/qlr_renderer.h"
#include "render/qlr_rendindexbuffer.h"

namespace qlr {

IndexBufferCache::IndexBufferCache()
{
    Init();
}

IndexBufferCache::~IndexBufferCache()
{
    Free();
}

IndexBufferCache* IndexBufferCache::Acquire(IndexBufferCache*& slot)
{
    if (slot)
        slot->AddRef();
    else
        slot = new IndexBufferCache();
    return slot;
}

void IndexBufferCache::Drop(IndexBufferCache*& slot)
{
    if (slot && slot->Release() == 0)
        slot = nullptr;
}

void IndexBufferCache::Init()
{
    m_iFormat = INDEXFORMAT_16;
    Free();
    for (uint i = 0; i < BUFFERS; ++i) {
        IndexBuffer* buffer =
            g_pRender ? g_pRender->CreateIndexBuffer(m_iFormat, USAGE, CAPACITY, CStr("TerrainVCache")) : nullptr;
        m_Buffers.Insert(buffer);
        m_UseCounters.Insert(0u);
    }
    m_iCapacity = CAPACITY;
    m_iCurrent = 0;
    m_iWriteEnd = 0;
    m_iAllocStart = 0;
}

void IndexBufferCache::Free()
{
    for (IndexBuffer* buffer : m_Buffers)
        if (buffer)
            buffer->Release();
    m_Buffers.Clear();
    m_UseCounters.Clear();
    m_iCurrent = 0;
    m_iWriteEnd = 0;
    m_iAllocStart = 0;
}

void IndexBufferCache::NextBuffer()
{
    ++m_UseCounters[m_iCurrent];
    m_iCurrent = (m_iCurrent + 1) % m_Buffers.Count();
}

uint16_t* IndexBufferCache::Alloc(uint count, Entry* entry)
{
    // A request that no buffer can hold fails before anything moves.
    if (m_Buffers.Count() == 0 || count >= m_iCapacity)
        return nullptr;
    uint start = m_iWriteEnd;
    if (m_iFormat == INDEXFORMAT_16)
        start = (start + 1) & ~1u;
    if (start + count >= m_iCapacity) {
        NextBuffer();
        start = 0;
    }
    m_iAllocStart = start;
    m_iWriteEnd = start + count;
    IndexBuffer* buffer = m_Buffers[m_iCurrent];
    if (entry)
        *entry = Entry{buffer, start, m_UseCounters[m_iCurrent], buffer ? buffer->GetID() : 0u};
    if (!buffer)
        return nullptr;
    return static_cast<uint16_t*>(buffer->Lock(start, count, BUFFERLOCK_NOOVERWRITE));
}

void IndexBufferCache::EndAlloc()
{
    if (IndexBuffer* buffer = GetCurrentBuffer())
        buffer->Unlock();
}

// The entry's own buffer decides: unchanged use counter, the buffer is
// still being written in the same round; one higher, writing has left it
// once and either not come back or come back without reaching the entry's
// indices yet. A device reset changes the buffer's generation and loses
// the contents.
bool IndexBufferCache::IsValidEntry(const Entry& entry) const
{
    const int at = entry.buffer ? m_Buffers.Find(entry.buffer) : -1;
    if (at < 0 || entry.buffer->GetID() != entry.generation)
        return false;
    const uint counter = m_UseCounters[static_cast<uint>(at)];
    if (counter == entry.useCounter)
        return true;
    if (counter != entry.useCounter + 1)
        return false;
    return static_cast<uint>(at) != m_iCurrent || entry.first >= m_iWriteEnd;
}

void IndexBufferCache::Advance()
{
    if (m_Buffers.Count() == 0)
        return;
    m_iAllocStart = 0;
    NextBuffer();
    // Writing starts over in the new buffer: its own ring counts as full,
    // its memory is discarded and its generation moves on, so that entries
    // of its earlier round read as lost.
    m_iWriteEnd = 0;
    if (IndexBuffer* buffer = m_Buffers[m_iCurrent]) {
        buffer->Reset();
        if (buffer->Lock(0, 0, BUFFERLOCK_DISCARD))
            buffer->Unlock();
        buffer->IncrementID();
    }
}

} // namespace qlr
