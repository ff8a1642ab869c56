// The word the terrain's drawing code attaches to each terrain mesh it
// hands the pipeline: bits 0-2 the number of detail layers (0 to 5), bit 3
// set for a mesh that covers a whole tile, bits 4-21 the block number (row
// x blocks across + column) and bits 22-31 the tile number. A word whose
// low four bits are exactly 9 is a whole tile drawn with one layer.
#pragma once
#include "qlr_api.h"

namespace qlr {

struct TerrainDetailRenderDesc {
    static constexpr uint LAYER_MASK = 0x7u;
    static constexpr uint WHOLE_TILE = 0x8u;
    static constexpr uint BLOCK_SHIFT = 4;
    static constexpr uint BLOCK_MASK = 0x3FFFFu;
    static constexpr uint TILE_SHIFT = 22;
    static constexpr uint TILE_MASK = 0x3FFu;
    static constexpr uint WHOLE_TILE_ONE_LAYER = WHOLE_TILE | 1u;

    uint word = 0;

    static TerrainDetailRenderDesc Make(uint layers, bool wholeTile, uint block, uint tile)
    {
        return TerrainDetailRenderDesc{(layers & LAYER_MASK) | (wholeTile ? WHOLE_TILE : 0u) |
                                       ((block & BLOCK_MASK) << BLOCK_SHIFT) | ((tile & TILE_MASK) << TILE_SHIFT)};
    }
    uint GetLayers() const { return word & LAYER_MASK; }
    bool IsWholeTile() const { return (word & WHOLE_TILE) != 0; }
    bool IsWholeTileOneLayer() const { return (word & 0xFu) == WHOLE_TILE_ONE_LAYER; }
    uint GetBlock() const { return (word >> BLOCK_SHIFT) & BLOCK_MASK; }
    uint GetTile() const { return (word >> TILE_SHIFT) & TILE_MASK; }
};

} // namespace qlr
