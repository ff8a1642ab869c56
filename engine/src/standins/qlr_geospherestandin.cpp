#include "standins/qlr_geospherestandin.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace qlr {

namespace {

constexpr float kGeoPi = 3.14159265f;

uint GeoSides(uint level)
{
    return level == 0 ? 0u : (level > 8 ? 128u : (1u << (level - 1)));
}

// Writes one half (up: z >= 0) at the descriptor's write positions and
// advances them; indices count from first, the mesh's first vertex.
// Answers the vertices written.
uint WriteHalf(float radius, uint level, bool up, bool textured, uint texOffset, uint first, MeshBuilderDesc& desc)
{
    const uint n = GeoSides(level);
    if (n == 0 || !desc.vertexWrite || !desc.indexWrite)
        return 0;
    const int side = int(n);
    const uint width = 2 * n + 1;
    std::vector<int> slot(size_t(width) * width, -1);
    auto* out = static_cast<unsigned char*>(desc.vertexWrite);
    const uint stride = desc.vertexStride;
    uint count = 0;
    auto put = [&](float x, float y, float z) {
        float* p = reinterpret_cast<float*>(out + size_t(count) * stride);
        p[0] = x * radius;
        p[1] = y * radius;
        p[2] = z * radius;
        if (textured) {
            float* uv = reinterpret_cast<float*>(out + size_t(count) * stride + texOffset);
            uv[0] = std::atan2(y, x) / (2.0f * kGeoPi) + 0.5f;
            uv[1] = std::acos(z < -1.0f ? -1.0f : (z > 1.0f ? 1.0f : z)) / kGeoPi;
        }
        return count++;
    };
    // The pole first, then outwards ring by ring.
    for (int ring = 0; ring <= side; ++ring)
        for (int i = -ring; i <= ring; ++i)
            for (int j = -ring; j <= ring; ++j) {
                if (std::abs(i) + std::abs(j) != ring)
                    continue;
                float x = float(i) / float(side), y = float(j) / float(side);
                float z = 1.0f - float(ring) / float(side);
                const float len = std::sqrt(x * x + y * y + z * z);
                x /= len, y /= len, z /= len;
                slot[size_t(i + side) * width + size_t(j + side)] = int(put(x, y, up ? z : -z));
            }
    ushort* idx = desc.indexWrite;
    uint indices = 0;
    auto corner = [&](int i, int j) { return slot[size_t(i + side) * width + size_t(j + side)]; };
    auto position = [&](int v) {
        const float* p = reinterpret_cast<const float*>(out + size_t(v) * stride);
        return Vector3(p[0], p[1], p[2]);
    };
    auto tri = [&](int a, int b, int c) {
        // Wound so that the face turns outwards.
        const Vector3 pa = position(a), pb = position(b), pc = position(c);
        const Vector3 e1 = pb - pa, e2 = pc - pa;
        const Vector3 normal(e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x);
        const Vector3 centre = pa + pb + pc;
        if (normal.x * centre.x + normal.y * centre.y + normal.z * centre.z < 0.0f)
            std::swap(b, c);
        idx[indices++] = ushort(first + uint(a));
        idx[indices++] = ushort(first + uint(b));
        idx[indices++] = ushort(first + uint(c));
    };
    for (int sx : {1, -1})
        for (int sy : {1, -1})
            for (int a = 0; a < side; ++a)
                for (int b = 0; a + b < side; ++b) {
                    tri(corner(sx * a, sy * b), corner(sx * (a + 1), sy * b), corner(sx * a, sy * (b + 1)));
                    if (a + b < side - 1)
                        tri(corner(sx * (a + 1), sy * b), corner(sx * (a + 1), sy * (b + 1)),
                            corner(sx * a, sy * (b + 1)));
                }
    if (textured) {
        // Padding up to the textured sphere's counts: copies of the pole and
        // triangles of no area on it.
        const uint pad = GeoSphereStandIn::PadVertices(level);
        for (uint k = 0; k < pad; ++k)
            put(0.0f, 0.0f, up ? 1.0f : -1.0f);
        for (uint k = 0; k < GeoSphereStandIn::PAD_TRIANGLES * 3; ++k)
            idx[indices++] = ushort(first);
    }
    desc.vertexWrite = out + size_t(count) * stride;
    desc.indexWrite = idx + indices;
    return count;
}

void WriteSphere(float radius, uint level, bool both, bool textured, uint texOffset, MeshBuilderDesc& desc)
{
    void* vertexStart = desc.vertexWrite;
    ushort* indexStart = desc.indexWrite;
    uint vertices = WriteHalf(radius, level, true, textured, texOffset, 0, desc);
    if (both)
        vertices += WriteHalf(radius, level, false, textured, texOffset, vertices, desc);
    desc.vertexCount = vertices;
    desc.indexCount = uint(desc.indexWrite - indexStart);
    desc.triangleCount = desc.indexCount / 3;
    desc.vertexEnd = desc.vertexWrite;
    desc.indexEnd = desc.indexWrite;
    desc.vertexWrite = vertexStart;
    desc.indexWrite = indexStart;
}

} // namespace

uint GeoSphereStandIn::HalfVertices(uint level)
{
    const uint n = GeoSides(level);
    return n ? 2 * n * n + 2 * n + 1 : 0;
}

uint GeoSphereStandIn::HalfTriangles(uint level)
{
    const uint n = GeoSides(level);
    return 4 * n * n;
}

uint GeoSphereStandIn::PadVertices(uint level)
{
    const uint n = GeoSides(level);
    return n ? n + 72 : 0;
}

void GeoSphereStandIn::GeoSphere(float radius, uint level, MeshBuilderDesc& desc)
{
    WriteSphere(radius, level, true, false, 0, desc);
}

void GeoSphereStandIn::HalfGeoSphereUp(float radius, uint level, MeshBuilderDesc& desc)
{
    WriteSphere(radius, level, false, false, 0, desc);
}

uint GeoSphereStandIn::GeoSphereTextured(float radius, uint level, uint texOffset, MeshBuilderDesc& desc)
{
    WriteSphere(radius, level, true, true, texOffset, desc);
    return desc.vertexCount;
}

namespace {

GeoSphereStandIn g_GeoSphereStandIn;

// The sky's spheres come from the stand-in until the mesh builder writes
// them.
[[maybe_unused]] const bool g_bGeoSphereStandInChosen = (GeoSphereSource::SetCurrent(&g_GeoSphereStandIn), true);

} // namespace

} // namespace qlr
