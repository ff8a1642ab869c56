#include "terrain/qlr_terraintilebuffers.h"

#include <cstring>

#include "common/qlr_memory.h"
#include "render/qlr_renderer.h"
#include "render/qlr_rendvertexbuffer.h"

namespace qlr {

namespace {

// The vertices of one block at one level: (32 >> (level - 1)) + 1 a side.
uint TileLevelSide(uint level)
{
    return (32u >> (level - 1)) + 1;
}

} // namespace

TerrainTileBuffers& TerrainTileBuffers::Get()
{
    static TerrainTileBuffers s_Buffers;
    return s_Buffers;
}

TerrainTileBuffers::~TerrainTileBuffers()
{
    for (Entry& entry : m_Entries)
        Destroy(entry);
    if (m_bRegistered)
        MemoryManager::UnregisterFlushableObject(this);
}

TerrainTileBuffers::Entry* TerrainTileBuffers::FindEntry(uint blocksPerTile)
{
    for (Entry& entry : m_Entries)
        if (entry.key == blocksPerTile)
            return &entry;
    return nullptr;
}

const TerrainTileBuffers::Entry* TerrainTileBuffers::Find(uint blocksPerTile) const
{
    for (const Entry& entry : m_Entries)
        if (entry.key == blocksPerTile)
            return &entry;
    return nullptr;
}

int TerrainTileBuffers::Acquire(uint blocksPerTile)
{
    if (!blocksPerTile)
        return -1;
    if (!m_bRegistered) {
        MemoryManager::RegisterFlushableObject(this);
        m_bRegistered = true;
    }
    if (Entry* entry = FindEntry(blocksPerTile)) {
        ++entry->refs;
        return static_cast<int>(entry - m_Entries.data());
    }
    Entry entry;
    entry.key = blocksPerTile;
    entry.refs = 1;
    entry.shortPositions = VertexCount(blocksPerTile) < 65536;
    const uint offsets = blocksPerTile * blocksPerTile * LEVELS;
    entry.offsets = static_cast<uint*>(MemoryManager::Alloc(offsets * sizeof(uint)));
    if (!entry.offsets)
        return -1;
    // The offset table does not need the device: every block of the tile at
    // every level in the order the buffer is filled.
    uint vertex = 0;
    for (uint r = 0; r < blocksPerTile; ++r)
        for (uint c = 0; c < blocksPerTile; ++c)
            for (uint level = 1; level <= LEVELS; ++level) {
                entry.offsets[(r * blocksPerTile + c) * LEVELS + level - 1] = vertex;
                vertex += TileLevelSide(level) * TileLevelSide(level);
            }
    entry.offsetsUsed = static_cast<int>(offsets);
    m_Entries.push_back(entry);
    GetBuffer(blocksPerTile);
    return static_cast<int>(m_Entries.size() - 1);
}

void TerrainTileBuffers::Release(uint blocksPerTile)
{
    for (size_t i = 0; i < m_Entries.size(); ++i) {
        if (m_Entries[i].key != blocksPerTile)
            continue;
        if (--m_Entries[i].refs <= 0) {
            Destroy(m_Entries[i]);
            m_Entries.erase(m_Entries.begin() + static_cast<std::ptrdiff_t>(i));
        }
        return;
    }
}

uint TerrainTileBuffers::GetOffset(uint blocksPerTile, uint row, uint column, uint level) const
{
    const Entry* entry = Find(blocksPerTile);
    if (!entry || row >= blocksPerTile || column >= blocksPerTile || level < 1 || level > LEVELS)
        return 0;
    return entry->offsets[(row * blocksPerTile + column) * LEVELS + level - 1];
}

VertexBuffer* TerrainTileBuffers::GetBuffer(uint blocksPerTile)
{
    Entry* entry = FindEntry(blocksPerTile);
    if (!entry)
        return nullptr;
    if (!entry->buffer) {
        if (!g_pRender)
            return nullptr;
        const uint stride = entry->shortPositions ? 4u : 8u;
        entry->buffer =
            g_pRender->CreateVertexBuffer(BUFFERUSAGE_WRITEONLY, VertexCount(blocksPerTile), stride, "Terrain");
        if (!entry->buffer)
            return nullptr;
        if (!Fill(*entry)) {
            entry->buffer->Release();
            entry->buffer = nullptr;
        }
        return entry->buffer;
    }
    // A device that made its buffers anew lost their contents.
    if (entry->buffer->GetID() != entry->filledId)
        Fill(*entry);
    return entry->buffer;
}

bool TerrainTileBuffers::Fill(Entry& entry)
{
    const uint b = entry.key;
    const uint count = VertexCount(b);
    void* data = entry.buffer->Lock(0, count, 0);
    if (!data)
        return false;
    auto* shorts = static_cast<int16_t*>(data);
    auto* floats = static_cast<float*>(data);
    uint written = 0;
    for (uint r = 0; r < b; ++r)
        for (uint c = 0; c < b; ++c)
            for (uint level = 1; level <= LEVELS; ++level) {
                const uint step = 1u << (level - 1);
                for (uint y = 32 * r; y <= 32 * r + 32; y += step)
                    for (uint x = 32 * c; x <= 32 * c + 32; x += step) {
                        if (entry.shortPositions) {
                            shorts[2 * written] = static_cast<int16_t>(x);
                            shorts[2 * written + 1] = static_cast<int16_t>(y);
                        } else {
                            floats[2 * written] = static_cast<float>(x);
                            floats[2 * written + 1] = static_cast<float>(y);
                        }
                        ++written;
                    }
            }
    entry.buffer->Unlock();
    entry.filledId = entry.buffer->GetID();
    return true;
}

void TerrainTileBuffers::Destroy(Entry& entry)
{
    if (entry.buffer)
        entry.buffer->Release();
    entry.buffer = nullptr;
    MemoryManager::Free(entry.offsets);
    entry.offsets = nullptr;
}

void TerrainTileBuffers::Trim()
{
    std::vector<Entry>(m_Entries).swap(m_Entries);
}

void TerrainTileBuffers::Flush(uint level)
{
    const size_t spare = m_Entries.capacity() - m_Entries.size();
    if (level == 100 || (m_Entries.empty() && m_Entries.capacity())) {
        // Only storage that no terrain uses can go.
        if (m_Entries.empty())
            std::vector<Entry>().swap(m_Entries);
        else
            Trim();
        return;
    }
    if (level == 0 ? spare > 10 : spare > 0)
        Trim();
}

} // namespace qlr
