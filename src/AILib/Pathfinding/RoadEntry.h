// One entry of the quad-tree graph's road map, under its key: node ids, their
// bits, and optionally one bit vector per gate-table layer.
//
// File form: UInt32 key, UInt32 n, n Int32 node ids, the bits, an Int16
// (1 when per-layer vectors follow), and then per layer an Int16 present
// flag (1 when that layer's vector follows) and the vector.
#pragma once

#include <cstdint>
#include <vector>

#include "AILib/Pathfinding/BitVector.h"

namespace qlr {
class IFFOutput;
}
class NavGraphReader;

class RoadEntry {
public:
    struct LayerBits {
        short present = 0;
        BitVector bits;
        bool operator==(const LayerBits& other) const = default;
    };

    std::uint32_t key = 0;
    std::vector<int> nodes;
    BitVector bits;
    short hasLayers = 0;
    // One per gate-table layer when hasLayers is 1.
    std::vector<LayerBits> layers;

    bool operator==(const RoadEntry& other) const = default;

    void Write(qlr::IFFOutput& output) const;
    // layerCount: the graph's gate-table layers.
    bool Read(NavGraphReader& input, unsigned layerCount);
};
