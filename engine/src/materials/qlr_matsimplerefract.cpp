// "SimpleRefract": variables, finalisation and the pass set-up of the
// refracting sprites; geometry and draws are the sprite class's.
#include "materials/qlr_matsimplerefract.h"

#include <cmath>
#include <cstring>

#include "core/qlr_logseam.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialsystem.h"
#include "plat_gfx9.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_materialtextures.h"
#include "render/qlr_renderer.h"
#include "render/qlr_texture.h"
#include "qlr_matpassutil.h"

namespace qlr {

using namespace matpass;

uint MatSimpleRefract::MV_DIFFUSE_MAP, MatSimpleRefract::MV_REFRACT_MAP, MatSimpleRefract::MV_REFRACT_MAP2,
    MatSimpleRefract::MV_REFRACT_SCALE, MatSimpleRefract::MV_REFRACT_MAP2_SCALE, MatSimpleRefract::MV_CHROM_ABER,
    MatSimpleRefract::MV_PIXEL_DIST;

namespace {

const char* const REFR_DEFINES[] = {"INST", "REFR", nullptr};
const char* const OPT_VS[] = {"SOFT", nullptr};
const char* const OPT_PS[] = {"CHROMA", "SOFT", "MAP2", "CLAMP", "COLOR", nullptr};

} // namespace

MatSimpleRefract::MatSimpleRefract(MaterialSystem* system) : MatGenericSprite(system)
{
    MV_DIFFUSE_MAP = AddVarDef(MaterialVarDef(DVT_TEXTURE, "diffusemap", "", "texture", nullptr, "Diffuse map"));
    MV_REFRACT_MAP = AddVarDef(MaterialVarDef(DVT_TEXTURE, "refrmap", "", "texture", nullptr, "Refraction texture",
                                              nullptr, TEXUSAGE_NORMALMAP));
    MV_REFRACT_MAP2 =
        AddVarDef(MaterialVarDef(DVT_TEXTURE, "refrmap2", "", "texture", nullptr,
                                 "Refraction offset texture, when presented, is used to sample first map", nullptr,
                                 TEXUSAGE_NORMALMAP));
    MV_REFRACT_SCALE = AddVarDef(
        MaterialVarDef(DVT_FLOAT, "refscale", "0.01", "slider", "-0.1 0.1 0.001", "Scale of refraction UV"));
    MV_REFRACT_MAP2_SCALE = AddVarDef(MaterialVarDef(DVT_FLOAT, "refmap2scale", "0.01", "slider", "-0.5 0.5 0.001",
                                                     "Refraction offset of second map"));
    MV_CHROM_ABER = AddVarDef(MaterialVarDef(DVT_FLOAT, "chromaberation", "0.0", "slider", "0 1 0.001",
                                             "Chromatic aberation when refracting (0 = nothing)"));
    MV_PIXEL_DIST =
        AddVarDef(MaterialVarDef(DVT_FLOAT, "pixeldist", "0.0", "slider", "0.0 1.0 0.0001",
                                 "Refraction decrease according the distance, 1 = distance dependend"));
}

bool MatSimpleRefract::HasType(CStr type) const
{
    return IsTypeOf(type, "SimpleRefract");
}

bool MatSimpleRefract::IsCompatible(const MaterialDescription& description)
{
    if (description.className && std::strcmp(description.className, "SimpleRefract") != 0)
        return false;
    return (description.creationFlags & INCOMPATIBLE) == 0;
}

int MatSimpleRefract::OnInit(TiXmlElement* settings)
{
    // The class registers even without the sprite buffers; it then draws
    // nothing (the sprite draws test for them).
    MatGenericSprite::OnInit(settings);
    RequestShader(m_pVS, "vs_sprite", true, OPT_VS, REFR_DEFINES);
    RequestShader(m_pPS, "ps_simplerefract", false, OPT_PS, nullptr);
    m_bDirtyAfterDraw = false;
    return 0;
}

void MatSimpleRefract::OnMaterialFinalize(Material* material)
{
    for (uint index : {MV_REFRACT_SCALE, MV_CHROM_ABER, MV_PIXEL_DIST, MV_REFRACT_MAP2_SCALE})
        if (!material->IsVariableSet(index))
            material->SetDefaultValue(index);
    if (!material->IsVariableSet(MV_REFRACT_MAP)) {
        Texture* gray = m_pSystem ? m_pSystem->GetTexture(MV_GRAY_TEXTURE) : nullptr;
        if (gray)
            gray->AddRef();
        material->SetTexture(MV_REFRACT_MAP, gray);
        LogSeamF(4, "Material '%s' needs refractmap", material->GetName() ? material->GetName() : "");
    }
    // Never blended, never alpha-tested, never writing depth.
    material->SetBoolean(MV_ZWRITE, false);
    material->SetInteger(MV_ALPHA_TEST, 0);
    if (material->IsVariableSet(MV_BLEND_MODE))
        material->SetInteger(MV_BLEND_MODE, 0);
    MatGenericSprite::OnMaterialFinalize(material);
    material->SetSortType(SORT_OVERLAY);
}

void MatSimpleRefract::OnSet(const MaterialHost* host, PassType pass)
{
    MatGenericSprite::OnSet(host, pass);
    Renderer* r = RendererOf(m_pSystem);
    if (!r)
        return;
    for (uint sampler : {0u, 4u, 3u})
        r->SetSamplerFilterState(sampler, SAMPLERFILTER_LINEAR);
    r->SetSamplerAddressState(2, 0);
    r->SetSamplerFilterState(2, SAMPLERFILTER_POINT);
}

void MatSimpleRefract::OnUnset(const MaterialHost*, PassType)
{
    if (m_pSystem)
        m_pSystem->DirtyCurrentRender();
}

void MatSimpleRefract::RefractionRow(float viewportWidth, float viewportHeight, float targetWidth,
                                     float targetHeight, float scale, float aberration, float out[4])
{
    // The red and blue scales take 0.45 as its single-precision value and
    // 0.9 in double precision.
    const double a = aberration;
    Row(out, viewportWidth / targetWidth * scale, viewportHeight / targetHeight * scale,
        float(1.0 - double(0.45f) * a), float(1.0 - 0.9 * a));
}

bool MatSimpleRefract::UsesChroma(float aberration)
{
    return double(aberration) >= 0.001;
}

bool MatSimpleRefract::UsesSecondMap(float scale)
{
    return std::fabs(double(scale)) > 0.0001;
}

uint MatSimpleRefract::BeginPass(const MaterialHost* host, PassType, Material* material, void*)
{
    Renderer* r = RendererOf(m_pSystem);
    if (!r || !material)
        return 0;
    BeginGenericPass(host, material);

    const FColor color = material->GetColor(MV_COLOR);
    float row[4];
    Row(row, color.r, color.g, color.b, color.a);
    r->SetPixelShaderConstantF(2, row, 1);

    const TextureMap* refr = material->GetTextureMap(MV_REFRACT_MAP, host, nullptr);
    r->SetTexture(0, refr ? refr->texture : nullptr);
    SetAddressMode(0, material, MV_REFRACT_MAP);

    int useColor = 0;
    const TextureMap* diffuse = material->GetTextureMap(MV_DIFFUSE_MAP, host, nullptr);
    if (diffuse && diffuse->texture) {
        r->SetTexture(4, diffuse->texture);
        SetAddressMode(4, material, MV_DIFFUSE_MAP);
        useColor = 1;
    }
    r->SetTexture(2, m_pSystem->GetRenderViewTexture());

    const float s = material->GetScalar(MV_REFRACT_MAP2_SCALE);
    int map2 = 0;
    if (material->IsVariableSet(MV_REFRACT_MAP2) && UsesSecondMap(s)) {
        const TextureMap* second = material->GetTextureMap(MV_REFRACT_MAP2, host, nullptr);
        if (second && second->texture) {
            r->SetTexture(3, second->texture);
            SetAddressMode(3, material, MV_REFRACT_MAP2);
            map2 = 1;
        }
    }

    Row(row, float(material->GetInteger(MV_SPRITE_MODE)), material->GetScalar(MV_PIXEL_DIST), 0.0f, 0.0f);
    r->SetVertexShaderConstantF(13, row, 1);

    const RenderViewport& vp = r->GetViewport();
    const float x = float(vp.x), y = float(vp.y), w = float(vp.width), h = float(vp.height);
    const float tw = float(r->GetTargetWidth()), th = float(r->GetTargetHeight());
    const float aberration = material->GetScalar(MV_CHROM_ABER);
    RefractionRow(w, h, tw, th, material->GetScalar(MV_REFRACT_SCALE), aberration, row);
    r->SetPixelShaderConstantF(10, row, 1);
    Row(row, s, s, s, 0.0f);
    r->SetPixelShaderConstantF(15, row, 1);

    const int soft = SetSoft(host, material) ? 1 : 0;
    const int clamp = vp.width != r->GetTargetWidth() || vp.height != r->GetTargetHeight() ? 1 : 0;
    if (clamp) {
        Row(row, (x + 0.5f) / tw, (y + 0.5f) / th, (x + w - 0.5f) / tw, (y + h - 0.5f) / th);
        r->SetPixelShaderConstantF(16, row, 1);
    }
    Row(row, 1.0f / tw, 1.0f / th, 0.5f / tw, 0.5f / th);
    r->SetPixelShaderConstantF(14, row, 1);

    const int chroma = UsesChroma(aberration) ? 1 : 0;
    r->SetPixelShader(PS(m_pPS, chroma, soft, map2, clamp, useColor));
    r->SetVertexShader(VS(m_pVS, soft));
    return 1;
}

} // namespace qlr
