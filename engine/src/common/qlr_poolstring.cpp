#include "common/qlr_poolstring.h"

#include "common/qlr_staticbuffer.h"

namespace qlr {

namespace {

// The pool PoolString falls back on while there is no engine pool.
StaticBuffer* FallbackStringPool()
{
    // Given back at exit, before the small-block allocator that holds the
    // pool object goes.
    static struct Owner {
        StaticBuffer* pool = CreateStaticBuffer(1u << 18, SBF_THREADSAFE);
        ~Owner() { delete pool; }
    } s_Owner;
    return s_Owner.pool;
}

} // namespace

const char* PoolString(const char* text)
{
    if (!text)
        return nullptr;
    StaticBuffer* pool = g_pStatic ? g_pStatic : FallbackStringPool();
    if (!pool)
        return nullptr;
    return pool->IsAllocated(text) ? text : pool->AddString(text);
}

} // namespace qlr
