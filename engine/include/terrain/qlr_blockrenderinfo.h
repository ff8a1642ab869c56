// What the drawing code keeps of a block for one frame: its level of detail
// and the strip of the shared block index cache that joins it to its
// neighbours (TerrainBlock::ComputeIBOffset).
#pragma once

#include "qlr_api.h"

namespace qlr {

class TerrainBlock;

struct BlockRenderInfo {
    TerrainBlock* block = nullptr;
    // 1 is the finest level (33 x 33 vertices), 5 the coarsest (3 x 3).
    int lod = 1;
    uint firstIndex = 0;
    uint indexCount = 0;
};

} // namespace qlr
