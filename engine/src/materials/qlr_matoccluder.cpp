// "OccluderMat": the cube buffer, the depth-only pass state and one draw
// per occluder.
#include "materials/qlr_matoccluder.h"

#include <cmath>
#include <cstring>

#include "materials/qlr_material.h"
#include "materials/qlr_materialsystem.h"
#include "math/qlr_meshbuilder.h"
#include "plat_gfx9.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_renderer.h"
#include "render/qlr_rendshader.h"
#include "render/qlr_rendstate.h"
#include "render/qlr_rendvertexbuffer.h"
#include "render/qlr_vertexdeclaration.h"
#include "qlr_matpassutil.h"

namespace qlr {

using namespace matpass;

namespace {

// A write-only buffer, and the depth-stencil state that tests and writes.
constexpr uint BOX_USAGE = 8;
constexpr uint DEPTH_TEST_WRITE = 3;
constexpr uint FLAGS = (1u << 17) | (1u << 18) | (1u << 19);

} // namespace

bool OccluderMat::HasType(CStr type) const
{
    return IsTypeOf(type, "OccluderMat");
}

bool OccluderMat::IsCompatible(const MaterialDescription& description)
{
    return !description.className || std::strcmp(description.className, "OccluderMat") == 0;
}

int OccluderMat::OnInit(TiXmlElement*)
{
    IRenderer* renderer = RendererOf(m_pSystem);
    if (!renderer)
        return 0;
    m_pBox.Reset(nullptr);
    VertexDeclaration d;
    d.Append(0, DECLTYPE_FLOAT3, DECLUSAGE_POSITION, 0);
    d.End();
    m_iDeclaration = renderer->CreateVertexDeclaration(d);
    m_pVS.Reset(static_cast<VertexShader*>(renderer->GetShader(CStr("vs_occluder"), PROFILE_VS_3_0, nullptr, 0)));
    m_pPS.Reset(static_cast<PixelShader*>(renderer->GetShader(CStr("ps_color"), PROFILE_PS_3_0, nullptr, 0)));
    m_pBox.Reset(renderer->CreateVertexBuffer(BOX_USAGE, BOX_VERTICES, VERTEX_STRIDE, CStr("OccluderMat")));
    if (m_pBox) {
        if (void* bytes = m_pBox->Lock(0, BOX_VERTICES, 0)) {
            // The cube from -1 to 1: the unit box twice over, unindexed.
            MeshBuilderDesc desc;
            desc.vertexStride = VERTEX_STRIDE;
            desc.vertexStart = desc.vertexWrite = bytes;
            MeshBuilder::BoxTriangle(Vector3(2.0f, 2.0f, 2.0f), desc);
            m_pBox->Unlock();
        }
    }
    return 0;
}

void OccluderMat::OnMaterialFinalize(Material* material)
{
    material->SetFlags(FLAGS);
    for (uint pass : {PASS_AMBIENT, PASS_AMBIENTDEPTH, PASS_DIFFUSESPECULAR, PASS_ENVIRONMENT})
        material->DisablePass(pass);
    material->SetSortType(SORT_OPAQUE);
    material->SetSortBias(SORT_BIAS);
}

void OccluderMat::OnSet(const MaterialHost*, PassType)
{
    Renderer* r = RendererOf(m_pSystem);
    if (!r)
        return;
    namespace gfx = plat::gfx9;
    r->SetRenderState(gfx::RS_POINTSPRITEENABLE, 0);
    r->SetRenderState(gfx::RS_ALPHATESTENABLE, 0);
    r->SetRenderState(gfx::RS_CULLMODE, 3);
    r->SetBlendState(0, BlendState(BlendState::OFF));
    r->SetRenderState(gfx::RS_COLORWRITEENABLE, 0);
    r->SetDepthStencilState(DEPTH_TEST_WRITE, 0);
    r->SetVertexShader(m_pVS);
    r->SetPixelShader(nullptr);
    r->SetVertexDeclaration(m_iDeclaration);
    r->ClearStreamSource(1);
    r->SetIndices(nullptr);
    float rows[4][4];
    const Matrix44& projection = m_pSystem->GetMatrix(MV_PROJECTTRANS_MATRIX);
    for (uint i = 0; i < 4; ++i)
        for (uint j = 0; j < 4; ++j)
            rows[i][j] = Finite(projection.m[i][int(j)]);
    r->SetVertexShaderConstantF(16, rows[0], 4);
    r->SetVertexShaderConstantF(20, &m_pSystem->GetMatrix34(MV_VIEWTRANS_MATRIX).m[0][0], 3);
}

void OccluderMat::RenderPass(const MaterialHost* host, PassType, Material*, IMesh* mesh, void*)
{
    const MaterialHost& world = MaterialHost::Of(host);
    Renderer* r = RendererOf(m_pSystem);
    const void* record = world.MeshUserData(mesh);
    AAB box;
    Matrix43 placement;
    if (!r || !mesh || !record || !world.Occluder(record, &box, &placement))
        return;
    const Matrix34 rows(placement);
    float data[3][4];
    for (uint i = 0; i < 3; ++i)
        for (uint j = 0; j < 4; ++j)
            data[i][j] = Finite(rows.m[i][j]);
    r->SetVertexShaderConstantF(32, data[0], 3);
    const float extent[2][4] = {{Finite(box.min.x), Finite(box.min.y), Finite(box.min.z), 0.0f},
                                {Finite(box.max.x), Finite(box.max.y), Finite(box.max.z), 0.0f}};
    r->SetVertexShaderConstantF(6, extent[0], 2);
    r->SetStreamSource(0, m_pBox, mesh->streamOffset, mesh->vertexStride);
    // The buffer holds one cube: a larger count would draw past its end.
    const uint most = BOX_VERTICES / 3;
    const uint count = mesh->primitiveCount < 0 ? 0u : uint(mesh->primitiveCount);
    if (count)
        r->DrawPrimitive(plat::gfx9::PT_TRIANGLELIST, 0, count < most ? count : most);
}

} // namespace qlr
