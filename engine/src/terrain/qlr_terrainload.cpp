// Reading the terrain's data file: an IFF form "THGT" whose hunks hold the
// size ("HEAD", big-endian), the cached area ("AREA", a little-endian
// float), the heights ("HGHT", little-endian 16-bit), the holes of single
// blocks ("HOLE": big-endian block coordinates, a little-endian mask), the
// disabled blocks ("BLCK", big-endian pairs), the blocks' layers ("LRS2",
// read by the material set) and the grass clusters
// ("GRAS", handed back as bytes). Hunks it does not know are passed over.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "common/qlr_memory.h"
#include "core/qlr_logseam.h"
#include "files/qlr_filestream.h"
#include "files/qlr_iff.h"
#include "terrain/qlr_terrain.h"
#include "terrain/qlr_terrainblock.h"
#include "terrain/qlr_terrainmaterial.h"
#include "terrain/qlr_terrainquadmaterial.h"

namespace qlr {

namespace {

// The mask of one block: a bit a quad, 32 words of 32 bits.
constexpr int kHoleMaskBytes = 32 * 32 / 8;

bool Fits(char (&out)[256], int written)
{
    if (written < 0 || written >= static_cast<int>(sizeof(out))) {
        out[0] = 0;
        return false;
    }
    return true;
}

} // namespace

bool Terrain::GetTerrainFileName(char (&out)[256], const char* extension, int a, int b) const
{
    const char* name = GetName().cstr() ? GetName().cstr() : "";
    const char* ext = extension ? extension : "";
    char numbers[32] = "";
    if (a != -1 && b != -1)
        std::snprintf(numbers, sizeof(numbers), "_%d_%d", a, b);
    else if (a != -1)
        std::snprintf(numbers, sizeof(numbers), "_%d", a);
    else if (b != -1)
        std::snprintf(numbers, sizeof(numbers), "_%d", b);
    return Fits(out, std::snprintf(out, sizeof(out), "%s/%s%s%s", m_szPath, name, numbers, ext));
}

bool Terrain::GetTerrainFileName_Name(char (&out)[256], const char* extension, int a) const
{
    const char* name = GetName().cstr() ? GetName().cstr() : "";
    const char* ext = extension ? extension : "";
    if (a != -1)
        return Fits(out, std::snprintf(out, sizeof(out), "%s_%d%s", name, a, ext));
    return Fits(out, std::snprintf(out, sizeof(out), "%s%s", name, ext));
}

bool Terrain::LoadTerrainData(void** grass, uint* grassSize)
{
    char name[256];
    if (!GetTerrainFileName(name, ".data", -1, -1))
        return false;
    CFileInputStream stream(name);
    if (!stream.IsOpen())
        return false;
    return LoadTerrainData(&stream, grass, grassSize);
}

bool Terrain::LoadTerrainData(CInputStream* stream, void** grass, uint* grassSize)
{
    if (grass)
        *grass = nullptr;
    if (grassSize)
        *grassSize = 0;
    const char* name = GetName().cstr() ? GetName().cstr() : "";
    HunkID form;
    IFFInput input;
    if (!input.Open(stream, form) || form != HunkID("THGT")) {
        LogSeamF(4, "Terrain %s FATAL - bad terrain data file (hunk THGT)...", name);
        input.Close();
        return false;
    }
    HunkID id;
    int length = input.BeginHunk(id);
    if (length < 0) {
        LogSeamF(4, "Terrain %s FATAL - bad terrain data file (header hunk)...", name);
        input.Close();
        return false;
    }
    if (id != HunkID("HEAD")) {
        LogSeamF(4, "Terrain %s FATAL - bad terrain data file (head hunk)...", name);
        input.Close();
        return false;
    }
    int head[4] = {};
    for (int& value : head)
        input.ReadInt(value);
    if (length < 16 || head[0] != static_cast<int>(m_iColumns) || head[1] != static_cast<int>(m_iRows) ||
        head[2] != static_cast<int>(m_iBlockSize)) {
        LogSeamF(4, "Terrain %s FATAL - size of terrain does not correspond...", name);
        input.Close();
        return false;
    }
    input.EndHunk(true);

    void* grassBytes = nullptr;
    uint grassBytesSize = 0;
    bool ok = true;
    while (ok && (length = input.BeginHunk(id)) >= 0) {
        if (id == HunkID("HGHT")) {
            const uint64 bytes = static_cast<uint64>(m_iColumns) * m_iRows * sizeof(uint16_t);
            // No heights without a size, and a grid of exactly the size.
            if (bytes && static_cast<uint64>(length) == bytes)
                UnlinkFromBSP(); // the blocks hold the old map
            if (!bytes || static_cast<uint64>(length) != bytes || !AllocHeightMap(false) ||
                !ReadHeights(input, static_cast<uint>(length))) {
                ok = false;
                break;
            }
            // The rest of InitTerrain: the blocks are made and measured.
            GetMinMax();
            m_VisibleBlocks.SetCapacity(m_iBlocksX * m_iBlocksY);
            CreateHeightMapTexture();
        } else if (id == HunkID("HOLE")) {
            m_bHolesLoaded = LoadHoles(input, length);
            if (!m_bHolesLoaded)
                LogSeamF(3, "Terrain %s warning - holes description was not successfully loaded...", name);
        } else if (id == HunkID("BLCK")) {
            if (!LoadBlocks(input, length))
                LogSeamF(3, "Terrain %s warning - disabled blocks description was not successfully loaded...", name);
        } else if (id == HunkID("LRS2")) {
            if (!m_pMaterials->LoadLayers(input, length))
                LogSeamF(3, "Terrain %s warning - compiled layers description was not successfully loaded...", name);
        } else if (id == HunkID("TMAT")) {
            if (!LoadQuadMaterials(input))
                LogSeamF(3, "Terrain %s warning - quadmaterials description was not successfully loaded...", name);
        } else if (id == HunkID("GRAS")) {
            // The last grass hunk counts.
            if (grassBytes)
                MemoryManager::Free(grassBytes);
            grassBytes = nullptr;
            grassBytesSize = 0;
            if (!LoadGrassInfo(input, &grassBytes, &grassBytesSize, length))
                LogSeamF(3, "Terrain %s warning - grass info was not successfully loaded...", name);
        } else if (id == HunkID("AREA")) {
            if (length == 4)
                input.ReadFloat(m_fArea);
        }
        // The rest of a hunk, read or not, is passed over.
        input.EndHunk(true);
    }
    input.Close();
    if (!ok) {
        if (grassBytes)
            MemoryManager::Free(grassBytes);
        // Nothing half-read stays: no heights, no blocks.
        ReleaseGrid();
        return false;
    }
    if (grass)
        *grass = grassBytes;
    else if (grassBytes)
        MemoryManager::Free(grassBytes);
    if (grassSize)
        *grassSize = grass ? grassBytesSize : 0;
    return true;
}

bool Terrain::LoadHoles(IFFInput& input, int length)
{
    m_bHolesLoaded = false;
    if (!m_pHeights || m_Blocks.IsEmpty() || length != 8 + kHoleMaskBytes)
        return false;
    // One read for the whole hunk: big-endian block x and y, then the mask
    // in little-endian words.
    uint8_t bytes[8 + kHoleMaskBytes];
    CInputStream* stream = input.GetStream();
    if (!stream || stream->Read(bytes, sizeof(bytes)) != static_cast<int>(sizeof(bytes)))
        return false;
    const auto word = [&](int at, bool big) {
        uint v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<uint>(bytes[at + i]) << (big ? 24 - 8 * i : 8 * i);
        return v;
    };
    const int bx = static_cast<int>(word(0, true));
    const int by = static_cast<int>(word(4, true));
    if (!ValidBlock(bx, by))
        return false;
    uint mask[32];
    for (int i = 0; i < 32; ++i)
        mask[i] = word(8 + 4 * i, false);
    TerrainBlock* block = GetBlock(static_cast<uint>(bx), static_cast<uint>(by));
    block->EnableHoles();
    block->SetHoles(mask);
    return true;
}

bool Terrain::LoadQuadMaterials(IFFInput& input)
{
    if (!m_pHeights || m_Blocks.IsEmpty())
        return false;
    HunkID id;
    int length;
    while ((length = input.BeginHunk(id)) >= 0) {
        if (id == HunkID("BMAT") && length >= 8) {
            int bx = -1;
            int by = -1;
            input.ReadInt32(bx);
            input.ReadInt32(by);
            if (!ValidBlock(bx, by))
                LogSeamF(4, "LoadQuadMaterials:: Error reading terrain data -> block %i, %i out of coordinates", bx,
                         by);
            else if (!m_QuadMaterials.GetItem(static_cast<uint>(bx), static_cast<uint>(by))->Load(input, length))
                LogSeamF(4, "LoadQuadMaterials:: Error reading terrain data -> block %i, %i bad data", bx, by);
        }
        input.EndHunk(true);
    }
    return true;
}

bool Terrain::LoadBlocks(IFFInput& input, int length)
{
    if (!m_pHeights || m_Blocks.IsEmpty())
        return false;
    // A hunk may claim more than the file holds: only what is there is read.
    CInputStream* stream = input.GetStream();
    const int pairs = stream ? std::min(length, stream->GetSize()) / 8 : 0;
    for (int i = 0; i < pairs; ++i) {
        int bx = -1;
        int by = -1;
        input.ReadInt(bx);
        input.ReadInt(by);
        if (!ValidBlock(bx, by)) {
            LogSeamF(4, "Error reading terrain data -> block %i, %i out of coordinates", bx, by);
            continue;
        }
        DisableBlock(bx, by);
    }
    return true;
}

bool Terrain::LoadGrassInfo(IFFInput& input, void** buffer, uint* size, int length)
{
    *buffer = nullptr;
    *size = 0;
    // A hunk may claim more than the file holds: nothing is allocated for
    // bytes that are not there.
    CInputStream* stream = input.GetStream();
    if (length <= 0 || !stream || stream->GetSize() < length)
        return false;
    void* bytes = MemoryManager::Alloc(static_cast<uint>(length));
    if (!bytes)
        return false;
    if (input.Read(bytes, length) != length) {
        MemoryManager::Free(bytes);
        return false;
    }
    *buffer = bytes;
    *size = static_cast<uint>(length);
    return true;
}

} // namespace qlr
