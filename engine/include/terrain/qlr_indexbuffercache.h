// The ring of dynamic index buffers every terrain writes its frame's index
// lists into, so that a frame never waits for the device to finish with the
// indices of an earlier one. Four buffers "TerrainVCache" of 1500001 16-bit
// indices each; allocations advance through the current buffer and a
// request that does not fit moves on to the next buffer, the last one
// wrapping to the first. Counted by the terrains that hold it
// (Terrain::m_pIndexBuffer): made by the first CreateBuffers, destroyed with
// the last terrain's data.
#pragma once

#include <cstdint>

#include "common/qlr_containers.h"
#include "common/qlr_refcount.h"

namespace qlr {

class IndexBuffer;

class QLR_API IndexBufferCache : public RefCountObject {
public:
    static constexpr uint BUFFERS = 4;
    static constexpr uint CAPACITY = 1500001;
    // Dynamic and write-only.
    static constexpr uint USAGE = 520;

    // What an allocation hands back, kept with indices meant to outlive a
    // frame: the buffer, the first index, the buffer's use counter and its
    // content generation at allocation time.
    struct Entry {
        IndexBuffer* buffer = nullptr;
        uint first = 0;
        uint useCounter = 0;
        uint generation = 0;
    };

    // Reference count 1, then Init.
    IndexBufferCache();
    ~IndexBufferCache() override;
    IndexBufferCache(const IndexBufferCache&) = delete;
    IndexBufferCache& operator=(const IndexBufferCache&) = delete;

    // A reference on the shared cache in slot, made when slot is null.
    static IndexBufferCache* Acquire(IndexBufferCache*& slot);
    // Drops one reference; the slot is cleared with the last.
    static void Drop(IndexBufferCache*& slot);

    // Releases the buffers and makes four new ones through the current
    // renderer (none without one: every allocation then fails).
    void Init();
    // Releases every buffer and empties both lists.
    void Free();
    // count indices locked for writing (no-overwrite), starting on an even
    // index; moves to the next buffer when start + count reaches the
    // capacity. Null when the lock fails or count cannot fit in a buffer.
    // The entry, when given, receives where the indices went.
    uint16_t* Alloc(uint count, Entry* entry = nullptr);
    // Unlocks the current buffer.
    void EndAlloc();
    // Whether indices written under the entry are still in place: their
    // buffer kept its contents through no device reset and writing has not
    // come back over them since.
    bool IsValidEntry(const Entry& entry) const;
    // Writing moves on to the next buffer, whose contents are discarded.
    void Advance();

    uint GetBufferCount() const { return m_Buffers.Count(); }
    IndexBuffer* GetBuffer(uint i) const { return m_Buffers[i]; }
    uint GetCurrent() const { return m_iCurrent; }
    IndexBuffer* GetCurrentBuffer() const { return m_iCurrent < m_Buffers.Count() ? m_Buffers[m_iCurrent] : nullptr; }
    uint GetCapacity() const { return m_iCapacity; }
    uint GetWriteEnd() const { return m_iWriteEnd; }
    uint GetAllocStart() const { return m_iAllocStart; }
    uint GetUseCounter(uint i) const { return m_UseCounters[i]; }

private:
    void NextBuffer();

    Array<IndexBuffer*> m_Buffers;
    uint m_iCurrent = 0;
    uint m_iCapacity = CAPACITY;
    uint m_iWriteEnd = 0;
    uint m_iAllocStart = 0;
    Array<uint> m_UseCounters;
    uint m_iFormat = 0;
};

} // namespace qlr
