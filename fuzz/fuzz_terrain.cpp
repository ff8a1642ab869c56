// Terrain data files from the bytes: the first byte picks the size of the
// terrain that reads them (one or two blocks a side), the rest is the file.
// Reading answers true or false, never reads or writes outside its arrays,
// allocates nothing for lengths the file does not hold, and a terrain that
// failed holds no heights; a terrain that read it writes it back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "common/qlr_memory.h"
#include "common/qlr_memorybuffer.h"
#include "common/qlr_stream.h"
#include "core/qlr_logseam.h"
#include "terrain/qlr_terrain.h"
#include "terrain/qlr_terrainblock.h"

using namespace qlr;

namespace {

void Quiet(int, const char*, void*) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetLogSeamSink(Quiet, nullptr);
    // Every terrain shares the blocks' index cache, built when the first one
    // is made and let go with the last: held here for the whole run, so that
    // each input does not build it anew.
    static const bool cacheHeld = TerrainBlock::InitBlocksCache(TerrainBlock::QUADS);
    (void)cacheHeld;
    if (size < 1 || size > (1u << 16))
        return 0;
    std::unique_ptr<Terrain, void (*)(Terrain*)> owned(Terrain::Create(nullptr, TERRAIN_MODE_GAME),
                                                       [](Terrain* t) { Terrain::Release(&t); });
    Terrain& terrain = *owned;
    terrain.SetName("fuzz");
    terrain.SetSize(32u << (data[0] & 1), 32u << ((data[0] >> 1) & 1), 0);
    CBufferInputStream stream(data + 1, static_cast<int>(size - 1));
    void* grass = nullptr;
    uint grassSize = 0;
    const bool read = terrain.LoadTerrainData(&stream, &grass, &grassSize);
    if (grass) {
        if (!read || grassSize == 0 || grassSize > size)
            std::abort();
        MemoryManager::Free(grass);
    }
    if (!read) {
        if (terrain.GetHeightMap())
            std::abort();
        return 0;
    }
    MemoryBuffer buffer;
    CMemoryOutputStream out(&buffer);
    if (!terrain.SaveTerrainData(&out))
        std::abort();
    return 0;
}
