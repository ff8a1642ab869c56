// Helpers shared by the renderer's sources.
#pragma once
#include <functional>

#include "common/qlr_memory.h"
#include "plat_gfx9.h"

namespace qlr {

class COutputStream;
class FileSystem;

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

// The end of a counted buffer's creation: when the device made it, its
// `size` bytes are added to the memory counter and kept in `counted` for the
// release; otherwise the buffer is forgotten. Answers whether it was made.
template <class DeviceBuffer>
bool CountCreated(plat::gfx9::Result r, DeviceBuffer*& buffer, uint& counted, MemoryUsage counter, uint size)
{
    if (r != plat::gfx9::OK) {
        buffer = nullptr;
        return false;
    }
    counted = size;
    MemoryManager::AddUsage(counter, int(size));
    return true;
}

// Releases a counted buffer and takes its bytes off the memory counter.
template <class DeviceBuffer> void FreeCounted(DeviceBuffer*& buffer, uint& counted, MemoryUsage counter)
{
    plat::gfx9::SafeRelease(buffer);
    if (counted) {
        MemoryManager::AddUsage(counter, -int(counted));
        counted = 0;
    }
}

// Writes a file of the engine's file system through a temporary file beside
// it ("<name>.tmp"): `write` fills the stream and answers whether it wrote
// everything; only when it did, and every byte went out, does the temporary
// file take the name in one step. Otherwise the temporary file is deleted
// and a file of that name stays as it was.
bool WriteFileSafely(FileSystem* fs, const char* name, const std::function<bool(COutputStream&)>& write);


} // namespace qlr
