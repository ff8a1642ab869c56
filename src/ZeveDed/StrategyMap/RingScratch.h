// The scratch memory one build of a ring-shaped mesh writes through the
// engine's mesh builder: room for a number of vertices of the strategic
// map's layout (texture coordinates after the two vectors) and of 16-bit
// indices, zeroed, with a builder descriptor over it.
#pragma once

#include <cstdint>
#include <vector>

#include "ZeveDed/StrategyMap/VStrategyObject.h"
#include "math/qlr_meshbuilder.h"

namespace strategymap {

class RingScratch {
public:
    RingScratch(std::uint32_t vertexCount, std::uint32_t indexCount);

    // A descriptor at the start of the memory, counting nothing.
    qlr::MeshBuilderDesc& Desc() { return m_desc; }
    const VStrategyObject::Vertex* Vertices() const { return m_vertices.data(); }
    VStrategyObject::Vertex* Vertices() { return m_vertices.data(); }
    const std::uint16_t* Indices() const { return m_indices.data(); }
    std::uint32_t VertexCapacity() const { return std::uint32_t(m_vertices.size()); }
    std::uint32_t IndexCapacity() const { return std::uint32_t(m_indices.size()); }

    // One band of the ring generators as a part of the descriptor: the
    // circle band (from == to) or the arc band from `from` to `to`
    // (radians), appended after what is there, its indices moved past the
    // vertices already written. False (nothing appended) when the band has
    // no geometry or would not fit.
    bool AppendCircle(float outer, float inner, std::uint32_t segments);
    bool AppendArc(float outer, float inner, float from, float to, std::uint32_t segments);

private:
    bool Append(const qlr::MeshBuilderDesc& need, float outer, float inner, const float* arc, std::uint32_t segments);

    std::vector<VStrategyObject::Vertex> m_vertices;
    std::vector<std::uint16_t> m_indices;
    qlr::MeshBuilderDesc m_desc;
};

} // namespace strategymap
