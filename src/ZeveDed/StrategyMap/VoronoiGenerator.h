// The Voronoi diagram of the strategic map's sea: one cell per site (in the
// order the sites were given), the triangles between the sites, the
// diagram's bounds, and the walk from cell to cell towards a point. The
// strategy layer's generator implements it; the game's set-up chooses the
// maker of new generators.
#pragma once

#include <cmath>
#include <memory>
#include <vector>

#include "math/qlr_vector.h"

class VoronoiGenerator {
public:
    // The options of a run as the strategic map passes them: the Delaunay
    // triangles made or not, the margin by which the sites' rectangle is
    // widened on every side, and the least distance between two sites for
    // the edge between them to be kept (none at 0).
    struct Options {
        bool triangles = true;
        float margin = 32000.0f;
        float minSiteDistance = 0.0f;
        bool operator==(const Options&) const = default;
    };
    // A triangle of three sites (cell indices) and its corners.
    struct Triangle {
        int cells[3] = {-1, -1, -1};
        qlr::Vector2 corners[3] = {qlr::Vector2(0.0f), qlr::Vector2(0.0f), qlr::Vector2(0.0f)};
    };

    virtual ~VoronoiGenerator() = default;

    // Builds the diagram of the sites; the one before is dropped. False,
    // with no diagram, for no sites or a site that is not a finite point.
    virtual bool Run(const std::vector<qlr::Vector2>& sites, const Options& options) = 0;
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

    // The barycentric weights of p in the triangle a, b, c: the areas of
    // the triangles (p, b, c), (p, c, a) and (p, a, b) over the whole's
    // area; (1, 0, 0) for a triangle of no area.
    static void TriangleWeights(const qlr::Vector2& a, const qlr::Vector2& b, const qlr::Vector2& c,
                                const qlr::Vector2& p, float weights[3])
    {
        const float area = HalfCross(a, b, c);
        if (area == 0.0f) {
            weights[0] = 1.0f;
            weights[1] = weights[2] = 0.0f;
            return;
        }
        weights[0] = HalfCross(p, b, c) / area;
        weights[1] = HalfCross(p, c, a) / area;
        weights[2] = HalfCross(p, a, b) / area;
    }
    // Inside (or on the border) when the weights add up to 1 within 1e-5.
    static bool PointInTriangle(const float weights[3])
    {
        return weights[0] + weights[1] + weights[2] < 1.00001f;
    }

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
    // |cross(b - a, c - a)| / 2.
    static float HalfCross(const qlr::Vector2& a, const qlr::Vector2& b, const qlr::Vector2& c)
    {
        return std::fabs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) * 0.5f;
    }

    static Maker& ChosenMaker()
    {
        static Maker maker = nullptr;
        return maker;
    }
};
