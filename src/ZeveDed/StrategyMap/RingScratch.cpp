#include "ZeveDed/StrategyMap/RingScratch.h"

#include <cstddef>

#include "ZeveDed/StrategyMap/StrategyGeometry.h"

namespace strategymap {

RingScratch::RingScratch(std::uint32_t vertexCount, std::uint32_t indexCount)
    : m_vertices(vertexCount), m_indices(indexCount)
{
    SetBuffers(m_desc, m_vertices.data(), VStrategyObject::VertexStride, m_indices.data());
    m_desc.normalOffset = offsetof(VStrategyObject::Vertex, normal);
    m_desc.texCoordOffset = offsetof(VStrategyObject::Vertex, u);
    m_desc.flags = qlr::MeshBuilderDesc::FLAG_TEXCOORDS;
    m_desc.vertexEnd = m_desc.vertexWrite;
    m_desc.indexEnd = m_desc.indexWrite;
    SetCounts(m_desc, 0, 0, 0);
}

bool RingScratch::AppendCircle(float outer, float inner, std::uint32_t segments)
{
    qlr::MeshBuilderDesc need = m_desc;
    qlr::MeshBuilder::GetCircleDesc(segments, need);
    return Append(need, outer, inner, nullptr, segments);
}

bool RingScratch::AppendArc(float outer, float inner, float from, float to, std::uint32_t segments)
{
    qlr::MeshBuilderDesc need = m_desc;
    qlr::MeshBuilder::GetCircleArcDesc(segments, need);
    const float arc[2] = {from, to};
    return Append(need, outer, inner, arc, segments);
}

bool RingScratch::Append(const qlr::MeshBuilderDesc& need, float outer, float inner, const float* arc,
                         std::uint32_t segments)
{
    if (need.vertexCount == 0 || outer == 0.0f || m_desc.vertexCount + need.vertexCount > VertexCapacity() ||
        m_desc.indexCount + need.indexCount > IndexCapacity())
        return false;
    qlr::MeshBuilderDesc part = BeginPart(m_desc);
    const qlr::uint written = arc ? qlr::MeshBuilder::GenerateCircleArc(outer, inner, arc[0], arc[1], segments, part)
                                  : qlr::MeshBuilder::GenerateCircle(outer, inner, segments, part);
    if (written == 0)
        return false;
    // The ring generators leave the counts and the write positions.
    SetCounts(part, need.vertexCount, need.indexCount, need.triangleCount);
    part.vertexWrite = part.vertexEnd;
    part.indexWrite = part.indexEnd;
    MergePart(m_desc, part, true);
    m_desc.vertexEnd = part.vertexEnd;
    m_desc.indexEnd = part.indexEnd;
    return true;
}

} // namespace strategymap
