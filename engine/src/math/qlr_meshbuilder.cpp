#include "math/qlr_meshbuilder.h"

#include <cstring>

namespace qlr {

namespace {

using i64 = long long;

// Stores counts that fit (vertices addressable by 16-bit indices, indices
// in 32 bits); anything else is reported as zeros rather than wrapped.
MeshBuilderDesc& Fill(MeshBuilderDesc& desc, i64 vertices, i64 triangles, i64 indices)
{
    const bool fits = vertices >= 0 && triangles >= 0 && indices >= 0 &&
                      vertices <= i64(MeshBuilder::MAX_VERTICES) && indices <= i64(0xFFFFFFFFu);
    desc.vertexCount = fits ? uint(vertices) : 0;
    desc.triangleCount = fits ? uint(triangles) : 0;
    desc.indexCount = fits ? uint(indices) : 0;
    return desc;
}

MeshBuilderDesc& Fill(MeshBuilderDesc& desc, i64 vertices, i64 triangles)
{
    return Fill(desc, vertices, triangles, 3 * triangles);
}

MeshBuilderDesc& Zero(MeshBuilderDesc& desc)
{
    return Fill(desc, 0, 0, 0);
}

// s = 2^(level - 1); 0 for level 0 and for levels whose counts could not
// be addressed anyway.
i64 LevelSide(uint level)
{
    return level >= 1 && level <= 20 ? i64(1) << (level - 1) : 0;
}

i64 Textured(const MeshBuilderDesc& desc)
{
    return (desc.flags & MeshBuilderDesc::FLAG_TEXCOORDS) ? 1 : 0;
}

// Vertices of one UV hemisphere and its triangle count c.
void HalfSphere(const MeshBuilderDesc& desc, uint segments, uint rings, i64& vertices, i64& triangles)
{
    const i64 a = segments, b = rings, t = Textured(desc);
    // Past this many segments or rings the vertices cannot be addressed (and
    // the products below would overflow).
    if (a > i64(MeshBuilder::MAX_VERTICES) || b > i64(MeshBuilder::MAX_VERTICES)) {
        vertices = triangles = -1;
        return;
    }
    vertices = (b + t) * (a + 1) + (t ? a : 1);
    triangles = a * (2 * b + 2 * t - 1);
}

} // namespace

MeshBuilderDesc& MeshBuilder::GetSphereDesc(uint segments, uint rings, MeshBuilderDesc& desc)
{
    i64 v, c;
    HalfSphere(desc, segments, rings, v, c);
    return Fill(desc, 2 * v, 2 * c);
}

MeshBuilderDesc& MeshBuilder::GetHalfSphereDesc(uint segments, uint rings, MeshBuilderDesc& desc)
{
    i64 v, c;
    HalfSphere(desc, segments, rings, v, c);
    return Fill(desc, v, c);
}

MeshBuilderDesc& MeshBuilder::GetGeoSphereDesc(uint level, MeshBuilderDesc& desc)
{
    const i64 s = LevelSide(level);
    return s ? Fill(desc, 4 * s * (s + 1) + 2, 8 * s * s) : Zero(desc);
}

MeshBuilderDesc& MeshBuilder::GetGeoSphereTexturedDesc(uint level, MeshBuilderDesc& desc)
{
    const i64 s = LevelSide(level);
    return s ? Fill(desc, 2 * s * (2 * s + 3) + 146, 8 * s * s + 96) : Zero(desc);
}

MeshBuilderDesc& MeshBuilder::GetHalfGeoSphereDesc(uint level, MeshBuilderDesc& desc)
{
    const i64 s = LevelSide(level);
    return s ? Fill(desc, 2 * s * (s + 1) + 1, 4 * s * s) : Zero(desc);
}

MeshBuilderDesc& MeshBuilder::GetHalfGeoSphereTexturedDesc(uint level, MeshBuilderDesc& desc)
{
    const i64 s = LevelSide(level);
    return s ? Fill(desc, s * (2 * s + 3) + 73, 4 * s * s + 48) : Zero(desc);
}

MeshBuilderDesc& MeshBuilder::GetHalfGeoSphereClosedDesc(uint level, MeshBuilderDesc& desc)
{
    const i64 s = LevelSide(level);
    return s ? Fill(desc, s * (2 * s + 3), 4 * s * (s + 1) - 2) : Zero(desc);
}

MeshBuilderDesc& MeshBuilder::GetCircleDesc(uint segments, MeshBuilderDesc& desc)
{
    const i64 a = segments;
    return a >= 3 ? Fill(desc, 2 * a + 2, 2 * a) : Zero(desc);
}

MeshBuilderDesc& MeshBuilder::GetCircleVerticesDesc(uint segments, MeshBuilderDesc& desc)
{
    const i64 a = segments;
    return a >= 3 ? Fill(desc, a + 1, 0) : Zero(desc);
}

MeshBuilderDesc& MeshBuilder::GetCircleArcDesc(uint segments, MeshBuilderDesc& desc)
{
    const i64 a = segments;
    return a >= 1 ? Fill(desc, 2 * a + 2, 2 * a) : Zero(desc);
}

MeshBuilderDesc& MeshBuilder::GetCircleArcVerticesDesc(uint segments, MeshBuilderDesc& desc)
{
    const i64 a = segments;
    return a >= 1 ? Fill(desc, a + 1, 0) : Zero(desc);
}

MeshBuilderDesc& MeshBuilder::GetDiskDesc(uint segments, MeshBuilderDesc& desc)
{
    const i64 a = segments;
    return a >= 3 ? Fill(desc, a + 1, a - 2) : Zero(desc);
}

MeshBuilderDesc& MeshBuilder::GetPyramideDesc(MeshBuilderDesc& desc)
{
    return Fill(desc, 6, 6);
}

MeshBuilderDesc& MeshBuilder::GetPyramideDesc(uint sides, MeshBuilderDesc& desc)
{
    const i64 a = sides;
    return a >= 1 ? Fill(desc, a + 2, 2 * a - 2) : Zero(desc);
}

MeshBuilderDesc& MeshBuilder::GetDiamondDesc(MeshBuilderDesc& desc)
{
    return Fill(desc, 7, 8);
}

MeshBuilderDesc& MeshBuilder::GetDiamondDesc(uint sides, MeshBuilderDesc& desc)
{
    const i64 a = sides;
    return Fill(desc, a + 3, 2 * a);
}

// Two rings of 4s + 1 vertices and the two cap centres; a side strip of 8s
// triangles and a fan of 4s - 1 triangles on each cap.
MeshBuilderDesc& MeshBuilder::GetCylinderDesc(uint level, MeshBuilderDesc& desc)
{
    const i64 s = LevelSide(level);
    return s ? Fill(desc, 8 * s + 2, 16 * s - 2) : Zero(desc);
}

// The vertices of a geodesic sphere of that level (8s² triangles) and a
// side strip of 8s triangles joining its halves.
MeshBuilderDesc& MeshBuilder::GetCapsuleDesc(uint level, MeshBuilderDesc& desc)
{
    const i64 s = LevelSide(level);
    return s ? Fill(desc, 4 * s * (s + 1) + 2, 8 * s * s + 8 * s) : Zero(desc);
}

// ---- Boxes -------------------------------------------------------------------------------

const Vector3 MeshBuilder::m_vUnitBoxVert[8] = {
    Vector3(-0.5f, -0.5f, -0.5f), Vector3(0.5f, -0.5f, -0.5f), Vector3(0.5f, 0.5f, -0.5f),
    Vector3(-0.5f, 0.5f, -0.5f),  Vector3(-0.5f, -0.5f, 0.5f), Vector3(0.5f, -0.5f, 0.5f),
    Vector3(0.5f, 0.5f, 0.5f),    Vector3(-0.5f, 0.5f, 0.5f),
};

const ushort MeshBuilder::m_iUnitBoxInd[36] = {
    0, 4, 5, 0, 5, 1, 1, 5, 6, 1, 6, 2, 2, 6, 7, 2, 7, 3, 3, 7, 4, 3, 4, 0, 4, 7, 6, 4, 6, 5, 3, 0, 2, 0, 1, 2,
};

const ushort MeshBuilder::m_iUnitBoxIndQuad[24] = {
    0, 4, 5, 1, 1, 5, 6, 2, 6, 7, 3, 2, 7, 4, 0, 3, 7, 6, 5, 4, 0, 1, 2, 3,
};

namespace {

// The unit box scaled, indexed by the table or unindexed (see BoxTriangle).
uint MbWriteBox(const Vector3& size, const ushort* table, uint tableSize, uint primitives, MeshBuilderDesc& desc)
{
    auto* out = static_cast<uchar*>(desc.vertexWrite);
    auto put = [&](const Vector3& corner) {
        const float p[3] = {corner.x * size.x, corner.y * size.y, corner.z * size.z};
        std::memcpy(out, p, sizeof p);
        out += desc.vertexStride;
    };
    uint vertices;
    if (desc.indexWrite) {
        for (const Vector3& corner : MeshBuilder::m_vUnitBoxVert)
            put(corner);
        std::memcpy(desc.indexWrite, table, tableSize * sizeof(ushort));
        desc.indexEnd = desc.indexWrite + tableSize;
        desc.indexCount = tableSize;
        vertices = 8;
    } else {
        for (uint i = 0; i < tableSize; ++i)
            put(MeshBuilder::m_vUnitBoxVert[table[i]]);
        desc.indexEnd = desc.indexWrite;
        desc.indexCount = 0;
        vertices = tableSize;
    }
    desc.vertexEnd = out;
    desc.vertexCount = vertices;
    desc.triangleCount = primitives;
    return vertices;
}

} // namespace

uint MeshBuilder::BoxTriangle(const Vector3& size, MeshBuilderDesc& desc)
{
    return MbWriteBox(size, m_iUnitBoxInd, 36, 12, desc);
}

uint MeshBuilder::BoxTriangle(float size, MeshBuilderDesc& desc)
{
    return BoxTriangle(Vector3(size, size, size), desc);
}

uint MeshBuilder::BoxQuad(const Vector3& size, MeshBuilderDesc& desc)
{
    return MbWriteBox(size, m_iUnitBoxIndQuad, 24, 6, desc);
}

uint MeshBuilder::BoxQuad(float size, MeshBuilderDesc& desc)
{
    return BoxQuad(Vector3(size, size, size), desc);
}

} // namespace qlr
