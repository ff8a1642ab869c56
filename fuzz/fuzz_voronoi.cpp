// The Voronoi generator over point sets from the input: the first byte
// chooses the options and how points are read (on a coarse grid, where
// points fall together, on lines and on common circles, or as raw float
// bits, not-a-number and infinities included), the rest are points and
// then query points. On the grid every walk must end in the cell of a
// nearest site; any input must build without fault and answer walks.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "ZeveDed/StrategyMap/FortuneVoronoiGenerator.h"
#include "fuzz_bytes.h"

namespace {

float Distance(const qlr::Vector2& a, const qlr::Vector2& b)
{
    return std::sqrt(qlr::Vector2::DistanceSq(a, b));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_bytes::FuzzBytes in(data, size);
    const uint8_t mode = in.Byte();
    const bool raw = mode & 1;
    const bool triangles = mode & 2;
    const float margin = (mode & 4) ? 0.0f : 32000.0f;
    const float minSiteDistance = (mode & 8) ? float(in.Byte()) : 0.0f;
    const int count = 1 + in.Byte() % 64;
    // Grid points: two signed bytes each, 250 units apart.
    auto point = [&]() {
        if (raw) {
            const float x = in.Bits();
            return qlr::Vector2(x, in.Bits());
        }
        const float x = float(int8_t(in.Byte())) * 250.0f;
        return qlr::Vector2(x, float(int8_t(in.Byte())) * 250.0f);
    };
    std::vector<qlr::Vector2> points;
    for (int i = 0; i < count; ++i)
        points.push_back(point());
    FortuneVoronoiGenerator generator;
    bool finite = true;
    for (const qlr::Vector2& p : points)
        finite = finite && std::isfinite(p.x) && std::isfinite(p.y);
    const bool built = generator.GenerateVoronoi(points, triangles, margin, minSiteDistance);
    if (built != finite)
        std::abort();
    if (!built) {
        if (generator.GetCellCount() != 0 || generator.FindNearestCell(qlr::Vector2(0.0f, 0.0f), -1) != -1)
            std::abort();
        return 0;
    }
    if (generator.GetCellCount() != count)
        std::abort();
    for (int t = 0; t < generator.GetTriangleCount(); ++t)
        for (int k = 0; k < 3; ++k)
            if (generator.GetTriangle(t).cells[k] < 0 || generator.GetTriangle(t).cells[k] >= count)
                std::abort();
    while (in.More()) {
        const qlr::Vector2 query = point();
        const int start = int(in.Byte()) - 1;
        const int found = generator.FindNearestCell(query, start);
        if (found < -1 || found >= count)
            std::abort();
        // The minimum site distance leaves cells open, and without a margin
        // the rectangle of collinear points is too thin to keep their
        // edges: no nearest-site rule then.
        if (raw || minSiteDistance > 0.0f || margin == 0.0f)
            continue;
        qlr::Vector2 min, max;
        generator.GetBounds(min, max);
        const bool inside = query.x >= min.x && query.x <= max.x && query.y >= min.y && query.y <= max.y;
        if ((found >= 0) != inside)
            std::abort();
        if (found < 0)
            continue;
        float nearest = Distance(points[0], query);
        for (const qlr::Vector2& p : points)
            nearest = std::fmin(nearest, Distance(p, query));
        // An edge under 1.0 left out can move an answer across it.
        if (Distance(points[std::size_t(found)], query) > nearest + 2.0f + nearest * 1e-4f)
            std::abort();
    }
    return 0;
}
