// The procedural shape builder: the buffers a caller provides for a shape
// (MeshBuilderDesc), the counts each shape needs for a tessellation, so
// that the caller can size its buffers before generating, and the boxes.
// Positions are three floats at the start of each vertex; indices are
// 16-bit and relative to the shape's first vertex.
#pragma once

#include "common/qlr_memoryallocator.h"
#include "math/qlr_vector.h"

namespace qlr {

struct MeshBuilderDesc {
    enum : uchar {
        FLAG_TEXCOORDS = 1, // write texture coordinates (textured layouts)
        FLAG_NORMALS = 2,   // write normals or extrusion vectors
    };
    uint vertexStride = 0;
    uint texCoordOffset = 0;
    uint normalOffset = 0;
    uchar flags = 0;
    uint vertexCount = 0;
    uint indexCount = 0;
    uint triangleCount = 0;
    void* vertexStart = nullptr;
    ushort* indexStart = nullptr;
    void* vertexWrite = nullptr;
    ushort* indexWrite = nullptr;
    void* vertexEnd = nullptr;
    ushort* indexEnd = nullptr;
};

// Every getter fills the three counts of the descriptor (nothing else) and
// answers it. Shapes that cannot be built (too few segments, level 0,
// counts past 32 bits or past what 16-bit indices address) report zeros.
class QLR_API MeshBuilder {
public:
    QLR_MEMORY_OPERATORS
    MeshBuilder() = default;
    MeshBuilder(const MeshBuilder&) = default;
    // Holds no state: assigning changes nothing.
    MeshBuilder& operator=(const MeshBuilder&) { return *this; }

    // The most vertices 16-bit indices address.
    static constexpr unsigned long long MAX_VERTICES = 65536;

    static MeshBuilderDesc& GetSphereDesc(uint segments, uint rings, MeshBuilderDesc& desc);
    static MeshBuilderDesc& GetHalfSphereDesc(uint segments, uint rings, MeshBuilderDesc& desc);
    static MeshBuilderDesc& GetGeoSphereDesc(uint level, MeshBuilderDesc& desc);
    static MeshBuilderDesc& GetGeoSphereTexturedDesc(uint level, MeshBuilderDesc& desc);
    static MeshBuilderDesc& GetHalfGeoSphereDesc(uint level, MeshBuilderDesc& desc);
    static MeshBuilderDesc& GetHalfGeoSphereTexturedDesc(uint level, MeshBuilderDesc& desc);
    static MeshBuilderDesc& GetHalfGeoSphereClosedDesc(uint level, MeshBuilderDesc& desc);
    static MeshBuilderDesc& GetCircleDesc(uint segments, MeshBuilderDesc& desc);
    static MeshBuilderDesc& GetCircleVerticesDesc(uint segments, MeshBuilderDesc& desc);
    static MeshBuilderDesc& GetCircleArcDesc(uint segments, MeshBuilderDesc& desc);
    static MeshBuilderDesc& GetCircleArcVerticesDesc(uint segments, MeshBuilderDesc& desc);
    static MeshBuilderDesc& GetDiskDesc(uint segments, MeshBuilderDesc& desc);
    static MeshBuilderDesc& GetPyramideDesc(MeshBuilderDesc& desc);
    static MeshBuilderDesc& GetPyramideDesc(uint sides, MeshBuilderDesc& desc);
    static MeshBuilderDesc& GetDiamondDesc(MeshBuilderDesc& desc);
    static MeshBuilderDesc& GetDiamondDesc(uint sides, MeshBuilderDesc& desc);
    // What the cylinder and capsule generators write at that level.
    static MeshBuilderDesc& GetCylinderDesc(uint level, MeshBuilderDesc& desc);
    static MeshBuilderDesc& GetCapsuleDesc(uint level, MeshBuilderDesc& desc);

    // The unit box: corners at -0.5 and 0.5, and its twelve triangles.
    static const Vector3 m_vUnitBoxVert[8];
    static const ushort m_iUnitBoxInd[36];

    // The unit box scaled by size (component-wise), written at the
    // descriptor's write positions with its stride. With an index write
    // position: the 8 corners and the 36 indices; without one (null): the
    // corners of each triangle as separate vertices, 36 of them. Fills the
    // counts and the two end positions; answers the vertices written. The
    // caller provides room for them.
    static uint BoxTriangle(const Vector3& size, MeshBuilderDesc& desc);
    static uint BoxTriangle(float size, MeshBuilderDesc& desc);
};

} // namespace qlr
