// The strategic grid of a world's key points, as the game's AI places its
// units on it: one cell per key point (in the order the points were given)
// and the cell nearest to a point of the plane. The strategy layer's
// diagram implements it; the game's set-up chooses the maker.
#pragma once

#include <memory>
#include <vector>

#include "math/qlr_vector.h"

class KeyPointGrid {
public:
    virtual ~KeyPointGrid() = default;
    // The cell nearest to the point, searched from the start cell (-1: no
    // start); -1 when the point lies outside the grid.
    virtual int FindNearestCell(const qlr::Vector2& point, int start) = 0;

    // New grids over the points come from the maker chosen (none: no grid).
    using Maker = std::unique_ptr<KeyPointGrid> (*)(const std::vector<qlr::Vector2>& points);
    static void ChooseMaker(Maker maker) { ChosenMaker() = maker; }
    static std::unique_ptr<KeyPointGrid> Make(const std::vector<qlr::Vector2>& points)
    {
        Maker maker = ChosenMaker();
        return maker ? maker(points) : nullptr;
    }

private:
    static Maker& ChosenMaker()
    {
        static Maker maker = nullptr;
        return maker;
    }
};
