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

// Fills count destination vertices from the source vertices. The vertices
// are copied as they are: moving them by the deform functions needs the
// packed normal and texture-coordinate encodings of the mesh formats.
QLR_API void ApplyVertexDeforms(const Material* material, const VertexDeformLayout& layout, uint count,
                                const void* source, void* destination, Instance* instance);

} // namespace qlr
