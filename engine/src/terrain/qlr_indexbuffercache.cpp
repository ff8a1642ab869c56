#include "terrain/qlr_indexbuffercache.h"

namespace qlr {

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

} // namespace qlr
