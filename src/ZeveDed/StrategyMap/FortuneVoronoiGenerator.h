// The Voronoi diagram of a set of points in the plane, built with Fortune's
// sweep line: one cell per point (in input order) with its edges and the
// half-planes that bound it, the edges clipped to the points' rectangle
// widened by a margin, and on request the Delaunay triangles. A point is
// found in its cell by walking from cell to cell across the half-planes it
// lies outside of.
//
// Geometry is in 32-bit floats. Points given twice share one cell: the
// first of them owns it and the cell records of the others are copies of
// it. A walk remembers where it ended as the default start of the next
// one, so a generator answers walks on one thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ZeveDed/StrategyMap/VoronoiGenerator.h"
#include "math/qlr_vector.h"

class FortuneVoronoiGenerator : public VoronoiGenerator {
public:
    struct OutputEdge {
        qlr::Vector2 p1, p2;
        int siteA = -1, siteB = -1;
    };
    struct CellEdge {
        qlr::Vector2 p1, p2;
        int neighbour = -1;
    };
    // normal · point - offset >= 0 on the cell's side.
    struct HalfPlane {
        qlr::Vector2 normal;
        float offset = 0.0f;
        qlr::Vector2 p1, p2;
        int neighbour = -1;
    };
    struct Cell {
        std::vector<CellEdge> edges;
        std::vector<HalfPlane> halfPlanes;
        qlr::Vector2 site{0.0f, 0.0f};
    };

    static std::unique_ptr<VoronoiGenerator> Make() { return std::make_unique<FortuneVoronoiGenerator>(); }

    FortuneVoronoiGenerator();
    ~FortuneVoronoiGenerator() override;
    FortuneVoronoiGenerator(const FortuneVoronoiGenerator&) = delete;
    FortuneVoronoiGenerator& operator=(const FortuneVoronoiGenerator&) = delete;

    // Builds the diagram (the one before is dropped); false, with empty
    // outputs, for no points or a point that is not finite. An edge between
    // sites closer than the minimum site distance is left out when that
    // distance is above 0.
    bool GenerateVoronoi(const std::vector<qlr::Vector2>& points, bool triangles, float margin,
                         float minSiteDistance);
    // The cell holding the point, walking from the start cell (-1 or past
    // the last: the cell the last walk ended in, else 0); -1 for a point
    // outside the widened rectangle or when n + 1 cells were passed
    // without an answer.
    int FindNearestCell(const qlr::Vector2& point, int start);
    void ClearOutputs();

    const std::vector<OutputEdge>& GetEdges() const { return m_edges; }
    const Cell& GetCell(int index) const { return m_cells[std::size_t(index)]; }
    float GetXMin() const { return m_xmin; }
    float GetXMax() const { return m_xmax; }
    float GetYMin() const { return m_ymin; }
    float GetYMax() const { return m_ymax; }

    // VoronoiGenerator
    bool Run(const std::vector<qlr::Vector2>& sites, const Options& options) override;
    int GetCellCount() const override { return int(m_cells.size()); }
    void GetBounds(qlr::Vector2& min, qlr::Vector2& max) const override;
    int GetTriangleCount() const override { return int(m_triangles.size()); }
    const Triangle& GetTriangle(int index) const override { return m_triangles[std::size_t(index)]; }
    int FindCell(int start, const qlr::Vector2& point) override { return FindNearestCell(point, start); }

private:
    struct Site;
    struct Edge;
    struct HalfEdge;
    class Sweep;

    void EmitEdge(const qlr::Vector2& p1, const qlr::Vector2& p2, int a, int b);
    void BuildHalfPlanes();

    float m_xmin = 0.0f, m_xmax = -1.0f, m_ymin = 0.0f, m_ymax = -1.0f;
    int m_lastCell = -1;
    std::vector<OutputEdge> m_edges;
    std::vector<Cell> m_cells;
    std::vector<Triangle> m_triangles;
    // The cell that answers for each input point: its own index, or that
    // of the first point at the same place.
    std::vector<int> m_owner;
    // The walk's copy of the cells, packed: every cell's half-planes (from
    // m_walkFirst[cell] to m_walkFirst[cell + 1]), each with the site of
    // the neighbour across it, so that a step reads one run of memory.
    struct WalkPlane {
        float nx, ny, offset;
        int neighbour;
        float siteX, siteY;
    };
    std::vector<std::uint32_t> m_walkFirst;
    std::vector<WalkPlane> m_walkPlanes;
};
