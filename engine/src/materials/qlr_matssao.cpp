#include "materials/qlr_matssao.h"

#include <cstring>

#include "common/qlr_defineset.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialsystem.h"
#include "materials/qlr_supershader.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_rendshader.h"

namespace qlr {

uint MatSSAO::MV_INTENSITY, MatSSAO::MV_TRESHOLD0, MatSSAO::MV_TRESHOLD1, MatSSAO::MV_RADIUS_NEAR,
    MatSSAO::MV_RADIUS_FAR, MatSSAO::MV_ANGLE_MAX_CLIP, MatSSAO::MV_ANGLE_MIN_CLIP, MatSSAO::MV_NEAR_DIST,
    MatSSAO::MV_FAR_DIST, MatSSAO::MV_BLUR_BILATERAL_DEPTH, MatSSAO::MV_BLUR_BILATERAL_DEPTH_BIAS,
    MatSSAO::MV_BLUR_PASSES, MatSSAO::MV_DEPTH_BLUR_PASSES, MatSSAO::MV_SSAO_PASSES, MatSSAO::MV_DEPTH_TEST,
    MatSSAO::MV_HALF_RES, MatSSAO::MV_BLURHALF_RES, MatSSAO::MV_USER_INTENSITY;

MatSSAO::MatSSAO(MaterialSystem* system) : MatPostprocess(system)
{
    InitInternal();
    auto slider = [this](DataVarType type, const char* name, const char* value, const char* range,
                         const char* help) {
        return AddVarDef(MaterialVarDef(type, name, value, "slider", range, help));
    };
    MV_INTENSITY = slider(DVT_FLOAT, "intensity", "1.0", "0 5 0.001", "Intensity of effect");
    MV_TRESHOLD0 = slider(DVT_FLOAT, "treshold0", "0.2", "0 0.999 0.001", "Treshold to cut black pixel");
    MV_TRESHOLD1 = slider(DVT_FLOAT, "treshold1", "0.8", "0 1.0 0.001", "Treshold to cut white pixel");
    MV_RADIUS_NEAR = slider(DVT_INT, "nearradius", "50", "1 100 1", "Radius of pixels at camera's near plane");
    MV_RADIUS_FAR = slider(DVT_INT, "farradius", "10", "1 100 1", "Radius of pixels at camera's far plane");
    MV_ANGLE_MAX_CLIP = slider(DVT_FLOAT, "anglemax", "1", "0.001 1 0.001", "Clip of angle at max value");
    MV_ANGLE_MIN_CLIP = slider(DVT_FLOAT, "anglemin", "0", "0.000 0.999 0.001", "Clip of angle at min value");
    MV_NEAR_DIST = slider(DVT_FLOAT, "neardist", "1", "0 32 0.001",
                          "Min distance of depth delta computation where result is 1");
    MV_FAR_DIST = slider(DVT_FLOAT, "fardist", "640", "0 6400 1",
                         "Max distance of depth delta computation where result is 0");
    MV_BLUR_BILATERAL_DEPTH = slider(DVT_FLOAT, "bilateraldepth", "32", "0.1 640 0.1",
                                     "Bilateral depth distance where blur coef is zero");
    MV_BLUR_BILATERAL_DEPTH_BIAS =
        slider(DVT_FLOAT, "bilateraldepthbias", "32", "0.1 640 0.1", "Bias of bilateral depth");
    MV_BLUR_PASSES = slider(DVT_INT, "blurpasses", "2", "0 8 1", "Number of blur passes");
    MV_DEPTH_BLUR_PASSES = slider(DVT_INT, "depthblurpasses", "0", "0 8 1", "Depth test passes when bluring");
    MV_SSAO_PASSES =
        slider(DVT_INT, "ssaopasses", "2", "1 8 1", "Number of ssao ray cast passes (pass = 8 rays)");
    MV_DEPTH_TEST = AddVarDef(MaterialVarDef(DVT_BOOL, "depthtest", "true", "checkbox", nullptr,
                                             "Disable normal blur, use just depth blur"));
    MV_HALF_RES = AddVarDef(MaterialVarDef(DVT_BOOL, "halfres", "false", "checkbox", nullptr, "Half resolution"));
    MV_BLURHALF_RES =
        AddVarDef(MaterialVarDef(DVT_BOOL, "blurhalfres", "false", "checkbox", nullptr, "Half blur resolution"));
    // Set by the program only: no material file names it.
    MV_USER_INTENSITY = AddVarDef(MaterialVarDef(DVT_FLOAT, "", "1", "none", "", ""));
    Init();
}

MatSSAO::MatSSAO(const MatSSAO& other) = default;
MatSSAO& MatSSAO::operator=(const MatSSAO& other) = default;
MatSSAO::~MatSSAO() = default;

bool MatSSAO::HasType(CStr type) const
{
    return IsTypeOf(type, "SSAOEffect");
}

void MatSSAO::Init()
{
    InitPostprocessShaders(PP_DECLARATION | PP_DOWNSIZE | PP_SCREENSPACE);
    IRenderer* renderer = m_pSystem ? m_pSystem->GetRenderer() : nullptr;
    if (!renderer)
        return;
    static const char* const kPasses[SSAO_SHADERS] = {"1", "2", "3", "4", "5", "6", "7", "8"};
    for (uint n = 0; n < SSAO_SHADERS; ++n) {
        const Define passes("PASSES", kPasses[n]);
        m_SSAOPS[n].Reset(renderer->GetPShader(CStr("ps_SSAO"), PROFILE_PS_3_0, &passes, 1));
    }
    const Define final("FINAL", nullptr);
    const Define debug("DEBUG", nullptr);
    m_FinalPS[0].Reset(renderer->GetPShader(CStr("ps_SSAOBlur"), PROFILE_PS_3_0, &final, 1));
    m_FinalPS[1].Reset(renderer->GetPShader(CStr("ps_SSAOBlur"), PROFILE_PS_3_0, &debug, 1));
    static const char* const flags[] = {"DEPTH", "CLAMP", "VERT", nullptr};
    m_BlurShader.Reset(m_pSystem->GetSuperShader(CStr("ps_SSAOBlur"), PROFILE_PS_3_0, flags, nullptr));
    if (m_BlurShader)
        m_BlurShader->PreloadAll();
    const Define blur("BLUR", nullptr);
    m_SSAOVSBlur.Reset(renderer->GetVShader(CStr("vs_SSAO"), PROFILE_VS_3_0, &blur, 1));
    m_SSAOVS.Reset(renderer->GetVShader(CStr("vs_SSAO"), PROFILE_VS_3_0, nullptr, 0));
}

void MatSSAO::OnMaterialFinalize(Material* material)
{
    MatPostprocess::OnMaterialFinalize(material);
    if (!material)
        return;
    material->SetPassMask(static_cast<ushort>(material->GetPassMask() & PASS_MASK));
    material->SetSortType(SORT_GROUP);
}

void MatSSAO::RenderPass(const MaterialHost* host, PassType, Material* material, IMesh* mesh, void*)
{
    if (!material || !material->GetMaterialClass() || !material->GetMaterialClass()->HasType(CStr(GetName())))
        return;
    auto* source = static_cast<SSAOPassSource*>(MaterialHost::Of(host).MeshUserData(mesh));
    if (source)
        source->RenderOcclusion(host, this, material);
}

} // namespace qlr
