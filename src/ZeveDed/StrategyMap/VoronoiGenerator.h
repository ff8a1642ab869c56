// The Voronoi diagram of the strategic map's sea: one cell per site (in the
// order the sites were given), the triangles between the sites, the
// diagram's bounds, and the walk from cell to cell towards a point. The
// strategy layer's generator implements it; the game's set-up chooses the
// maker of new generators.
#pragma once

#include <memory>
#include <vector>

#include "math/qlr_vector.h"

class VoronoiGenerator {
public:
    // The options of a run as the strategic map passes them.
    struct Options {
        int mode = 1;
        float extent = 32000.0f;
        int flags = 0;
        bool operator==(const Options&) const = default;
    };
    // A triangle of three sites (cell indices) and its corners.
    struct Triangle {
        int cells[3] = {-1, -1, -1};
        qlr::Vector2 corners[3] = {qlr::Vector2(0.0f), qlr::Vector2(0.0f), qlr::Vector2(0.0f)};
    };

    virtual ~VoronoiGenerator() = default;

    // Builds the diagram of the sites; the one before is dropped.
    virtual void Run(const std::vector<qlr::Vector2>& sites, const Options& options) = 0;
    virtual int GetCellCount() const = 0;
    // The minimum and maximum corners of the diagram.
    virtual void GetBounds(qlr::Vector2& min, qlr::Vector2& max) const = 0;
    virtual int GetTriangleCount() const = 0;
    virtual const Triangle& GetTriangle(int index) const = 0;
    // Walks from the start cell (-1: the cell the last walk ended in)
    // towards the point, at most one step per cell, and answers the cell
    // that holds it; -1 for a point outside the bounds or when the steps
    // run out. The answer is the next walk's default start.
    virtual int FindCell(int start, const qlr::Vector2& point) = 0;

    // New generators come from the maker chosen (none: no generator).
    using Maker = std::unique_ptr<VoronoiGenerator> (*)();
    static void ChooseMaker(Maker maker) { ChosenMaker() = maker; }
    static Maker GetMaker() { return ChosenMaker(); }
    static std::unique_ptr<VoronoiGenerator> Make()
    {
        Maker maker = ChosenMaker();
        return maker ? maker() : nullptr;
    }

private:
    static Maker& ChosenMaker()
    {
        static Maker maker = nullptr;
        return maker;
    }
};
