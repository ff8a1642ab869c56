// "OceanMatUnderwater": the underwater strip's state, constants, textures
// and draw.
#include "materials/qlr_oceanmatunderwater.h"

#include <cmath>
#include <cstring>

#include "materials/qlr_material.h"
#include "materials/qlr_materialsystem.h"
#include "plat_gfx9.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_materialtextures.h"
#include "render/qlr_renderer.h"
#include "render/qlr_rendshader.h"
#include "render/qlr_rendstate.h"
#include "render/qlr_vertexdeclaration.h"
#include "qlr_matpassutil.h"

namespace qlr {

using namespace matpass;

uint OceanMatUnderwater::MV_SMALL_WAVE_TEMP, OceanMatUnderwater::MV_LAST_TIME_TEMP;

namespace {

constexpr uint DEPTH_OFF = 0;
constexpr uint RENDER_ENVMAP = 4;
constexpr uint CMP_GREATEREQUAL = 7;
// Passes the strip takes no part in: depth, sun shadow, omni shadow,
// light and environment.
constexpr ushort EXCLUDED_PASSES = 0x02 | 0x04 | 0x08 | 0x40 | 0x80;
constexpr int SORT_BIAS = 13;
constexpr uint FLAG_REFUSED = 0x800;
// pi / 2, pi and 3 pi / 2 in single precision.
constexpr float QUARTER_TURNS[4] = {0.0f, 1.5707963705062866f, 3.1415927410125732f, 4.71238911151886f};

// The variables of the sea's material the strip reads, by name.
enum OceanVar : uint {
    OV_WAVE2_SCALE,
    OV_PATCH_SIZE,
    OV_DETAIL_RES,
    OV_HEIGHT_CORRECTION,
    OV_CHOPPY,
    OV_HEIGHT_OFFS,
    OV_USER_HEIGHT,
    OV_BUMP_SPEED,
    OV_GLOBAL_LIGHT,
    OV_TERRAIN_DEPTH,
    OV_UW_METER,
    OV_UW_LUMINANCE,
    OV_COLOR_COAST,
    OV_DEEP_SCALE,
    OV_COLOR_DEEP,
    OV_DEEP_RATIO,
    OV_COUNT
};
const char* const OCEAN_NAMES[OV_COUNT] = {
    "OceanWave2Scale", "OceanPatchSize", "detailmapres",   "OceanHeightCorrection", "OceanChoppyParam",
    "OceanHeightOffs", "userheight",     "smallbumpspeed", "GlobalLight",           "TerrainDepth",
    "uw_meter",        "uw_luminance",   "colorcoast",     "DeepTexScale",          "colordeep",
    "DeepNoiseRatio",
};
// The texture variables, bound to stages 3, 4 and 5.
const char* const OCEAN_TEXTURES[3] = {"causticmap", "DeepTexture", "detailmap"};

} // namespace

bool OceanMatUnderwater::HasType(CStr type) const
{
    return IsTypeOf(type, "OceanMatUnderwater");
}

bool OceanMatUnderwater::IsCompatible(const MaterialDescription& description)
{
    if (description.className && description.className[0] &&
        std::strcmp(description.className, "OceanMatUnderwater") != 0)
        return false;
    return (description.creationFlags & FLAG_REFUSED) == 0;
}

int OceanMatUnderwater::OnInit(TiXmlElement*)
{
    if (IRenderer* renderer = RendererOf(m_pSystem)) {
        VertexDeclaration d;
        d.Append(0, DECLTYPE_FLOAT1, DECLUSAGE_POSITION, 0);
        d.End();
        m_iDeclaration = renderer->CreateVertexDeclaration(d);
        const Define clamp("CLAMP");
        m_pFullPS.Reset(
            static_cast<PixelShader*>(renderer->GetShader(CStr("ps_ocean_uw"), PROFILE_PS_3_0, nullptr, 0)));
        m_pClampPS.Reset(
            static_cast<PixelShader*>(renderer->GetShader(CStr("ps_ocean_uw"), PROFILE_PS_3_0, &clamp, 1)));
        m_pVS.Reset(static_cast<VertexShader*>(renderer->GetShader(CStr("vs_ocean_uw"), PROFILE_VS_3_0, nullptr, 0)));
    }
    MV_SMALL_WAVE_TEMP = AddVarDef(MaterialVarDef(DVT_FLOAT, nullptr, nullptr, nullptr, nullptr, nullptr));
    MV_LAST_TIME_TEMP = AddVarDef(MaterialVarDef(DVT_FLOAT, nullptr, nullptr, nullptr, nullptr, nullptr));
    return 0;
}

void OceanMatUnderwater::OnMaterialFinalize(Material* material)
{
    if (MV_LAST_TIME_TEMP < GetNumVariables()) {
        material->SetScalar(MV_SMALL_WAVE_TEMP, 0.0f);
        material->SetScalar(MV_LAST_TIME_TEMP, 0.0f);
    }
    material->ClearFlags(MF_CULLING);
    material->SetPassMask(static_cast<ushort>(material->GetPassMask() & ~EXCLUDED_PASSES));
    material->SetSortType(SORT_OVERLAY);
    material->SetSortBias(SORT_BIAS);
}

void OceanMatUnderwater::RenderPass(const MaterialHost* host, PassType, Material* material, IMesh* mesh, void*)
{
    const MaterialHost& world = MaterialHost::Of(host);
    Renderer* r = RendererOf(m_pSystem);
    const auto* frame = static_cast<const FrameRecord*>(world.MeshUserData(mesh));
    Material* ocean = frame ? frame->material : nullptr;
    const MaterialClass* oceanClass = ocean ? ocean->GetMaterialClass() : nullptr;
    if (!r || !mesh || !material || !oceanClass || MV_LAST_TIME_TEMP >= GetNumVariables())
        return;
    if (world.ViewRenderType() == RENDER_ENVMAP)
        return;
    if (oceanClass != m_pOceanClass) {
        m_pOceanClass = oceanClass;
        for (uint i = 0; i < OV_COUNT; ++i)
            m_OceanIndex[i] = oceanClass->GetVariableIndex(CStr(OCEAN_NAMES[i]));
    }
    const auto value = [&](uint which) { return ocean->GetScalarDef(m_OceanIndex[which], 0.0f); };
    const auto color = [&](uint which) { return ocean->GetColorDef(m_OceanIndex[which], FColor{0, 0, 0, 0}); };

    namespace gfx = plat::gfx9;
    r->SetRenderState(gfx::RS_COLORWRITEENABLE, 15);
    r->SetRenderState(gfx::RS_POINTSPRITEENABLE, 0);
    r->SetDepthStencilState(DEPTH_OFF, 0);
    r->SetRenderState(gfx::RS_FILLMODE, gfx::FILL_SOLID);
    r->SetRenderState(gfx::RS_CULLMODE, gfx::CULL_NONE);
    r->SetBlendState(0, false);
    r->SetRenderState(gfx::RS_ALPHATESTENABLE, 1);
    r->SetRenderState(gfx::RS_ALPHAFUNC, CMP_GREATEREQUAL);
    r->SetRenderState(gfx::RS_ALPHAREF, 1);
    m_pSystem->SetDepthBias(0.0f);

    // The rays from the eye to the near plane's corners.
    Vector4 rays[4];
    OceanMat::UnprojectPoints(frame->camera, frame->inverseProjection, OceanMat::NDCoordsNear, rays, 1.0f);
    float rows[4][4];
    for (uint i = 0; i < 4; ++i)
        Row(rows[i], rays[i].x, rays[i].y, rays[i].z, 0.0f);
    r->SetVertexShaderConstantF(75, rows[0], 4);
    r->SetPixelShaderConstantF(0, rows[0], 4);

    // Values of the sea's material that divide give 0 rather than an
    // infinite register (Row keeps every register finite).
    const float p = value(OV_WAVE2_SCALE) * value(OV_PATCH_SIZE);
    const float k = 1.0f / (p * 32.0f);
    const float detail = 1.0f / value(OV_DETAIL_RES);
    SendVS(r, 79, k, k, detail, detail);
    SendPS(r, 4, 20.0f * value(OV_HEIGHT_CORRECTION), 50.0f * value(OV_CHOPPY), value(OV_HEIGHT_OFFS),
           value(OV_USER_HEIGHT));
    const Vector4& eye = m_pSystem->GetVector(MV_EYE_POS);
    SendPS(r, 5, eye.x, eye.y, eye.z, 0.0f);

    // The small-wave phase moves once per frame time step.
    const float time = float(world.ElapsedTime());
    const float delta = std::fabs(time - material->GetScalarConst(MV_LAST_TIME_TEMP));
    material->SetScalar(MV_LAST_TIME_TEMP, time);
    const float phase =
        material->GetScalarConst(MV_SMALL_WAVE_TEMP) + delta * (0.5f * value(OV_BUMP_SPEED) + 4.0f);
    material->SetScalar(MV_SMALL_WAVE_TEMP, phase);
    SendPS(r, 12, 2.0f * std::sin(phase + QUARTER_TURNS[0]), 2.0f * std::sin(phase + QUARTER_TURNS[1]),
           2.0f * std::sin(phase + QUARTER_TURNS[2]), 2.0f * std::sin(phase + QUARTER_TURNS[3]));

    FColor sky{0.0f, 0.0f, 1.0f / 255.0f, 0.0f};
    if (!world.SkyDomeColor(&sky))
        sky = FColor{0.0f, 0.0f, 1.0f / 255.0f, 0.0f};
    MaterialSun sun;
    if (!world.Sun(&sun))
        sun = MaterialSun();
    const float g = sun.intensity * value(OV_GLOBAL_LIGHT);
    SendPS(r, 6, g * (sky.r * (sun.ambient.r + 0.5f * sun.diffuse.r)), g * (sky.g * (sun.ambient.g + 0.5f * sun.diffuse.g)),
           g * (sky.b * (sun.ambient.b + 0.5f * sun.diffuse.b)), g * (sky.a * (sun.ambient.a + 0.5f * sun.diffuse.a)));

    MaterialSea sea;
    const bool hasSea = world.Sea(&sea);
    const float t = float(hasSea && sea.hasWater ? sea.tickCount : world.ElapsedTime());
    const float z = sun.direction.z < -0.15f ? sun.direction.z : -0.15f;
    const float depth = 32.0f * value(OV_TERRAIN_DEPTH);
    SendPS(r, 11, sun.direction.x / z, sun.direction.y / z, 1.0f / depth, t);
    const float range = m_pSystem->GetScalar(MV_DEPTH_RANGE);
    SendPS(r, 7, -3.2236190752937635f * range / depth, depth / range, 1.0f / (32.0f * value(OV_UW_METER)),
           value(OV_UW_LUMINANCE));
    AAB box;
    if (!world.WorldBox(&box))
        box = AAB(Vector3(0, 0, 0), Vector3(0, 0, 0));
    SendPS(r, 8, box.min.x, box.min.y, 1.0f / (box.max.x - box.min.x), 1.0f / (box.max.y - box.min.y));
    const FColor coast = color(OV_COLOR_COAST);
    SendPS(r, 10, coast.r, coast.g, coast.b, value(OV_DEEP_SCALE));
    const FColor deep = color(OV_COLOR_DEEP);
    SendPS(r, 9, deep.r, deep.g, deep.b, value(OV_DEEP_RATIO));

    r->SetVertexShaderConstantF(16, &m_pSystem->GetMatrix(MV_PROJECTTRANS_MATRIX).m[0][0], 4);
    r->SetVertexShaderConstantF(20, &m_pSystem->GetMatrix34(MV_VIEWTRANS_MATRIX).m[0][0], 3);
    SendVS(r, 31, eye.x, eye.y, eye.z, 0.0f);

    // The viewport within the target, and the centres of its first and
    // last pixels.
    float fw = float(r->GetTargetWidth()), fh = float(r->GetTargetHeight());
    world.TargetSize(&fw, &fh);
    const uint W = fw > 0.0f ? uint(fw) : 0u, H = fh > 0.0f ? uint(fh) : 0u;
    const RenderViewport& v = r->GetViewport();
    const float w = float(W), h = float(H);
    SendVS(r, 89, float(v.width) / w, float(v.height) / h, float(v.x) / w + 0.5f / w, float(v.y) / h + 0.5f / h);
    SendPS(r, 13, float(v.x) / w + 0.5f / w, float(v.y) / h + 0.5f / h, float(v.x + v.width - 1) / w + 0.5f / w,
           float(v.y + v.height - 1) / h + 0.5f / h);

    Bind(r, 0, frame->heightMapVS, SAMPLERADDRESS_WRAP, SAMPLERFILTER_LINEAR);
    Bind(r, 1, m_pSystem->GetRenderViewTexture(), SAMPLERADDRESS_CLAMP, SAMPLERFILTER_LINEAR);
    Bind(r, 2, world.DepthTexture(), SAMPLERADDRESS_CLAMP, SAMPLERFILTER_POINT);
    for (uint i = 0; i < 3; ++i) {
        const TextureMap* map =
            ocean->GetTextureMap(oceanClass->GetVariableIndex(CStr(OCEAN_TEXTURES[i])), host, nullptr);
        Bind(r, 3 + i, map ? map->texture : nullptr, SAMPLERADDRESS_WRAP, SAMPLERFILTER_TRILINEAR);
    }

    const bool fullView = v.x == 0 && v.y == 0 && v.width == W && v.height == H;
    r->SetPixelShader(fullView ? m_pFullPS : m_pClampPS);
    r->SetVertexShader(m_pVS);

    r->SetVertexDeclaration(m_iDeclaration);
    r->SetStreamSource(0, mesh->vertexBuffer, mesh->streamOffset, mesh->vertexStride);
    r->SetIndices(nullptr);
    m_pSystem->DrawMesh(mesh, true);
}

} // namespace qlr
