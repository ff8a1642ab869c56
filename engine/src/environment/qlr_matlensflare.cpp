// "SkyDomeLensFlare": the variables of lens flare material files, the
// flare count and distance range found at finalisation, and the draw of
// flare and god-ray elements.
#include "environment/qlr_matlensflare.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "common/qlr_defineset.h"
#include "core/qlr_logseam.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialclasses.h"
#include "plat_gfx9.h"
#include "render/qlr_rendrendertarget.h"
#include "qlr_skymatpass.h"

namespace qlr {

using namespace skypass;
namespace gfx = plat::gfx9;

uint MatLensFlare::MV_LENS_OPACITY, MatLensFlare::MV_LENS_UP_TIME, MatLensFlare::MV_LENS_DOWN_TIME,
    MatLensFlare::MV_DEBUG_GODRAYS, MatLensFlare::MV_ENABLE_GODRAYS, MatLensFlare::MV_GODRAYS_BORDER,
    MatLensFlare::MV_GODRAYS_OPACITY, MatLensFlare::MV_GODRAYS_KERNEL, MatLensFlare::MV_GODRAYS_SCREENSIZE,
    MatLensFlare::MV_GODRAYS_SCREENFALLOW, MatLensFlare::MV_GODRAYS_SIZE, MatLensFlare::MV_GODRAYS_COLOR,
    MatLensFlare::MV_GODRAYS_BLURCOEFS, MatLensFlare::MV_GODRAYS_OVERB_START, MatLensFlare::MV_GODRAYS_OVERB_END,
    MatLensFlare::MV_GODRAYS_OVERB_INT, MatLensFlare::MV_FLARES_COUNT, MatLensFlare::MV_MAX_DIST,
    MatLensFlare::MV_MIN_DIST;
MatLensFlare::_MatFlares MatLensFlare::FlaresVar[MatLensFlare::MAX_FLARES];

namespace {

constexpr uint FLARE_TEXT = 24;
// The variable names of the flares, "FlareTexture1" ... "OpacityModif10".
char g_FlareNames[MatLensFlare::MAX_FLARES][6][FLARE_TEXT];

const ParmEnum* const* GodRaysBorders()
{
    static const ParmEnum items[3] = {ParmEnum{"clamp", nullptr, {0}}, ParmEnum{"zero", nullptr, {1}},
                                      ParmEnum{"one", nullptr, {2}}};
    static const ParmEnum* const list[4] = {&items[0], &items[1], &items[2], nullptr};
    return list;
}

// "$suncolor": the colour (0, 0, 0, 0).
const ParmEnum* const* FlareSunColor()
{
    static const ParmEnum item = [] {
        ParmEnum e{};
        e.name = "$suncolor";
        return e;
    }();
    static const ParmEnum* const list[2] = {&item, nullptr};
    return list;
}

[[maybe_unused]] const bool g_bLensFlareEntered = SetMaterialClassMaker(
    "MatLensFlare", [](MaterialSystem* system) -> MaterialClass* { return new MatLensFlare(system); });

// A whole number held in an element value; -1 for anything else.
int ElementNumber(float v)
{
    return std::isfinite(v) && v >= -16.0f && v <= 16.0f && v == std::floor(v) ? int(v) : -1;
}

float FlareScalar(const Material* m, int index, float def)
{
    return index < 0 ? def : m->GetScalarDef(uint(index), def);
}

} // namespace

MatLensFlare::MatLensFlare(MaterialSystem* system) : MaterialClass(system)
{
    const auto slider = [this](const char* name, const char* def, const char* range, const char* help) {
        return AddVarDef(MaterialVarDef(DVT_FLOAT, name, def, "slider", range, help));
    };
    const auto checkbox = [this](const char* name, const char* help) {
        return AddVarDef(MaterialVarDef(DVT_BOOL, name, "false", "checkbox", nullptr, help));
    };
    MV_LENS_OPACITY = slider("GlobalOpacity", "1.0", "0 2 0.01", "Global lens opacity");
    MV_LENS_UP_TIME = slider("lenstimeup", "1.0", "0 20 0.01",
                             "Time speed multiplier when lens are increasing theirs intensity");
    MV_LENS_DOWN_TIME = slider("lenstimedown", "1.0", "0 20 0.01",
                               "Time speed multiplier when lens are decreasing theirs intensity");
    MV_DEBUG_GODRAYS =
        checkbox("DebugGodrays", "Debug godrays, show just the blured image which is added to framebuffer");
    MV_ENABLE_GODRAYS = checkbox("EnableGodRays", "Enable/Disable godrays");
    MV_GODRAYS_BORDER = AddVarDef(MaterialVarDef(DVT_INT, "GodRaysBorder", "one", "combobox", nullptr,
                                                 "Border mode od mask texture (what to do with points behind screen)",
                                                 GodRaysBorders()));
    MV_GODRAYS_OPACITY =
        slider("GodRayOpacity", "0.15", "0 1 0.001", "Opacity of effect, is additevelly blended");
    MV_GODRAYS_KERNEL = AddVarDef(MaterialVarDef(DVT_TEXTURE, "GodRaysTexture", "", "texture", nullptr,
                                                 "Texture of godrays kernel, in alpha channel."));
    MV_GODRAYS_SCREENSIZE = slider("ScreenSize", "0.8", "0.01 4 0.01", "Size of goodrays, 1 = screen width");
    MV_GODRAYS_SCREENFALLOW =
        slider("ScreenFalloff", "1.0", "1.0 4 0.01",
               "Falloff of godrays according the distance to sun center, 1 = normal smooth fallow, 2 = smooth "
               "falloff if from the half to the end...");
    MV_GODRAYS_SIZE = slider("GodRaysSize", "0.1", "0.01 4 0.01", "Size of godrays kernel in ratio of width");
    MV_GODRAYS_COLOR =
        AddVarDef(MaterialVarDef(DVT_COLOR, "GodRayColor", "1.0 1.0 1.0 1.0", "color", nullptr,
                                 "Color of godray, if no value is presented, uses suncolor", FlareSunColor()));
    MV_GODRAYS_BLURCOEFS = AddVarDef(MaterialVarDef(DVT_VECTOR, "GodRaysBlurCoefs", "0.15 0.12 0.08 0", "vector",
                                                    nullptr, "Coefs (steps) for multiple blur od image, 8 samples per "));
    MV_GODRAYS_OVERB_START = slider("GodRaysOverburnStart", "0.98", "0 1 0.001",
                                    "Start of overburn lerp into 0 -> 1 means center of godrays");
    MV_GODRAYS_OVERB_END = slider("GodRaysOverburnEnd", "0.6", "0 1 0.001",
                                  "End of overburn lerp into 0 -> 1 means center of godrays");
    MV_GODRAYS_OVERB_INT = slider("GodRaysOverburnInt", "2.0", "0 10 0.001", "Overburn intensity");
    for (uint n = 0; n < MAX_FLARES; ++n) {
        static const char* const formats[6] = {"FlareTexture%u", "Radius%u", "Distance%u",
                                               "Rotation%u",     "Color%u",  "OpacityModif%u"};
        for (uint k = 0; k < 6; ++k)
            std::snprintf(g_FlareNames[n][k], FLARE_TEXT, formats[k], n + 1);
        _MatFlares& f = FlaresVar[n];
        f.texture = int(AddVarDef(
            MaterialVarDef(DVT_TEXTURE, g_FlareNames[n][0], "", "texture", nullptr, "Texture of lens.")));
        f.radius = int(slider(g_FlareNames[n][1], "1.0", "0.0 2.0 0.005",
                              "Multiplicator of flare radius, 1 = screen height"));
        f.distance = int(slider(g_FlareNames[n][2], "1.0", "-5.0 5.0 0.005",
                                "Flare distance, 0 = screen center, 1 = sun position"));
        f.rotation = int(slider(g_FlareNames[n][3], "0.0", "-5.0 5.0 0.05", "Flare rotation"));
        f.color = int(AddVarDef(
            MaterialVarDef(DVT_COLOR, g_FlareNames[n][4], "1.0 1.0 1.0 1.0", "color", nullptr, "Color of flare",
                           FlareSunColor())));
        f.opacityModif = int(slider(g_FlareNames[n][5], "0.0", "0.0 10.0 0.01", "Modifier of opacity"));
    }
    // Set by the program only: no material file names them.
    MV_FLARES_COUNT = AddVarDef(MaterialVarDef(DVT_INT, nullptr, nullptr, nullptr, nullptr, nullptr));
    MV_MAX_DIST = AddVarDef(MaterialVarDef(DVT_FLOAT, nullptr, nullptr, nullptr, nullptr, nullptr));
    MV_MIN_DIST = AddVarDef(MaterialVarDef(DVT_FLOAT, nullptr, nullptr, nullptr, nullptr, nullptr));
}

MatLensFlare::~MatLensFlare()
{
    m_BlurPS.Reset(nullptr);
}

bool MatLensFlare::HasType(CStr type) const
{
    return IsTypeOf(type, "SkyDomeLensFlare");
}

bool MatLensFlare::IsCompatible(const MaterialDescription& description)
{
    return description.className && std::strcmp(description.className, "SkyDomeLensFlare") == 0;
}

int MatLensFlare::OnInit(TiXmlElement*)
{
    m_iGodraysResolution = 1;
    Renderer* r = RendererOf(m_pSystem);
    if (!r)
        return 0;
    const auto vs = [&](const char* name, const Define* defines, uint count) {
        return static_cast<VertexShader*>(r->GetShader(CStr(name), PROFILE_VS_3_0, defines, count));
    };
    const auto ps = [&](const char* name, const Define* defines, uint count) {
        return static_cast<PixelShader*>(r->GetShader(CStr(name), PROFILE_PS_3_0, defines, count));
    };
    const Define clip("GRAYS_CLIP"), debug("DEBUG");
    m_FlareVS.Reset(vs("vs_skydome_lensflare", nullptr, 0));
    m_ClipVS.Reset(vs("vs_skydome_lensflare", &clip, 1));
    m_FlarePS.Reset(ps("ps_skydome_lensflare", nullptr, 0));
    m_MaskPS.Reset(ps("ps_godraysmask", nullptr, 0));
    m_GodraysPS.Reset(ps("ps_godrays", nullptr, 0));
    m_GodraysDebugPS.Reset(ps("ps_godrays", &debug, 1));
    m_GodraysVS.Reset(vs("vs_godrays", nullptr, 0));
    static const char* const BLUR_OPTIONS[] = {"CLAMPMIN", "CLAMPMAX", nullptr};
    m_BlurPS.Reset(m_pSystem->GetSuperShader(CStr("ps_godraysblur"), PROFILE_PS_3_0, BLUR_OPTIONS, nullptr));
    if (m_BlurPS)
        m_BlurPS->PreloadAll();
    VertexDeclaration d;
    d.Append(0, DECLTYPE_FLOAT2, DECLUSAGE_POSITION, 0);
    m_iDeclaration = matpass::MakeDeclaration(r, d);
    return 0;
}

void MatLensFlare::OnMaterialFinalize(Material* material)
{
    if (!material)
        return;
    const bool clamped = ClampToEditorRanges(this, material);
    for (uint index : {MV_LENS_OPACITY, MV_LENS_UP_TIME, MV_LENS_DOWN_TIME, MV_DEBUG_GODRAYS, MV_ENABLE_GODRAYS,
                       MV_GODRAYS_COLOR, MV_GODRAYS_SIZE, MV_GODRAYS_OPACITY, MV_GODRAYS_BLURCOEFS,
                       MV_GODRAYS_SCREENSIZE, MV_GODRAYS_SCREENFALLOW, MV_GODRAYS_BORDER, MV_GODRAYS_OVERB_START,
                       MV_GODRAYS_OVERB_END, MV_GODRAYS_OVERB_INT})
        if (!material->IsVariableSet(index))
            material->SetDefaultValue(index);
    if (!material->IsVariableSet(MV_GODRAYS_KERNEL)) {
        material->SetBoolean(MV_ENABLE_GODRAYS, false);
        LogSeamText(0, "Godrays warning: Paameter of texture (GodRaysTexture) is invalid, disabling effect");
    }
    int count = 0;
    float largest = -1000.0f, smallest = 1000.0f;
    for (uint n = 0; n < MAX_FLARES; ++n) {
        const _MatFlares& f = FlaresVar[n];
        if (!material->IsVariableSet(uint(f.texture)))
            break;
        for (int index : {f.distance, f.radius, f.color, f.rotation, f.opacityModif})
            if (!material->IsVariableSet(uint(index)))
                material->SetDefaultValue(uint(index));
        const float d = material->GetScalar(uint(f.distance));
        largest = d > largest ? d : largest;
        smallest = d < smallest ? d : smallest;
        ++count;
    }
    material->SetInteger(MV_FLARES_COUNT, count);
    material->SetScalar(MV_MAX_DIST, largest);
    material->SetScalar(MV_MIN_DIST, smallest);
    material->SetSortType(SORT_OVERLAY);
    if (clamped)
        LogClampedMaterial(material);
}

void MatLensFlare::OnSet(const MaterialHost*, PassType)
{
    m_iLastKind = 0;
    Renderer* r = RendererOf(m_pSystem);
    if (!r)
        return;
    r->SetRenderState(gfx::RS_POINTSPRITEENABLE, 0);
    r->SetRenderState(gfx::RS_CULLMODE, gfx::CULL_NONE);
    r->SetRenderState(gfx::RS_ALPHATESTENABLE, 0);
    r->SetVertexDeclaration(m_iDeclaration);
    r->SetSamplerAddressState(0, SAMPLERADDRESS_CLAMP);
    r->SetSamplerFilterState(0, SAMPLERFILTER_TRILINEAR);
    r->SetTexture(1, nullptr);
    r->SetSamplerFilterState(1, SAMPLERFILTER_LINEAR);
    r->SetSamplerAddressState(2, SAMPLERADDRESS_CLAMP);
    r->SetSamplerFilterState(2, SAMPLERFILTER_LINEAR);
    r->SetSamplerAddressState(3, SAMPLERADDRESS_CLAMP);
    r->SetSamplerFilterState(3, SAMPLERFILTER_POINT);
}

uint MatLensFlare::BeginPass(const MaterialHost*, PassType, Material*, void*)
{
    return 1;
}

void MatLensFlare::SetModel(const MaterialHost* host, PassType pass, DrawnObject* object)
{
    MaterialClass::SetModel(host, pass, object);
}

void MatLensFlare::RenderPass(const MaterialHost* host, PassType, Material* material, IMesh* mesh, void*)
{
    Renderer* r = RendererOf(m_pSystem);
    const MaterialHost& world = MaterialHost::Of(host);
    const auto* e = static_cast<const LensFlareElement*>(world.MeshUserData(mesh));
    if (!r || !mesh || !material || !e)
        return;
    const int kind = ElementNumber(e->kind);
    if (kind != 1 && kind != 2)
        return;
    if (kind == 2 && world.ViewRenderType() == MATERIAL_RENDERTYPE_WIREFRAME)
        return;
    r->SetStreamSource(0, mesh->vertexBuffer, mesh->streamOffset, 8);
    r->SetIndices(nullptr);
    matpass::SendVS(r, 94, e->position[0], e->position[1], e->size[0], e->size[1]);
    if (kind != m_iLastKind) {
        m_iLastKind = kind;
        if (kind == 1) {
            r->SetPixelShader(m_FlarePS);
            r->SetVertexShader(m_FlareVS);
            r->SetBlendState(0, SourceAlphaAdd());
            r->SetDepthStencilState(DEPTH_OFF, 0);
        } else {
            r->SetVertexShader(m_ClipVS);
            r->SetBlendState(0, false);
        }
    }
    if (kind == 1)
        RenderFlare(world, material, *e);
    else if (!RenderGodRays(world, material, mesh, *e))
        return;
    m_pSystem->DrawMesh(mesh, true);
    GiveBackTargets();
}

void MatLensFlare::GiveBackTargets()
{
    for (uint i = 0; i < m_iLent; ++i)
        m_pSystem->ReleaseRenderTarget(m_LentSlots[i]);
    m_iLent = 0;
}

void MatLensFlare::RenderFlare(const MaterialHost& host, Material* material, const LensFlareElement& e)
{
    Renderer* r = RendererOf(m_pSystem);
    const int n = ElementNumber(e.number);
    if (n < 0 || n >= int(MAX_FLARES))
        return;
    const _MatFlares& f = FlaresVar[n];
    FColor color = material->GetColorDef(uint(f.color), FColor{1.0f, 1.0f, 1.0f, 1.0f});
    const float global = material->GetScalarDef(MV_LENS_OPACITY, 1.0f);
    const float modif = FlareScalar(material, f.opacityModif, 0.0f);
    if (color.a == 0.0f) {
        const AmbientRecord light = ReadAmbientRecord(host);
        const float* sun = light.v + 4;
        color = FColor{sun[0], sun[1], sun[2], (modif + 1.0f) * global * e.strength};
    } else {
        color.a = (color.a + modif) * global * e.strength;
    }
    matpass::SendPS(r, 0, color.r, color.g, color.b, color.a);
    r->SetTexture(0, TextureOf(material, uint(f.texture), &host));
    if (r->IsStereoEnabled()) {
        const float d = FlareScalar(material, f.distance, 1.0f);
        const float smallest = material->GetScalarDef(MV_MIN_DIST, 0.0f);
        const float l = d > 1.0f ? 1.0f : (d - smallest) / (1.0f - smallest);
        const float nearPlane = m_pSystem->GetScalar(MV_NEARPLANE);
        const float depth = nearPlane + l * l * l * l * (160000.0f - nearPlane);
        matpass::SendVS(r, 105, depth, depth, depth, depth);
    } else {
        matpass::SendVS(r, 105, 0.0f, 0.0f, 0.0f, 0.0f);
    }
    matpass::SendVS(r, 93, e.rotation[0], e.rotation[1], e.rotation[2], e.rotation[3]);
}

void MatLensFlare::CreateFrustumCorners()
{
    Renderer* r = RendererOf(m_pSystem);
    Matrix44 p, v;
    if (!m_pSystem->GetMatrix(MV_PROJECT_MATRIX).GetInverse(p))
        p.SetIdentity();
    Matrix44 view = m_pSystem->GetMatrix(MV_VIEW_MATRIX);
    view.m[3] = Vector4(0.0f, 0.0f, 0.0f, 1.0f);
    if (!view.GetInverse(v))
        v.SetIdentity();
    const float farPlane = m_pSystem->GetScalar(MV_FARPLANE);
    const float corners[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    float rows[4][4];
    for (uint i = 0; i < 4; ++i) {
        const Vector4 a = p.TransformRow(Vector4(corners[i][0], corners[i][1], 1.0f, 0.0f));
        const Vector4 c = v.TransformRow(Vector4(a.x, a.y, a.z, 0.0f));
        matpass::Row(rows[i], c.x / farPlane, c.y / farPlane, c.z / farPlane, 0.0f);
    }
    r->SetVertexShaderConstantF(108, rows[0], 4);
}

void MatLensFlare::CreateDepthMask(const IMesh* quad, RenderTarget* mask)
{
    Renderer* r = RendererOf(m_pSystem);
    if (!mask || !r->PushRenderTarget(0, mask, 0, 0))
        return;
    r->ClearRenderTarget(gfx::CLEAR_TARGET, nullptr, 0, 1.0f, 0);
    CreateFrustumCorners();
    m_pSystem->DrawMesh(quad, true);
    if (mask->GetFSAAType())
        mask->Resolve(0, nullptr, nullptr);
    r->PopRenderTarget(0);
}

void MatLensFlare::BlurMask(const IMesh* quad, uint step, RenderTarget** current, RenderTarget** other,
                            RenderTarget* mask, const RenderViewport& frame)
{
    Renderer* r = RendererOf(m_pSystem);
    const float W = float(r->GetTargetWidth()), H = float(r->GetTargetHeight());
    Texture* source = nullptr;
    if (step == 0) {
        const bool clampMin = frame.x != 0 || frame.y != 0;
        const bool clampMax = frame.x + frame.width != uint(W) || frame.y + frame.height != uint(H);
        if (clampMin || clampMax)
            matpass::SendPS(r, 6, (float(frame.x) + 0.5f) / W, (float(frame.y) + 0.5f) / H,
                            (float(frame.x + frame.width) - 0.5f) / W, (float(frame.y + frame.height) - 0.5f) / H);
        r->SetPixelShader(matpass::PS(m_BlurPS, clampMin ? 1 : 0, clampMax ? 1 : 0));
        matpass::SendPS(r, 3, float(frame.width) / (W * m_fBlurWidth), float(frame.height) / (H * m_fBlurHeight),
                        (float(frame.x) + 0.5f) / W, (float(frame.y) + 0.5f) / H);
        source = mask;
    } else if (step == 1) {
        const float tw = float((*current)->GetWidth()), th = float((*current)->GetHeight());
        const RenderViewport& v = r->GetViewport();
        if (tw == float(v.width) && th == float(v.height)) {
            r->SetPixelShader(matpass::PS(m_BlurPS));
        } else {
            matpass::SendPS(r, 6, 0.0f, 0.0f, (float(v.width) - 0.5f) / tw, (float(v.height) - 0.5f) / th);
            r->SetPixelShader(matpass::PS(m_BlurPS, 0, 1));
        }
        matpass::SendPS(r, 3, 1.0f / tw, 1.0f / th, 0.5f / tw, 0.5f / th);
        RenderTarget* t = *current;
        *current = *other;
        *other = t;
        source = *other;
    } else {
        RenderTarget* t = *current;
        *current = *other;
        *other = t;
        source = *other;
    }
    // The viewport of the blur step survives the push of its target.
    const RenderViewport blur = r->GetViewport();
    if (!r->PushRenderTarget(0, *current, 0, 0))
        return;
    r->SetViewport(blur);
    r->SetTexture(1, source);
    m_pSystem->DrawMesh(quad, true);
    if ((*current)->GetFSAAType())
        (*current)->Resolve(0, nullptr, nullptr);
    r->PopRenderTarget(0);
}

bool MatLensFlare::RenderGodRays(const MaterialHost& host, Material* material, const IMesh* mesh,
                                 const LensFlareElement& e)
{
    Renderer* r = RendererOf(m_pSystem);
    matpass::SendVS(r, 105, 0.0f, 0.0f, 0.0f, 0.0f);
    const RenderViewport V = r->GetViewport();
    const uint W = r->GetTargetWidth(), H = r->GetTargetHeight();
    if (V.width == 0 || V.height == 0 || W == 0 || H == 0)
        return false;
    r->SetTexture(2, m_pSystem->GetRenderViewTexture());
    r->SetTexture(0, TextureOf(material, MV_GODRAYS_KERNEL, &host));

    // The blur size: the target divided by the largest power of two not
    // above target / (viewport >> resolution); a viewport narrower than 2
    // to the resolution keeps a shifted size of 1.
    const uint res = m_iGodraysResolution;
    const auto blurSize = [res](uint target, uint view) {
        uint shifted = view >> res;
        if (shifted == 0)
            shifted = 1;
        const uint f = target / shifted;
        uint p = 1;
        while (f != 0 && p <= f / 2)
            p *= 2;
        const uint b = target / p;
        return b ? b : 1u;
    };
    const uint bw = blurSize(W, V.width), bh = blurSize(H, V.height);

    uint slotA = 0, slotB = 0, slotM = 0;
    RenderTarget* A = m_pSystem->GetRenderTarget(bw, bh, gfx::FMT_A8R8G8B8, 0, 0, 0, 0, &slotA, 0);
    RenderTarget* B = m_pSystem->GetRenderTarget(bw, bh, gfx::FMT_A8R8G8B8, 0, 0, 0, 0, &slotB, 0);
    RenderTarget* M =
        m_pSystem->GetRenderTarget(W, H, gfx::FMT_A8R8G8B8, 0, r->GetSetup().multiSampleType, 0, 0, &slotM, 0);
    m_iLent = 0;
    for (const auto& lent : {std::pair<RenderTarget*, uint>(A, slotA), {B, slotB}, {M, slotM}})
        if (lent.first)
            m_LentSlots[m_iLent++] = lent.second;
    if (!A || !B || !M) {
        GiveBackTargets();
        return false;
    }

    matpass::SendVS(r, 93, 1.0f, 0.0f, 0.0f, 1.0f);
    r->SetDepthStencilState(DEPTH_TEST_NOWRITE, 0);
    uint depthBias = 0, slopeBias = 0;
    r->GetRenderState(gfx::RS_DEPTHBIAS, &depthBias);
    r->GetRenderState(gfx::RS_SLOPESCALEDEPTHBIAS, &slopeBias);
    if (depthBias)
        r->SetRenderState(gfx::RS_DEPTHBIAS, 0);
    if (slopeBias)
        r->SetRenderState(gfx::RS_SLOPESCALEDEPTHBIAS, 0);

    const float w = float(V.width), h = float(V.height), x = float(V.x), y = float(V.y);
    const float fW = float(W), fH = float(H);
    r->SetPixelShader(m_MaskPS);
    matpass::SendPS(r, 0, x + 0.5f * w, y + 0.5f * h, 0.0f, 0.0f);
    matpass::SendPS(r, 1, -0.1f, -0.1f, 0.05f * w, 0.05f * h);
    CreateDepthMask(mesh, M);

    const float sx = w / fW, sy = h / fH;
    m_fBlurWidth = float(bw) * sx;
    m_fBlurHeight = float(bh) * sy;
    const float sunX = e.rotation[0], sunY = e.rotation[1];
    const float ux = (sunX + 1.0f) * 0.5f * m_fBlurWidth, uy = (1.0f - sunY) * 0.5f * m_fBlurHeight;
    const float screen = w * material->GetScalarDef(MV_GODRAYS_SCREENSIZE, 0.8f);
    matpass::SendPS(r, 1, ux, uy, screen, material->GetScalarDef(MV_GODRAYS_SCREENFALLOW, 1.0f) / screen);
    const int border = material->GetInteger(MV_GODRAYS_BORDER);
    r->SetSamplerAddressState(1, border == 0
                                     ? SAMPLERADDRESS_CLAMP
                                     : (border == 1 ? SAMPLERADDRESS_BORDERBLACK : SAMPLERADDRESS_BORDERWHITE));
    if (r->IsStereoEnabled())
        matpass::SendVS(r, 105, 0.0f, 0.0f, 0.0f, 0.0f);
    r->SetDepthStencilState(DEPTH_OFF, 0);
    r->SetVertexShader(m_GodraysVS);
    const uint vx = uint(std::lround(m_fBlurWidth)), vy = uint(std::lround(m_fBlurHeight));
    r->SetViewport(RenderViewport{0, 0, vx ? vx : 1u, vy ? vy : 1u, 0.0f, 1.0f});
    const Vector4 coefs = material->IsVariableSet(MV_GODRAYS_BLURCOEFS) ? material->GetVector(MV_GODRAYS_BLURCOEFS)
                                                                         : Vector4(0.15f, 0.12f, 0.08f, 0.0f);
    RenderTarget* current = A;
    RenderTarget* other = B;
    for (uint k = 0; k < 3; ++k) {
        matpass::SendPS(r, 4, (&coefs.x)[k], 0.0f, 0.0f, 0.0f);
        BlurMask(mesh, k, &current, &other, M, V);
    }
    r->SetViewport(V);

    FColor color = material->GetColorDef(MV_GODRAYS_COLOR, FColor{1.0f, 1.0f, 1.0f, 1.0f});
    if (color.a == 0.0f) {
        const AmbientRecord light = ReadAmbientRecord(host);
        const float* sun = light.v + 4;
        color = FColor{sun[0], sun[1], sun[2], sun[3]};
    }
    const float s = material->GetScalarDef(MV_GODRAYS_OPACITY, 0.15f) * e.strength;
    matpass::SendPS(r, 0, color.r * s, color.g * s, color.b * s, s);
    matpass::SendPS(r, 2, 1.0f / fW, 1.0f / fH, 0.5f / fW, 0.5f / fH);
    matpass::SendPS(r, 3, 1.0f / fW, 1.0f / fH, -(x / fW + 0.5f / m_fBlurWidth), -(y / fH + 0.5f / m_fBlurHeight));
    matpass::SendPS(r, 5, x + (sunX + 1.0f) * 0.5f * w, y + 0.5f * (1.0f - sunY) * h, 0.0f, 0.0f);
    const float a = material->GetScalarDef(MV_GODRAYS_OVERB_START, 0.98f);
    float end = material->GetScalarDef(MV_GODRAYS_OVERB_END, 0.6f);
    if (std::fabs(a - end) < 0.001f)
        end = a - 0.001f;
    matpass::SendPS(r, 7, 1.0f / (a - end), -end / (a - end),
                    material->GetScalarDef(MV_GODRAYS_OVERB_INT, 2.0f) * e.overburn, 0.0f);
    // After three steps the first target holds the last blur output.
    r->SetTexture(1, A);
    r->SetPixelShader(material->GetBoolean(MV_DEBUG_GODRAYS) ? m_GodraysDebugPS : m_GodraysPS);
    r->SetBlendState(0, false);
    if (depthBias)
        r->SetRenderState(gfx::RS_DEPTHBIAS, depthBias);
    if (slopeBias)
        r->SetRenderState(gfx::RS_SLOPESCALEDEPTHBIAS, slopeBias);
    return true;
}

} // namespace qlr
