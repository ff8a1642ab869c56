#include "ZeveDed/StrategyMap/StrategyRingMesh.h"

#include "ZeveDed/StrategyMap/DisplayUtilities.h"
#include "ZeveDed/StrategyMap/RingScratch.h"
#include "math/qlr_meshbuilder.h"

namespace strategymap {

void StrategyRingMesh::SetRing(qlr::Entity* entity, float radius, float width, float density, bool force)
{
    if (!force && radius == m_radius && width == m_width && density == m_density)
        return;
    m_radius = radius;
    m_width = width;
    m_density = density;

    const std::uint32_t segments = SegmentCount(360.0f, 4.0f * density);
    qlr::MeshBuilderDesc need;
    qlr::MeshBuilder::GetCircleDesc(segments, need);
    const float inner = radius - width > 0.0f ? radius - width : 1.0f;
    RingScratch scratch(need.vertexCount, need.indexCount);
    scratch.AppendCircle(radius, inner, segments);
    const qlr::MeshBuilderDesc& desc = scratch.Desc();

    m_geometry = Geometry{desc.vertexCount, desc.triangleCount};
    m_draw = desc.triangleCount > 0 && SetBufferSizes(desc.vertexCount, desc.indexCount) &&
             UploadGeometry(GetVertexBuffer(), scratch.Vertices(), desc.vertexCount, GetIndexBuffer(),
                            scratch.Indices(), desc.indexCount);
    FinishBuild(entity, qlr::AAB(-radius, -radius, -32.0f, radius, radius, 32.0f), radius);
}

} // namespace strategymap
