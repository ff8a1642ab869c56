// "Decal" and "DecalTree": variables, shader families, finalisation and the
// per-pass registers, samplers and draws of world decals.
#include "materials/qlr_matdecal.h"

#include <cmath>
#include <cstring>

#include "materials/qlr_fogblend.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialsystem.h"
#include "materials/qlr_matgeneric.h"
#include "materials/qlr_matobject.h"
#include "materials/qlr_matvertexlit.h"
#include "materials/qlr_supershader.h"
#include "plat_gfx9.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_materialtextures.h"
#include "render/qlr_renderer.h"
#include "render/qlr_rendshader.h"
#include "render/qlr_rendstate.h"
#include "render/qlr_texture.h"
#include "render/qlr_vertexdeclaration.h"
#include "qlr_matpassutil.h"

namespace qlr {

using namespace matpass;

uint MatDecal::MV_DIFFUSE_MAP, MatDecal::MV_AHS_MAP, MatDecal::MV_COLOR, MatDecal::MV_AMBIENT, MatDecal::MV_EMISSIVE,
    MatDecal::MV_NORMAL_MAP, MatDecal::MV_SPECULAR_TINT, MatDecal::MV_SPECULAR_BIAS, MatDecal::MV_SPECULAR_POWER,
    MatDecal::MV_SPECULAR_EXP, MatDecal::MV_SHADOW_POWER, MatDecal::MV_PARALLAX_SCALE, MatDecal::MV_PARALLAX_OFFSET,
    MatDecal::MV_ALPHA_TEST, MatDecal::MV_BLEND_MODE, MatDecal::MV_USE_VERTEX_ALPHA, MatDecal::MV_ZENABLE,
    MatDecal::MV_ZWRITE;

namespace {

constexpr uint LIGHT_POINT = 2, LIGHT_SPOT = 3, LIGHT_DIRECTIONAL = 4;
// Description flags a decal mesh may not have (skinning and the like), and
// those the tree form refuses in the low byte.
constexpr uint INCOMPATIBLE_DECAL = 0x404, INCOMPATIBLE_TREE = 0x7C;

const char* const TREE_DEFINES[] = {"TREE", nullptr};
const char* const LOD_DEFINES[] = {"LOD", nullptr};
const char* const OPT_AMBIENT_VS[] = {"SHADOW", "VERTALPHA", nullptr};
const char* const OPT_LIGHT[] = {"LTYPE[3]", "CLUP", "VERTALPHA", nullptr};
const char* const OPT_DEPTH_VS[] = {"ALPHATEST", nullptr};
const char* const OPT_DEPTHWRITE_PS[] = {"ALPHATEST", "LINEAR", nullptr};
const char* const OPT_AMBIENT_PS[] = {"SHADOW", "PARALLAX", "ASMAP", "VERTALPHA", nullptr};

// The stored blend word of a material; 0 (the list's empty entry, or no
// "blendmode") means no blending.
uint BlendWord(const Material* material)
{
    return material->IsVariableSet(MatDecal::MV_BLEND_MODE) ? uint(material->GetInteger(MatDecal::MV_BLEND_MODE))
                                                            : 0;
}

// A blend word's source factor, ADD and destination ONE in both halves.
uint AddToDestination(uint word)
{
    const uint half = (word & 31) | (BLENDOP_ADD << 5) | (BLEND_ONE << 8);
    return half | half << 16;
}

// The black fog block: no colour, the height fog of the eye.
void SendBlackFog(const MaterialSystem* system, const MaterialHost* host)
{
    const MaterialHost& world = MaterialHost::Of(host);
    Renderer* r = RendererOf(system);
    MaterialFogParams fog{};
    const bool hasFog = world.FogParams(&fog);
    float z = system->GetVector(MV_EYE_POS).z;
    z = z < -64000.0f ? -64000.0f : (z > 64000.0f ? 64000.0f : z);
    const float height = hasFog ? world.HeightFogAt(z) : 0.0f;
    Vector4 rows[4];
    BlendFogRows(fog, height, MaterialEnums::Additive(), rows);
    SendVSRows(r, 0, rows, 4);
}

ParmEnum NamedWord(const char* name, uint word)
{
    ParmEnum e{};
    e.name = name;
    e.value.i = int(word);
    return e;
}

} // namespace

const ParmEnum* const* MatDecal::BlendModes()
{
    static const ParmEnum items[6] = {NamedWord("", 0),
                                      NamedWord("colormodulate", MaterialEnums::ColorModulate()),
                                      NamedWord("additive_alphamodulate", MaterialEnums::AdditiveAlphaModulate()),
                                      NamedWord("alphablend", MaterialEnums::AlphaBlend()),
                                      NamedWord("additive", MaterialEnums::Additive()),
                                      NamedWord("replace_alphamodulate", MaterialEnums::ReplaceAlphaModulate())};
    static const ParmEnum* const list[7] = {&items[0], &items[1], &items[2], &items[3],
                                            &items[4], &items[5], nullptr};
    return list;
}

MatDecal::MatDecal(MaterialSystem* system) : MaterialClass(system)
{
    MV_DIFFUSE_MAP = AddVarDef(MaterialVarDef(DVT_TEXTURE, "diffusemap", "", "texture", nullptr, "Diffuse texture"));
    MV_AHS_MAP = AddVarDef(MaterialVarDef(DVT_TEXTURE, "ahsmap", "", "texture", nullptr, "Optional AHS texture"));
    MV_COLOR = AddVarDef(
        MaterialVarDef(DVT_COLOR, "color", "1 1 1 1", "color", nullptr, "diffuse color tint. White by default"));
    MV_AMBIENT = AddVarDef(
        MaterialVarDef(DVT_COLOR, "ambient", "1 1 1 1", "color", nullptr, "ambient color. White by default"));
    MV_EMISSIVE = AddVarDef(
        MaterialVarDef(DVT_COLOR, "emissive", "0 0 0 0", "color", nullptr, "emissive color. Black by default"));
    MV_NORMAL_MAP = AddVarDef(MaterialVarDef(DVT_TEXTURE, "normalmap", "", "texture", nullptr, "Normalmap texture",
                                             nullptr, TEXUSAGE_NORMALMAP));
    MV_SPECULAR_TINT =
        AddVarDef(MaterialVarDef(DVT_COLOR, "speculartint", "1 1 1 1", "color", nullptr,
                                 "Color of specular element of material. When not set, its's just white."));
    MV_SPECULAR_BIAS = AddVarDef(MaterialVarDef(DVT_FLOAT, "specularbias", "0", "slider", "0 1 0.01",
                                                "Bias of specular. When not set, its's just zero."));
    MV_SPECULAR_POWER =
        AddVarDef(MaterialVarDef(DVT_FLOAT, "specularpower", "0", "slider", "0 1 0.01",
                                 "Exponent of specular term. Values 0.0-0.33-0.66-1.0 matches to 2-12-50-400"));
    MV_SPECULAR_EXP = AddVarDef(MaterialVarDef(DVT_FLOAT, "specularexp", "0", "none", "", ""));
    MV_SHADOW_POWER =
        AddVarDef(MaterialVarDef(DVT_FLOAT, "shadowpower", "0.8", "slider", "0 1 0.01", "Power of received shadow"));
    MV_PARALLAX_SCALE = AddVarDef(
        MaterialVarDef(DVT_FLOAT, "parallaxscale", "0", "slider", "0 0.04 0.0001",
                       "Scale factor for parallax mapping. Only very low values (ie 0.001) are meaningful"));
    MV_PARALLAX_OFFSET = AddVarDef(MaterialVarDef(DVT_FLOAT, "parallaxoffset", "0", "slider", "0 1.0 0.0001",
                                                  "Offset factor for parallax mapping."));
    MV_ALPHA_TEST = AddVarDef(MaterialVarDef(DVT_INT, "alphatest", "0", "slider", "0 255 1",
                                             "Defines value above which pixels are rendered"));
    MV_BLEND_MODE = AddVarDef(MaterialVarDef(DVT_INT, "blendmode", "", "combobox", nullptr,
                                             "Defines how the material will be blended", BlendModes()));
    MV_USE_VERTEX_ALPHA =
        AddVarDef(MaterialVarDef(DVT_BOOL, "vertexalpha", "", "checkbox", nullptr,
                                 "Use alpha information from vertices to simulate various effects"));
    MV_ZENABLE = AddZEnableVar();
    MV_ZWRITE = AddZWriteVar();
}

bool MatDecal::HasType(CStr type) const
{
    return IsTypeOf(type, "Decal");
}

int MatDecal::CompareMaterials(const Material* a, const Material* b) const
{
    if (const int c = MaterialClass::CompareMaterials(a, b))
        return c;
    return CompareVariables(a, b,
                            {MV_ALPHA_TEST, MV_ZWRITE, MV_NORMAL_MAP, MV_DIFFUSE_MAP, MV_AHS_MAP, MV_BLEND_MODE,
                             MV_ZENABLE});
}

int MatDecal::InitShaders(const char* vertexDefine)
{
    IRenderer* renderer = RendererOf(m_pSystem);
    if (!renderer)
        return 0;
    m_pColorPS.Reset(static_cast<PixelShader*>(renderer->GetShader(CStr("ps_color"), PROFILE_PS_3_0, nullptr, 0)));
    CreateVertexDeclarations(false);
    const char* const* vsDefines = vertexDefine ? TREE_DEFINES : nullptr;
    const SuperShaderKey keys[NUM_SHADERS] = {
        {"vs_decalambient", PROFILE_VS_3_0, OPT_AMBIENT_VS, vsDefines},
        {"vs_light", PROFILE_VS_3_0, OPT_LIGHT, vsDefines},
        {"vs_depth", PROFILE_VS_3_0, OPT_DEPTH_VS, vsDefines},
        {"ps_depthwrite", PROFILE_PS_3_0, OPT_DEPTHWRITE_PS, nullptr},
        {"ps_decalambient", PROFILE_PS_3_0, OPT_AMBIENT_PS, LOD_DEFINES},
        {"ps_light", PROFILE_PS_3_0, OPT_LIGHT, nullptr},
    };
    RequestSuperShaders(m_pSystem, m_Shaders, keys, NUM_SHADERS);
    return 0;
}

int MatDecal::OnInit(TiXmlElement*)
{
    return InitShaders(nullptr);
}

void MatDecal::CreateVertexDeclarations(bool skinned)
{
    IRenderer* renderer = RendererOf(m_pSystem);
    if (!renderer)
        return;
    for (uint which = 0; which < NUM_DECLARATIONS; ++which) {
        VertexDeclaration d;
        AppendPosition(d, skinned);
        if (which == DECL_DECAL || which == DECL_TWO_UV) {
            AppendTangentFrame(d);
            d.Append(0, DECLTYPE_SHORT2, DECLUSAGE_TEXCOORD, 0);
            // The decal layout reads the first UV set a second time.
            if (which == DECL_DECAL)
                d.Seek(0, 0u - VertexDeclaration::GetTypeSize(DECLTYPE_SHORT2));
            d.Append(0, DECLTYPE_SHORT2, DECLUSAGE_TEXCOORD, 1);
        } else if (which == DECL_POSITION_UV) {
            d.Seek(0, 12);
            d.Append(0, DECLTYPE_SHORT2, DECLUSAGE_TEXCOORD, 0);
        }
        m_Declarations[which] = MakeDeclaration(renderer, d);
    }
}

bool MatDecal::IsCompatible(const MaterialDescription& description)
{
    if (description.className && std::strcmp(description.className, "Decal") != 0)
        return false;
    return (description.creationFlags & INCOMPATIBLE_DECAL) == 0;
}

Texture* MatDecal::GetDiffuseTexture(const Material* material)
{
    const MaterialVarTexture* slot = material->GetTexture(MV_DIFFUSE_MAP);
    return slot && slot->count ? slot->Entry(0)->texture : nullptr;
}

void MatDecal::OnMaterialFinalize(Material* material)
{
    const bool clamped = ClampNonFiniteValues(this, material);

    FlagFromBoolean(material, MV_ZENABLE, FLAG_ZENABLE);

    const float exponent = material->IsVariableSet(MV_SPECULAR_POWER)
                               ? MatGeneric::SpecularPower(material->GetScalar(MV_SPECULAR_POWER))
                               : 32.0f;
    material->SetScalar(MV_SPECULAR_EXP, Finite(exponent));

    if (!material->IsVariableSet(MV_SPECULAR_TINT))
        material->SetDefaultValue(MV_SPECULAR_TINT);
    const FColor tint = material->GetColorDef(MV_SPECULAR_TINT, FColor{1, 1, 1, 1});
    if (tint.r != 0 || tint.g != 0 || tint.b != 0 || tint.a != 0)
        material->SetFlags(FLAG_ACCEPTSPECULARS);

    for (uint index : {MV_COLOR, MV_AMBIENT, MV_EMISSIVE})
        if (!material->IsVariableSet(index))
            material->SetDefaultValue(index);

    if (material->IsVariableSet(MV_ALPHA_TEST) &&
        (material->IsVariableFromScript(MV_ALPHA_TEST) || material->GetIntegerConst(MV_ALPHA_TEST) != 0))
        material->SetFlags(FLAG_ALPHATEST);

    if (!material->IsVariableSet(MV_NORMAL_MAP)) {
        const bool dxt = material->IsVariableSet(MV_AHS_MAP);
        Texture* flat =
            m_pSystem ? m_pSystem->GetTexture(dxt ? MV_IDENTNORMALDXT_TEXTURE : MV_IDENTNORMAL_TEXTURE) : nullptr;
        if (flat)
            flat->AddRef();
        if (MaterialVarTexture* slot = material->SetTexture(MV_NORMAL_MAP, flat))
            slot->usage = dxt ? TEXUSAGE_FLATNORMAL : TEXUSAGE_NORMALMAP;
    }
    if (!material->IsVariableSet(MV_DIFFUSE_MAP)) {
        Texture* white = m_pSystem ? m_pSystem->GetTexture(MV_WHITE_TEXTURE) : nullptr;
        if (white)
            white->AddRef();
        material->SetTexture(MV_DIFFUSE_MAP, white);
    }

    if (material->IsVariableSet(MV_USE_VERTEX_ALPHA) && BlendWord(material) == 0)
        material->SetInteger(MV_BLEND_MODE, int(MaterialEnums::AlphaBlend()));

    if (material->IsVariableSet(MV_ZWRITE) && material->GetBoolean(MV_ZWRITE)) {
        material->SetFlags(FLAG_ZWRITE);
        material->UnsetVariable(MV_BLEND_MODE);
    } else {
        material->ClearFlags(FLAG_ZWRITE);
    }

    // The distance of the engine's own view.
    uint distance = 0;
    EngineService* engine = GetEngineService();
    const auto* view = engine ? dynamic_cast<const MaterialHost*>(engine->GetPipeline()) : nullptr;
    if (material->GetMaxDistance() == 0x7FFFFFFF && view && view->DepthTextureDistance(&distance))
        material->SetMaxDistance(int(distance));

    material->ClearFlags(FLAG_INSTANCED);
    if (clamped)
        LogClampedMaterial(material);
}

void MatDecal::DistanceFade(float distance, float out[4])
{
    const float b = distance - 1024.0f > 1.0f ? distance - 1024.0f : 1.0f;
    // A distance of 1 or less leaves no span to fade over: a span of 1
    // keeps the constant finite.
    const float span = distance - b >= 1.0f ? distance - b : 1.0f;
    out[0] = b;
    out[1] = 0.0f;
    out[2] = 0.0f;
    out[3] = 1.0f / span;
}

float MatDecal::LifeFade(float fade, float lifeTime)
{
    if (!std::isfinite(fade) || !std::isfinite(lifeTime))
        return 0.0f;
    const float d = fade == 0.0f || lifeTime < 0.0f ? 1.0f : (fade < lifeTime ? fade : lifeTime) / fade;
    return Finite(1.0f - d);
}

void MatDecal::OnSet(const MaterialHost* host, PassType pass)
{
    const MaterialHost& world = MaterialHost::Of(host);
    Renderer* r = RendererOf(m_pSystem);
    if (!r)
        return;
    m_pSystem->SetDepthBias(-1.0f);
    r->SetRenderState(plat::gfx9::RS_POINTSPRITEENABLE, 0);

    uint distance = 0;
    if (!world.DepthTextureDistance(&distance))
        distance = 0;
    float fade[4];
    DistanceFade(float(distance), fade);
    r->SetVertexShaderConstantF(23, fade, 1);

    SendVSRows(r, 16, m_pSystem->GetMatrix(MV_PROJECTTRANS_MATRIX).m, 4);
    r->SetVertexShaderConstantF(20, &m_pSystem->GetMatrix34(MV_VIEWTRANS_MATRIX).m[0][0], 3);
    if (pass > PASS_SHADOWOMNI)
        SendVSRows(r, 31, &m_pSystem->GetVector(MV_EYE_POS), 1);
    if (pass != PASS_SHADOW)
        r->SetRenderState(plat::gfx9::RS_COLORWRITEENABLE, 15);

    SetFilterMode(0, TEXUSAGE_COLOR);
    if (pass > PASS_SHADOWOMNI) {
        SetFilterMode(1, TEXUSAGE_NORMALMAP);
        SetFilterMode(2, TEXUSAGE_COLOR);
        SetFilterMode(3, TEXUSAGE_COLOR);
    } else {
        r->SetBlendState(0, BlendState(BlendState::OFF));
        r->SetPixelShaderConstant(0, m_pSystem->GetVector(MV_DEPTH_PARAMS));
    }

    if (IsAmbient(pass)) {
        auto texture = [&](MaterialPassTexture which) -> Texture* { return world.PassTexture(which); };
        Bind(r, 6, texture(MPT_SHADOWMAP), 4, SAMPLERFILTER_POINT);
        r->SetPixelShaderConstant(1, m_pSystem->GetVector(MV_SHADOWMAP_PARAMS));
        Bind(r, 7, texture(MPT_SHADOWROT), 2, SAMPLERFILTER_POINT);
        SendVSRows(r, 24, &m_pSystem->GetVector(MV_TERRAIN_SHADOW), 1);
        r->SetVertexShaderConstantF(25, &m_pSystem->GetMatrix34Array(MV_SHADOWVIEWPROJ_TRANS_MAT)[0].m[0][0], 6);
        Texture* terrain = m_pSystem->GetTexture(MV_TERRAIN_SHADOW_MAP);
        r->SetVertexTexture(3, terrain);
        const bool r32f = terrain && uint(terrain->GetFormat()) == plat::gfx9::FMT_R32F;
        r->SetVertexSamplerFilterState(3, r32f ? SAMPLERFILTER_POINT : SAMPLERFILTER_LINEAR);
        r->SetVertexSamplerAddressState(3, r32f ? 0 : 5);
    } else {
        r->SetTexture(6, nullptr);
    }
    if (pass == PASS_DIFFUSESPECULAR || pass == PASS_ENVIRONMENT)
        SendBlackFog(m_pSystem, host);
    r->ClearStreamSource(1);
}

void MatDecal::SetSpecularLightPSConstants(float out[2][4], const Material* material, const FColor& light)
{
    const FColor tint = material->GetColorDef(MV_SPECULAR_TINT, FColor{1, 1, 1, 1});
    const float e = material->GetScalarDef(MV_SPECULAR_EXP, 0.0f);
    const float bias = material->GetScalarDef(MV_SPECULAR_BIAS, 0.0f);
    Row(out[0], tint.r * light.r, tint.g * light.g, tint.b * light.b, e);
    Row(out[1], bias, bias, bias, bias);
}

void MatDecal::SetSpecularLightPSConstants(const Material* material, const FColor& light) const
{
    Renderer* r = RendererOf(m_pSystem);
    if (!r)
        return;
    float rows[2][4];
    SetSpecularLightPSConstants(rows, material, light);
    r->SetPixelShaderConstantF(5, rows[0], 2);
}

void MatDecal::ClearSpecularLightPSConstants() const
{
    Renderer* r = RendererOf(m_pSystem);
    if (!r)
        return;
    const float zero[8] = {};
    r->SetPixelShaderConstantF(5, zero, 2);
}

void MatDecal::SetLightVSConstants(const MaterialHost* host, const void* light) const
{
    Renderer* r = RendererOf(m_pSystem);
    MaterialLightParams params;
    if (!r || !light || !MaterialHost::Of(host).PassLight(light, &params))
        return;
    float row[4];
    if (params.type != LIGHT_DIRECTIONAL) {
        Row(row, params.position.x, params.position.y, params.position.z,
            params.radius != 0.0f ? 1.0f / params.radius : 0.0f);
        r->SetVertexShaderConstantF(11, row, 1);
    }
    if (params.type != LIGHT_POINT) {
        Row(row, params.direction.x, params.direction.y, params.direction.z, 1.0f);
        r->SetVertexShaderConstantF(12, row, 1);
    }
}

uint MatDecal::BeginPass(const MaterialHost* host, PassType pass, Material* material, void* passData)
{
    const MaterialHost& world = MaterialHost::Of(host);
    Renderer* r = RendererOf(m_pSystem);
    if (!r || !material)
        return 0;

    Vector4 tc[4];
    if (material->GetNumDeformFuncs() && material->GetTCMatrix(tc)) {
        SendVSRows(r, 6, tc, 4);
        r->SetVertexShaderConstantB(0, true);
    } else {
        r->SetVertexShaderConstantB(0, false);
    }
    MatGeneric::SetAlphaTestAndDepth(r, material, pass, MV_ALPHA_TEST);

    const int va = material->IsVariableSet(MV_USE_VERTEX_ALPHA) && material->GetBoolean(MV_USE_VERTEX_ALPHA) ? 1 : 0;
    const auto* system = static_cast<const IMaterialSystem*>(m_pSystem);
    r->SetRenderState(plat::gfx9::RS_CULLMODE, system->GetMaterialCulling(material));

    auto bind = [&](uint sampler, uint index) {
        const TextureMap* map = material->GetTextureMap(index, host, nullptr);
        r->SetTexture(sampler, map ? map->texture : nullptr);
        SetAddressMode(sampler, material, index);
    };

    if (IsDepthLike(pass)) {
        const int test = material->IsFlagSet(FLAG_ALPHATEST) ? 1 : 0;
        const int linear = pass == PASS_DEPTH ? 1 : 0;
        if (test) {
            r->SetVertexDeclaration(m_Declarations[DECL_POSITION_UV]);
            bind(0, MV_DIFFUSE_MAP);
        } else {
            r->SetVertexDeclaration(m_Declarations[DECL_POSITION]);
        }
        r->SetPixelShader(PS(m_Shaders[SS_DEPTHWRITE_PS], test, linear));
        r->SetVertexShader(VS(m_Shaders[SS_DEPTH_VS], test));
        return 1;
    }

    r->SetVertexDeclaration(m_Declarations[DECL_DECAL]);
    bind(0, MV_DIFFUSE_MAP);
    if (NormalMapsEnabled()) {
        const TextureMap* map = material->GetTextureMap(MV_NORMAL_MAP, host, nullptr);
        r->SetTexture(1, map ? map->texture : nullptr);
    } else {
        r->SetTexture(1, m_pSystem->GetTexture(MV_IDENTNORMALDXT_TEXTURE));
    }
    SetAddressMode(1, material, MV_NORMAL_MAP);
    int as = 0;
    if (material->IsVariableSet(MV_AHS_MAP)) {
        bind(2, MV_AHS_MAP);
        as = 1;
    }
    const uint word = BlendWord(material);

    if (pass == PASS_DIFFUSESPECULAR) {
        MaterialLightParams light;
        const bool hasLight = PassLight(world, passData, &light);
        const MaterialLightExtras extras = BindLightExtras(r, m_pSystem, world, passData, hasLight);
        r->SetBlendState(0, BlendState(word ? AddToDestination(word) : MaterialEnums::Additive()));

        SetLightVSConstants(host, hasLight ? passData : nullptr);
        const FColor color = material->GetColorDef(MV_COLOR, FColor{1, 1, 1, 1});
        float row[4];
        Row(row, color.r * light.diffuse.r, color.g * light.diffuse.g, color.b * light.diffuse.b,
            color.a * light.diffuse.a);
        r->SetPixelShaderConstantF(2, row, 1);
        if (material->IsFlagSet(FLAG_ACCEPTSPECULARS))
            SetSpecularLightPSConstants(material, light.specular);
        else
            ClearSpecularLightPSConstants();
        if (light.type == LIGHT_SPOT) {
            Row(row, light.direction.x, light.direction.y, light.direction.z, 0.0f);
            r->SetPixelShaderConstantF(11, row, 1);
            // A cone of cosine 1 has no width: 0 rather than an infinity.
            const float c = light.cone, k = 1.0f - c;
            Row(row, k != 0.0f ? 1.0f / k : 0.0f, k != 0.0f ? -c / k : 0.0f, 0.0f, 0.0f);
            r->SetPixelShaderConstantF(12, row, 1);
        }
        if (extras.projected) {
            float rows[3][4];
            for (uint i = 0; i < 3; ++i)
                Row(rows[i], extras.projection[i][0], extras.projection[i][1], extras.projection[i][2],
                    extras.projection[i][3]);
            r->SetPixelShaderConstantF(13, rows[0], 3);
        }
        const int type = light.type == LIGHT_SPOT ? 1 : (light.type == LIGHT_DIRECTIONAL ? 2 : 0);
        const int clup = extras.projected ? 1 : 0;
        r->SetVertexShader(VS(m_Shaders[SS_LIGHT_VS], type, clup, va));
        r->SetPixelShader(PS(m_Shaders[SS_LIGHT_PS], type, clup, va));
        return 1;
    }
    if (!IsAmbient(pass))
        return 1; // Environment: the class sets no shaders

    // Blending and the fog block of the ambient passes, by the blend word.
    MaterialFogParams fog{};
    const bool hasFog = world.FogParams(&fog);
    const float h = m_pSystem->GetVector(MV_EYE_POS).z;
    const float height = hasFog ? world.HeightFogAt(h) : 0.0f;
    r->SetBlendState(0, BlendState(word ? word : BlendState::OFF));
    Vector4 fogRows[4];
    BlendFogRows(fog, height, word, fogRows);
    SendVSRows(r, 0, fogRows, 4);

    // PS c2-c6 in one upload of the five registers filled.
    MaterialAmbientColors ambientLight;
    const DrawnObject* context = GetContext();
    if (!(context && world.AmbientColors(context, &ambientLight)))
        ambientLight = MaterialAmbientColors();
    const FColor color = material->GetColorDef(MV_COLOR, FColor{1, 1, 1, 1});
    const FColor ambient = material->GetColorDef(MV_AMBIENT, FColor{1, 1, 1, 1});
    const FColor emissive = material->GetColorDef(MV_EMISSIVE, FColor{0, 0, 0, 0});
    float(*staged)[4] = &Renderer::m_PSConstants[2];
    const FColor& d = ambientLight.diffuse;
    const FColor& a = ambientLight.ambient;
    Row(staged[0], color.r * d.r, color.g * d.g, color.b * d.b, color.a * d.a);
    Row(staged[1], ambient.r * a.r, ambient.g * a.g, ambient.b * a.b, ambient.a * a.a);
    Row(staged[2], emissive.r, emissive.g, emissive.b, emissive.a);
    if (material->IsFlagSet(FLAG_ACCEPTSPECULARS)) {
        SetSpecularLightPSConstants(&staged[3], material, ambientLight.specular);
    } else {
        std::memset(staged[3], 0, 2 * sizeof staged[3]);
    }
    Renderer::m_iStartPSConstants = 2;
    Renderer::m_iNumPSConstants = 5;
    r->EndPixelShaderConstant();

    int parallax = 0;
    if (material->IsVariableSet(MV_PARALLAX_SCALE) && material->IsVariableSet(MV_AHS_MAP)) {
        parallax = 1;
        const TextureMap* map = material->GetTextureMap(MV_AHS_MAP, host, nullptr);
        const uint w = map && map->texture ? map->texture->GetWidth() : 0;
        const float levels = w ? std::floor(std::log2(float(w))) + 1.0f : 1.0f;
        float row[4];
        Row(row, material->GetScalarDef(MV_PARALLAX_OFFSET, 0.0f), levels, 0.0f,
            material->GetScalar(MV_PARALLAX_SCALE));
        r->SetPixelShaderConstantF(9, row, 1);
    }
    const float p = material->GetScalarDef(MV_SHADOW_POWER, 0.8f);
    float row[4];
    Row(row, p, p, p, p);
    r->SetPixelShaderConstantF(10, row, 1);
    r->SetPixelShader(PS(m_Shaders[SS_AMBIENT_PS], 1, parallax, as, va));
    r->SetVertexShader(VS(m_Shaders[SS_AMBIENT_VS], 1, va));
    return 1;
}

void MatDecal::SetModel(const MaterialHost* host, PassType pass, DrawnObject* context)
{
    const MaterialHost& world = MaterialHost::Of(host);
    MaterialClass::SetModel(host, pass, context);
    Renderer* r = RendererOf(m_pSystem);
    if (!r)
        return;
    if (IsAmbient(pass)) {
        const Vector3 dir = context ? world.AmbientDirection(context) : Vector3(0, 0, 0);
        float row[4];
        Row(row, dir.x, dir.y, dir.z, 0.0f);
        r->SetVertexShaderConstantF(12, row, 1);
    }
    float rows[4][4];
    GetMaterialObjectRows(host, context, rows);
    r->SetVertexShaderConstantF(32, rows[0], 3);
}

void MatDecal::RenderPass(const MaterialHost* host, PassType, Material*, IMesh* mesh, void*)
{
    const MaterialHost& world = MaterialHost::Of(host);
    Renderer* r = RendererOf(m_pSystem);
    if (!r || !mesh)
        return;
    r->SetStreamSource(0, mesh->vertexBuffer, mesh->streamOffset, mesh->vertexStride);
    r->SetIndices(mesh->indexBuffer);

    float fade = 0.0f;
    void* decal = world.MeshUserData(mesh);
    float parameter = 0.0f, life = 0.0f;
    if ((world.MeshFlags(mesh) & MESH_HAS_DECAL) && decal && world.DecalFade(decal, &parameter, &life))
        fade = LifeFade(parameter, life);
    const float row[4] = {fade, fade, fade, fade};
    r->SetPixelShaderConstantF(8, row, 1);

    DrawPlainMesh(r, mesh);
    m_pSystem->DirtyCurrentRender();
}

// ---- DecalTree -------------------------------------------------------------------------

bool MatDecalTree::HasType(CStr type) const
{
    return IsTypeOf(type, "DecalTree");
}

int MatDecalTree::OnInit(TiXmlElement*)
{
    return InitShaders("TREE");
}

bool MatDecalTree::IsCompatible(const MaterialDescription& description)
{
    if (description.className && std::strcmp(description.className, "DecalTree") != 0)
        return false;
    return (description.creationFlags & INCOMPATIBLE_TREE) == 0;
}

void MatDecalTree::SetModel(const MaterialHost* host, PassType pass, DrawnObject* context)
{
    MatDecal::SetModel(host, pass, context);
    Renderer* r = RendererOf(m_pSystem);
    if (!r)
        return;
    float rows[4][4];
    GetMaterialObjectRows(host, context, rows);
    r->SetVertexShaderConstantF(35, rows[3], 1);
}

} // namespace qlr
