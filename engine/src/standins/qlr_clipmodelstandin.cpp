#include "standins/qlr_clipmodelstandin.h"

#include <cstring>

#include "plat_gfx9.h"
#include "render/qlr_renderer.h"
#include "render/qlr_rendindexbuffer.h"
#include "render/qlr_rendvertexbuffer.h"

namespace qlr {

namespace {

struct BoxVertex {
    float position[3];
    uchar normal[4];
    uchar tangent[4];
    uchar binormal[4];
    short uv[2];
};
static_assert(sizeof(BoxVertex) == ClipModelStandIn::VERTEX_STRIDE, "the lit surface layout");

// A unit direction as four unsigned normalised bytes (-1 -> 0, 1 -> 255).
void Pack(uchar out[4], float x, float y, float z)
{
    const float v[3] = {x, y, z};
    for (int i = 0; i < 3; ++i)
        out[i] = static_cast<uchar>((v[i] + 1.0f) * 127.5f + 0.5f);
    out[3] = 255;
}

// The four corners of each face, counter-clockwise seen from outside, with
// the face's normal and tangent axes.
void FillBox(const AAB& box, BoxVertex* vertices, ushort* indices)
{
    struct Face {
        int normal;  // axis
        float sign;  // +1 or -1
        int u, v;    // the tangent and binormal axes
    };
    const Face faces[6] = {{0, 1, 1, 2}, {0, -1, 1, 2}, {1, 1, 2, 0}, {1, -1, 2, 0}, {2, 1, 0, 1}, {2, -1, 0, 1}};
    for (uint f = 0; f < 6; ++f) {
        const Face& face = faces[f];
        float n[3] = {0, 0, 0}, t[3] = {0, 0, 0}, b[3] = {0, 0, 0};
        n[face.normal] = face.sign;
        t[face.u] = 1.0f;
        b[face.v] = 1.0f;
        const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (uint c = 0; c < 4; ++c) {
            BoxVertex& vx = vertices[f * 4 + c];
            float p[3] = {0, 0, 0};
            p[face.normal] = face.sign > 0 ? box.max[face.normal] : box.min[face.normal];
            p[face.u] = corners[c][0] ? box.max[face.u] : box.min[face.u];
            p[face.v] = corners[c][1] ? box.max[face.v] : box.min[face.v];
            std::memcpy(vx.position, p, sizeof p);
            Pack(vx.normal, n[0], n[1], n[2]);
            Pack(vx.tangent, t[0], t[1], t[2]);
            Pack(vx.binormal, b[0], b[1], b[2]);
            vx.uv[0] = static_cast<short>(corners[c][0] * 4096.0f);
            vx.uv[1] = static_cast<short>(corners[c][1] * 4096.0f);
        }
        const ushort base = static_cast<ushort>(f * 4);
        // The winding flips with the face's side so that both face out.
        const ushort order[2][6] = {{0, 1, 2, 0, 2, 3}, {0, 2, 1, 0, 3, 2}};
        for (uint i = 0; i < 6; ++i)
            indices[f * 6 + i] = static_cast<ushort>(base + order[face.sign > 0 ? 0 : 1][i]);
    }
}

} // namespace

ClipModelStandIn::~ClipModelStandIn()
{
    ReleaseMesh();
}

void ClipModelStandIn::ReleaseMesh()
{
    if (m_pVertices)
        m_pVertices->Release();
    if (m_pIndices)
        m_pIndices->Release();
    m_pVertices = nullptr;
    m_pIndices = nullptr;
    m_pMaterial = nullptr;
}

bool ClipModelStandIn::CreateMesh(Renderer* renderer, Material* material)
{
    ReleaseMesh();
    if (!renderer || !material)
        return false;
    m_pVertices = renderer->CreateVertexBuffer(0, NUM_VERTICES, VERTEX_STRIDE, CStr("standin_box_vb"));
    m_pIndices = renderer->CreateIndexBuffer(plat::gfx9::FMT_INDEX16, 0, NUM_INDICES, CStr("standin_box_ib"));
    void* vertices = m_pVertices ? m_pVertices->Lock(0, NUM_VERTICES, 0) : nullptr;
    void* indices = vertices && m_pIndices ? m_pIndices->Lock(0, NUM_INDICES, 0) : nullptr;
    if (!vertices || !indices) {
        if (vertices)
            m_pVertices->Unlock();
        ReleaseMesh();
        return false;
    }
    FillBox(GetBoundingBox(), static_cast<BoxVertex*>(vertices), static_cast<ushort*>(indices));
    m_pVertices->Unlock();
    m_pIndices->Unlock();
    m_pMaterial = material;
    return true;
}

} // namespace qlr
