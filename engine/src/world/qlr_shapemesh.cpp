#include "world/qlr_shapemesh.h"

#include "render/qlr_renderer.h"

namespace qlr {

ShapeMesh* CreateShapeMesh(bool dynamic, uint triangles, uint vertices)
{
    Renderer* renderer = g_pRender;
    if (!renderer || !renderer->GetDXDevice())
        return nullptr;
    const uint usage = BUFFERUSAGE_WRITEONLY | (dynamic ? BUFFERUSAGE_DYNAMIC : 0u);
    // A buffer object whose device buffer could not be made counts as none.
    VertexBuffer* vb = renderer->CreateVertexBuffer(usage, vertices, 12, CStr("ShapeMesh"));
    if (vb && !vb->GetD3DBuffer()) {
        vb->Release();
        vb = nullptr;
    }
    if (!vb)
        return nullptr;
    IndexBuffer* ib = renderer->CreateIndexBuffer(INDEXFORMAT_16, usage, 3 * triangles, CStr("ShapeMesh"));
    if (ib && !ib->GetD3DBuffer()) {
        ib->Release();
        ib = nullptr;
    }
    if (!ib) {
        vb->Release();
        return nullptr;
    }
    return new ShapeMesh{3 * triangles, vertices, vb, ib};
}

bool LockShapeIndices(const ShapeMesh* mesh, unsigned short** out)
{
    *out = static_cast<unsigned short*>(mesh->indices->Lock(0, mesh->indexCount, 0));
    return *out != nullptr;
}

void UnlockShapeIndices(const ShapeMesh* mesh)
{
    mesh->indices->Unlock();
}

bool LockShapeVertices(const ShapeMesh* mesh, float** out)
{
    *out = static_cast<float*>(mesh->vertices->Lock(0, mesh->vertexCount, 0));
    return *out != nullptr;
}

void UnlockShapeVertices(const ShapeMesh* mesh)
{
    mesh->vertices->Unlock();
}

} // namespace qlr
