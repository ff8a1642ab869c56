// What the drawing code keeps of a visible block for one frame: its level of
// detail, its first vertex and the strip of the shared block index cache
// that joins it to its neighbours (TerrainBlock::ComputeIBOffset).
#pragma once

#include "qlr_api.h"

namespace qlr {

class TerrainBlock;

struct BlockRenderInfo {
    TerrainBlock* block = nullptr;
    // 1 is the finest level (33 x 33 vertices), 5 the coarsest (3 x 3).
    int lod = 1;
    // The first vertex of the block's vertices at its level in the tile
    // vertex buffer.
    int vertexOffset = 0;
    uint firstIndex = 0;
    uint indexCount = 0;
    // From the camera to the block's box (0 inside it); for an orthographic
    // view, a stand-in distance from the block's size on screen.
    float distance = 0.0f;
};

} // namespace qlr
