// The processor path for materials with vertex deform functions: the mesh
// code hands the vertices of a drawn item here to fill the buffer it draws.
#pragma once
#include "qlr_api.h"

namespace qlr {

class Instance;
class Material;

// The byte layout of one vertex: the stride, then the offsets of the
// position, the normal and further attributes (the texture coordinate
// among them).
struct VertexDeformLayout {
    ushort stride;
    ushort position;
    ushort normal;
    ushort attributes[3];
};

// Fills count destination vertices from the source vertices, then moves
// each position along its normal (four bytes, x, y and z over -1..1) by
// the material's deform functions in order: "vcmod scale" by P0, "vcmod
// sin" by P3 sin(2 pi P1 u + P0) cos(2 pi P2 v + P0) with the texture
// coordinate (two 16-bit values, 10 fraction bits, at the first further
// attribute), "vcmod xysin" the same over the position's x and y. A
// parameter is a constant or a script variable; a member is read from the
// given instance. Fields that would lie past the stride are not used.
QLR_API void ApplyVertexDeforms(const Material* material, const VertexDeformLayout& layout, uint count,
                                const void* source, void* destination, Instance* instance);

} // namespace qlr
