// A few vertices written once into a vertex cache for the life of the
// process and written again only when the cache no longer holds them (its
// ring moved on, or another cache is asked).
#pragma once
#include "render/qlr_vcache.h"

namespace qlr {

class QLR_API VCacheKeptVertices {
public:
    // The vertex buffer holding the `count` vertices of `stride` bytes at
    // data, at GetOffset(); null (nothing written) when the cache cannot
    // take them. The entry alone may match a buffer of another cache or
    // another pair of the ring with an equal ID, so the buffer that received
    // them must be the cache's current one; and a buffer of the same
    // generation must have been written past them (a new buffer at the
    // address of a freed one has not).
    VertexBuffer* Get(VCache* cache, const void* data, uint count, uint stride);
    uint GetOffset() const { return m_Entry.offset; }

private:
    VCacheEntry m_Entry{0, 0xFFFFFFFFu};
    VertexBuffer* m_pBuffer = nullptr;
    uint m_iBytes = 0;
};

} // namespace qlr
