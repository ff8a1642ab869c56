// The index buffer every terrain shares, counted by the terrains that hold
// it (Terrain::m_pIndexBuffer): made by the first CreateBuffers, destroyed
// with the last terrain's data. It holds no indices until the terrain's
// drawing code fills it.
#pragma once

#include "common/qlr_refcount.h"

namespace qlr {

class QLR_API IndexBufferCache : public RefCountObject {
public:
    // A reference on the shared cache in slot, made when slot is null.
    static IndexBufferCache* Acquire(IndexBufferCache*& slot);
    // Drops one reference; the slot is cleared with the last.
    static void Drop(IndexBufferCache*& slot);
};

} // namespace qlr
