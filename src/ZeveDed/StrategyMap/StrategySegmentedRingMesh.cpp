#include "ZeveDed/StrategyMap/StrategySegmentedRingMesh.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "ZeveDed/StrategyMap/DisplayUtilities.h"
#include "ZeveDed/StrategyMap/RingScratch.h"
#include "math/qlr_meshbuilder.h"

namespace strategymap {

namespace {

constexpr float kRadians = std::numbers::pi_v<float> / 180.0f;

} // namespace

void StrategySegmentedRingMesh::SetRing(qlr::Entity* entity, float radius, float width, float gap, float density,
                                        bool force)
{
    if (!force && radius == m_radius && width == m_width && gap == m_gap && density == m_density)
        return;
    m_radius = radius;
    m_width = width;
    m_gap = gap;
    m_density = density;

    const float outer = radius + width;
    // A ring as wide as its radius keeps an inner edge, as the full ring does.
    const float inner = radius - width > 0.0f ? radius - width : 1.0f;
    const float h = std::clamp(gap * 0.5f, 0.0f, MaxHalfGap);
    m_halfGap = h;
    const std::uint32_t s = SegmentCount(360.0f, 8.0f * density);
    const std::uint32_t s2 = std::max<std::uint32_t>(2, s / 2);
    const std::uint32_t s4 = std::max<std::uint32_t>(2, s / 4);

    // Room for s + 10 arc segments holds every style's arcs.
    qlr::MeshBuilderDesc room;
    qlr::MeshBuilder::GetCircleArcDesc(s + 10, room);
    RingScratch scratch(room.vertexCount, room.indexCount);
    auto arc = [&](float from, float to, std::uint32_t segments) {
        scratch.AppendArc(outer, inner, from * kRadians, to * kRadians, segments);
    };
    switch (m_style) {
    case 0:
        scratch.AppendCircle(outer, inner, s);
        break;
    case 1:
        arc(180.0f + h, 540.0f - h, s);
        break;
    case 2:
        arc(h, 180.0f - h, s2);
        arc(180.0f + h, 360.0f - h, s2);
        break;
    case 3:
        arc(h, 90.0f - h, s4);
        arc(90.0f + h, 180.0f - h, s4);
        arc(180.0f + h, 360.0f - h, s2);
        break;
    case 4:
        arc(h, 90.0f - h, s4);
        arc(90.0f + h, 180.0f - h, s4);
        arc(180.0f + h, 270.0f - h, s4);
        arc(270.0f + h, 360.0f - h, s4);
        break;
    case 5:
        arc(90.0f + h, 450.0f - h, s);
        break;
    case 6:
        arc(h, 360.0f - h, s);
        break;
    default:
        break;
    }
    const qlr::MeshBuilderDesc& desc = scratch.Desc();

    m_geometry = Geometry{desc.vertexCount, desc.triangleCount};
    m_draw = desc.triangleCount > 0 && SetBufferSizes(room.vertexCount, room.indexCount) &&
             UploadGeometry(GetVertexBuffer(), scratch.Vertices(), desc.vertexCount, GetIndexBuffer(),
                            scratch.Indices(), desc.indexCount);
    FinishBuild(entity, qlr::AAB(-outer, -outer, -32.0f, outer, outer, 32.0f), outer);
}

qlr::Vector2 StrategySegmentedRingMesh::GetAnchor(int index) const
{
    const float theta = float(index) * 90.0f * kRadians;
    const float r = m_radius - m_width * 0.5f;
    return qlr::Vector2(std::cos(theta) * r, std::sin(theta) * r);
}

} // namespace strategymap
