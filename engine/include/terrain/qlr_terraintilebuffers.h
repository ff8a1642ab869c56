// The tile vertex buffers every terrain shares: one static buffer "Terrain"
// for each count of blocks per tile, holding the planar grid positions of
// every block of a tile at every level of detail (heights come from the
// height texture in the vertex shader). Entries are counted by the terrains
// that hold them. The list gives its spare storage back when the memory
// manager flushes.
#pragma once

#include <cstdint>
#include <vector>

#include "common/qlr_refcount.h"
#include "qlr_api.h"

namespace qlr {

class VertexBuffer;

class QLR_API TerrainTileBuffers : public FlushableObject {
public:
    // 33^2 + 17^2 + 9^2 + 5^2 + 3^2: the vertices of one block at all levels.
    static constexpr uint VERTICES_PER_BLOCK = 1493;
    static constexpr uint LEVELS = 5;

    struct Entry {
        int refs = 0;
        // Positions as two 16-bit values (4 bytes) rather than two floats.
        bool shortPositions = false;
        VertexBuffer* buffer = nullptr;
        // b x b x 5 base vertices: (row * b + column) * 5 + level - 1.
        uint* offsets = nullptr;
        int offsetsUsed = 0;
        uint key = 0;
        // The buffer's generation when it was last filled.
        uint filledId = 0;
    };

    static TerrainTileBuffers& Get();

    TerrainTileBuffers() = default;
    TerrainTileBuffers(const TerrainTileBuffers&) = delete;
    TerrainTileBuffers& operator=(const TerrainTileBuffers&) = delete;
    ~TerrainTileBuffers() override;

    // The entry number for that count, made and filled on first use; -1 for
    // a count of 0 or when memory refuses.
    int Acquire(uint blocksPerTile);
    // Drops one reference; the last destroys the entry.
    void Release(uint blocksPerTile);
    // Null when no terrain holds that count.
    const Entry* Find(uint blocksPerTile) const;
    // The filled buffer of that count: made when the renderer is there and
    // the entry has none yet, refilled when the device made the buffer anew.
    // Null without an entry or a renderer.
    VertexBuffer* GetBuffer(uint blocksPerTile);
    // The first vertex of a block of a tile at a level (1 ... 5).
    uint GetOffset(uint blocksPerTile, uint row, uint column, uint level) const;

    // 100 (or an empty list with storage) frees the storage; 0 trims when
    // more than ten entries are spare; anything else trims any spare room.
    void Flush(uint level) override;

    uint GetEntryCount() const { return static_cast<uint>(m_Entries.size()); }
    uint GetCapacity() const { return static_cast<uint>(m_Entries.capacity()); }

    static uint VertexCount(uint blocksPerTile) { return VERTICES_PER_BLOCK * blocksPerTile * blocksPerTile; }

private:
    Entry* FindEntry(uint blocksPerTile);
    static bool Fill(Entry& entry);
    static void Destroy(Entry& entry);
    void Trim();

    std::vector<Entry> m_Entries;
    bool m_bRegistered = false;
};

} // namespace qlr
