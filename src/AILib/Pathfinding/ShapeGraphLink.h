// That an obstacle shape (by its serial) is stamped into a navigation graph:
// what a graph files in the object index's cells the shape covers, and takes
// out again when it removes the shape.
#pragma once

#include <cstdint>

class NavGraph;

struct ShapeGraphLink {
    std::uint32_t shapeSerial = 0;
    NavGraph* graph = nullptr;

    bool operator==(const ShapeGraphLink& other) const
    {
        return shapeSerial == other.shapeSerial && graph == other.graph;
    }
};
