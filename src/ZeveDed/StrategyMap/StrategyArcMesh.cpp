#include "ZeveDed/StrategyMap/StrategyArcMesh.h"

#include <cmath>
#include <numbers>

#include "ZeveDed/StrategyMap/DisplayUtilities.h"
#include "ZeveDed/StrategyMap/RingScratch.h"
#include "math/qlr_meshbuilder.h"

namespace strategymap {

void StrategyArcMesh::SetArc(qlr::Entity* entity, float radius, float width, float fromAngle, float toAngle,
                             float density, bool force)
{
    if (!force && radius == m_radius && width == m_width && fromAngle == m_from && toAngle == m_to &&
        density == m_density)
        return;
    m_radius = radius;
    m_width = width;
    m_from = fromAngle;
    m_to = toAngle;
    m_density = density;

    constexpr float radians = std::numbers::pi_v<float> / 180.0f;
    const std::uint32_t segments = SegmentCount(std::fabs(fromAngle - toAngle), 4.0f * density);
    const float outer = radius + width;
    const float inner = radius - width > 0.0f ? radius - width : 1.0f;
    qlr::MeshBuilderDesc need;
    qlr::MeshBuilder::GetCircleArcDesc(segments, need);
    RingScratch scratch(need.vertexCount, need.indexCount);
    scratch.AppendArc(outer, inner, fromAngle * radians, toAngle * radians, segments);
    const qlr::MeshBuilderDesc& desc = scratch.Desc();

    m_geometry = Geometry{desc.vertexCount, desc.triangleCount};
    m_draw = desc.triangleCount > 0 && SetBufferSizes(desc.vertexCount, desc.indexCount) &&
             UploadGeometry(GetVertexBuffer(), scratch.Vertices(), desc.vertexCount, GetIndexBuffer(),
                            scratch.Indices(), desc.indexCount);
    FinishBuild(entity, qlr::AAB(-outer, -outer, -32.0f, outer, outer, 32.0f), outer);
}

} // namespace strategymap
