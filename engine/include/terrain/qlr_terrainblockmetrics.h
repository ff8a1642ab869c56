// What a block's bounds and level-of-detail errors are made of, measured in
// one pass over the block's 33 x 33 heights: the lowest and the highest
// height, the largest step between two neighbouring heights, the centre
// height, and for each level k = 1 ... 5 the sums of its cells' bumps and
// dips (see TerrainBlock::ComputeError). All of them are whole numbers, so
// the measure is exact in any order of its sums; the block turns them into
// its boxes and records (TerrainBlock::SetMetrics).
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/qlr_memory.h"

namespace qlr {

class QLR_API TerrainBlockMetrics {
public:
    // Levels 1 ... 5; entry 0 stays 0.
    static constexpr uint LEVELS = 6;

    // Measures the block whose first height is at heights, its rows stride
    // heights apart. Reads nothing outside the 33 x 33 heights.
    void Measure(const uint16_t* heights, size_t stride);

    uint16_t low = 0;
    uint16_t high = 0;
    uint16_t step = 0;
    uint16_t centre = 0;
    // Per level, the sum of the cells' centre heights above the integer
    // average of their corners, and the sum of those below it.
    int32_t bumps[LEVELS] = {};
    int32_t dips[LEVELS] = {};
};

} // namespace qlr
