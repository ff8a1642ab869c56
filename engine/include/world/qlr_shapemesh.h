// The GPU geometry of a debug shape's solid form: a vertex buffer of
// positions (three floats a vertex) and a buffer of 16-bit indices, both
// named "ShapeMesh", write-only and, for shapes of one frame, dynamic. The
// shapes destroy it (releasing both buffers).
#pragma once

#include "common/qlr_memoryallocator.h"
#include "math/qlr_vector.h"

namespace qlr {

class IndexBuffer;
class VertexBuffer;

struct ShapeMesh {
    QLR_SMALLBLOCK_OPERATORS
    uint indexCount; // 3 a triangle
    uint vertexCount;
    VertexBuffer* vertices; // 12-byte positions
    IndexBuffer* indices;   // 16-bit
};

// Both buffers of the renderer (usage write-only, plus dynamic); null when
// either cannot be made, the vertex buffer then released.
QLR_API ShapeMesh* CreateShapeMesh(bool dynamic, uint triangles, uint vertices);
// The whole index (vertex) buffer locked: true with the data in *out, false
// with null.
QLR_API bool LockShapeIndices(const ShapeMesh* mesh, unsigned short** out);
QLR_API void UnlockShapeIndices(const ShapeMesh* mesh);
QLR_API bool LockShapeVertices(const ShapeMesh* mesh, float** out);
QLR_API void UnlockShapeVertices(const ShapeMesh* mesh);
inline uint GetShapeMeshVertexCount(const ShapeMesh* mesh)
{
    return mesh->vertexCount;
}
inline uint GetShapeMeshTriangleCount(const ShapeMesh* mesh)
{
    return mesh->indexCount / 3;
}

} // namespace qlr
