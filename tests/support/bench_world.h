// A headless world for entity tests: no spatial structure (every query
// answers neutrally), the world base's entity lists, named entities, ticks
// and edit mode, and the debug shapes drawn into it read back.
#pragma once
#include <algorithm>
#include <vector>

#include "../world/plain_world.h"
#include "world/qlr_shapes.h"

class BenchWorld : public qlr::PlainWorld {
public:
    BenchWorld() { SetCurrent(); }
    ~BenchWorld() override
    {
        if (Current() == this)
            MakeCurrent(nullptr);
    }
    BenchWorld(const BenchWorld&) = delete;
    BenchWorld& operator=(const BenchWorld&) = delete;

    // The colours of the debug shapes drawn into the world, sorted.
    std::vector<qlr::uint> ShapeColors() const
    {
        std::vector<qlr::uint> colors;
        const qlr::ShapeCollection* shapes = GetShapeCollection();
        for (qlr::uint i = 0; shapes && i < shapes->GetCapacity(); ++i) {
            if (const qlr::Shape* shape = shapes->GetShape(i))
                colors.push_back(shape->GetColor());
        }
        std::sort(colors.begin(), colors.end());
        return colors;
    }
};
