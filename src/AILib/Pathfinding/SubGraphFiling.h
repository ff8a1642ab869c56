// Where a container graph files the sub-graphs it attaches, so that
// obstacles added later over a sub-graph's ground reach it: the cells of
// the AI's object index under a box list the record's serial. The AI's
// object index answers it; a graph without one files nothing.
// Called with the container's lock held; the filing takes its own lock
// inside (always the graph's first, the filing's second).
#pragma once

#include <cstdint>

#include "math/qlr_vector.h"

class SubGraphFiling {
public:
    // Lists the serial in every cell the box's ground rectangle meets.
    virtual void FileSubGraph(std::uint32_t recordSerial, const qlr::AAB& bounds) = 0;
    // Takes the serial out of the cells under the box again.
    virtual void UnfileSubGraph(std::uint32_t recordSerial, const qlr::AAB& bounds) = 0;

protected:
    ~SubGraphFiling() = default;
};
