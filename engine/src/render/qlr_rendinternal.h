// Helpers shared by the renderer's sources.
#pragma once
#include "common/qlr_memory.h"
#include "plat_gfx9.h"

namespace qlr {

// Attempts at creating one device object before giving up.
constexpr int MAX_CREATE_ATTEMPTS = 5;

// Creates a device object with `create` (answers the device result). Only an
// out-of-memory answer is worth another attempt: then the memory manager is
// asked to free memory (source, line, kind and size tell it what failed),
// and the creation is tried again while it agrees, at most
// MAX_CREATE_ATTEMPTS times in all. Answers the last device result.
template <class Create>
plat::gfx9::Result CreateWithRetry(Create create, const char* file, int line, uint kind, uint size)
{
    plat::gfx9::Result r = plat::gfx9::E_FAIL;
    for (int attempt = 1; attempt <= MAX_CREATE_ATTEMPTS; ++attempt) {
        r = create();
        if (r == plat::gfx9::OK)
            break;
        if (r != plat::gfx9::E_OUTOFMEMORY && r != plat::gfx9::ERR_OUTOFVIDEOMEMORY)
            break;
        if (attempt == MAX_CREATE_ATTEMPTS || !MemoryManager::OutOfMemory(file, line, kind, size))
            break;
    }
    return r;
}

} // namespace qlr
