#include "standins/qlr_materialstandin.h"

#include <cstring>

#include "common/qlr_refcount.h"
#include "render/qlr_renderer.h"
#include "render/qlr_rendshader.h"

namespace qlr {

StandInMaterialSystem::StandInMaterialSystem(bool creationFlag) : m_bCreationFlag(creationFlag)
{
    m_Projection.SetIdentity();
    m_View = Matrix34(Matrix43(true));
    g_pMaterialSystem = this;
}

StandInMaterialSystem::~StandInMaterialSystem()
{
    if (g_pMaterialSystem == this)
        g_pMaterialSystem = nullptr;
    for (StandInMaterialClass* cls : m_Classes)
        delete cls;
}

StandInMaterialSystem* g_pMaterialSystem = nullptr;

StandInMaterialClass::StandInMaterialClass(const char* name, Renderer* renderer) : m_pName(name)
{
    if (!renderer)
        return;
    VertexDeclaration declaration;
    declaration.Append(0, DECLTYPE_FLOAT3, DECLUSAGE_POSITION, 0);
    declaration.End();
    m_iDeclaration = renderer->CreateVertexDeclaration(declaration);
    const Define perspective("PERSPECTIVE");
    m_pVertexShaders[0] = renderer->GetVShader(CStr("vs_enginecommon"), PROFILE_VS_3_0, nullptr, 0);
    m_pVertexShaders[1] = renderer->GetVShader(CStr("vs_enginecommon"), PROFILE_VS_3_0, &perspective, 1);
    m_pPixelShader = renderer->GetPShader(CStr("ps_enginecommon"), PROFILE_PS_3_0, nullptr, 0);
}

StandInMaterialClass::~StandInMaterialClass()
{
    for (VertexShader* shader : m_pVertexShaders)
        if (shader)
            shader->Release();
    if (m_pPixelShader)
        m_pPixelShader->Release();
}

StandInMaterialClass* StandInMaterialSystem::FindMaterialClass(const char* name)
{
    if (!name)
        return nullptr;
    for (StandInMaterialClass* cls : m_Classes)
        if (std::strcmp(cls->GetName(), name) == 0)
            return cls;
    if (std::strcmp(name, StandInMaterialClass::ENGINE_COMMON) != 0 || !g_pRender)
        return nullptr;
    auto* cls = new StandInMaterialClass(StandInMaterialClass::ENGINE_COMMON, g_pRender);
    return AddMaterialClass(cls) ? cls : nullptr;
}

bool StandInMaterialSystem::AddMaterialClass(StandInMaterialClass* cls)
{
    if (!cls)
        return false;
    for (StandInMaterialClass* other : m_Classes)
        if (std::strcmp(other->GetName(), cls->GetName()) == 0) {
            delete cls;
            return false;
        }
    if (m_Classes.Insert(cls) < 0) {
        delete cls;
        return false;
    }
    return true;
}

void StandInMaterialSystem::SetDepthBias(float bias)
{
    if (bias == m_fDepthBias)
        return;
    m_fDepthBias = bias;
    if (!g_pRender || !g_pRender->GetDXDevice())
        return;
    uint bits;
    std::memcpy(&bits, &bias, sizeof bits);
    g_pRender->SetRenderState(plat::gfx9::RS_DEPTHBIAS, bits);
    g_pRender->SetRenderState(plat::gfx9::RS_SLOPESCALEDEPTHBIAS, bits);
}

void StandInMaterialSystem::SetCamera(const Matrix44& projection, const Matrix34& view)
{
    m_Projection = projection;
    m_View = view;
}

StandInMaterialSystem* CreateStandInMaterialSystem(bool creationFlag)
{
    return new StandInMaterialSystem(creationFlag);
}

} // namespace qlr
