// "SkyDome": the variables of sky material files, the shaders and vertex
// layouts of every sky item kind, and the draw of one item from its value
// block.
#include "environment/qlr_matskydome.h"

#include <cstddef>
#include <cstring>

#include "common/qlr_defineset.h"
#include "environment/qlr_skydomerenderparams.h"
#include "environment/qlr_skylightning.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialclasses.h"
#include "plat_gfx9.h"
#include "qlr_skymatpass.h"

namespace qlr {

using namespace skypass;
namespace gfx = plat::gfx9;

uint MatSkyDome::MV_DYNCLOUD_MAP1, MatSkyDome::MV_DYNCLOUD_MAP2, MatSkyDome::MV_STATICSKY_MAP,
    MatSkyDome::MV_STATICSKYCOLOR_MAP, MatSkyDome::MV_NIGHTSKY_MAP, MatSkyDome::MV_RAINBOW_MAP,
    MatSkyDome::MV_LIGHTNING_MAP, MatSkyDome::MV_LIGHTNING_GLOW_MAP, MatSkyDome::MV_CLOUDNOISE_MAP,
    MatSkyDome::MV_LIGHTNINGS_COUNT, MatSkyDome::MV_GLOWS_COUNT, MatSkyDome::MV_V_OFFSET, MatSkyDome::MV_STAR_MAP,
    MatSkyDome::MV_STARNOISE_MAP, MatSkyDome::MV_MAX_STARSIZE, MatSkyDome::MV_MAX_STARSIZE_LIMIT,
    MatSkyDome::MV_MAX_STARNOISE, MatSkyDome::MV_STAR_REAL, MatSkyDome::MV_STAR_RAND_SEED, MatSkyDome::MV_STARS_COUNT,
    MatSkyDome::MV_STAR_BLICK_SPEED, MatSkyDome::MV_STAR_MAGNITUDE_SIZE_CHANGE,
    MatSkyDome::MV_STAR_MAGNITUDE_OPACITY_CHANGE, MatSkyDome::MV_STAR_COLOR_GAMMA, MatSkyDome::MV_STARGLOW_MAP,
    MatSkyDome::MV_STARGLOW_GAMMA, MatSkyDome::MV_STARGLOW_SCALE, MatSkyDome::MV_STARGLOW_LUM,
    MatSkyDome::MV_MAX_STARGLOW_NOISE;
uint MatSkyDome::SAS_WRAP_BORDER = 0;

namespace {

// The published CIE XYZ to linear sRGB (D65) matrix.
const float XYZ_TO_SRGB[3][4] = {
    {3.24079f, -1.53715f, -0.49853f, 0.0f},
    {-0.969256f, 1.87599f, 0.041556f, 0.0f},
    {0.055648f, -0.204043f, 1.05731f, 0.0f},
};

// The float values of a block, and the byte flag held in value n.
const float* SkyBlockValues(const void* block)
{
    return static_cast<const float*>(block);
}

bool SkyBlockFlag(const void* block, uint n)
{
    return reinterpret_cast<const uchar*>(block)[4 * n] != 0;
}

// The colour dome's static sky colour map flag is the byte of value 57.
static_assert(offsetof(SkyDomeRenderParams, staticSkyColorMap) == 57 * sizeof(float));

// Point sprites and their sizes are render states the renderer caches.
void SkyPointSpritesOff(Renderer* r)
{
    uint on = 0;
    r->GetRenderState(gfx::RS_POINTSPRITEENABLE, &on);
    if (on)
        r->SetRenderState(gfx::RS_POINTSPRITEENABLE, 0);
}

uint SkyFloatBits(float f)
{
    uint bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

// The material system makes the class by its row name.
[[maybe_unused]] const bool g_bSkyDomeEntered = SetMaterialClassMaker(
    "MatSkyDome", [](MaterialSystem* system) -> MaterialClass* { return new MatSkyDome(system); });

} // namespace

MatSkyDome::MatSkyDome(MaterialSystem* system) : MaterialClass(system)
{
    const auto texture = [this](const char* name, const char* help) {
        return AddVarDef(MaterialVarDef(DVT_TEXTURE, name, "", "texture", nullptr, help, nullptr, 0, 500));
    };
    const auto slider = [this](DataVarType type, const char* name, const char* def, const char* range,
                               const char* help) {
        return AddVarDef(MaterialVarDef(type, name, def, "slider", range, help));
    };
    MV_DYNCLOUD_MAP1 = texture("diffusemap1", "diffuse map of cloud1");
    MV_DYNCLOUD_MAP2 = texture("diffusemap2", "diffuse map of cloud2");
    MV_STATICSKY_MAP = texture("staticskymap", "static sky");
    MV_STATICSKYCOLOR_MAP = texture("staticskycolormap", "static sky used as first layers by sky color render");
    MV_NIGHTSKY_MAP = texture("nightskymap", "night sky");
    MV_RAINBOW_MAP = texture("rainbow", "rainbow glow");
    MV_LIGHTNING_MAP = texture("lightningmap", "lightning");
    MV_LIGHTNING_GLOW_MAP = texture("lightningglowmap", "lightning glow");
    MV_CLOUDNOISE_MAP = texture("cloudnoise", "cloud noise texture used for turbulences");
    MV_LIGHTNINGS_COUNT = slider(DVT_INT, "lightnings", "8", "1 64 1", "Number of lightnings in texture");
    MV_GLOWS_COUNT = slider(DVT_INT, "glows", "8", "1 64 1", "Number of glows in texture");
    MV_V_OFFSET = slider(DVT_FLOAT, "voffset", "1", "1 10 0.01", "Offset of V texcoord (height) of static sky cloud");
    MV_STAR_MAP = texture("starmap", "star");
    MV_STARNOISE_MAP = texture("starnoise", "star noise texture used for glittering");
    MV_MAX_STARSIZE = slider(DVT_FLOAT, "starsize", "4", "1 20 0.01", "Maximum size of stars");
    MV_MAX_STARSIZE_LIMIT = slider(DVT_FLOAT, "starsizelimit", "1", "0.5 20 0.01", "Limit of minimum size in shader");
    MV_MAX_STARNOISE = slider(DVT_FLOAT, "starnoiseblink", "0", "0 1 0.001", "Stars blicking constant bias");
    MV_STAR_REAL = AddVarDef(
        MaterialVarDef(DVT_BOOL, "starreal", "false", "checkbox", nullptr, "Use real stars (J200 fK5 catalog)"));
    MV_STAR_RAND_SEED = slider(DVT_INT, "starrandseed", "1000", "1 100000 1", "Generation seed for random stars");
    MV_STARS_COUNT = slider(DVT_INT, "starcount", "10000", "1000 100000 1", "Number of stars");
    MV_STAR_BLICK_SPEED = slider(DVT_FLOAT, "starblinkspeed", "0.01", "0.001 0.1 0.001", "Stars blicking speed");
    MV_STAR_MAGNITUDE_SIZE_CHANGE =
        slider(DVT_FLOAT, "starsizemag", "2.512", "2.0 3.0 0.001", "Stars size change based on magnitude");
    MV_STAR_MAGNITUDE_OPACITY_CHANGE = slider(DVT_FLOAT, "starsizeopa", "0.5", "0.01 0.99 0.001",
                                              "Stars opacity change based on magnitude, when size is 1");
    MV_STAR_COLOR_GAMMA = slider(DVT_FLOAT, "starsgamma", "1.0", "0.7 1.5 0.001", "Stars color modificator");
    MV_STARGLOW_MAP = texture("starmapglow", "star glow");
    MV_STARGLOW_GAMMA = slider(DVT_FLOAT, "starsglowgamma", "1.0", "0.2 4 0.001", "Stars color glow modificator");
    MV_STARGLOW_SCALE = slider(DVT_FLOAT, "starsglowscale", "1.0", "1 50 0.001", "Stars color glow size scale");
    MV_STARGLOW_LUM = slider(DVT_FLOAT, "starsglowlum", "1.0", "0.01 1 0.001", "Stars color glow luminance");
    MV_MAX_STARGLOW_NOISE =
        slider(DVT_FLOAT, "starglownoiseblink", "0", "0 1 0.001", "Stars glow blicking constant bias");
    if (Renderer* r = RendererOf(system))
        SAS_WRAP_BORDER = r->CreateSamplerAddressState(SamplerAddressState(TADDRESS_WRAP, TADDRESS_BORDER, 0));
}

MatSkyDome::~MatSkyDome()
{
    m_ColorVS.Reset(nullptr);
    m_ColorPS.Reset(nullptr);
}

bool MatSkyDome::HasType(CStr type) const
{
    return IsTypeOf(type, "SkyDome");
}

bool MatSkyDome::IsCompatible(const MaterialDescription& description)
{
    return description.className && description.className[0] && std::strcmp(description.className, "SkyDome") == 0;
}

int MatSkyDome::OnInit(TiXmlElement*)
{
    Renderer* r = RendererOf(m_pSystem);
    if (!r)
        return 0;
    VertexDeclaration d[DECL_COUNT];
    d[DECL_POSITION].Append(0, DECLTYPE_FLOAT3, DECLUSAGE_POSITION, 0);
    d[DECL_POSITION_UV2].Append(0, DECLTYPE_FLOAT3, DECLUSAGE_POSITION, 0);
    d[DECL_POSITION_UV2].Append(1, DECLTYPE_FLOAT2, DECLUSAGE_TEXCOORD, 0);
    d[DECL_POSITION_UV].Append(0, DECLTYPE_FLOAT3, DECLUSAGE_POSITION, 0);
    d[DECL_POSITION_UV].Append(0, DECLTYPE_FLOAT2, DECLUSAGE_TEXCOORD, 0);
    d[DECL_STAR_POINTS].Append(0, DECLTYPE_FLOAT4, DECLUSAGE_POSITION, 0);
    d[DECL_STAR_POINTS].Append(0, DECLTYPE_D3DCOLOR, DECLUSAGE_COLOR, 0);
    d[DECL_REAL_STARS].Append(0, DECLTYPE_FLOAT3, DECLUSAGE_POSITION, 0);
    d[DECL_REAL_STARS].Append(1, DECLTYPE_FLOAT2, DECLUSAGE_NORMAL, 0);
    d[DECL_REAL_STARS].Append(1, DECLTYPE_D3DCOLOR, DECLUSAGE_COLOR, 0);
    d[DECL_LIGHTNING].Append(0, DECLTYPE_SHORT2, DECLUSAGE_BLENDINDICES, 0);
    for (uint i = 0; i < DECL_COUNT; ++i)
        m_Declarations[i] = matpass::MakeDeclaration(r, d[i]);

    const auto vs = [&](const char* name, const Define* defines, uint count) {
        return static_cast<VertexShader*>(r->GetShader(CStr(name), PROFILE_VS_3_0, defines, count));
    };
    const auto ps = [&](const char* name, const Define* defines, uint count) {
        return static_cast<PixelShader*>(r->GetShader(CStr(name), PROFILE_PS_3_0, defines, count));
    };
    static const char* const COLOR_VS_OPTIONS[] = {"DISTCLOUD", "PROJ", nullptr};
    static const char* const COLOR_PS_OPTIONS[] = {"DISTCLOUD", nullptr};
    m_ColorVS.Reset(m_pSystem->GetSuperShader(CStr("vs_skydome_color"), PROFILE_VS_3_0, COLOR_VS_OPTIONS, nullptr));
    m_ColorPS.Reset(m_pSystem->GetSuperShader(CStr("ps_skydome_color"), PROFILE_PS_3_0, COLOR_PS_OPTIONS, nullptr));
    for (ISuperShader* s : {m_ColorVS.Get(), m_ColorPS.Get()})
        if (s)
            s->PreloadAll();

    m_StaticCloudVS.Reset(vs("vs_skydome_staticcloud", nullptr, 0));
    m_StaticCloudPS.Reset(ps("ps_skydome_staticcloud", nullptr, 0));
    const Define rainbow("RAINBOW"), proj("PROJ"), real("REAL"), glow("GLOW");
    const Define* cloudDefines[CLOUD_VARIANTS] = {nullptr, &rainbow, &proj};
    for (uint i = 0; i < CLOUD_VARIANTS; ++i) {
        const uint count = cloudDefines[i] ? 1 : 0;
        m_DynCloudVS[i].Reset(vs("vs_skydome_dyncloud", cloudDefines[i], count));
        m_DynCloudPS[i].Reset(ps("ps_skydome_dyncloud", cloudDefines[i], count));
    }
    const Define realGlow[] = {real, glow};
    m_StarsVS[STAR_PLAIN].Reset(vs("vs_skydome_stars", nullptr, 0));
    m_StarsVS[STAR_REAL].Reset(vs("vs_skydome_stars", &real, 1));
    m_StarsVS[STAR_GLOW].Reset(vs("vs_skydome_stars", &glow, 1));
    m_StarsVS[STAR_REAL_GLOW].Reset(vs("vs_skydome_stars", realGlow, 2));
    m_StarsPS.Reset(ps("ps_skydome_stars", nullptr, 0));
    m_LightningVS.Reset(vs("vs_skydome_lightning", nullptr, 0));
    m_LightningPS.Reset(ps("ps_skydome_lightning", nullptr, 0));
    m_LightningGlowPS.Reset(ps("ps_skydome_lightningglow", nullptr, 0));
    return 0;
}

void MatSkyDome::OnMaterialFinalize(Material* material)
{
    if (!material)
        return;
    const bool clamped = ClampToEditorRanges(this, material);
    for (uint index : {MV_V_OFFSET, MV_LIGHTNINGS_COUNT, MV_GLOWS_COUNT, MV_MAX_STARSIZE, MV_MAX_STARNOISE,
                       MV_STAR_RAND_SEED, MV_STARS_COUNT, MV_STAR_BLICK_SPEED, MV_MAX_STARSIZE_LIMIT,
                       MV_STAR_MAGNITUDE_SIZE_CHANGE, MV_STAR_MAGNITUDE_OPACITY_CHANGE, MV_STAR_COLOR_GAMMA,
                       MV_STAR_REAL, MV_STARGLOW_SCALE, MV_STARGLOW_GAMMA, MV_STARGLOW_LUM, MV_MAX_STARGLOW_NOISE})
        if (!material->IsVariableSet(index))
            material->SetDefaultValue(index);
    material->SetPassMask(static_cast<ushort>(material->GetPassMask() & ~LIGHT_AND_ENVIRONMENT_PASSES));
    material->SetSortType(SORT_DECAL);
    if (clamped)
        LogClampedMaterial(material);
}

void MatSkyDome::OnSet(const MaterialHost*, PassType)
{
    if (Renderer* r = RendererOf(m_pSystem))
        SkyPointSpritesOff(r);
}

void MatSkyDome::SetModel(const MaterialHost* host, PassType pass, DrawnObject* object)
{
    MaterialClass::SetModel(host, pass, object);
}

uint MatSkyDome::BeginPass(const MaterialHost* host, PassType pass, Material*, void*)
{
    Renderer* r = RendererOf(m_pSystem);
    if (pass != PASS_AMBIENT || !r)
        return 0;
    r->SetDepthStencilState(DEPTH_LESS_NOWRITE, 0);
    r->SetRenderState(gfx::RS_COLORWRITEENABLE, 15);
    r->SetRenderState(gfx::RS_CULLMODE, gfx::CULL_NONE);
    r->SetRenderState(gfx::RS_ALPHAREF, 1);
    for (uint s = 0; s < 4; ++s) {
        r->SetSamplerAddressState(s, s < 3 ? SAMPLERADDRESS_WRAP : SAMPLERADDRESS_CLAMP);
        r->SetSamplerFilterState(s, SAMPLERFILTER_TRILINEAR);
    }
    r->SetVertexShaderConstantF(16, &m_pSystem->GetMatrix(MV_PROJECTTRANS_MATRIX).m[0][0], 4);
    MaterialFogParams fog;
    if (!MaterialHost::Of(host).FogParams(&fog))
        fog = MaterialFogParams{Vector4(0, 0, 0, 0), Vector4(0, 0, 0, 0), Vector4(0, 0, 0, 0), Vector4(0, 0, 0, 0)};
    const Vector4 rows[4] = {fog.color, fog.back, fog.lerp, fog.mainDir};
    matpass::SendVSRows(r, 0, rows, 4);
    return 1;
}

void MatSkyDome::SkyViewRows(float height, float rows[3][4]) const
{
    const Matrix34& view = m_pSystem->GetMatrix34(MV_VIEWTRANS_MATRIX);
    std::memcpy(rows, &view.m[0][0], sizeof(float) * 12);
    rows[0][3] = 0.0f;
    rows[1][3] = -(m_pSystem->GetVector(MV_EYE_POS).z + height);
    rows[2][3] = 0.0f;
}

void MatSkyDome::RenderPass(const MaterialHost* host, PassType pass, Material* material, IMesh* mesh, void*)
{
    Renderer* r = RendererOf(m_pSystem);
    const MaterialHost& world = MaterialHost::Of(host);
    if (!r || !mesh || !material || pass != PASS_AMBIENT)
        return;
    const uint kind = world.MeshFlags(mesh) & SKYMESH_KINDS;
    const void* block = world.MeshUserData(mesh);
    if (!block)
        return;
    const float lightScale = ReadAmbientRecord(world).v[16];
    switch (kind) {
    case SKYMESH_COLOR:
        RenderColor(world, material, mesh, block);
        break;
    case SKYMESH_NIGHTSKY:
        RenderNightSky(world, material, block);
        break;
    case SKYMESH_STATICCLOUD:
        RenderStaticCloud(world, material, block, lightScale);
        break;
    case SKYMESH_DYNCLOUD:
        RenderDynamicCloud(world, material, block);
        break;
    case SKYMESH_STARS:
    case SKYMESH_STARGLOW:
        RenderStars(world, material, block, kind == SKYMESH_STARGLOW);
        break;
    case SKYMESH_LIGHTNING:
        RenderLightning(world, material, block);
        break;
    default:
        // No kind, or more than one: nothing is bound and nothing drawn.
        return;
    }

    r->SetIndices(mesh->indexBuffer);
    r->SetStreamSource(0, mesh->vertexBuffer, mesh->streamOffset, mesh->vertexStride);
    VertexBuffer* second = nullptr;
    uint secondStride = 0;
    const bool hasSecond = world.MeshSecondStream(mesh, &second, &secondStride) && second;
    if (hasSecond)
        r->SetStreamSource(1, second, 0, secondStride);
    if (mesh->indexBuffer)
        m_pSystem->DrawIndexedMesh(mesh, true);
    else
        m_pSystem->DrawMesh(mesh, true);
    if (hasSecond)
        r->SetStreamSource(1, nullptr, 0, 0);
    if (kind == SKYMESH_STARS)
        SkyPointSpritesOff(r);
}

void MatSkyDome::RenderColor(const MaterialHost& host, Material* material, const IMesh*, const void* block)
{
    Renderer* r = RendererOf(m_pSystem);
    const float* v = SkyBlockValues(block);
    const bool staticMap = SkyBlockFlag(block, 57);
    r->SetBlendState(0, false);
    r->SetRenderState(gfx::RS_ALPHATESTENABLE, 0);
    float rows[3][4];
    SkyViewRows(v[0], rows);
    SendVSValues(r, 20, rows[0], 3);
    r->SetVertexShaderConstantF(80, XYZ_TO_SRGB[0], 3);
    const struct {
        uint reg, first;
    } vs[] = {{84, 5}, {85, 9}, {86, 33}, {87, 37}, {88, 41}, {89, 45},
              {90, 13}, {12, 17}, {91, 53}, {104, 49}, {92, 25}};
    for (const auto& c : vs)
        SendVSValues(r, c.reg, v + c.first, 1);
    if (staticMap) {
        SendPSValues(r, 0, v + 29, 1);
        SendPSValues(r, 1, v + 25, 1);
        SendPSValues(r, 2, v + 17, 1);
        SendPSValues(r, 3, v + 21, 1);
        r->SetSamplerAddressState(0, SAS_WRAP_BORDER);
        r->SetTexture(0, TextureOf(material, MV_STATICSKYCOLOR_MAP, &host));
        r->SetVertexDeclaration(m_Declarations[DECL_POSITION_UV2]);
    } else {
        r->SetVertexDeclaration(m_Declarations[DECL_POSITION]);
    }
    matpass::SendPS(r, 4, v[1], v[2], v[3], 0.0f);
    r->SetPixelShader(matpass::PS(m_ColorPS, staticMap ? 1 : 0));
    r->SetVertexShader(matpass::VS(m_ColorVS, staticMap ? 1 : 0, v[4] == 1.0f ? 1 : 0));
}

void MatSkyDome::RenderNightSky(const MaterialHost& host, Material* material, const void* block)
{
    Renderer* r = RendererOf(m_pSystem);
    const float* v = SkyBlockValues(block);
    r->SetRenderState(gfx::RS_ALPHATESTENABLE, 1);
    r->SetBlendState(0, DestAlphaAdd());
    r->SetSamplerFilterState(0, r->GetTextureFilter());
    r->SetSamplerFilterState(1, r->GetTextureFilter());
    r->SetVertexDeclaration(m_Declarations[DECL_POSITION_UV]);
    r->SetStreamSource(1, nullptr, 0, 0);
    SendPSValues(r, 4, v + 5, 1);
    SendVSValues(r, 191, v + 9, 1);
    matpass::SendVS(r, 2, v[1], v[2], v[3], 0.0f);
    r->SetTexture(0, TextureOf(material, MV_NIGHTSKY_MAP, &host));
    r->SetTexture(1, TextureOf(material, MV_STARNOISE_MAP, &host));
    r->SetVertexShader(m_NightSkyVS);
    r->SetPixelShader(m_NightSkyPS);
}

void MatSkyDome::RenderStaticCloud(const MaterialHost& host, Material* material, const void* block, float lightScale)
{
    Renderer* r = RendererOf(m_pSystem);
    const float* v = SkyBlockValues(block);
    r->SetRenderState(gfx::RS_ALPHATESTENABLE, 1);
    r->SetBlendState(0, AlphaBlend());
    r->SetSamplerFilterState(0, r->GetTextureFilter());
    r->SetSamplerAddressState(0, SAS_WRAP_BORDER);
    r->SetVertexDeclaration(m_Declarations[DECL_POSITION_UV]);
    r->SetStreamSource(1, nullptr, 0, 0);
    matpass::SendVS(r, 2, v[1], v[2], v[3], 0.0f);
    float rows[3][4];
    SkyViewRows(v[0], rows);
    SendVSValues(r, 20, rows[0], 3);
    matpass::SendVS(r, 191, material->GetScalarDef(MV_V_OFFSET, 1.0f), 0.95f * m_pSystem->GetScalar(MV_FARPLANE),
                    0.0f, 0.0f);
    matpass::SendPS(r, 3, v[9] * (v[17] + v[13]) * lightScale, v[10] * (v[18] + v[14]) * lightScale,
                    v[11] * (v[19] + v[15]) * lightScale, v[12]);
    r->SetTexture(0, TextureOf(material, MV_STATICSKY_MAP, &host));
    r->SetVertexShader(m_StaticCloudVS);
    r->SetPixelShader(m_StaticCloudPS);
}

void MatSkyDome::RenderDynamicCloud(const MaterialHost& host, Material* material, const void* block)
{
    Renderer* r = RendererOf(m_pSystem);
    const float* v = SkyBlockValues(block);
    r->SetRenderState(gfx::RS_ALPHATESTENABLE, 0);
    for (uint s = 0; s < 4; ++s)
        r->SetSamplerFilterState(s, r->GetTextureFilter());
    r->SetVertexDeclaration(m_Declarations[DECL_POSITION_UV]);
    r->SetStreamSource(1, nullptr, 0, 0);
    matpass::SendVS(r, 2, v[1], v[2], v[3], 0.0f);
    float rows[3][4];
    SkyViewRows(v[0], rows);
    SendVSValues(r, 20, rows[0], 3);
    const Vector4& eye = m_pSystem->GetVector(MV_EYE_POS);
    const float farPlane = m_pSystem->GetScalar(MV_FARPLANE);
    matpass::SendVS(r, 187, eye.x * 3.125e-6f, eye.y * 3.125e-6f, farPlane * 2.0f * 3.125e-6f, farPlane * 0.95f);
    SendVSValues(r, 188, v + 5, 3);
    SendPSValues(r, 0, v + 17, 5);
    r->SetBlendState(0, AlphaBlend());
    r->SetTexture(0, TextureOf(material, MV_DYNCLOUD_MAP1, &host));
    r->SetTexture(1, TextureOf(material, MV_DYNCLOUD_MAP2, &host));
    r->SetTexture(2, TextureOf(material, MV_CLOUDNOISE_MAP, &host));
    CloudVariant variant = CLOUD_PLAIN;
    if (v[4] != 0.0f) {
        variant = CLOUD_PROJ;
    } else if (v[20] > 0.01f) {
        if (Texture* rainbow = TextureOf(material, MV_RAINBOW_MAP, &host)) {
            r->SetTexture(3, rainbow);
            variant = CLOUD_RAINBOW;
        }
    }
    r->SetVertexShader(m_DynCloudVS[variant]);
    r->SetPixelShader(m_DynCloudPS[variant]);
}

void MatSkyDome::RenderStars(const MaterialHost& host, Material* material, const void* block, bool glow)
{
    Renderer* r = RendererOf(m_pSystem);
    const float* v = SkyBlockValues(block);
    r->SetSamplerFilterState(0, r->GetTextureFilter());
    const float scale = glow ? material->GetScalarDef(MV_STARGLOW_SCALE, 1.0f) : 1.0f;
    const float size = float(r->GetViewport().height) / 720.0f * material->GetScalarDef(MV_MAX_STARSIZE, 4.0f) * scale;
    const float pointSize = matpass::Finite(1.05f * size);
    r->SetRenderState(gfx::RS_POINTSIZE, SkyFloatBits(pointSize));
    r->SetRenderState(gfx::RS_POINTSIZE_MAX, SkyFloatBits(pointSize));
    r->SetRenderState(gfx::RS_POINTSIZE_MIN, SkyFloatBits(1.0f));
    r->SetRenderState(gfx::RS_POINTSPRITEENABLE, 1);
    r->SetRenderState(gfx::RS_ALPHATESTENABLE, 1);
    r->SetRenderState(gfx::RS_ALPHAFUNC, CMP_GREATEREQUAL);
    float blink = 0.0f, luminance = 1.0f;
    if (glow) {
        blink = material->GetScalarDef(MV_MAX_STARGLOW_NOISE, 0.0f);
        luminance = material->GetScalarDef(MV_STARGLOW_LUM, 1.0f);
        r->SetBlendState(0, SourceAlphaAdd());
    } else {
        blink = material->GetScalarDef(MV_MAX_STARNOISE, 0.0f);
        r->SetBlendState(0, AlphaBlend());
    }
    r->SetStreamSource(1, nullptr, 0, 0);
    r->SetTexture(0, TextureOf(material, glow ? MV_STARGLOW_MAP : MV_STAR_MAP, &host));
    const float farPlane = m_pSystem->GetScalar(MV_FARPLANE);
    matpass::SendVS(r, 190, v[61] * 0.001f, 0.95f * farPlane, v[62], size);
    matpass::SendVS(r, 191, blink, material->GetScalarDef(MV_MAX_STARSIZE_LIMIT, 1.0f),
                    glow ? material->GetScalarDef(MV_STARGLOW_GAMMA, 1.0f) : 1.0f, luminance);
    float rows[3][4];
    SkyViewRows(v[0], rows);
    matpass::SendVS(r, 192, rows[0][3], rows[1][3], rows[2][3], 0.0f);
    matpass::SendVS(r, 2, v[1], v[2], v[3], 0.0f);
    rows[0][3] = rows[1][3] = rows[2][3] = 0.0f;
    SendVSValues(r, 20, rows[0], 3);
    SendVSValues(r, 32, v + 5, 3);
    SendPSValues(r, 0, v + 17, 1);
    Texture* noise = TextureOf(material, MV_STARNOISE_MAP, &host);
    r->SetVertexTexture(0, noise ? noise : m_pSystem->GetTexture(MV_WHITE_TEXTURE));
    r->SetVertexSamplerAddressState(0, SAMPLERADDRESS_WRAP);
    r->SetVertexSamplerFilterState(0, SAMPLERFILTER_LINEAR);
    const bool real = SkyBlockFlag(block, 65);
    r->SetVertexDeclaration(m_Declarations[real ? DECL_REAL_STARS : DECL_STAR_POINTS]);
    const StarVariant variant = real ? (glow ? STAR_REAL_GLOW : STAR_REAL) : (glow ? STAR_GLOW : STAR_PLAIN);
    r->SetVertexShader(m_StarsVS[variant]);
    r->SetPixelShader(m_StarsPS);
}

void MatSkyDome::RenderLightning(const MaterialHost& host, Material* material, const void* object)
{
    Renderer* r = RendererOf(m_pSystem);
    const auto* lightning = static_cast<const SkyLightning*>(object);
    const int kind = lightning->GetKind();
    if (kind == 2) {
        r->SetPixelShader(m_LightningPS);
        r->SetTexture(0, TextureOf(material, MV_LIGHTNING_MAP, &host));
    } else if (kind == 3) {
        r->SetPixelShader(m_LightningGlowPS);
        r->SetTexture(0, TextureOf(material, MV_LIGHTNING_GLOW_MAP, &host));
    } else {
        r->SetTexture(0, nullptr);
    }
    r->SetBlendState(0, Additive());
    float rows[3][4];
    SkyViewRows(0.0f, rows);
    SendVSValues(r, 20, rows[0], 3);
    matpass::SendVS(r, 2, 0.0f, 0.0f, 0.0f, 0.0f);
    const int slot = lightning->GetSlot();
    if (slot >= 0 && slot < int(SkyLightning::MAX_LIGHTNINGS)) {
        const SkyLightning::DrawBlock& draw = lightning->GetDrawBlock();
        SendVSValues(r, 96, draw.quads[slot], 8);
        const FColor& c = draw.colors[slot];
        matpass::SendPS(r, 0, c.r, c.g, c.b, c.a);
    }
    r->SetVertexDeclaration(m_Declarations[DECL_LIGHTNING]);
    r->SetStreamSource(1, nullptr, 0, 0);
    r->SetVertexShader(m_LightningVS);
}

} // namespace qlr
