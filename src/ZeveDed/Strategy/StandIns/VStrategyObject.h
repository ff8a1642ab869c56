// The strategic map's custom visual object until the strategy layer lands,
// the least its grid needs: a material named at construction (held and
// loaded), a vertex and an index buffer made for a vertex count (kept while
// the count stays), the geometry record of what to draw, the primitive type
// (4, a triangle list, unless the object says otherwise), the bounding box
// of the visual object and a built flag. Vertices are 32 bytes: position,
// normal, texture coordinate.
#pragma once

#include <cstdint>
#include <string>

#include "materials/qlr_sharedref.h"
#include "math/qlr_vector.h"
#include "resources/qlr_vobject.h"

namespace qlr {
class Material;
}

class VStrategyObject : public qlr::VObject {
public:
    struct Vertex {
        qlr::Vector3 position;
        qlr::Vector3 normal;
        float u;
        float v;
    };
    static constexpr std::uint32_t VertexBytes = 32;
    static constexpr std::uint32_t TriangleList = 4;
    // What to draw: vertices from the start, and the primitives they make.
    struct Geometry {
        std::uint32_t vertexCount = 0;
        std::uint32_t start = 0;
        std::uint32_t primitiveCount = 0;
    };

    // The material of that name from the material system (none without
    // one, or when it has no such material), loaded while held.
    explicit VStrategyObject(const char* materialName);
    ~VStrategyObject() override;
    VStrategyObject(const VStrategyObject&) = delete;
    VStrategyObject& operator=(const VStrategyObject&) = delete;

    // Makes both buffers anew for the count on the current renderer, unless
    // they are there for that count already; false when none could be made
    // (no renderer, a count of 0 or a refused buffer), the old ones gone.
    bool CreateBuffers(std::uint32_t vertexCount);

    const std::string& GetMaterialName() const { return m_materialName; }
    qlr::Material* GetDrawMaterial() const { return m_material; }
    qlr::VertexBuffer* GetVertexBuffer() const { return m_vertices; }
    qlr::IndexBuffer* GetIndexBuffer() const { return m_indices; }
    const Geometry& GetGeometryRecord() const { return m_geometry; }
    std::uint32_t GetPrimitiveType() const { return m_primitiveType; }
    bool IsBuilt() const { return m_built; }

protected:
    Geometry m_geometry;
    std::uint32_t m_primitiveType = TriangleList;
    bool m_built = false;

private:
    std::string m_materialName;
    qlr::Material* m_material = nullptr;
    qlr::SharedRef<qlr::VertexBuffer> m_vertices;
    qlr::SharedRef<qlr::IndexBuffer> m_indices;
    std::uint32_t m_bufferCount = 0;
};

static_assert(sizeof(VStrategyObject::Vertex) == VStrategyObject::VertexBytes);
