// The device buffers every sky item of the dome draws from: a fine sphere
// for the colour dome (positions and coordinates in buffers of their own),
// a textured sphere, a sphere with plane-projected coordinates and a
// flattened half sphere for the layers (sharing one vertex and one index
// buffer, each mesh's indices relative to its own first vertex), and four
// corner numbers for the lightning quads. Unit spheres, z up; the sky
// material scales and places them.
#pragma once
#include "common/qlr_memory.h"

namespace qlr {

class IndexBuffer;
class VertexBuffer;

class QLR_API SkyDomeGeometry {
public:
    QLR_MEMORY_OPERATORS

    // Triangle count, vertex count, base vertex, start index.
    struct Range {
        uint triangles = 0;
        uint vertices = 0;
        uint baseVertex = 0;
        uint startIndex = 0;
    };

    static constexpr uint VERTEX_STRIDE = 20; // position, texture coordinate
    static constexpr uint FINE_VERTICES = 4434;
    static constexpr uint SHARED_VERTICES = 2901;
    static constexpr uint INDICES = 40512;

    SkyDomeGeometry() = default;
    // The buffers are the geometry's own.
    SkyDomeGeometry(const SkyDomeGeometry&) = delete;
    SkyDomeGeometry& operator=(const SkyDomeGeometry&) = delete;
    ~SkyDomeGeometry() { Release(); }

    // Creates and fills the buffers, whether built or not.
    void Build();
    // Builds once.
    void EnsureBuilt();
    // Releases the buffers of a built geometry.
    void Release();
    bool IsBuilt() const { return m_bBuilt; }

    VertexBuffer* GetVertexBuffer() const { return m_pVertexBuffer; }
    VertexBuffer* GetUVBuffer() const { return m_pUVBuffer; }
    VertexBuffer* GetPosBuffer() const { return m_pPosBuffer; }
    IndexBuffer* GetIndexBuffer() const { return m_pIndexBuffer; }
    VertexBuffer* GetLightningBuffer() const { return m_pLightningBuffer; }

    const Range& GetFineSphere() const { return m_Fine; }
    const Range& GetPlanarSphere() const { return m_Planar; }
    const Range& GetTexturedSphere() const { return m_Textured; }
    const Range& GetHalfSphere() const { return m_Half; }

private:
    VertexBuffer* m_pVertexBuffer = nullptr;
    VertexBuffer* m_pUVBuffer = nullptr;
    VertexBuffer* m_pPosBuffer = nullptr;
    IndexBuffer* m_pIndexBuffer = nullptr;
    VertexBuffer* m_pLightningBuffer = nullptr;
    bool m_bBuilt = false;
    Range m_Fine;
    Range m_Planar;
    Range m_Textured;
    Range m_Half;
};

} // namespace qlr
