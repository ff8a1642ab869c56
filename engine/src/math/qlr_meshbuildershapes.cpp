// The mesh builder's generators of circles, rings, disks, spheres,
// geodesic spheres, diamonds, pyramids, cylinders and capsules. Each one
// asks the matching descriptor function first and writes nothing when it
// answers zeros, so a shape never outgrows the room its descriptor sizes.
#include <cmath>
#include <cstring>

#include "math/qlr_meshbuilder.h"

namespace qlr {

namespace {

constexpr float MB_PI = 3.14159265358979323846f;
constexpr float MB_HALF_PI = MB_PI * 0.5f;

// Vertex k of the descriptor's vertex write position.
inline uchar* MbVertex(const MeshBuilderDesc& desc, uint k)
{
    return static_cast<uchar*>(desc.vertexWrite) + size_t(k) * desc.vertexStride;
}

inline void MbPut3(uchar* at, float x, float y, float z)
{
    const float v[3] = {x, y, z};
    std::memcpy(at, v, sizeof v);
}

inline void MbPut2(uchar* at, float u, float v)
{
    const float t[2] = {u, v};
    std::memcpy(at, t, sizeof t);
}

inline void MbPosition(const MeshBuilderDesc& desc, uint k, float x, float y, float z)
{
    MbPut3(MbVertex(desc, k), x, y, z);
}

inline Vector3 MbReadPosition(const MeshBuilderDesc& desc, uint k)
{
    float v[3];
    std::memcpy(v, MbVertex(desc, k), sizeof v);
    return Vector3(v[0], v[1], v[2]);
}

inline bool MbTextured(const MeshBuilderDesc& desc)
{
    return (desc.flags & MeshBuilderDesc::FLAG_TEXCOORDS) != 0;
}

inline bool MbNormals(const MeshBuilderDesc& desc)
{
    return (desc.flags & MeshBuilderDesc::FLAG_NORMALS) != 0;
}

// Writes triangles at the index write position.
struct MbIndexWriter {
    ushort* at;
    uint count = 0;
    explicit MbIndexWriter(ushort* start) : at(start) {}
    void Triangle(uint a, uint b, uint c)
    {
        at[count] = ushort(a);
        at[count + 1] = ushort(b);
        at[count + 2] = ushort(c);
        count += 3;
    }
};

// The part of a composite shape that starts at the ends of what came before.
MeshBuilderDesc MbAfter(const MeshBuilderDesc& desc)
{
    MeshBuilderDesc next = desc;
    next.vertexWrite = desc.vertexEnd;
    next.indexWrite = desc.indexEnd;
    return next;
}

void MbSetCounts(MeshBuilderDesc& desc, uint vertices, uint indices)
{
    desc.vertexCount = vertices;
    desc.indexCount = indices;
    desc.triangleCount = indices / 3;
}

// A float measure of whole segments or stacks; negative and NaN give 0,
// anything past what could be addressed gives a count the descriptor
// functions refuse.
uint MbWholeCount(float value)
{
    if (!(value >= 0.0f))
        return 0;
    return value < 1.0e7f ? uint(value) : 10000000u;
}

// The ring vertices (position and the optional fields) of the circle and
// arc generators: n vertices by incremental rotation from (c0, s0), then
// the closing vertex at (cn, sn).
void MbRingVertices(float radius, float c0, float s0, float step, uint n, float cn, float sn,
                    const MeshBuilderDesc& desc, float extrusion)
{
    const float cs = std::cos(step), sn1 = std::sin(step);
    float c = c0, s = s0;
    const bool normals = MbNormals(desc), textured = MbTextured(desc);
    for (uint k = 0; k <= n; ++k) {
        if (k == n) {
            c = cn;
            s = sn;
        }
        uchar* v = MbVertex(desc, k);
        MbPut3(v, radius * c, radius * s, 0.0f);
        if (normals)
            MbPut3(v + desc.normalOffset, c * extrusion, s * extrusion, 0.0f);
        if (textured)
            MbPut2(v + desc.texCoordOffset, k == n ? 1.0f : float(k) / float(n), 0.0f);
        const float nc = c * cs - s * sn1;
        s = s * cs + c * sn1;
        c = nc;
    }
}

// The second row of a ring: the first row's positions scaled (or kept),
// its extrusion vectors negated (or left), the same u and v = 1.
void MbSecondRow(const MeshBuilderDesc& desc, uint n, float scale, bool extruded)
{
    const uint row = n + 1;
    for (uint k = 0; k < row; ++k) {
        const uchar* from = MbVertex(desc, k);
        uchar* to = MbVertex(desc, row + k);
        float p[3];
        std::memcpy(p, from, sizeof p);
        MbPut3(to, p[0] * scale, p[1] * scale, p[2] * scale);
        if (extruded && MbNormals(desc)) {
            float e[3];
            std::memcpy(e, from + desc.normalOffset, sizeof e);
            MbPut3(to + desc.normalOffset, -e[0], -e[1], -e[2]);
        }
        if (MbTextured(desc)) {
            float t[2];
            std::memcpy(t, from + desc.texCoordOffset, sizeof t);
            MbPut2(to + desc.texCoordOffset, t[0], 1.0f);
        }
    }
}

// The two rows of a flat ring: the first made by `row` (radius, row
// descriptor, extrusion length) on the outer radius, or with flag 2 on the
// middle radius with half the ring's width as extrusion; the second after
// it. Sets the vertex end after both.
template <class Row> void MbRingRows(float outer, float inner, uint n, MeshBuilderDesc& desc, Row row)
{
    const bool extruded = MbNormals(desc);
    MeshBuilderDesc first = desc;
    if (extruded)
        row((outer + inner) * 0.5f, first, (outer - inner) * 0.5f);
    else
        row(outer, first, 1.0f);
    MbSecondRow(desc, n, extruded ? 1.0f : inner / outer, extruded);
    desc.vertexEnd = MbVertex(desc, 2 * (n + 1));
}

// ---- UV half spheres -----------------------------------------------------------------------

struct MbUVHalf {
    bool up;
    bool attributes; // texture coordinates and normals where the flags ask
    uint base;       // added to every index
};

// Writes one UV half sphere (counts as GetHalfSphereDesc); answers the
// vertices and sets the index count in `indices`.
uint MbHalfSphere(float radius, uint n, uint s, const MbUVHalf& half, const MeshBuilderDesc& desc, uint& indices)
{
    const uint t = MbTextured(desc) ? 1 : 0;
    const uint rings = s + t;
    const float zSign = half.up ? 1.0f : -1.0f;
    const bool textured = half.attributes && t;
    const bool normals = half.attributes && MbNormals(desc);
    const float elevationStep = MB_HALF_PI / (float(s) + 0.01f * float(t));
    const float azimuthStep = 2.0f * MB_PI / float(n ? n : 1);
    const float cs = std::cos(azimuthStep), sn = std::sin(azimuthStep);
    uint k = 0;
    for (uint i = 0; i < rings; ++i) {
        const float theta = float(i) * elevationStep;
        const float ct = std::cos(theta), st = std::sin(theta);
        float c = 1.0f, sphi = 0.0f;
        for (uint j = 0; j <= n; ++j, ++k) {
            if (j == n) {
                c = 1.0f;
                sphi = 0.0f;
            }
            uchar* v = MbVertex(desc, k);
            MbPut3(v, radius * ct * c, radius * ct * sphi, zSign * radius * st);
            if (normals)
                MbPut3(v + desc.normalOffset, ct * c, ct * sphi, zSign * st);
            if (textured)
                MbPut2(v + desc.texCoordOffset, float(j) / float(n ? n : 1), 1.0f - st);
            const float nc = c * cs - sphi * sn;
            sphi = sphi * cs + c * sn;
            c = nc;
        }
    }
    const uint pole = k;
    const uint poles = t ? n : 1;
    for (uint j = 0; j < poles; ++j, ++k) {
        uchar* v = MbVertex(desc, k);
        MbPut3(v, 0.0f, 0.0f, zSign * radius);
        if (normals)
            MbPut3(v + desc.normalOffset, 0.0f, 0.0f, zSign);
        if (textured)
            MbPut2(v + desc.texCoordOffset, (float(j) + 0.5f) / float(n ? n : 1), 0.0f);
    }

    MbIndexWriter out(desc.indexWrite);
    const uint b = half.base;
    for (uint i = 0; i < rings; ++i) {
        for (uint j = 0; j < n; ++j) {
            const uint a = b + i * (n + 1) + j;
            if (i + 1 < rings) {
                const uint u = a + n + 1;
                if (half.up) {
                    out.Triangle(a, u, a + 1);
                    out.Triangle(a + 1, u, u + 1);
                } else {
                    out.Triangle(a, a + 1, u);
                    out.Triangle(a + 1, u + 1, u);
                }
            } else {
                const uint p = b + pole + (t ? j : 0);
                if (half.up)
                    out.Triangle(a, p, a + 1);
                else
                    out.Triangle(a, a + 1, p);
            }
        }
    }
    indices = out.count;
    return k;
}

uint MbUVShape(float radius, float slices, float stacks, MeshBuilderDesc& desc, int which)
{
    const uint n = MbWholeCount(slices), s = MbWholeCount(stacks);
    MeshBuilderDesc need = desc;
    if (which == 0)
        MeshBuilder::GetSphereDesc(n, s, need);
    else
        MeshBuilder::GetHalfSphereDesc(n, s, need);
    if (need.vertexCount == 0)
        return 0;
    uint indices = 0;
    uint vertices = MbHalfSphere(radius, n, s, MbUVHalf{which != 2, true, 0}, desc, indices);
    if (which == 0) {
        // The lower half after the upper, positions only.
        MeshBuilderDesc lower = desc;
        lower.vertexWrite = MbVertex(desc, vertices);
        lower.indexWrite = desc.indexWrite + indices;
        uint lowerIndices = 0;
        vertices += MbHalfSphere(radius, n, s, MbUVHalf{false, false, vertices}, lower, lowerIndices);
        indices += lowerIndices;
    }
    desc.vertexEnd = MbVertex(desc, vertices);
    desc.indexEnd = desc.indexWrite + indices;
    MbSetCounts(desc, vertices, indices);
    return vertices;
}

// ---- Geodesic half spheres -----------------------------------------------------------------

// The 4c points of a ring of that radius around z: quadrant 0's c points
// from angle 0 by incremental rotation, each later quadrant the one before
// turned a quarter. `put` receives each point's index in the ring (quadrant
// q, point m: q * c + m) and its x and y.
template <class Put> void MbQuadrantRing(float radius, uint c, Put put)
{
    const float step = MB_HALF_PI / float(c);
    const float cs = std::cos(step), sn = std::sin(step);
    float x = radius, y = 0.0f;
    for (uint m = 0; m < c; ++m) {
        float qx = x, qy = y;
        for (uint q = 0; q < 4; ++q) {
            put(q * c + m, qx, qy);
            const float turned = -qy;
            qy = qx;
            qx = turned;
        }
        const float nx = x * cs - y * sn;
        y = y * cs + x * sn;
        x = nx;
    }
}

struct MbGeoHalf {
    bool up;
    bool textured; // a seam vertex a ring and texture coordinates
    uint texCoordOffset;
    uint base; // added to every index
};

// Writes one geodesic half sphere of e rings; answers the vertices and
// sets the index count in `indices`.
uint MbGeoHalfSphere(float radius, uint e, const MbGeoHalf& half, const MeshBuilderDesc& desc, uint& indices)
{
    const float zSign = half.up ? 1.0f : -1.0f;
    const uint seam = half.textured ? 1 : 0;
    uint k = 0;
    for (uint ring = 0; ring < e; ++ring) {
        const uint c = e - ring;
        const float phi = float(ring) * MB_HALF_PI / float(e);
        const float rho = radius * std::cos(phi), sphi = std::sin(phi);
        const float z = zSign * radius * sphi;
        const uint first = k;
        MbQuadrantRing(rho, c, [&](uint i, float x, float y) {
            uchar* v = MbVertex(desc, first + i);
            MbPut3(v, x, y, z);
            if (half.textured)
                MbPut2(v + half.texCoordOffset, float(i) / float(4 * c), 1.0f - sphi);
        });
        k += 4 * c;
        if (seam) {
            uchar* v = MbVertex(desc, k);
            MbPut3(v, rho, 0.0f, z);
            MbPut2(v + half.texCoordOffset, 1.0f, 1.0f - sphi);
            ++k;
        }
    }
    {
        uchar* v = MbVertex(desc, k);
        MbPut3(v, 0.0f, 0.0f, zSign * radius);
        if (half.textured)
            MbPut2(v + half.texCoordOffset, 1.0f, 0.0f);
        ++k;
    }

    MbIndexWriter out(desc.indexWrite);
    uint g = half.base;
    for (uint ring = 0; ring < e; ++ring) {
        const uint c = e - ring;
        const uint lowerCount = 4 * c, upperCount = 4 * (c - 1);
        const uint h = g + lowerCount + seam;
        // Without a seam vertex the rings wrap to their first vertex.
        auto a = [&](uint local) { return g + (seam || local < lowerCount ? local : local - lowerCount); };
        auto b = [&](uint local) {
            if (upperCount == 0)
                return h;
            return h + (seam || local < upperCount ? local : local - upperCount);
        };
        auto tri = [&](uint p, uint q, uint r) {
            if (half.up)
                out.Triangle(p, q, r);
            else
                out.Triangle(p, r, q);
        };
        for (uint q = 0; q < 4; ++q) {
            const uint la = q * c, lb = q * (c - 1);
            tri(a(la), b(lb), a(la + 1));
            for (uint m = 0; m + 1 < c; ++m) {
                tri(b(lb + m), b(lb + m + 1), a(la + m + 1));
                tri(a(la + m + 1), b(lb + m + 1), a(la + m + 2));
            }
        }
        g = h;
    }
    indices = out.count;
    return k;
}

// Writes the upper then the lower half (which == 0), or one of them.
uint MbGeoShape(float radius, uint level, bool textured, uint texCoordOffset, MeshBuilderDesc& desc, int which)
{
    MeshBuilderDesc need = desc;
    if (textured)
        which == 0 ? MeshBuilder::GetGeoSphereTexturedDesc(level, need)
                   : MeshBuilder::GetHalfGeoSphereTexturedDesc(level, need);
    else
        which == 0 ? MeshBuilder::GetGeoSphereDesc(level, need) : MeshBuilder::GetHalfGeoSphereDesc(level, need);
    if (need.vertexCount == 0)
        return 0;
    const uint e = 1u << (level - 1);
    uint indices = 0;
    uint vertices =
        MbGeoHalfSphere(radius, e, MbGeoHalf{which != 2, textured, texCoordOffset, 0}, desc, indices);
    if (which == 0) {
        MeshBuilderDesc lower = desc;
        lower.vertexWrite = MbVertex(desc, vertices);
        lower.indexWrite = desc.indexWrite + indices;
        uint lowerIndices = 0;
        vertices += MbGeoHalfSphere(radius, e, MbGeoHalf{false, textured, texCoordOffset, vertices}, lower,
                                    lowerIndices);
        indices += lowerIndices;
    }
    desc.vertexEnd = MbVertex(desc, vertices);
    desc.indexEnd = desc.indexWrite + indices;
    MbSetCounts(desc, vertices, indices);
    return vertices;
}

// The fixed shapes over the square of side `size`: its corners (the first
// repeated), the apex and, for the diamond, the bottom point, with the
// shape's index table.
uint MbSquareShape(float size, bool bottom, const ushort* table, uint indices, MeshBuilderDesc& desc)
{
    const float h = size * 0.5f, tip = std::sqrt(2.0f) * h;
    const float corners[7][3] = {{-h, -h, 0.0f}, {h, -h, 0.0f},    {h, h, 0.0f},      {-h, h, 0.0f},
                                 {-h, -h, 0.0f}, {0.0f, 0.0f, tip}, {0.0f, 0.0f, -tip}};
    const uint vertices = bottom ? 7 : 6;
    for (uint k = 0; k < vertices; ++k)
        MbPosition(desc, k, corners[k][0], corners[k][1], corners[k][2]);
    std::memcpy(desc.indexWrite, table, indices * sizeof(ushort));
    desc.vertexEnd = MbVertex(desc, vertices);
    desc.indexEnd = desc.indexWrite + indices;
    MbSetCounts(desc, vertices, indices);
    return vertices;
}

} // namespace

// ---- Circles, rings and arcs ---------------------------------------------------------------

uint MeshBuilder::GenerateCircleVertices(float radius, uint segments, MeshBuilderDesc& desc, float extrusion)
{
    MeshBuilderDesc need = desc;
    if (GetCircleVerticesDesc(segments, need).vertexCount == 0)
        return 0;
    MbRingVertices(radius, 1.0f, 0.0f, 2.0f * MB_PI / float(segments), segments, 1.0f, 0.0f, desc, extrusion);
    desc.vertexEnd = MbVertex(desc, segments + 1);
    desc.indexEnd = desc.indexWrite;
    MbSetCounts(desc, segments + 1, 0);
    return segments + 1;
}

uint MeshBuilder::GenerateCircleArcVertices(float radius, float startAngle, float endAngle, uint segments,
                                            MeshBuilderDesc& desc, float extrusion)
{
    MeshBuilderDesc need = desc;
    if (GetCircleArcVerticesDesc(segments, need).vertexCount == 0)
        return 0;
    MbRingVertices(radius, std::cos(startAngle), std::sin(startAngle), (endAngle - startAngle) / float(segments),
                   segments, std::cos(endAngle), std::sin(endAngle), desc, extrusion);
    desc.vertexEnd = MbVertex(desc, segments + 1);
    desc.indexEnd = desc.indexWrite;
    MbSetCounts(desc, segments + 1, 0);
    return segments + 1;
}

uint MeshBuilder::CreateArcTriangles(uint segments, MeshBuilderDesc& desc)
{
    MbIndexWriter out(desc.indexWrite);
    const uint n = segments;
    for (uint i = 0; i < n; ++i) {
        out.Triangle(i, n + 1 + i, n + 2 + i);
        out.Triangle(i, n + 2 + i, i + 1);
    }
    desc.indexEnd = desc.indexWrite + out.count;
    return out.count;
}

uint MeshBuilder::GenerateCircle(float outerRadius, float innerRadius, uint segments, MeshBuilderDesc& desc)
{
    MeshBuilderDesc need = desc;
    if (outerRadius == 0.0f || GetCircleDesc(segments, need).vertexCount == 0)
        return 0;
    MbRingRows(outerRadius, innerRadius, segments, desc, [&](float radius, MeshBuilderDesc& row, float extrusion) {
        GenerateCircleVertices(radius, segments, row, extrusion);
    });
    return CreateArcTriangles(segments, desc);
}

uint MeshBuilder::GenerateCircleArc(float outerRadius, float innerRadius, float startAngle, float endAngle,
                                    uint segments, MeshBuilderDesc& desc)
{
    MeshBuilderDesc need = desc;
    if (outerRadius == 0.0f || GetCircleArcDesc(segments, need).vertexCount == 0)
        return 0;
    MbRingRows(outerRadius, innerRadius, segments, desc, [&](float radius, MeshBuilderDesc& row, float extrusion) {
        GenerateCircleArcVertices(radius, startAngle, endAngle, segments, row, extrusion);
    });
    return CreateArcTriangles(segments, desc);
}

// ---- Disks and fans ------------------------------------------------------------------------

uint MeshBuilder::GenerateUpDiskIndices(uint first, uint segments, MeshBuilderDesc& desc)
{
    MbIndexWriter out(desc.indexWrite);
    for (uint i = 1; i + 1 < segments; ++i)
        out.Triangle(first, first + i + 1, first + i);
    desc.indexEnd = desc.indexWrite + out.count;
    return out.count;
}

uint MeshBuilder::GenerateBottomDiskIndices(uint first, uint segments, MeshBuilderDesc& desc)
{
    MbIndexWriter out(desc.indexWrite);
    for (uint i = 1; i + 1 < segments; ++i)
        out.Triangle(first, first + i, first + i + 1);
    desc.indexEnd = desc.indexWrite + out.count;
    return out.count;
}

uint MeshBuilder::Disk(float radius, uint segments, bool up, MeshBuilderDesc& desc)
{
    MeshBuilderDesc need = desc;
    if (GetDiskDesc(segments, need).vertexCount == 0)
        return 0;
    GenerateCircleVertices(radius, segments, desc, 1.0f);
    const uint indices =
        up ? GenerateUpDiskIndices(0, segments, desc) : GenerateBottomDiskIndices(0, segments, desc);
    // The closing circle vertex is written (the vertex end lies after it)
    // but no triangle uses it.
    MbSetCounts(desc, segments, indices);
    return segments;
}

// ---- UV spheres ----------------------------------------------------------------------------

uint MeshBuilder::Sphere(float radius, float slices, float stacks, MeshBuilderDesc& desc)
{
    return MbUVShape(radius, slices, stacks, desc, 0);
}

uint MeshBuilder::HalfSphereUp(float radius, float slices, float stacks, MeshBuilderDesc& desc)
{
    return MbUVShape(radius, slices, stacks, desc, 1);
}

uint MeshBuilder::HalfSphereBottom(float radius, float slices, float stacks, MeshBuilderDesc& desc)
{
    return MbUVShape(radius, slices, stacks, desc, 2);
}

// ---- Geodesic spheres ----------------------------------------------------------------------

uint MeshBuilder::GeoSphere(float radius, uint level, MeshBuilderDesc& desc)
{
    return MbGeoShape(radius, level, false, 0, desc, 0);
}

uint MeshBuilder::HalfGeoSphereUp(float radius, uint level, MeshBuilderDesc& desc)
{
    return MbGeoShape(radius, level, false, 0, desc, 1);
}

uint MeshBuilder::HalfGeoSphereBottom(float radius, uint level, MeshBuilderDesc& desc)
{
    return MbGeoShape(radius, level, false, 0, desc, 2);
}

uint MeshBuilder::GeoSphereTextured(float radius, uint level, uint texCoordOffset, MeshBuilderDesc& desc)
{
    return MbGeoShape(radius, level, true, texCoordOffset, desc, 0);
}

uint MeshBuilder::HalfGeoSphereUpTextured(float radius, uint level, uint texCoordOffset, MeshBuilderDesc& desc)
{
    return MbGeoShape(radius, level, true, texCoordOffset, desc, 1);
}

uint MeshBuilder::HalfGeoSphereBottomTextured(float radius, uint level, uint texCoordOffset, MeshBuilderDesc& desc)
{
    return MbGeoShape(radius, level, true, texCoordOffset, desc, 2);
}

uint MeshBuilder::HalfGeoSphereUpClosed(float radius, uint level, MeshBuilderDesc& desc)
{
    MeshBuilderDesc need = desc;
    if (GetHalfGeoSphereClosedDesc(level, need).vertexCount == 0)
        return 0;
    const uint vertices = HalfGeoSphereUp(radius, level, desc);
    if (vertices == 0)
        return 0;
    const uint indices = desc.indexCount;
    MeshBuilderDesc fan = MbAfter(desc);
    const uint fanIndices = GenerateBottomDiskIndices(0, 4u << (level - 1), fan);
    desc.indexEnd = fan.indexEnd;
    MbSetCounts(desc, vertices, indices + fanIndices);
    return vertices;
}

// ---- Diamonds and pyramids -----------------------------------------------------------------

uint MeshBuilder::Diamond(float size, uint sides, MeshBuilderDesc& desc)
{
    MeshBuilderDesc need = desc;
    if (sides < 3 || GetDiamondDesc(sides, need).vertexCount == 0)
        return 0;
    const float h = size * 0.5f, tip = std::sqrt(2.0f) * h;
    const uint n = sides;
    GenerateCircleVertices(h, n, desc, 1.0f);
    MbPosition(desc, n + 1, 0.0f, 0.0f, tip);
    MbPosition(desc, n + 2, 0.0f, 0.0f, -tip);
    MbIndexWriter out(desc.indexWrite);
    for (uint i = 0; i < n; ++i) {
        out.Triangle(n + 1, i, i + 1);
        out.Triangle(n + 2, i + 1, i);
    }
    desc.vertexEnd = MbVertex(desc, n + 3);
    desc.indexEnd = desc.indexWrite + out.count;
    MbSetCounts(desc, n + 3, out.count);
    return n + 2;
}

uint MeshBuilder::Diamond(float size, MeshBuilderDesc& desc)
{
    static const ushort DIAMOND[24] = {0, 1, 5, 1, 2, 5, 2, 3, 5, 3, 4, 5, 0, 6, 1, 1, 6, 2, 2, 6, 3, 3, 6, 4};
    return MbSquareShape(size, true, DIAMOND, 24, desc);
}

uint MeshBuilder::Pyramide(float size, uint sides, MeshBuilderDesc& desc)
{
    MeshBuilderDesc need = desc;
    if (sides < 3 || GetPyramideDesc(sides, need).vertexCount == 0)
        return 0;
    const uint n = sides;
    const float circumradius = size * 0.5f / std::cos(MB_PI / float(n));
    GenerateCircleVertices(circumradius, n, desc, 1.0f);
    const uint base = GenerateBottomDiskIndices(0, n, desc);
    MbPosition(desc, n + 1, 0.0f, 0.0f, circumradius);
    MbIndexWriter out(desc.indexWrite + base);
    for (uint i = 0; i < n; ++i)
        out.Triangle(n + 1, i, i + 1);
    desc.vertexEnd = MbVertex(desc, n + 2);
    desc.indexEnd = desc.indexWrite + base + out.count;
    MbSetCounts(desc, n + 2, base + out.count);
    return n + 1;
}

uint MeshBuilder::Pyramide(float size, MeshBuilderDesc& desc)
{
    static const ushort PYRAMID[18] = {0, 1, 2, 0, 2, 3, 0, 1, 5, 1, 2, 5, 2, 3, 5, 3, 4, 5};
    return MbSquareShape(size, false, PYRAMID, 18, desc);
}

// ---- Cylinders and capsules ----------------------------------------------------------------

uint MeshBuilder::GenerateCircleSubDiv(float radius, uint level, MeshBuilderDesc& desc)
{
    const uint e = 1u << (level - 1);
    MbQuadrantRing(radius, e, [&](uint i, float x, float y) { MbPosition(desc, i, x, y, 0.0f); });
    MbPosition(desc, 4 * e, radius, 0.0f, 0.0f);
    desc.vertexEnd = MbVertex(desc, 4 * e + 1);
    return 4 * e + 1;
}

uint MeshBuilder::Cylinder(float radius, float height, uint level, MeshBuilderDesc& desc)
{
    MeshBuilderDesc need = desc;
    if (GetCylinderDesc(level, need).vertexCount == 0)
        return 0;
    const uint c = GenerateCircleSubDiv(radius, level, desc);
    const float half = height * 0.5f;
    for (uint k = 0; k < c; ++k) {
        const Vector3 p = MbReadPosition(desc, k);
        MbPosition(desc, k, p.x, p.y, half);
        MbPosition(desc, c + k, p.x, p.y, -half);
    }
    MbIndexWriter out(desc.indexWrite);
    for (uint i = 0; i + 1 < c; ++i) {
        out.Triangle(c + i, i, i + 1);
        out.Triangle(c + i, i + 1, c + i + 1);
    }
    MeshBuilderDesc fan = desc;
    fan.indexWrite = desc.indexWrite + out.count;
    const uint top = GenerateUpDiskIndices(0, c, fan);
    fan.indexWrite = fan.indexEnd;
    const uint bottom = GenerateBottomDiskIndices(c, c, fan);
    desc.vertexEnd = MbVertex(desc, 2 * c);
    desc.indexEnd = fan.indexEnd;
    MbSetCounts(desc, 2 * c, out.count + top + bottom);
    return 0;
}

uint MeshBuilder::Capsule(float radius, float height, uint level, MeshBuilderDesc& desc)
{
    MeshBuilderDesc need = desc;
    if (GetCapsuleDesc(level, need).vertexCount == 0)
        return 0;
    const uint vertices = GeoSphere(radius, level, desc);
    if (vertices == 0)
        return 0;
    const uint halfCount = vertices / 2;
    const float lift = height * 0.5f;
    for (uint k = 0; k < vertices; ++k) {
        const Vector3 p = MbReadPosition(desc, k);
        MbPosition(desc, k, p.x, p.y, p.z + (k < halfCount ? lift : -lift));
    }
    const uint ring = 4u << (level - 1);
    const uint sphereIndices = desc.indexCount;
    MbIndexWriter out(desc.indexEnd);
    for (uint i = 0; i < ring; ++i) {
        const uint next = (i + 1) % ring;
        out.Triangle(halfCount + i, i, next);
        out.Triangle(halfCount + i, next, halfCount + next);
    }
    desc.indexEnd = desc.indexEnd + out.count;
    MbSetCounts(desc, vertices, sphereIndices + out.count);
    return 0;
}

} // namespace qlr
