// The procedural shape builder: the buffers a caller provides for a shape
// (MeshBuilderDesc), the counts each shape needs for a tessellation, so
// that the caller can size its buffers before generating, and the
// generators: boxes, flat circles, rings and arcs, disks, UV and geodesic
// spheres and half spheres (plain, textured and closed), diamonds,
// pyramids, cylinders and capsules. Positions are three floats at the
// start of each vertex; indices are 16-bit and relative to the shape's
// first vertex. All shapes are centred on the origin with z up; angles are
// in radians.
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

    // The unit box: corners at -0.5 and 0.5, its twelve triangles and its
    // six quads.
    static const Vector3 m_vUnitBoxVert[8];
    static const ushort m_iUnitBoxInd[36];
    static const ushort m_iUnitBoxIndQuad[24];

    // The unit box scaled by size (component-wise), written at the
    // descriptor's write positions with its stride. With an index write
    // position: the 8 corners and the 36 indices; without one (null): the
    // corners of each triangle as separate vertices, 36 of them. Fills the
    // counts and the two end positions; answers the vertices written. The
    // caller provides room for them.
    static uint BoxTriangle(const Vector3& size, MeshBuilderDesc& desc);
    static uint BoxTriangle(float size, MeshBuilderDesc& desc);
    // The same with the six quads: 8 corners and 24 indices, or 24
    // vertices without an index write position; 6 primitives.
    static uint BoxQuad(const Vector3& size, MeshBuilderDesc& desc);
    static uint BoxQuad(float size, MeshBuilderDesc& desc);

    // Every generator below writes at the descriptor's write positions and
    // fills its end positions and counts (the two rings excepted, which
    // leave the counts). A shape the matching descriptor function answers
    // zeros for (too few segments, level 0, more vertices than 16-bit
    // indices address) writes nothing and answers 0. The caller provides
    // the room the descriptor function answers.

    // n vertices around the circle from angle 0 and a closing copy of the
    // first: positions, with flag 2 the extrusion vectors (unit direction
    // times extrusion) and with flag 1 the texture coordinates (k / n, 0),
    // the closing vertex (1, 0). Answers n + 1.
    static uint GenerateCircleVertices(float radius, uint segments, MeshBuilderDesc& desc, float extrusion);
    // n + 1 vertices from the start angle, the last exactly at the end
    // angle; fields as for the circle. Answers n + 1.
    static uint GenerateCircleArcVertices(float radius, float startAngle, float endAngle, uint segments,
                                          MeshBuilderDesc& desc, float extrusion);
    // A flat ring of two rows of n + 1 vertices (the inner row v = 1) and
    // 2n triangles; with flag 2 both rows lie on the middle radius with
    // opposite extrusion vectors of half the ring's width. Leaves the count
    // fields and answers the index count 6n.
    static uint GenerateCircle(float outerRadius, float innerRadius, uint segments, MeshBuilderDesc& desc);
    static uint GenerateCircleArc(float outerRadius, float innerRadius, float startAngle, float endAngle,
                                  uint segments, MeshBuilderDesc& desc);
    // The circle's vertices and a fan of n - 2 triangles facing up or down;
    // reports (and answers) n vertices, the closing one written but unused.
    static uint Disk(float radius, uint segments, bool up, MeshBuilderDesc& desc);

    // UV spheres of n slices and s stacks (truncated to whole numbers): the
    // rings from the equator, then the pole (n pole vertices with flag 1,
    // which also writes texture coordinates; flag 2 writes unit normals).
    // The sphere is the upper half and the lower half after it, the lower
    // half with positions only. Answer the vertices written.
    static uint Sphere(float radius, float slices, float stacks, MeshBuilderDesc& desc);
    static uint HalfSphereUp(float radius, float slices, float stacks, MeshBuilderDesc& desc);
    static uint HalfSphereBottom(float radius, float slices, float stacks, MeshBuilderDesc& desc);

    // Geodesic spheres of level L (2^(L-1) rings a half; level 0 gives
    // nothing): positions only. Answer the vertices written.
    static uint GeoSphere(float radius, uint level, MeshBuilderDesc& desc);
    static uint HalfGeoSphereUp(float radius, uint level, MeshBuilderDesc& desc);
    static uint HalfGeoSphereBottom(float radius, uint level, MeshBuilderDesc& desc);
    // The same rings, each closed by a seam vertex (u = 1), with texture
    // coordinates at the given byte offset: u along the ring, v = 1 - sin
    // of the latitude, the pole (1, 0). Answer the vertices written (the
    // descriptor functions answer more).
    static uint GeoSphereTextured(float radius, uint level, uint texCoordOffset, MeshBuilderDesc& desc);
    static uint HalfGeoSphereUpTextured(float radius, uint level, uint texCoordOffset, MeshBuilderDesc& desc);
    static uint HalfGeoSphereBottomTextured(float radius, uint level, uint texCoordOffset, MeshBuilderDesc& desc);
    // The upper half closed by a downward fan over its equator.
    static uint HalfGeoSphereUpClosed(float radius, uint level, MeshBuilderDesc& desc);

    // A double pyramid over an n-gon of radius size / 2 (n + 3 vertices,
    // answers n + 2), or over the square (7 vertices, answers 7).
    static uint Diamond(float size, uint sides, MeshBuilderDesc& desc);
    static uint Diamond(float size, MeshBuilderDesc& desc);
    // A pyramid over an n-gon whose inscribed radius is size / 2, with its
    // base (n + 2 vertices, answers n + 1), or over the square (6, answers
    // 6).
    static uint Pyramide(float size, uint sides, MeshBuilderDesc& desc);
    static uint Pyramide(float size, MeshBuilderDesc& desc);
    // Closed cylinder and capsule of level L (4 * 2^(L-1) segments around);
    // the counts are in the descriptor (they equal GetCylinderDesc and
    // GetCapsuleDesc); both answer 0.
    static uint Cylinder(float radius, float height, uint level, MeshBuilderDesc& desc);
    static uint Capsule(float radius, float height, uint level, MeshBuilderDesc& desc);

protected:
    // The 6n indices of a ring of two rows of n + 1 vertices at the index
    // write position; sets the index end and answers 6n.
    static uint CreateArcTriangles(uint segments, MeshBuilderDesc& desc);
    // 4 * 2^(L-1) + 1 positions around the circle at z = 0, the last a copy
    // of the first; sets the vertex end and answers the count.
    static uint GenerateCircleSubDiv(float radius, uint level, MeshBuilderDesc& desc);
    // The upward or downward fan over the n vertices from first; sets
    // the index end and answers the index count 3(n - 2).
    static uint GenerateUpDiskIndices(uint first, uint segments, MeshBuilderDesc& desc);
    static uint GenerateBottomDiskIndices(uint first, uint segments, MeshBuilderDesc& desc);
};

} // namespace qlr
