// The particle classes: variables, finalisation, the pass state every kind
// shares and the instanced, strip and point-sprite draws of the batches.
#include "materials/qlr_matparticle.h"

#include <cstddef>
#include <cstring>

#include "materials/qlr_fogblend.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialsystem.h"
#include "materials/qlr_matobject.h"
#include "materials/qlr_matvertexlit.h"
#include "materials/qlr_supershader.h"
#include "plat_gfx9.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_materialtextures.h"
#include "render/qlr_renderer.h"
#include "render/qlr_rendindexbuffer.h"
#include "render/qlr_rendshader.h"
#include "render/qlr_rendstate.h"
#include "render/qlr_rendvertexbuffer.h"
#include "render/qlr_texture.h"
#include "render/qlr_vertexdeclaration.h"
#include "qlr_matpassutil.h"

namespace qlr {

using namespace matpass;
namespace gfx = plat::gfx9;

uint MatParticle::MV_DIFFUSE_MAP, MatParticle::MV_COLOR, MatParticle::MV_AMBIENT, MatParticle::MV_EMISSIVE,
    MatParticle::MV_NORMAL_MAP, MatParticle::MV_HEIGHT_MAP, MatParticle::MV_ALPHA_TEST, MatParticle::MV_BLEND_MODE,
    MatParticle::MV_ZENABLE, MatParticle::MV_TILE_U, MatParticle::MV_TILE_V, MatParticle::MV_SOFTNESS,
    MatParticle::MV_DEPTH_SCALE, MatParticle::MV_CAMERA_BLEND0, MatParticle::MV_CAMERA_BLEND1,
    MatParticle::MV_LIGHT_SCALE, MatParticle::MV_NORMAL_LIGHT_SCALE, MatParticle::MV_CENTERX, MatParticle::MV_CENTERY,
    MatParticle::MV_SCALEX, MatParticle::MV_SCALEY;

namespace {

constexpr int DIFFUSE_LOAD_PRIORITY = 100;
constexpr uint DEPTH_OFF = 0, DEPTH_TEST_NOWRITE = 2;
constexpr uint WRITE_ONLY = 8;
constexpr uint DESCRIPTION_SPRITE = 1u << 4, DESCRIPTION_POINT = 1u << 5, DESCRIPTION_STREAK = 1u << 6;

const char* const VS_SPRITE[] = {"SHADOW", "SOFT", "NRM", nullptr};
const char* const PS_SPRITE[] = {"SHADOW", "MODULATE", "SOFT", "NRM", nullptr};
const char* const VS_STREAK[] = {"SHADOW", "SOFT", nullptr};
const char* const PS_STREAK[] = {"SHADOW", "MODULATE", "SOFT", nullptr};
const char* const VS_POINT[] = {"SHADOW", nullptr};
const char* const PS_POINT[] = {"SHADOW", "MODULATE", nullptr};
const char* const STREAK_DEFINES[] = {"STREAK", nullptr};
const char* const POINT_DEFINES[] = {"POINT", nullptr};

const ushort QUAD_INDEX_LIST[MatParticleSprite::QUAD_INDICES] = {0, 1, 2, 2, 1, 3};
const ushort STRIP_INDEX_LIST[MatParticleStreak::STRIP_INDICES] = {0, 1, 2, 2, 1, 3, 2, 3, 4, 4, 3, 5, 4, 5, 6, 6, 5, 7};

ParmEnum NamedWord(const char* name, uint word)
{
    ParmEnum e{};
    e.name = name;
    e.value.i = int(word);
    return e;
}

uint FloatBits(float f)
{
    uint bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

// The blend word a finalised material draws with.
uint BlendWord(const Material* material)
{
    return material->IsVariableSet(MatParticle::MV_BLEND_MODE) ? uint(material->GetInteger(MatParticle::MV_BLEND_MODE))
                                                               : MaterialEnums::AlphaBlend();
}

// A description naming another class is refused; otherwise the kind's bit.
bool DescriptionFits(const MaterialDescription& d, const char* name, uint bit)
{
    if (d.className && d.className[0] && std::strcmp(d.className, name) != 0)
        return false;
    return (d.creationFlags & bit) != 0;
}

// A value clamped into [-limit, limit]; true when it changed.
bool ClampMagnitude(float& v, float limit)
{
    const float was = v;
    v = v > limit ? limit : (v < -limit ? -limit : v);
    return v != was;
}

// The most primitives of a type that `vertices` vertices make.
uint PrimitivesIn(uint type, uint vertices)
{
    switch (type) {
    case gfx::PT_POINTLIST:
        return vertices;
    case gfx::PT_LINELIST:
        return vertices / 2;
    case gfx::PT_LINESTRIP:
        return vertices > 1 ? vertices - 1 : 0;
    case gfx::PT_TRIANGLESTRIP:
    case gfx::PT_TRIANGLEFAN:
        return vertices > 2 ? vertices - 2 : 0;
    default:
        return vertices / 3;
    }
}

} // namespace

// ---- Particle ---------------------------------------------------------------------

const ParmEnum* const* MatParticle::BlendModes()
{
    static const ParmEnum items[3] = {NamedWord("colormodulate", MaterialEnums::ColorModulate()),
                                      NamedWord("additive_alphamodulate", MaterialEnums::AdditiveAlphaModulate()),
                                      NamedWord("alphablend", MaterialEnums::AlphaBlend())};
    static const ParmEnum* const list[4] = {&items[0], &items[1], &items[2], nullptr};
    return list;
}

MatParticle::MatParticle(MaterialSystem* system) : MaterialClass(system)
{
    MaterialEnums::EnvironmentSources();
    MV_DIFFUSE_MAP = AddVarDef(MaterialVarDef(DVT_TEXTURE, "diffusemap", "", "texture", nullptr, "Diffuse texture",
                                              nullptr, 0, DIFFUSE_LOAD_PRIORITY));
    MV_COLOR = AddVarDef(
        MaterialVarDef(DVT_COLOR, "color", "1 1 1 1", "color", nullptr, "diffuse color tint. White by default"));
    MV_AMBIENT = AddVarDef(
        MaterialVarDef(DVT_COLOR, "ambient", "1 1 1 1", "color", nullptr, "ambient color. White by default"));
    MV_EMISSIVE = AddVarDef(
        MaterialVarDef(DVT_COLOR, "emissive", "0 0 0 0", "color", nullptr, "emissive color. Black by default"));
    MV_NORMAL_MAP =
        AddVarDef(MaterialVarDef(DVT_TEXTURE, "normalmap", "", "texture", nullptr,
                                 "Normalmap texture, if set, the fake lighting for sprites will be enabled", nullptr,
                                 TEXUSAGE_NORMALMAP));
    MV_HEIGHT_MAP = AddVarDef(MaterialVarDef(DVT_TEXTURE, "heightmap", "", "texture", nullptr,
                                             "Height map for parallax mapping", nullptr, TEXUSAGE_HEIGHTMAP));
    MV_ALPHA_TEST = AddVarDef(MaterialVarDef(DVT_INT, "alphatest", "0", "slider", "0 255 1",
                                             "Defines value above which pixels are rendered"));
    MV_BLEND_MODE = AddVarDef(MaterialVarDef(DVT_INT, "blendmode", "", "combobox", nullptr,
                                             "Defines how the material will be blended", BlendModes()));
    MV_ZENABLE = AddZEnableVar();
    MV_TILE_U = AddVarDef(MaterialVarDef(DVT_INT, "tileu", "1", "editbox", nullptr, "Number of tiles in U axis"));
    MV_TILE_V = AddVarDef(MaterialVarDef(DVT_INT, "tilev", "1", "editbox", nullptr, "Number of tiles in V axis"));
    MV_SOFTNESS = AddVarDef(MaterialVarDef(DVT_FLOAT, "softness", "0", "slider", "0 2 0.025", "Softness"));
    MV_DEPTH_SCALE =
        AddVarDef(MaterialVarDef(DVT_FLOAT, "depthscale", "0", "slider", "0 4 0.05", "Alpha to depth multiplier"));
    MV_CAMERA_BLEND0 = AddVarDef(
        MaterialVarDef(DVT_FLOAT, "camerablend0", "0", "slider", "0 640 1",
                       "Distance from camera in units, where blend starts (the result is zero opacity) "));
    MV_CAMERA_BLEND1 = AddVarDef(
        MaterialVarDef(DVT_FLOAT, "camerablend1", "1", "slider", "1 3200 1",
                       "Distance from camera in units, where blend ends (the result is full opacity) "));
    MV_LIGHT_SCALE = AddVarDef(MaterialVarDef(DVT_FLOAT, "lightscale", "1.0", "slider", "0 1 0.01",
                                              "Light multiplicator on side of global light vector"));
    MV_NORMAL_LIGHT_SCALE = AddVarDef(
        MaterialVarDef(DVT_FLOAT, "normlightscale", "1.0", "slider", "0 1 0.01",
                       "Light multiplicator on opposite side of global light vector (when normal map is set)"));
    MV_CENTERX = AddVarDef(MaterialVarDef(DVT_FLOAT, "centerx", "0.0", "slider", "-2 2 0.001",
                                          "Center of sprite in X axis, 0 = default center"));
    MV_CENTERY = AddVarDef(MaterialVarDef(DVT_FLOAT, "centery", "0.0", "slider", "-2 2 0.001",
                                          "Center of sprite in Y axis, 0 = default center"));
    MV_SCALEX = AddVarDef(MaterialVarDef(DVT_FLOAT, "scalex", "1.0", "slider", "0.01 100 0.01",
                                         "Size multiplikator of sprite in X"));
    MV_SCALEY = AddVarDef(MaterialVarDef(DVT_FLOAT, "scaley", "1.0", "slider", "0.01 100 0.01",
                                         "Size multiplikator of sprite in Y"));
}

bool MatParticle::HasType(CStr type) const
{
    return IsTypeOf(type, "Particle");
}

int MatParticle::BlendPriority(uint word)
{
    if (word == MaterialEnums::AlphaBlend())
        return 10;
    if (word == MaterialEnums::ColorModulate())
        return 5;
    if (word == MaterialEnums::AdditiveAlphaModulate())
        return 1;
    return 0;
}

int MatParticle::CompareMaterials(const Material* a, const Material* b) const
{
    if (const int c = MaterialClass::CompareMaterials(a, b))
        return c;
    const auto priority = [](const Material* m) {
        return m->IsVariableSet(MV_BLEND_MODE) ? BlendPriority(uint(m->GetInteger(MV_BLEND_MODE))) : 0;
    };
    const int pa = priority(a), pb = priority(b);
    if (pa != pb)
        return pa < pb ? -1 : 1;
    return CompareVariables(a, b, {MV_SOFTNESS, MV_DIFFUSE_MAP, MV_NORMAL_MAP, MV_ALPHA_TEST, MV_ZENABLE});
}

void MatParticle::InitShaders(const char* const* vsOptions, const char* const* vsDefines,
                              const char* const* psOptions, const char* const* psDefines)
{
    IRenderer* renderer = RendererOf(m_pSystem);
    if (!renderer)
        return;
    m_pColorPS.Reset(static_cast<PixelShader*>(renderer->GetShader(CStr("ps_color"), PROFILE_PS_3_0, nullptr, 0)));
    if (!vsOptions)
        return;
    const SuperShaderKey keys[NUM_SHADERS] = {
        {"vs_particleambient2", PROFILE_VS_3_0, vsOptions, vsDefines},
        {"ps_particleambient", PROFILE_PS_3_0, psOptions, psDefines},
    };
    RequestSuperShaders(m_pSystem, m_Shaders, keys, NUM_SHADERS);
}

int MatParticle::OnInit(TiXmlElement*)
{
    InitShaders(nullptr, nullptr, nullptr, nullptr);
    return 0;
}

bool MatParticle::TouchTextures(Material* material)
{
    bool ready = true;
    for (uint index : {MV_DIFFUSE_MAP, MV_NORMAL_MAP})
        if (material->IsVariableSet(index) && !material->TouchTexture(index))
            ready = false;
    return ready;
}

void MatParticle::GetTilesCount(const Material* material, uint& u, uint& v)
{
    // A tile count from a script variable may be anything: below 1 is 1.
    const int tu = material ? material->GetInteger(MV_TILE_U) : 1;
    const int tv = material ? material->GetInteger(MV_TILE_V) : 1;
    u = tu < 1 ? 1u : uint(tu);
    v = tv < 1 ? 1u : uint(tv);
}

void MatParticle::OnMaterialFinalize(Material* material)
{
    bool clamped = ClampNonFiniteValues(this, material);

    material->ClearFlags(FLAG_ZWRITE);
    FlagFromBoolean(material, MV_ZENABLE, FLAG_ZENABLE);
    if (!material->IsVariableSet(MV_DIFFUSE_MAP)) {
        Texture* white = m_pSystem ? m_pSystem->GetTexture(MV_WHITE_TEXTURE) : nullptr;
        if (white)
            white->AddRef();
        material->SetTexture(MV_DIFFUSE_MAP, white);
    }
    if (!material->IsVariableSet(MV_BLEND_MODE))
        material->SetInteger(MV_BLEND_MODE, int(MaterialEnums::AlphaBlend()));
    for (uint index : {MV_TILE_U, MV_TILE_V}) {
        if (!material->IsVariableSet(index))
            material->SetDefaultValue(index);
        if (!material->IsVariableFromScript(index) && material->GetIntegerConst(index) < 1)
            material->SetInteger(index, 1);
    }
    for (uint index : {MV_COLOR, MV_AMBIENT, MV_EMISSIVE, MV_LIGHT_SCALE, MV_NORMAL_LIGHT_SCALE, MV_CAMERA_BLEND0,
                       MV_CAMERA_BLEND1, MV_SCALEX, MV_SCALEY, MV_CENTERX, MV_CENTERY})
        if (!material->IsVariableSet(index))
            material->SetDefaultValue(index);
    if (material->IsVariableSet(MV_ALPHA_TEST) &&
        (material->IsVariableFromScript(MV_ALPHA_TEST) || material->GetIntegerConst(MV_ALPHA_TEST) != 0))
        material->SetFlags(FLAG_ALPHATEST);
    if (material->IsVariableSet(MV_SOFTNESS) && !material->IsVariableSet(MV_DEPTH_SCALE))
        material->SetDefaultValue(MV_DEPTH_SCALE);

    // Camera blends so far out that a float no longer tells d from d + 1
    // would leave the fade without a span: take them at the limit.
    for (uint index : {MV_CAMERA_BLEND0, MV_CAMERA_BLEND1}) {
        if (material->IsVariableFromScript(index))
            continue;
        float v = material->GetScalarConst(index);
        if (ClampMagnitude(v, MAX_CAMERA_BLEND)) {
            material->SetScalar(index, v);
            clamped = true;
        }
    }

    material->DisablePass(PASS_DIFFUSESPECULAR);
    material->DisablePass(PASS_ENVIRONMENT);
    material->ClearFlags(FLAG_INSTANCED);
    if (clamped)
        LogClampedMaterial(material);
}

void MatParticle::OnSet(const MaterialHost* host, PassType pass)
{
    const MaterialHost& world = MaterialHost::Of(host);
    Renderer* r = RendererOf(m_pSystem);
    if (!r)
        return;
    float rows[4][4];
    const Matrix44& projection = m_pSystem->GetMatrix(MV_PROJECTTRANS_MATRIX);
    for (uint i = 0; i < 4; ++i)
        Row(rows[i], projection.m[i].x, projection.m[i].y, projection.m[i].z, projection.m[i].w);
    r->SetVertexShaderConstantF(16, rows[0], 4);
    const Matrix34& view = m_pSystem->GetMatrix34(MV_VIEWTRANS_MATRIX);
    for (uint i = 0; i < 3; ++i)
        Row(rows[i], view.m[i][0], view.m[i][1], view.m[i][2], view.m[i][3]);
    r->SetVertexShaderConstantF(20, rows[0], 3);
    const Vector4& eye = m_pSystem->GetVector(MV_EYE_POS);
    Row(rows[0], eye.x, eye.y, eye.z, eye.w);
    r->SetVertexShaderConstantF(31, rows[0], 1);
    const Vector4& third = m_pSystem->GetMatrix(MV_VIEW_MATRIX).m[2];
    Row(rows[0], third.x, third.y, third.z, 0.0f);
    r->SetVertexShaderConstantF(33, rows[0], 1);

    r->SetVertexSamplerFilterState(0, SAMPLERFILTER_LINEARMIN);
    r->SetVertexSamplerAddressState(0, SAMPLERADDRESS_CLAMP);

    Row(rows[0], 1.0f / 512.0f, 3.0f / 512.0f, 5.0f / 512.0f, 1.0f / 256.0f);
    r->SetVertexShaderConstantF(39, rows[0], 1);
    r->SetRenderState(gfx::RS_CULLMODE, gfx::CULL_NONE);
    if (pass != PASS_SHADOW)
        r->SetRenderState(gfx::RS_COLORWRITEENABLE, 15);

    r->SetPixelShaderConstant(0, m_pSystem->GetVector(MV_DEPTH_PARAMS));
    r->SetTexture(5, world.DepthTexture());
    r->SetSamplerFilterState(5, SAMPLERFILTER_POINT);
    r->SetSamplerAddressState(5, SAMPLERADDRESS_CLAMP);
    // A target of no size counts as one pixel wide and high.
    float w = 0.0f, h = 0.0f;
    if (!world.TargetSize(&w, &h))
        w = h = 0.0f;
    w = w > 0.0f ? w : 1.0f;
    h = h > 0.0f ? h : 1.0f;
    Row(rows[0], 1.0f / w, 1.0f / h, 0.5f / w, 0.5f / h);
    r->SetPixelShaderConstantF(9, rows[0], 1);

    if (IsAmbient(pass)) {
        auto texture = [&](MaterialPassTexture which) -> Texture* { return world.PassTexture(which); };
        r->SetTexture(6, texture(MPT_SHADOWMAP));
        r->SetSamplerAddressState(6, SAMPLERADDRESS_BORDERWHITE);
        r->SetSamplerFilterState(6, SAMPLERFILTER_POINT);
        r->SetPixelShaderConstant(1, m_pSystem->GetVector(MV_SHADOWMAP_PARAMS));
        r->SetTexture(7, texture(MPT_SHADOWROT));
        r->SetSamplerAddressState(7, SAMPLERADDRESS_WRAP);
        r->SetSamplerFilterState(7, SAMPLERFILTER_POINT);
        const Vector4& terrainShadow = m_pSystem->GetVector(MV_TERRAIN_SHADOW);
        Row(rows[0], terrainShadow.x, terrainShadow.y, terrainShadow.z, terrainShadow.w);
        r->SetVertexShaderConstantF(24, rows[0], 1);
        Texture* terrain = m_pSystem->GetTexture(MV_TERRAIN_SHADOW_MAP);
        r->SetVertexTexture(3, terrain);
        const bool r32f = terrain && uint(terrain->GetFormat()) == gfx::FMT_R32F;
        r->SetVertexSamplerFilterState(3, r32f ? SAMPLERFILTER_POINT : SAMPLERFILTER_LINEAR);
        r->SetVertexSamplerAddressState(3, r32f ? SAMPLERADDRESS_CLAMP : SAMPLERADDRESS_BORDERBLACK);
    } else {
        r->SetTexture(6, nullptr);
    }

    SamplerFilterState filter;
    filter.m_iValue = m_pSystem->GetFilterWord(FILTERSLOT_PARTICLE);
    for (uint sampler : {0u, 1u}) {
        r->SetSamplerAddressState(sampler, SAMPLERADDRESS_CLAMP);
        r->SetSamplerFilterState(sampler, r->CreateSamplerFilterState(filter));
    }
    r->SetVertexDeclaration(m_iDeclaration);
}

void MatParticle::SetModel(const MaterialHost* host, PassType pass, DrawnObject* context)
{
    const MaterialHost& world = MaterialHost::Of(host);
    MaterialClass::SetModel(host, pass, context);
    Renderer* r = RendererOf(m_pSystem);
    if (!r || !IsAmbient(pass))
        return;
    const Vector3 dir = context ? world.AmbientDirection(context) : Vector3(0, 0, 0);
    float row[4];
    Row(row, dir.x, dir.y, dir.z, 0.0f);
    r->SetVertexShaderConstantF(12, row, 1);
}

void MatParticle::TileRow(int tileU, int tileV, float out[4])
{
    const float u = tileU < 1 ? 1.0f : float(tileU);
    const float v = tileV < 1 ? 1.0f : float(tileV);
    Row(out, 1.0f / u, 1.0f / v, u, u * v);
}

void MatParticle::CameraFadeRow(float nearPlane, float blend0, float blend1, float lightScale, float out[4])
{
    const float a = blend0 + nearPlane;
    const float b = blend1 + nearPlane;
    float span = (b > a + 1.0f ? b : a + 1.0f) - a;
    // Far out a + 1 rounds back to a: the span stays one unit all the same.
    if (!(span >= 1.0f))
        span = 1.0f;
    const float s = 1.0f / span;
    Row(out, s, -a * s, 1.0f - lightScale, 256.0f);
}

uint MatParticle::BeginPass(const MaterialHost* host, PassType pass, Material* material, void*)
{
    const MaterialHost& world = MaterialHost::Of(host);
    Renderer* r = RendererOf(m_pSystem);
    if (!r || !material)
        return 0;
    if (material->IsFlagSet(FLAG_ALPHATEST)) {
        r->SetRenderState(gfx::RS_ALPHATESTENABLE, 1);
        r->SetRenderState(gfx::RS_ALPHAREF, uint(material->GetInteger(MV_ALPHA_TEST)));
        r->SetRenderState(gfx::RS_ALPHAFUNC, CMPFUNC_GREATEREQUAL);
    } else {
        r->SetRenderState(gfx::RS_ALPHATESTENABLE, 0);
    }
    r->SetDepthStencilState(material->IsFlagSet(FLAG_ZENABLE) ? DEPTH_TEST_NOWRITE : DEPTH_OFF, 0);
    if (IsDepthLike(pass))
        return 0;

    if (IsAmbient(pass)) {
        // PS c2 and c3 from the object's ambient-light record.
        MaterialAmbientColors light;
        const DrawnObject* context = GetContext();
        if (!(context && world.AmbientColors(context, &light)))
            light = MaterialAmbientColors();
        const FColor color = material->GetColorDef(MV_COLOR, FColor{1, 1, 1, 1});
        const FColor ambient = material->GetColorDef(MV_AMBIENT, FColor{1, 1, 1, 1});
        const FColor emissive = material->GetColorDef(MV_EMISSIVE, FColor{0, 0, 0, 0});
        const FColor& d = light.diffuse;
        const FColor& l = light.ambient;
        float rows[2][4];
        Row(rows[0], color.r * d.r, color.g * d.g, color.b * d.b, color.a * d.a);
        Row(rows[1], ambient.r * l.r + emissive.r, ambient.g * l.g + emissive.g, ambient.b * l.b + emissive.b,
            ambient.a * l.a + emissive.a);
        r->SetPixelShaderConstantF(2, rows[0], 2);

        // Blending, and the fog block that suits it.
        const uint word = BlendWord(material);
        r->SetBlendState(0, BlendState(word));
        MaterialFogParams fog{};
        const bool hasFog = world.FogParams(&fog);
        const float eyeZ = m_pSystem->GetVector(MV_EYE_POS).z;
        const float height = hasFog ? world.HeightFogAt(eyeZ) : 0.0f;
        Vector4 fogRows[4];
        BlendFogRows(fog, height, word, fogRows);
        float(*staged)[4] = &Renderer::m_VSConstants[0];
        for (uint i = 0; i < 4; ++i)
            Row(staged[i], fogRows[i].x, fogRows[i].y, fogRows[i].z, fogRows[i].w);
        Renderer::m_iStartVSConstants = 0;
        Renderer::m_iNumVSConstants = 4;
        r->EndVertexShaderConstant();

        const TextureMap* diffuse = material->GetTextureMap(MV_DIFFUSE_MAP, host, nullptr);
        r->SetTexture(0, diffuse ? diffuse->texture : nullptr);
        const TextureMap* normal = material->GetTextureMap(MV_NORMAL_MAP, host, nullptr);
        r->SetTexture(1, normal && normal->texture ? normal->texture : m_pSystem->GetTexture(MV_IDENTNORMAL_TEXTURE));

        if (material->IsVariableSet(MV_SOFTNESS) && material->GetScalarConst(MV_SOFTNESS) > 0.0f) {
            const float range = m_pSystem->GetScalar(MV_DEPTH_RANGE);
            const float k = range != 0.0f ? 1.0f / range : 0.0f;
            float row[4];
            Row(row, material->GetScalar(MV_SOFTNESS) * k, material->GetScalarDef(MV_DEPTH_SCALE, 0.0f) * k, 0.0f,
                0.0f);
            r->SetPixelShaderConstantF(8, row, 1);
        }
    }

    float row[4];
    TileRow(material->GetInteger(MV_TILE_U), material->GetInteger(MV_TILE_V), row);
    r->SetVertexShaderConstantF(38, row, 1);
    CameraFadeRow(m_pSystem->GetScalar(MV_NEARPLANE), material->GetScalarDef(MV_CAMERA_BLEND0, 0.0f),
                  material->GetScalarDef(MV_CAMERA_BLEND1, 1.0f), material->GetScalarDef(MV_LIGHT_SCALE, 1.0f), row);
    r->SetVertexShaderConstantF(41, row, 1);
    return 1;
}

MatParticle::AmbientOptions MatParticle::GetAmbientOptions(const MaterialHost* host, const Material* material) const
{
    AmbientOptions o{};
    o.shadow = material->IsShadowReceiver() ? 1 : 0;
    o.soft = material->IsVariableSet(MV_SOFTNESS) && material->GetScalarConst(MV_SOFTNESS) > 0.0f ? 1 : 0;
    const TextureMap* normal =
        material->IsVariableSet(MV_NORMAL_MAP) ? material->GetTextureMap(MV_NORMAL_MAP, host, nullptr) : nullptr;
    o.nrm = normal && normal->texture ? 1 : 0;
    o.modulate = BlendWord(material) == MaterialEnums::ColorModulate() ? 1 : 0;
    return o;
}

void MatParticle::SetEmitter(Renderer* r, const MaterialHost* host, const IMesh* mesh) const
{
    const MaterialHost& world = MaterialHost::Of(host);
    const void* record = world.MeshUserData(mesh);
    Texture* parameters = nullptr;
    float values[3] = {};
    if (!(record && world.ParticleEmitter(record, &parameters, values))) {
        parameters = nullptr;
        values[0] = values[1] = values[2] = 0.0f;
    }
    r->SetVertexTexture(0, parameters);
    float row[4];
    Row(row, values[0], values[1], values[2], 0.0f);
    r->SetVertexShaderConstantF(40, row, 1);
}

uint MatParticle::InstanceCount(const IMesh* mesh)
{
    static_assert(offsetof(IMesh, weightsPerVertex) == offsetof(IMesh, firstMatrix) + 3,
                  "the instance count takes the four bytes from the first matrix");
    uint count;
    std::memcpy(&count, &mesh->firstMatrix, sizeof count);
    // Never more instances than the buffer holds records.
    const VertexBuffer* vb = mesh->vertexBuffer;
    if (!vb || !mesh->vertexStride || mesh->instanceStreamOffset >= vb->GetSize())
        return 0;
    const uint held = (vb->GetSize() - mesh->instanceStreamOffset) / mesh->vertexStride;
    return count < held ? count : held;
}

// ---- ParticleSprite ---------------------------------------------------------------

bool MatParticleSprite::HasType(CStr type) const
{
    return IsTypeOf(type, "ParticleSprite");
}

bool MatParticleSprite::IsCompatible(const MaterialDescription& description)
{
    return DescriptionFits(description, "ParticleSprite", DESCRIPTION_SPRITE);
}

void MatParticleSprite::MakeCorners(uint count, const ushort* indices, uint numIndices, SharedRef<VertexBuffer>& vb,
                                    SharedRef<IndexBuffer>& ib) const
{
    IRenderer* renderer = m_pSystem->GetRenderer();
    const CStr name(GetName());
    vb.Reset(nullptr);
    ib.Reset(nullptr);
    vb.Reset(renderer->CreateVertexBuffer(WRITE_ONLY, count, 4, name));
    if (vb) {
        if (auto* corners = static_cast<short*>(vb->Lock(0, count, 0))) {
            for (uint i = 0; i < count; ++i)
                corners[2 * i] = corners[2 * i + 1] = short(i);
            vb->Unlock();
        }
    }
    ib.Reset(renderer->CreateIndexBuffer(gfx::FMT_INDEX16, WRITE_ONLY, numIndices, name));
    if (ib) {
        if (void* bytes = ib->Lock(0, numIndices, 0)) {
            std::memcpy(bytes, indices, numIndices * sizeof(ushort));
            ib->Unlock();
        }
    }
}

int MatParticleSprite::OnInit(TiXmlElement*)
{
    IRenderer* renderer = RendererOf(m_pSystem);
    if (!renderer)
        return 0;
    InitShaders(VS_SPRITE, nullptr, PS_SPRITE, nullptr);
    VertexDeclaration d;
    d.Append(0, DECLTYPE_SHORT2, DECLUSAGE_BLENDINDICES, 0);
    d.Append(1, DECLTYPE_FLOAT4, DECLUSAGE_POSITION, 0);
    d.Append(1, DECLTYPE_FLOAT2, DECLUSAGE_TEXCOORD, 0);
    d.End();
    SetDeclaration(renderer->CreateVertexDeclaration(d));
    MakeCorners(QUAD_VERTICES, QUAD_INDEX_LIST, QUAD_INDICES, m_pQuadVB, m_pQuadIB);
    return 0;
}

void MatParticleSprite::OnSet(const MaterialHost* host, PassType pass)
{
    const MaterialHost& world = MaterialHost::Of(host);
    MatParticle::OnSet(host, pass);
    Renderer* r = RendererOf(m_pSystem);
    if (!r)
        return;
    r->SetRenderState(gfx::RS_POINTSPRITEENABLE, 0);
    Matrix43 camera(true);
    if (!world.CameraMatrix(&camera))
        camera = Matrix43(true);
    const Vector3& c1 = camera.m[1];
    const Vector3& c2 = camera.m[2];
    float rows[2][4];
    Row(rows[0], c1.x, c1.y, -c1.z, 0.0f);
    Row(rows[1], c2.x, c2.y, -c2.z, 0.0f);
    r->SetVertexShaderConstantF(36, rows[0], 2);
}

uint MatParticleSprite::BeginPass(const MaterialHost* host, PassType pass, Material* material, void* passData)
{
    MatParticle::BeginPass(host, pass, material, passData);
    Renderer* r = RendererOf(m_pSystem);
    if (!r || !material)
        return 0;
    float row[4];
    Row(row, material->GetScalarDef(MV_SCALEX, 1.0f), material->GetScalarDef(MV_SCALEY, 1.0f),
        material->GetScalarDef(MV_CENTERX, 0.0f), material->GetScalarDef(MV_CENTERY, 0.0f));
    r->SetVertexShaderConstantF(42, row, 1);
    if (IsDepthLike(pass))
        return 0;
    if (IsAmbient(pass)) {
        const float l = material->GetScalarDef(MV_NORMAL_LIGHT_SCALE, 1.0f);
        Row(row, 0.5f * l, (1.0f - l) + 0.5f * l, 0.0f, 0.0f);
        r->SetPixelShaderConstantF(10, row, 1);
        const AmbientOptions o = GetAmbientOptions(host, material);
        r->SetVertexShader(VS(m_Shaders[SS_VS], o.shadow, o.soft, o.nrm));
        r->SetPixelShader(PS(m_Shaders[SS_PS], o.shadow, o.modulate, o.soft, o.nrm));
    }
    return 1;
}

void MatParticleSprite::DrawInstanced(const MaterialHost* host, PassType pass, const IMesh* mesh,
                                      VertexBuffer* corners, IndexBuffer* indices, uint numCorners, uint numIndices)
{
    Renderer* r = RendererOf(m_pSystem);
    // Particles draw in the ambient passes only, and never without the
    // class's corners.
    if (!r || !mesh || !IsAmbient(pass) || !corners || !indices)
        return;
    const uint instances = InstanceCount(mesh);
    // The corner buffers bound the draw: a record asking for more corners
    // or triangles than they hold would read past them.
    const uint start = mesh->startIndex < 0 ? 0u : uint(mesh->startIndex);
    const uint wanted = mesh->primitiveCount < 0 ? 0u : uint(mesh->primitiveCount);
    const uint most = start < numIndices ? (numIndices - start) / 3 : 0u;
    const uint primitives = wanted < most ? wanted : most;
    const uint vertices = mesh->vertexCount < 0 ? 0u : (uint(mesh->vertexCount) < numCorners ? uint(mesh->vertexCount)
                                                                                            : numCorners);
    if (!instances || !primitives || mesh->baseVertex != 0)
        return;

    SetEmitter(r, host, mesh);
    r->SetStreamSource(0, corners, 0, 4);
    r->SetStreamSource(1, mesh->vertexBuffer, mesh->instanceStreamOffset, mesh->vertexStride);
    r->SetIndices(indices);
    r->SetStreamSourceFreqOp(1, gfx::STREAMSOURCE_INSTANCEDATA, 1);
    r->SetStreamSourceFreqOp(0, gfx::STREAMSOURCE_INDEXEDDATA, instances);
    r->DrawIndexedPrimitive(mesh->primitiveType, 0, 0, vertices, start, primitives);
    m_pSystem->DirtyCurrentRender();
    r->ClearStreamSource(1);
    r->SetStreamSourceFreqOp(0, 0, 1);
    r->SetStreamSourceFreqOp(1, 0, 1);
}

void MatParticleSprite::RenderPass(const MaterialHost* host, PassType pass, Material*, IMesh* mesh, void*)
{
    DrawInstanced(host, pass, mesh, m_pQuadVB, m_pQuadIB, QUAD_VERTICES, QUAD_INDICES);
}

// ---- ParticleStreak ---------------------------------------------------------------

bool MatParticleStreak::HasType(CStr type) const
{
    return IsTypeOf(type, "ParticleStreak");
}

bool MatParticleStreak::IsCompatible(const MaterialDescription& description)
{
    return DescriptionFits(description, "ParticleStreak", DESCRIPTION_STREAK);
}

int MatParticleStreak::OnInit(TiXmlElement*)
{
    IRenderer* renderer = RendererOf(m_pSystem);
    if (!renderer)
        return 0;
    InitShaders(VS_STREAK, STREAK_DEFINES, PS_STREAK, nullptr);
    VertexDeclaration d;
    d.Append(0, DECLTYPE_SHORT2, DECLUSAGE_BLENDINDICES, 0);
    d.Append(1, DECLTYPE_FLOAT4, DECLUSAGE_POSITION, 0);
    d.Append(1, DECLTYPE_FLOAT4, DECLUSAGE_TEXCOORD, 0);
    d.End();
    SetDeclaration(renderer->CreateVertexDeclaration(d));
    MakeCorners(STRIP_VERTICES, STRIP_INDEX_LIST, STRIP_INDICES, m_pStripVB, m_pStripIB);
    return 0;
}

void MatParticleStreak::OnSet(const MaterialHost* host, PassType pass)
{
    MatParticle::OnSet(host, pass);
    Renderer* r = RendererOf(m_pSystem);
    if (!r)
        return;
    r->SetRenderState(gfx::RS_POINTSPRITEENABLE, 0);
    const Matrix44& m = m_pSystem->GetMatrix(MV_INVVIEW_MATRIX);
    float rows[2][4];
    Row(rows[0], -m.m[0].x, -m.m[0].y, -m.m[0].z, 0.0f);
    Row(rows[1], m.m[2].x, m.m[2].y, -m.m[2].z, 0.0f);
    r->SetVertexShaderConstantF(36, rows[0], 2);
}

uint MatParticleStreak::BeginPass(const MaterialHost* host, PassType pass, Material* material, void* passData)
{
    MatParticle::BeginPass(host, pass, material, passData);
    Renderer* r = RendererOf(m_pSystem);
    if (!r || !material || IsDepthLike(pass))
        return 0;
    if (IsAmbient(pass)) {
        const AmbientOptions o = GetAmbientOptions(host, material);
        r->SetVertexShader(VS(m_Shaders[SS_VS], o.shadow, o.soft));
        r->SetPixelShader(PS(m_Shaders[SS_PS], o.shadow, o.modulate, o.soft));
    }
    return 1;
}

void MatParticleStreak::RenderPass(const MaterialHost* host, PassType pass, Material*, IMesh* mesh, void*)
{
    DrawInstanced(host, pass, mesh, m_pStripVB, m_pStripIB, STRIP_VERTICES, STRIP_INDICES);
}

// ---- ParticlePoint ----------------------------------------------------------------

bool MatParticlePoint::HasType(CStr type) const
{
    return IsTypeOf(type, "ParticlePoint");
}

bool MatParticlePoint::IsCompatible(const MaterialDescription& description)
{
    return DescriptionFits(description, "ParticlePoint", DESCRIPTION_POINT);
}

int MatParticlePoint::OnInit(TiXmlElement*)
{
    IRenderer* renderer = RendererOf(m_pSystem);
    if (!renderer)
        return 0;
    InitShaders(VS_POINT, POINT_DEFINES, PS_POINT, POINT_DEFINES);
    VertexDeclaration d;
    d.Append(0, DECLTYPE_FLOAT4, DECLUSAGE_POSITION, 0);
    d.Append(0, DECLTYPE_FLOAT1, DECLUSAGE_TEXCOORD, 0);
    d.End();
    SetDeclaration(renderer->CreateVertexDeclaration(d));
    return 0;
}

void MatParticlePoint::OnSet(const MaterialHost* host, PassType pass)
{
    MatParticle::OnSet(host, pass);
    Renderer* r = RendererOf(m_pSystem);
    if (!r)
        return;
    const Vector4& eye = m_pSystem->GetVector(MV_EYE_POS);
    float row[4];
    Row(row, eye.x, eye.y, eye.z, float(r->GetTargetHeight()));
    r->SetVertexShaderConstantF(32, row, 1);
    r->SetRenderState(gfx::RS_POINTSPRITEENABLE, 1);
    r->SetRenderState(gfx::RS_POINTSIZE_MIN, FloatBits(1.0f));
    const float most = r->GetMaxPointSize();
    r->SetRenderState(gfx::RS_POINTSIZE_MAX, FloatBits(most < MAX_POINT_SIZE ? most : MAX_POINT_SIZE));
}

uint MatParticlePoint::BeginPass(const MaterialHost* host, PassType pass, Material* material, void* passData)
{
    MatParticle::BeginPass(host, pass, material, passData);
    Renderer* r = RendererOf(m_pSystem);
    if (!r || !material)
        return 0;
    r->SetRenderState(gfx::RS_POINTSPRITEENABLE, 1);
    if (IsDepthLike(pass))
        return 0;
    if (IsAmbient(pass)) {
        const AmbientOptions o = GetAmbientOptions(host, material);
        r->SetVertexShader(VS(m_Shaders[SS_VS], o.shadow));
        r->SetPixelShader(PS(m_Shaders[SS_PS], o.shadow, o.modulate));
    }
    return 1;
}

void MatParticlePoint::RenderPass(const MaterialHost* host, PassType pass, Material*, IMesh* mesh, void*)
{
    Renderer* r = RendererOf(m_pSystem);
    if (!r || !mesh || !IsAmbient(pass) || !mesh->vertexBuffer || !mesh->vertexStride || mesh->baseVertex < 0)
        return;
    // Never past the records the buffer holds.
    const uint held = mesh->vertexBuffer->GetSize() / mesh->vertexStride;
    const uint first = uint(mesh->baseVertex);
    const uint wanted = mesh->primitiveCount < 0 ? 0u : uint(mesh->primitiveCount);
    const uint most = first < held ? PrimitivesIn(mesh->primitiveType, held - first) : 0u;
    const uint count = wanted < most ? wanted : most;
    if (!count)
        return;
    SetEmitter(r, host, mesh);
    r->SetStreamSource(0, mesh->vertexBuffer, 0, mesh->vertexStride);
    r->SetIndices(mesh->indexBuffer);
    r->DrawPrimitive(mesh->primitiveType, first, count);
    m_pSystem->DirtyCurrentRender();
}

} // namespace qlr
