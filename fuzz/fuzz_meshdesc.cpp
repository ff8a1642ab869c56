// Calls a mesh-builder count getter picked by the first byte with
// parameters and flags from the rest: the index count is always three times
// the triangle count, vertices stay addressable by 16-bit indices, and
// nothing but the counts changes.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "math/qlr_meshbuilder.h"

using namespace qlr;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 10)
        return 0;
    uint a, b;
    std::memcpy(&a, data + 1, 4);
    std::memcpy(&b, data + 5, 4);
    MeshBuilderDesc desc;
    desc.flags = data[9];
    desc.vertexStride = 32;
    using MB = MeshBuilder;
    switch (data[0] % 18) {
    case 0: MB::GetSphereDesc(a, b, desc); break;
    case 1: MB::GetHalfSphereDesc(a, b, desc); break;
    case 2: MB::GetGeoSphereDesc(a, desc); break;
    case 3: MB::GetGeoSphereTexturedDesc(a, desc); break;
    case 4: MB::GetHalfGeoSphereDesc(a, desc); break;
    case 5: MB::GetHalfGeoSphereTexturedDesc(a, desc); break;
    case 6: MB::GetHalfGeoSphereClosedDesc(a, desc); break;
    case 7: MB::GetCircleDesc(a, desc); break;
    case 8: MB::GetCircleVerticesDesc(a, desc); break;
    case 9: MB::GetCircleArcDesc(a, desc); break;
    case 10: MB::GetCircleArcVerticesDesc(a, desc); break;
    case 11: MB::GetDiskDesc(a, desc); break;
    case 12: MB::GetPyramideDesc(desc); break;
    case 13: MB::GetPyramideDesc(a, desc); break;
    case 14: MB::GetDiamondDesc(desc); break;
    case 15: MB::GetDiamondDesc(a, desc); break;
    case 16: MB::GetCylinderDesc(a, desc); break;
    default: MB::GetCapsuleDesc(a, desc); break;
    }
    if (uint64_t(desc.indexCount) != 3ull * desc.triangleCount || desc.vertexCount > MB::MAX_VERTICES)
        __builtin_trap();
    if (desc.flags != data[9] || desc.vertexStride != 32 || desc.vertexStart || desc.indexStart)
        __builtin_trap();
    return 0;
}
