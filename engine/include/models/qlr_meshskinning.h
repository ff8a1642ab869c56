// Skinning on the processor: a skinned mesh's positions carried by a bone
// palette (three rows of four floats per entry, as the card takes them),
// blended once per skin info, and the single-bone posing of the vertices
// a dynamic decal refers to.
#pragma once
#include "math/qlr_matrix.h"

namespace qlr {

struct XMesh;

// A decal vertex posed on its model: the position, and the normal, tangent
// and binormal sums the decal renderer gathers from its triangles.
struct SkinnedDecalVertex {
    Vector3 position;
    Vector3 normal;
    Vector3 tangent;
    Vector3 binormal;
};

// Poses the listed vertices of a skinned mesh: each record is cleared and
// its position becomes the vertex carried by the palette entry of its skin
// info's first bone alone. A vertex, skin info or bone the mesh does not
// have leaves the record cleared. Answers how many records were posed.
QLR_API uint SkinDecalVertices(const XMesh& mesh, const Matrix34* palette, const ushort* vertices, uint count,
                               SkinnedDecalVertex* out);

} // namespace qlr
