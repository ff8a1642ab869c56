#include "ZeveDed/StrategyMap/StrategyRangeMaskMesh.h"

#include <cmath>
#include <vector>

#include "ZeveDed/StrategyMap/DisplayUtilities.h"
#include "ZeveDed/StrategyMap/StrategyGeometry.h"
#include "math/qlr_meshbuilder.h"

namespace strategymap {

namespace {

float SignOf(float value)
{
    return value < 0.0f ? -1.0f : 1.0f;
}

} // namespace

void StrategyRangeMaskMesh::SetMask(qlr::Entity* entity, float radius, float halfSize, bool force)
{
    if (!force && std::fabs(radius - m_radius) < 1.0f && halfSize == m_halfSize)
        return;
    m_radius = radius;
    m_halfSize = halfSize;

    // The circle's vertices close their loop: the last is a copy of the
    // first, so the band between circle and square has no open wedge.
    const std::uint32_t segments = SegmentCount(360.0f, 4.0f);
    qlr::MeshBuilderDesc need;
    qlr::MeshBuilder::GetCircleVerticesDesc(segments, need);
    std::vector<Vertex> circle(need.vertexCount);
    qlr::MeshBuilderDesc desc;
    SetBuffers(desc, circle.data(), VertexStride, nullptr);
    const std::uint32_t n = qlr::MeshBuilder::GenerateCircleVertices(radius, segments, desc, 1.0f);

    const std::uint32_t vertexRoom = 2 * n + 4;
    const std::uint32_t indexRoom = 6 * n + 24;
    std::vector<Vertex> vertices;
    std::vector<std::uint16_t> indices;
    vertices.reserve(vertexRoom);
    indices.reserve(indexRoom);
    const float h = halfSize;
    // u and v run over the square (a square of no size maps to 0).
    const float texScale = h != 0.0f ? 0.5f / h : 0.0f;
    auto add = [&](float x, float y) {
        vertices.push_back(Vertex{qlr::Vector3(x, y, 0.0f), qlr::Vector3(0.0f, 0.0f, 0.0f), (x - h) * texScale,
                                  (y - h) * texScale});
        return std::uint16_t(vertices.size() - 1);
    };
    auto triangle = [&](std::uint16_t a, std::uint16_t b, std::uint16_t c) {
        indices.insert(indices.end(), {a, b, c});
    };
    for (std::uint32_t i = 0; i < n; ++i)
        add(circle[i].position.x, circle[i].position.y);
    std::uint16_t previousBorder = 0;
    bool previousSide = false;
    for (std::uint32_t i = 0; i < n; ++i) {
        const float x = circle[i].position.x;
        const float y = circle[i].position.y;
        // The border point straight out from the circle's, on the side of
        // the square the direction meets.
        const bool side = std::fabs(y) < std::fabs(x);
        const std::uint16_t border = side ? add(SignOf(x) * h, y) : add(x, SignOf(y) * h);
        if (i > 0) {
            const auto c = std::uint16_t(i);
            const auto b = std::uint16_t(i - 1);
            triangle(b, previousBorder, border);
            triangle(b, c, border);
            if (side != previousSide) {
                const std::uint16_t corner = add(SignOf(x) * h, SignOf(y) * h);
                triangle(border, previousBorder, corner);
            }
        }
        previousBorder = border;
        previousSide = side;
    }

    const auto vertexCount = std::uint32_t(vertices.size());
    const auto indexCount = std::uint32_t(indices.size());
    m_geometry = Geometry{vertexCount, indexCount / 3};
    m_draw = indexCount > 0 && SetBufferSizes(vertexRoom, indexRoom) &&
             UploadGeometry(GetVertexBuffer(), vertices.data(), vertexCount, GetIndexBuffer(), indices.data(),
                            indexCount);
    FinishBuild(entity, qlr::AAB(-h, -h, -32.0f, h, h, 32.0f), h);
}

} // namespace strategymap
