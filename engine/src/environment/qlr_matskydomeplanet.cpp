// "SkyDomePlanet": the variables of planet material files, the default sun
// material, and the draw of one planet quad from its record.
#include "environment/qlr_matskydomeplanet.h"

#include <cstring>

#include "common/qlr_defineset.h"
#include "core/qlr_logseam.h"
#include "environment/qlr_skydomeplanetparams.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialclasses.h"
#include "plat_gfx9.h"
#include "qlr_skymatpass.h"

namespace qlr {

using namespace skypass;
namespace gfx = plat::gfx9;

uint MatSkyDomePlanet::MV_DIFFUSE_MAP, MatSkyDomePlanet::MV_NORMAL_MAP, MatSkyDomePlanet::MV_GLOW_MAP,
    MatSkyDomePlanet::MV_MODE, MatSkyDomePlanet::MV_OPACITY, MatSkyDomePlanet::MV_INTENSITY,
    MatSkyDomePlanet::MV_COLOR_SPHERE_MODIF, MatSkyDomePlanet::MV_OPACITY_SPHERE_MODIF, MatSkyDomePlanet::MV_COLOR;

namespace {

// "$sun" = 0, "$planet" = 1, built once.
const ParmEnum* const* SkyPlanetModes()
{
    static const ParmEnum items[2] = {ParmEnum{"$sun", nullptr, {0}}, ParmEnum{"$planet", nullptr, {1}}};
    static const ParmEnum* const list[3] = {&items[0], &items[1], nullptr};
    return list;
}

[[maybe_unused]] const bool g_bSkyPlanetEntered = SetMaterialClassMaker(
    "MatSkyDomePlanet", [](MaterialSystem* system) -> MaterialClass* { return new MatSkyDomePlanet(system); });

} // namespace

MatSkyDomePlanet::MatSkyDomePlanet(MaterialSystem* system) : MaterialClass(system)
{
    const auto texture = [this](const char* name, const char* help, uint usage) {
        return AddVarDef(MaterialVarDef(DVT_TEXTURE, name, "", "texture", nullptr, help, nullptr, usage, 500));
    };
    const auto slider = [this](const char* name, const char* def, const char* range, const char* help) {
        return AddVarDef(MaterialVarDef(DVT_FLOAT, name, def, "slider", range, help));
    };
    MV_DIFFUSE_MAP = texture("diffusemap", "diffuse map", 0);
    MV_NORMAL_MAP = texture("normalmap", "normal map", 2);
    MV_GLOW_MAP = texture("glowmap", "glow map around the planet", 0);
    MV_MODE = AddVarDef(MaterialVarDef(DVT_INT, "mode", "0", "combobox", nullptr, "blend mode", SkyPlanetModes()));
    MV_OPACITY = slider("opacity", "1.0", "0 2 0.001", "Opacity of planet");
    MV_INTENSITY = slider("intensity", "1.0", "0 2 0.001", "Intensity of planet color");
    MV_COLOR_SPHERE_MODIF = slider("spherecolor", "1.0", "0.001 1 0.001", "Sphere modifier of planet color");
    MV_OPACITY_SPHERE_MODIF = slider("sphereopacity", "1.0", "1 100 0.1", "Sphere modifier of planet opacity");
    MV_COLOR = AddVarDef(MaterialVarDef(DVT_COLOR, "color", "1 1 1 1", "color", nullptr, "color modificator"));
}

// The default sun material belongs to the material system's registry.
MatSkyDomePlanet::~MatSkyDomePlanet() = default;

bool MatSkyDomePlanet::HasType(CStr type) const
{
    return IsTypeOf(type, "SkyDomePlanet");
}

bool MatSkyDomePlanet::IsCompatible(const MaterialDescription& description)
{
    return description.className && description.className[0] &&
           std::strcmp(description.className, "SkyDomePlanet") == 0;
}

int MatSkyDomePlanet::OnInit(TiXmlElement*)
{
    if (!m_pSystem)
        return 0;
    Material* sun = m_pSystem->GetMaterial(CStr(DEFAULT_SUN_MATERIAL));
    if (!sun || !sun->SetMaterialClass(this)) {
        LogSeamF(4, "MatSkyDome : Cannot create one of default materials (%s)", DEFAULT_SUN_MATERIAL);
        if (sun)
            sun->Release();
        return 3;
    }
    m_pDefaultSun = sun;
    if (Texture* white = m_pSystem->GetTexture(MV_WHITE_TEXTURE)) {
        white->AddRef();
        sun->SetTexture(MV_DIFFUSE_MAP, white);
    }
    sun->SetInteger(MV_MODE, MODE_SUN);
    sun->Finalize();

    Renderer* r = RendererOf(m_pSystem);
    if (!r)
        return 0;
    VertexDeclaration d;
    d.Append(0, DECLTYPE_FLOAT3, DECLUSAGE_POSITION, 0);
    d.Append(0, DECLTYPE_FLOAT2, DECLUSAGE_TEXCOORD, 0);
    m_iDeclaration = matpass::MakeDeclaration(r, d);
    const Define planet("PLANET");
    m_PS.Reset(static_cast<PixelShader*>(r->GetShader(CStr("ps_skydome_planet"), PROFILE_PS_3_0, nullptr, 0)));
    m_VS.Reset(static_cast<VertexShader*>(r->GetShader(CStr("vs_skydome_planet"), PROFILE_VS_3_0, nullptr, 0)));
    m_PlanetPS.Reset(static_cast<PixelShader*>(r->GetShader(CStr("ps_skydome_planet"), PROFILE_PS_3_0, &planet, 1)));
    m_PlanetVS.Reset(static_cast<VertexShader*>(r->GetShader(CStr("vs_skydome_planet"), PROFILE_VS_3_0, &planet, 1)));
    return 0;
}

void MatSkyDomePlanet::OnMaterialFinalize(Material* material)
{
    if (!material)
        return;
    const bool clamped = ClampToEditorRanges(this, material);
    for (uint index : {MV_MODE, MV_OPACITY, MV_INTENSITY, MV_OPACITY_SPHERE_MODIF, MV_COLOR_SPHERE_MODIF, MV_COLOR})
        if (!material->IsVariableSet(index))
            material->SetDefaultValue(index);
    material->SetPassMask(static_cast<ushort>(material->GetPassMask() & ~LIGHT_AND_ENVIRONMENT_PASSES));
    material->SetSortType(SORT_DECAL);
    if (clamped)
        LogClampedMaterial(material);
}

void MatSkyDomePlanet::OnSet(const MaterialHost*, PassType)
{
    Renderer* r = RendererOf(m_pSystem);
    uint on = 0;
    if (r)
        r->GetRenderState(gfx::RS_POINTSPRITEENABLE, &on);
    if (on)
        r->SetRenderState(gfx::RS_POINTSPRITEENABLE, 0);
}

void MatSkyDomePlanet::SetModel(const MaterialHost* host, PassType pass, DrawnObject* object)
{
    MaterialClass::SetModel(host, pass, object);
}

uint MatSkyDomePlanet::BeginPass(const MaterialHost* host, PassType pass, Material* material, void*)
{
    Renderer* r = RendererOf(m_pSystem);
    m_pCurrent = nullptr;
    if (pass != PASS_AMBIENT || !r || !material)
        return 0;
    m_pCurrent = material;
    const bool planet = material->GetInteger(MV_MODE) == MODE_PLANET;
    r->SetDepthStencilState(planet ? DEPTH_TEST_WRITE : DEPTH_TEST_NOWRITE, 0);
    r->SetRenderState(gfx::RS_COLORWRITEENABLE, 15);
    r->SetRenderState(gfx::RS_CULLMODE, gfx::CULL_NONE);
    r->SetSamplerAddressState(0, SAMPLERADDRESS_WRAP);
    r->SetSamplerAddressState(1, SAMPLERADDRESS_WRAP);
    r->SetVertexShaderConstantF(16, &m_pSystem->GetMatrix(MV_PROJECTTRANS_MATRIX).m[0][0], 4);
    r->SetVertexDeclaration(m_iDeclaration);
    r->SetBlendState(0, AlphaBlend());
    if (planet) {
        r->SetRenderState(gfx::RS_ALPHATESTENABLE, 1);
        r->SetRenderState(gfx::RS_ALPHAREF, 1);
        r->SetRenderState(gfx::RS_ALPHAFUNC, CMP_GREATEREQUAL);
        r->SetVertexShader(m_PlanetVS);
        r->SetPixelShader(m_PlanetPS);
    } else {
        r->SetRenderState(gfx::RS_ALPHATESTENABLE, 0);
        r->SetVertexShader(m_VS);
        r->SetPixelShader(m_PS);
    }
    r->SetIndices(nullptr);
    Texture* diffuse = TextureOf(material, MV_DIFFUSE_MAP, host);
    Texture* normal = TextureOf(material, MV_NORMAL_MAP, host);
    r->SetTexture(0, diffuse ? diffuse : m_pSystem->GetTexture(MV_WHITE_TEXTURE));
    r->SetTexture(1, normal ? normal : m_pSystem->GetTexture(MV_IDENTNORMAL_TEXTURE));
    if (Texture* glow = TextureOf(material, MV_GLOW_MAP, host))
        r->SetTexture(2, glow);
    return 1;
}

void MatSkyDomePlanet::RenderPass(const MaterialHost* host, PassType pass, Material* material, IMesh* mesh, void*)
{
    Renderer* r = RendererOf(m_pSystem);
    const MaterialHost& world = MaterialHost::Of(host);
    if (!r || !mesh || pass != PASS_AMBIENT)
        return;
    if (!material)
        material = m_pCurrent;
    const auto* p = static_cast<const SkyDomePlanetParams*>(world.MeshUserData(mesh));
    if (!material || !p)
        return;
    const AmbientRecord light = ReadAmbientRecord(world);
    const float lightScale = light.v[16];

    const Matrix34& view = m_pSystem->GetMatrix34(MV_VIEWTRANS_MATRIX);
    float rows[3][4];
    std::memcpy(rows, &view.m[0][0], sizeof rows);
    rows[0][3] = 0.0f;
    rows[1][3] = -(m_pSystem->GetVector(MV_EYE_POS).z + p->heightTranslation);
    rows[2][3] = 0.0f;
    SendVSValues(r, 20, rows[0], 3);
    SendVSValues(r, 32, &p->model.m[0][0], 3);
    r->SetStreamSource(0, mesh->vertexBuffer, mesh->streamOffset, mesh->vertexStride);
    matpass::SendVS(r, 190, p->quadHalfSize, m_pSystem->GetScalar(MV_TIME), 0.0f, 0.0f);
    matpass::SendPS(r, 0, 0.0f, material->GetScalarDef(MV_COLOR_SPHERE_MODIF, 1.0f),
                    material->GetScalarDef(MV_OPACITY_SPHERE_MODIF, 1.0f),
                    p->drawOpacity * material->GetScalarDef(MV_OPACITY, 1.0f));
    const FColor c = material->GetColorDef(MV_COLOR, FColor{1.0f, 1.0f, 1.0f, 1.0f});
    const float k = material->GetScalarDef(MV_INTENSITY, 1.0f) * lightScale;
    matpass::SendPS(r, 1, p->color.r * c.r * k, p->color.g * c.g * k, p->color.b * c.b * k, p->color.a * c.a * k);
    matpass::SendPS(r, 2, p->skyFogScale, p->skyFogOffset, p->skyFogDensity, p->sunGlow);
    if (p->planetMode) {
        const float* a = light.v;
        matpass::SendVS(r, 186, a[1], a[2], a[3], 0.0f);
        matpass::SendVS(r, 187, a[7], a[8], a[9], 0.0f);
        matpass::SendVS(r, 188, a[13], a[14], a[15], 0.0f);
        matpass::SendVS(r, 189, a[10], a[11], a[12], 0.0f);
        matpass::SendVS(r, 185, rows[1][0], rows[1][1], rows[1][2], 0.0f);
        const Vector4& eye = m_pSystem->GetVector(MV_EYE_POS);
        matpass::SendVS(r, 31, eye.x, eye.y, eye.z, eye.w);
    }
    m_pSystem->DrawMesh(mesh, true);
}

} // namespace qlr
