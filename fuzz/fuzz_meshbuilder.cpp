// Runs a mesh-builder generator picked by the first byte with measures and
// flags from the rest, into buffers sized by the matching descriptor
// function with a guard zone behind each: nothing is written past the
// descriptor's room, the end positions and counts stay inside it, and every
// index written names a vertex written.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_bytes.h"
#include "math/qlr_meshbuilder.h"

using namespace qlr;

namespace {

constexpr size_t MESH_GUARD = 64;
constexpr uint MESH_STRIDE = 32;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_bytes::FuzzBytes in(data, size);
    using MB = MeshBuilder;
    const uint pick = in.Byte() % 22;
    MeshBuilderDesc desc;
    desc.flags = in.Byte() & 3;
    desc.vertexStride = MESH_STRIDE;
    desc.texCoordOffset = 12;
    desc.normalOffset = 20;
    // Segments up to 4095 and levels up to 9 keep an input cheap while
    // reaching the shapes the descriptors refuse.
    const uint segments = ((uint(in.Byte()) << 8) | in.Byte()) & 0xFFF;
    const uint level = in.Byte() % 10;
    const float a = in.Bits(), b = in.Bits(), c = in.Bits(), d = in.Bits();
    const bool unindexed = (in.Byte() & 1) != 0;

    MeshBuilderDesc need = desc;
    switch (pick) {
    case 0: case 1: need.vertexCount = 36; need.indexCount = 36; break;
    case 2: MB::GetCircleVerticesDesc(segments, need); break;
    case 3: MB::GetCircleArcVerticesDesc(segments, need); break;
    case 4: MB::GetCircleDesc(segments, need); break;
    case 5: MB::GetCircleArcDesc(segments, need); break;
    case 6: MB::GetDiskDesc(segments, need); break;
    case 7: MB::GetSphereDesc(segments & 0xFF, uint(segments >> 8), need); break;
    case 8: case 9: MB::GetHalfSphereDesc(segments & 0xFF, uint(segments >> 8), need); break;
    case 10: MB::GetGeoSphereDesc(level, need); break;
    case 11: case 12: MB::GetHalfGeoSphereDesc(level, need); break;
    case 13: MB::GetGeoSphereTexturedDesc(level, need); break;
    case 14: case 15: MB::GetHalfGeoSphereTexturedDesc(level, need); break;
    case 16: MB::GetHalfGeoSphereClosedDesc(level, need); break;
    case 17: segments ? MB::GetDiamondDesc(segments, need) : MB::GetDiamondDesc(need); break;
    case 18: segments ? MB::GetPyramideDesc(segments, need) : MB::GetPyramideDesc(need); break;
    case 19: MB::GetCylinderDesc(level, need); break;
    default: MB::GetCapsuleDesc(level, need); break;
    }
    std::vector<uint8_t> vertices(size_t(need.vertexCount) * MESH_STRIDE + MESH_GUARD, 0xCD);
    std::vector<ushort> indices(size_t(need.indexCount) + MESH_GUARD, 0xBEEF);
    desc.vertexStart = desc.vertexWrite = vertices.data();
    desc.indexStart = desc.indexWrite = indices.data();
    if (pick <= 1 && unindexed)
        desc.indexWrite = nullptr;

    switch (pick) {
    case 0: MB::BoxTriangle(Vector3(a, b, c), desc); break;
    case 1: MB::BoxQuad(a, desc); break;
    case 2: MB::GenerateCircleVertices(a, segments, desc, b); break;
    case 3: MB::GenerateCircleArcVertices(a, b, c, segments, desc, d); break;
    case 4: MB::GenerateCircle(a, b, segments, desc); break;
    case 5: MB::GenerateCircleArc(a, b, c, d, segments, desc); break;
    case 6: MB::Disk(a, segments, unindexed, desc); break;
    case 7: MB::Sphere(a, float(segments & 0xFF), float(segments >> 8), desc); break;
    case 8: MB::HalfSphereUp(a, float(segments & 0xFF), float(segments >> 8), desc); break;
    case 9: MB::HalfSphereBottom(a, float(segments & 0xFF), float(segments >> 8), desc); break;
    case 10: MB::GeoSphere(a, level, desc); break;
    case 11: MB::HalfGeoSphereUp(a, level, desc); break;
    case 12: MB::HalfGeoSphereBottom(a, level, desc); break;
    case 13: MB::GeoSphereTextured(a, level, 12, desc); break;
    case 14: MB::HalfGeoSphereUpTextured(a, level, 12, desc); break;
    case 15: MB::HalfGeoSphereBottomTextured(a, level, 12, desc); break;
    case 16: MB::HalfGeoSphereUpClosed(a, level, desc); break;
    case 17: segments ? MB::Diamond(a, segments, desc) : MB::Diamond(a, desc); break;
    case 18: segments ? MB::Pyramide(a, segments, desc) : MB::Pyramide(a, desc); break;
    case 19: MB::Cylinder(a, b, level, desc); break;
    default: MB::Capsule(a, b, level, desc); break;
    }

    for (size_t i = size_t(need.vertexCount) * MESH_STRIDE; i < vertices.size(); ++i)
        if (vertices[i] != 0xCD)
            __builtin_trap();
    for (size_t i = need.indexCount; i < indices.size(); ++i)
        if (indices[i] != 0xBEEF)
            __builtin_trap();
    if (!desc.vertexEnd)
        return 0; // refused: nothing written
    const size_t written = size_t(static_cast<uint8_t*>(desc.vertexEnd) - vertices.data()) / MESH_STRIDE;
    if (written > need.vertexCount || desc.vertexCount > written)
        __builtin_trap();
    if (desc.indexWrite) {
        const size_t count = size_t(desc.indexEnd - indices.data());
        if (count > need.indexCount || count % 3 != 0)
            __builtin_trap();
        for (size_t i = 0; i < count; ++i)
            if (indices[i] >= written)
                __builtin_trap();
    }
    return 0;
}
