#include "materials/qlr_matenginecommon.h"

#include <cstring>

#include "materials/qlr_materialsystem.h"
#include "materials/qlr_supershader.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_rendshader.h"

namespace qlr {

namespace {

uint PositionOnlyDeclaration(IRenderer* renderer)
{
    VertexDeclaration d;
    d.Append(0, DECLTYPE_FLOAT3, DECLUSAGE_POSITION, 0);
    d.End();
    return renderer->CreateVertexDeclaration(d);
}

} // namespace

MatEngineCommon::MatEngineCommon(MaterialSystem* system) : MaterialClass(system)
{
    IRenderer* renderer = system ? system->GetRenderer() : nullptr;
    if (!renderer)
        return;
    m_iShapeDeclaration = PositionOnlyDeclaration(renderer);
    m_pColorPS.Reset(static_cast<PixelShader*>(renderer->GetShader(CStr("ps_color"), PROFILE_PS_3_0, nullptr, 0)));
    const char* const options[] = {"PERSP", nullptr};
    m_pShapesVS.Reset(system->GetSuperShader(CStr("vs_shapes"), PROFILE_VS_3_0, options, nullptr));
    if (m_pShapesVS)
        m_pShapesVS->PreloadAll();
    m_pOcclusionVS.Reset(
        static_cast<VertexShader*>(renderer->GetShader(CStr("vs_occlusion"), PROFILE_VS_3_0, nullptr, 0)));
}

bool MatEngineCommon::HasType(CStr type) const
{
    return IsTypeOf(type, NAME);
}

VertexShader* MatEngineCommon::GetShapesVS(bool perspective) const
{
    return m_pShapesVS ? m_pShapesVS->GetVShader(perspective ? 1 : 0) : nullptr;
}

} // namespace qlr
