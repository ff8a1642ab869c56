// One grass cluster of a cached block as it is drawn: when its 8 x 8 cells
// were last pressed down, and one entry per grass material growing in it.
#pragma once

#include <cstdint>

#include "common/qlr_containers.h"
#include "terrain/qlr_clustermaterialentry.h"

namespace qlr {

struct ClusterRenderInfo {
    QLR_RELOCATABLE
    static constexpr uint MAX_MATERIALS = 5;
    static constexpr uint CELLS = 64;
    // The bit pattern of a cell never flattened.
    static constexpr uint32_t NEVER_FLATTENED = 0xF0000000u;
    static constexpr float NO_FLATTEN = -1000000.0f;
    // How long a flattening is uploaded, in milliseconds.
    static constexpr float RECENT_MS = 15000.0f;

    // World time (ms) at which each cell was last flattened.
    float cells[CELLS];
    float lastFlatten = NO_FLATTEN;
    bool recent = false;
    uint materialCount = 0;
    ClusterMaterialEntry entries[MAX_MATERIALS];
};

} // namespace qlr
