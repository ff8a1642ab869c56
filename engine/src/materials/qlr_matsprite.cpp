// "GenericSprite" and "Sprite": variables, the quad's buffers, finalisation
// and the per-pass registers, samplers and draws of sprites.
#include "materials/qlr_matsprite.h"

#include <algorithm>
#include <cstdint>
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

uint MatGenericSprite::MV_SPRITE_MODE, MatGenericSprite::MV_COLOR, MatGenericSprite::MV_EMISSIVE,
    MatGenericSprite::MV_ALPHA_BIAS, MatGenericSprite::MV_ALPHA_TEST, MatGenericSprite::MV_ALPHA_SOFTTEST,
    MatGenericSprite::MV_BLEND_MODE, MatGenericSprite::MV_ZENABLE, MatGenericSprite::MV_ZWRITE,
    MatGenericSprite::MV_SOFT_DIST, MatGenericSprite::MV_SOFT_BIAS;
uint MatSprite::MV_DIFFUSE_MAP, MatSprite::MV_LIGHT;

namespace {

constexpr uint BUFFER_USAGE = plat::gfx9::USAGE_WRITEONLY;
constexpr uint QUAD_STRIDE = 16;
constexpr uint INSTANCE_STRIDE = 4;
// Soft-fade values beyond these add up inexactly in single precision.
constexpr int SOFT_LIMIT = 1000000;

const char* const INST_DEFINES[] = {"INST", nullptr};
const char* const NO_DEFINES[] = {nullptr};
const char* const OPT_SPRITE_VS[] = {"SOFT", "SHADOW", nullptr};
const char* const OPT_SPRITE_PS[] = {"SOFT", "SHADOW", "SALPHA", nullptr};

struct QuadVertex {
    float x, y, z;
    short u, v;
};
static_assert(sizeof(QuadVertex) == QUAD_STRIDE, "the sprite declaration reads 16-byte vertices");

// The unit quad in the local y-z plane; texture coordinates in 1/1024.
const QuadVertex QUAD[4] = {
    {0.0f, -1.0f, -1.0f, 0, 1024},
    {0.0f, -1.0f, 1.0f, 0, 0},
    {0.0f, 1.0f, -1.0f, 1024, 1024},
    {0.0f, 1.0f, 1.0f, 1024, 0},
};
const unsigned short QUAD_INDICES[6] = {0, 1, 3, 2, 0, 3};

ParmEnum Named(const char* name, int value)
{
    ParmEnum e{};
    e.name = name;
    e.value.i = value;
    return e;
}

// A buffer the device would not make is no buffer.
template <class Buffer> Buffer* Usable(Buffer* buffer)
{
    if (buffer && !buffer->GetD3DBuffer()) {
        buffer->Release();
        return nullptr;
    }
    return buffer;
}

void ResetFrequencies(Renderer* r)
{
    r->SetStreamSourceFreqOp(0, 0, 1);
    r->SetStreamSourceFreqOp(1, 0, 1);
}

void SendDirection(Renderer* r, const MaterialHost* host, const DrawnObject* context)
{
    const MaterialHost& world = MaterialHost::Of(host);
    const Vector3 dir = context ? world.AmbientDirection(context) : Vector3(0, 0, 0);
    float row[4];
    Row(row, dir.x, dir.y, dir.z, 0.0f);
    r->SetVertexShaderConstantF(12, row, 1);
}

// An integer variable of the material's own clamped into [low, high];
// answers whether it changed.
bool ClampInteger(Material* material, uint index, int low, int high)
{
    if (!material->IsVariableSet(index) || material->IsVariableFromScript(index))
        return false;
    const int v = material->GetIntegerConst(index);
    const int limited = v < low ? low : (v > high ? high : v);
    if (limited == v)
        return false;
    material->SetInteger(index, limited);
    return true;
}

} // namespace

// ---- GenericSprite -----------------------------------------------------------------------

const ParmEnum* const* MatGenericSprite::SpriteModes()
{
    static const ParmEnum items[5] = {Named("none", 0), Named("up", 1), Named("ground", 2), Named("user", 3),
                                      Named("projection", MODE_PROJECTION)};
    static const ParmEnum* const list[6] = {&items[0], &items[1], &items[2], &items[3], &items[4], nullptr};
    return list;
}

const ParmEnum* const* MatGenericSprite::BlendModes()
{
    static const ParmEnum items[6] = {Named("none", 0),
                                      Named("colormodulate", int(MaterialEnums::ColorModulate())),
                                      Named("additive_alphamodulate", int(MaterialEnums::AdditiveAlphaModulate())),
                                      Named("alphablend", int(MaterialEnums::AlphaBlend())),
                                      Named("additive", int(MaterialEnums::Additive())),
                                      Named("replace_alphamodulate", int(MaterialEnums::ReplaceAlphaModulate()))};
    static const ParmEnum* const list[7] = {&items[0], &items[1], &items[2], &items[3],
                                            &items[4], &items[5], nullptr};
    return list;
}

MatGenericSprite::MatGenericSprite(MaterialSystem* system) : MaterialClass(system)
{
    MV_SPRITE_MODE = AddVarDef(
        MaterialVarDef(DVT_INT, "spritemode", "none", "combobox", nullptr, "Mode of sprite", SpriteModes()));
    MV_COLOR =
        AddVarDef(MaterialVarDef(DVT_COLOR, "color", "1 1 1 1", "color", nullptr, "Color tint. White by default"));
    MV_EMISSIVE = AddVarDef(
        MaterialVarDef(DVT_COLOR, "emissive", "0 0 0 0", "color", nullptr, "Emissive color. Black by default"));
    MV_ALPHA_BIAS =
        AddVarDef(MaterialVarDef(DVT_FLOAT, "alphabias", "0", "slider", "-2 2 0.001", "Bias of alpha value"));
    MV_ALPHA_TEST = AddVarDef(MaterialVarDef(DVT_INT, "alphatest", "0", "slider", "0 255 1",
                                             "Defines value above which pixels are rendered"));
    MV_ALPHA_SOFTTEST = AddVarDef(MaterialVarDef(
        DVT_INT, "alphasofttest", "0", "slider", "0 512 1",
        "Defines transition area for alphatest, true HW alpha test is then alphatest - alphasofttest"));
    MV_BLEND_MODE = AddVarDef(MaterialVarDef(DVT_INT, "blendmode", "", "combobox", nullptr,
                                             "Defines how the material will be blended", BlendModes()));
    MV_ZENABLE = AddZEnableVar();
    MV_ZWRITE = AddZWriteVar();
    MV_SOFT_DIST = AddVarDef(MaterialVarDef(DVT_INT, "softdistance", "0", "slider", "0 6400 1",
                                            "Distance for soft fade, in units, zero = disable soft fade."));
    MV_SOFT_BIAS =
        AddVarDef(MaterialVarDef(DVT_INT, "softbias", "0", "slider", "-640 6400 1", "Bias of soft sprite."));
}

bool MatGenericSprite::HasType(CStr type) const
{
    return IsTypeOf(type, "GenericSprite");
}

int MatGenericSprite::CompareMaterials(const Material* a, const Material* b) const
{
    // The sprites sort by their variables alone, not by mesh format.
    return CompareVariables(a, b, {MV_BLEND_MODE, MV_ZENABLE, MV_ZWRITE, MV_SOFT_DIST, MV_SOFT_BIAS});
}

bool MatGenericSprite::IsCompatible(const MaterialDescription& description)
{
    // The sprite classes share this test, and it names the generic class.
    if (description.className && std::strcmp(description.className, "MatGenericSprite") != 0)
        return false;
    return (description.creationFlags & INCOMPATIBLE) == 0;
}

int MatGenericSprite::OnInit(TiXmlElement*)
{
    IRenderer* renderer = RendererOf(m_pSystem);
    if (!renderer)
        return 0;
    VertexDeclaration d;
    d.Append(0, DECLTYPE_FLOAT3, DECLUSAGE_POSITION, 0);
    d.Append(0, DECLTYPE_SHORT2, DECLUSAGE_TEXCOORD, 0);
    d.Append(1, DECLTYPE_D3DCOLOR, DECLUSAGE_TEXCOORD, 2);
    d.End();
    m_iDeclaration = renderer->CreateVertexDeclaration(d);
    m_pColorPS.Reset(static_cast<PixelShader*>(renderer->GetShader(CStr("ps_color"), PROFILE_PS_3_0, nullptr, 0)));
    CreateInstanceBuffer();
    CreateBuffers();
    return m_pInstanceVB && m_pQuadVB && m_pQuadIB ? 0 : 3;
}

void MatGenericSprite::CreateInstanceBuffer()
{
    IRenderer* renderer = RendererOf(m_pSystem);
    if (!renderer)
        return;
    m_pInstanceVB.Reset(nullptr);
    m_pInstanceVB.Reset(Usable(
        renderer->CreateVertexBuffer(BUFFER_USAGE, MAX_INSTANCES * INSTANCE_STRIDE, 1, CStr("MatGenericSprite"))));
    if (!m_pInstanceVB)
        return;
    if (auto* bytes = static_cast<unsigned char*>(m_pInstanceVB->Lock(0, MAX_INSTANCES * INSTANCE_STRIDE, 0))) {
        for (uint i = 0; i < MAX_INSTANCES; ++i)
            std::memset(bytes + INSTANCE_STRIDE * i, int(i), INSTANCE_STRIDE);
        m_pInstanceVB->Unlock();
    }
}

void MatGenericSprite::CreateBuffers()
{
    IRenderer* renderer = RendererOf(m_pSystem);
    if (!renderer)
        return;
    if (!m_pQuadVB) {
        m_pQuadVB.Reset(Usable(renderer->CreateVertexBuffer(BUFFER_USAGE, 4, QUAD_STRIDE, CStr("MatGenericSprite"))));
        if (m_pQuadVB) {
            if (void* data = m_pQuadVB->Lock(0, 4, 0)) {
                std::memcpy(data, QUAD, sizeof QUAD);
                m_pQuadVB->Unlock();
            }
        }
    }
    if (!m_pQuadIB) {
        m_pQuadIB.Reset(Usable(
            renderer->CreateIndexBuffer(plat::gfx9::FMT_INDEX16, BUFFER_USAGE, 6, CStr("MatGenericSprite"))));
        if (m_pQuadIB) {
            if (void* data = m_pQuadIB->Lock(0, 6, 0)) {
                std::memcpy(data, QUAD_INDICES, sizeof QUAD_INDICES);
                m_pQuadIB->Unlock();
            }
        }
    }
}

void MatGenericSprite::RequestShader(SharedRef<ISuperShader>& slot, const char* name, bool vertex,
                                     const char* const* options, const char* const* defines)
{
    if (!m_pSystem)
        return;
    const SuperShaderKey key{name, vertex ? PROFILE_VS_3_0 : PROFILE_PS_3_0, options,
                             defines ? defines : NO_DEFINES};
    RequestSuperShaders(m_pSystem, &slot, &key, 1);
}

void MatGenericSprite::OnMaterialFinalize(Material* material)
{
    bool clamped = ClampNonFiniteValues(this, material);
    FlagFromBoolean(material, MV_ZWRITE, FLAG_ZWRITE);
    FlagFromBoolean(material, MV_ZENABLE, FLAG_ZENABLE);
    for (uint index : {MV_SPRITE_MODE, MV_COLOR, MV_EMISSIVE, MV_SOFT_BIAS, MV_SOFT_DIST, MV_ALPHA_TEST,
                       MV_ALPHA_SOFTTEST, MV_ALPHA_BIAS})
        if (!material->IsVariableSet(index))
            material->SetDefaultValue(index);

    // A negative soft distance fades nothing; beyond a million units the
    // sums of the soft-fade constants lose their exactness.
    clamped |= ClampInteger(material, MV_SOFT_DIST, 0, SOFT_LIMIT);
    clamped |= ClampInteger(material, MV_SOFT_BIAS, -SOFT_LIMIT, SOFT_LIMIT);

    if (material->IsVariableSet(MV_ALPHA_TEST) &&
        (material->IsVariableFromScript(MV_ALPHA_TEST) || material->GetIntegerConst(MV_ALPHA_TEST) != 0))
        material->SetFlags(FLAG_ALPHATEST);
    material->SetFlags(FLAG_INSTANCED);
    material->DisablePass(PASS_DEPTH);
    material->DisablePass(PASS_DIFFUSESPECULAR);
    material->DisablePass(PASS_ENVIRONMENT);
    if (clamped)
        LogClampedMaterial(material);
}

void MatGenericSprite::OnSet(const MaterialHost*, PassType)
{
    Renderer* r = RendererOf(m_pSystem);
    if (!r)
        return;
    r->SetRenderState(plat::gfx9::RS_POINTSPRITEENABLE, 0);
    r->SetRenderState(plat::gfx9::RS_FILLMODE, plat::gfx9::FILL_SOLID);
    r->SetRenderState(plat::gfx9::RS_CULLMODE, plat::gfx9::CULL_NONE);
    m_pSystem->SetDepthBias(0.0f);
    r->ClearStreamSource(1);

    SendVSRows(r, 16, m_pSystem->GetMatrix(MV_PROJECTTRANS_MATRIX).m, 4);
    r->SetVertexShaderConstantF(20, &m_pSystem->GetMatrix34(MV_VIEWTRANS_MATRIX).m[0][0], 3);
    SendVSRows(r, 31, &m_pSystem->GetVector(MV_EYE_POS), 1);
    r->SetPixelShaderConstant(0, m_pSystem->GetVector(MV_DEPTH_PARAMS));

    r->SetSamplerAddressState(1, 0);
    r->SetSamplerFilterState(1, SAMPLERFILTER_POINT);

    const float tw = float(r->GetTargetWidth()), th = float(r->GetTargetHeight());
    const RenderViewport& vp = r->GetViewport();
    float row[4];
    Row(row, 1.0f / tw, 1.0f / th, 0.5f / tw, 0.5f / th);
    r->SetPixelShaderConstantF(14, row, 1);
    Row(row, float(vp.width) / tw, float(vp.height) / th, (float(vp.x) + 0.5f) / tw, (float(vp.y) + 0.5f) / th);
    r->SetVertexShaderConstantF(15, row, 1);
    r->SetVertexDeclaration(m_iDeclaration);
}

void MatGenericSprite::SoftAlphaRow(int alphaTest, int alphaSoftTest, float out[4])
{
    const float t = float(alphaTest) / 255.0f;
    const float w = float(alphaTest - alphaSoftTest <= 0 ? alphaTest : alphaSoftTest) / 255.0f;
    const float k = t / w;
    Row(out, k, t - k * t, t, w);
}

bool MatGenericSprite::BeginGenericPass(const MaterialHost* host, Material* material)
{
    const MaterialHost& world = MaterialHost::Of(host);
    Renderer* r = RendererOf(m_pSystem);
    if (!r || !material)
        return false;
    m_iAlphaRef = material->GetInteger(MV_ALPHA_TEST);
    // The editor's slider goes to 512, the edge is at most 255 wide: a wider
    // one is taken as 255, and the pass is set up all the same (a refused
    // set-up would leave the previous material's blend and depth states).
    const int softTest = std::min(material->GetInteger(MV_ALPHA_SOFTTEST), 255);
    if (m_iAlphaRef > 0 && softTest > 0) {
        float row[4];
        SoftAlphaRow(m_iAlphaRef, softTest, row);
        r->SetPixelShaderConstantF(12, row, 1);
        m_iAlphaRef = 1;
    }
    if (m_iAlphaRef != 0) {
        r->SetRenderState(plat::gfx9::RS_ALPHATESTENABLE, 1);
        r->SetRenderState(plat::gfx9::RS_ALPHAREF, uint(m_iAlphaRef));
        r->SetRenderState(plat::gfx9::RS_ALPHAFUNC, CMPFUNC_GREATEREQUAL);
    } else {
        r->SetRenderState(plat::gfx9::RS_ALPHATESTENABLE, 0);
    }

    Vector4 tc[4];
    if (material->GetNumDeformFuncs() && material->GetTCMatrix(tc)) {
        r->SetVertexShaderConstantB(0, true);
        SendVSRows(r, 6, tc, 4);
    } else {
        r->SetVertexShaderConstantB(0, false);
    }
    r->SetDepthStencilState((material->GetFlags() >> 17) & 3, 0);

    // Blending and the fog block.
    MaterialFogParams fog{};
    const bool hasFog = world.FogParams(&fog);
    const float h = m_pSystem->GetVector(MV_EYE_POS).z;
    const float height = hasFog ? world.HeightFogAt(h) : 0.0f;
    const uint word = material->IsVariableSet(MV_BLEND_MODE) ? uint(material->GetInteger(MV_BLEND_MODE)) : 0;
    if (word)
        r->SetBlendState(0, BlendState(word));
    else
        r->SetBlendState(0, false);
    Vector4 fogRows[4];
    BlendFogRows(fog, height, word, fogRows);
    float(*staged)[4] = &Renderer::m_VSConstants[0];
    for (uint i = 0; i < 4; ++i)
        Row(staged[i], fogRows[i].x, fogRows[i].y, fogRows[i].z, fogRows[i].w);
    Renderer::m_iStartVSConstants = 0;
    Renderer::m_iNumVSConstants = 4;
    r->EndVertexShaderConstant();

    const FColor emissive = material->GetColor(MV_EMISSIVE);
    float row[4];
    Row(row, emissive.r, emissive.g, emissive.b, emissive.a + material->GetScalar(MV_ALPHA_BIAS));
    r->SetPixelShaderConstantF(4, row, 1);
    return true;
}

uint MatGenericSprite::BeginPass(const MaterialHost* host, PassType, Material* material, void*)
{
    return BeginGenericPass(host, material) ? 1 : 0;
}

bool MatGenericSprite::SetSoft(const MaterialHost* host, const Material* material)
{
    const MaterialHost& world = MaterialHost::Of(host);
    Renderer* r = RendererOf(m_pSystem);
    const int a = material->GetInteger(MV_SOFT_DIST);
    if (!r || a == 0)
        return false;
    r->SetTexture(1, world.DepthTexture());
    const float b = float(material->GetInteger(MV_SOFT_BIAS));
    const float e = 1.0f / m_pSystem->GetScalar(MV_DEPTH_RANGE);
    const float f = e * b;
    const float g = 1.0f / ((float(a) + b) * e - f);
    float row[4];
    Row(row, g, -f * g, 0.0f, 0.0f);
    r->SetPixelShaderConstantF(11, row, 1);
    return a > 0;
}

void MatGenericSprite::ObjectRows(const MaterialHost* host, const DrawnObject* context, float out[4][4])
{
    const MaterialHost& world = MaterialHost::Of(host);
    float m[4][4];
    GetMaterialObjectRows(host, context, m);
    Vector2 size(1.0f, 1.0f);
    if (!(context && world.SpriteSize(context, &size)))
        size = Vector2(1.0f, 1.0f);
    const float sx = size.x, sy = size.y;
    const float* info = m[3];
    if (info[3] != 1.0f) {
        for (uint k = 0; k < 3; ++k)
            Row(out[k], m[k][0], m[k][1] * sx, m[k][2] * sy, m[k][3]);
        std::memcpy(out[3], info, sizeof m[3]);
        return;
    }
    // Axis-aligned rows; the direction turned into world space.
    Row(out[0], 1.0f, 0.0f, 0.0f, m[0][3]);
    Row(out[1], 0.0f, sx, 0.0f, m[1][3]);
    Row(out[2], 0.0f, 0.0f, sy, m[2][3]);
    float d[3];
    for (uint k = 0; k < 3; ++k)
        d[k] = m[k][0] * info[0] + m[k][1] * info[1] + m[k][2] * info[2];
    Row(out[3], d[0], d[1], d[2], 0.0f);
}

void MatGenericSprite::SetModel(const MaterialHost* host, PassType pass, DrawnObject* context)
{
    MaterialClass::SetModel(host, pass, context);
    Renderer* r = RendererOf(m_pSystem);
    if (!r)
        return;
    SendDirection(r, host, context);
    float rows[4][4];
    ObjectRows(host, context, rows);
    r->SetVertexShaderConstantF(32, rows[0], 4);
}

bool MatGenericSprite::CanDraw() const
{
    // A class whose buffers could not be made stays registered (the
    // refraction sprites do) but has nothing to draw with.
    return m_iAlphaRef <= 255 && m_pQuadVB && m_pQuadIB && m_pInstanceVB && RendererOf(m_pSystem);
}

void MatGenericSprite::BindQuad(Renderer* r) const
{
    r->SetStreamSource(0, m_pQuadVB, 0, QUAD_STRIDE);
    r->SetStreamSource(1, m_pInstanceVB, 0, INSTANCE_STRIDE);
    r->SetIndices(m_pQuadIB);
}

void MatGenericSprite::RenderPass(const MaterialHost*, PassType, Material*, IMesh* mesh, void*)
{
    if (!mesh || !CanDraw())
        return;
    Renderer* r = RendererOf(m_pSystem);
    BindQuad(r);
    r->SetStreamSourceFreqOp(0, plat::gfx9::STREAMSOURCE_INDEXEDDATA, 1);
    r->SetStreamSourceFreqOp(1, plat::gfx9::STREAMSOURCE_INSTANCEDATA, 1);
    m_pSystem->DrawIndexedMesh(mesh, m_bDirtyAfterDraw);
    ResetFrequencies(r);
}

void MatGenericSprite::BeginInstanced(const MaterialHost* host, PassType pass, DrawnObject* context,
                                      Material* material, IMesh*, void* passData)
{
    BeginPass(host, pass, material, passData);
    if (!CanDraw())
        return;
    Renderer* r = RendererOf(m_pSystem);
    MaterialClass::SetModel(host, pass, context);
    SendDirection(r, host, context);
    BindQuad(r);
    r->SetStreamSourceFreqOp(1, plat::gfx9::STREAMSOURCE_INSTANCEDATA, 1);
}

void MatGenericSprite::RenderInstances(const MaterialHost* host, PassType, IMesh* mesh, DrawnObject** contexts,
                                       uint count)
{
    if (!mesh || (count && !contexts) || !CanDraw())
        return;
    Renderer* r = RendererOf(m_pSystem);
    for (uint first = 0; first < count; first += MAX_INSTANCES) {
        const uint chunk = count - first < MAX_INSTANCES ? count - first : MAX_INSTANCES;
        for (uint i = 0; i < chunk; ++i) {
            float rows[4][4];
            ObjectRows(host, contexts[first + i], rows);
            std::memcpy(Renderer::m_VSConstants[32 + 4 * i], rows, sizeof rows);
        }
        Renderer::m_iStartVSConstants = 32;
        Renderer::m_iNumVSConstants = 4 * chunk;
        r->EndVertexShaderConstant();
        r->SetStreamSourceFreqOp(0, plat::gfx9::STREAMSOURCE_INDEXEDDATA, chunk);
        m_pSystem->DrawIndexedMesh(mesh, m_bDirtyAfterDraw);
    }
    ResetFrequencies(r);
}

// ---- Sprite ---------------------------------------------------------------------------

MatSprite::MatSprite(MaterialSystem* system) : MatGenericSprite(system)
{
    MV_DIFFUSE_MAP = AddVarDef(MaterialVarDef(DVT_TEXTURE, "colormap", "", "texture", nullptr, "Color texture"));
    MV_LIGHT = AddVarDef(MaterialVarDef(DVT_BOOL, "light", "false", "checkbox", nullptr,
                                        "Modify color by ambient and direction light"));
}

bool MatSprite::HasType(CStr type) const
{
    return IsTypeOf(type, "Sprite");
}

int MatSprite::OnInit(TiXmlElement* settings)
{
    if (MatGenericSprite::OnInit(settings) != 0)
        return 4;
    RequestShader(m_pVS, "vs_sprite", true, OPT_SPRITE_VS, INST_DEFINES);
    RequestShader(m_pPS, "ps_sprite", false, OPT_SPRITE_PS, nullptr);
    return 0;
}

void MatSprite::OnMaterialFinalize(Material* material)
{
    MatGenericSprite::OnMaterialFinalize(material);
    if (!material->IsVariableSet(MV_LIGHT))
        material->SetDefaultValue(MV_LIGHT);
}

void MatSprite::OnSet(const MaterialHost* host, PassType pass)
{
    const MaterialHost& world = MaterialHost::Of(host);
    MatGenericSprite::OnSet(host, pass);
    Renderer* r = RendererOf(m_pSystem);
    if (!r)
        return;
    SetFilterMode(0, 0u);
    r->SetTexture(6, world.PassTexture(MPT_SHADOWMAP));
    r->SetSamplerAddressState(6, 4);
    r->SetSamplerFilterState(6, SAMPLERFILTER_POINT);
    r->SetPixelShaderConstant(1, m_pSystem->GetVector(MV_SHADOWMAP_PARAMS));
    r->SetTexture(7, world.PassTexture(MPT_SHADOWROT));
    r->SetSamplerAddressState(7, 2);
    r->SetSamplerFilterState(7, SAMPLERFILTER_POINT);
    SendVSRows(r, 24, &m_pSystem->GetVector(MV_TERRAIN_SHADOW), 1);
    r->SetVertexShaderConstantF(25, &m_pSystem->GetMatrix34Array(MV_SHADOWVIEWPROJ_TRANS_MAT)[0].m[0][0], 6);
    Texture* terrain = m_pSystem->GetTexture(MV_TERRAIN_SHADOW_MAP);
    r->SetVertexTexture(3, terrain);
    const bool r32f = terrain && uint(terrain->GetFormat()) == plat::gfx9::FMT_R32F;
    r->SetVertexSamplerFilterState(3, r32f ? SAMPLERFILTER_POINT : SAMPLERFILTER_LINEAR);
    r->SetVertexSamplerAddressState(3, r32f ? 0 : 5);
}

uint MatSprite::BeginPass(const MaterialHost* host, PassType, Material* material, void*)
{
    const MaterialHost& world = MaterialHost::Of(host);
    Renderer* r = RendererOf(m_pSystem);
    if (!r || !material)
        return 0;
    BeginGenericPass(host, material);

    const int mode = material->GetInteger(MV_SPRITE_MODE);
    float row[4];
    Row(row, float(mode), 0.0f, 0.0f, 0.0f);
    r->SetVertexShaderConstantF(13, row, 1);

    FColor color = material->GetColor(MV_COLOR);
    const DrawnObject* context = GetContext();
    if (material->GetBoolean(MV_LIGHT)) {
        // Without an object the host answers the world's main light.
        MaterialAmbientColors light;
        if (!world.AmbientColors(context, &light))
            light = MaterialAmbientColors();
        color.r *= light.ambient.r + 0.5f * light.diffuse.r;
        color.g *= light.ambient.g + 0.5f * light.diffuse.g;
        color.b *= light.ambient.b + 0.5f * light.diffuse.b;
    }
    Row(row, color.r, color.g, color.b, color.a);
    r->SetPixelShaderConstantF(2, row, 1);

    const TextureMap* map = material->GetTextureMap(MV_DIFFUSE_MAP, host, nullptr);
    if (map && map->texture)
        r->SetTexture(0, map->texture);
    SetAddressMode(0, material, MV_DIFFUSE_MAP);
    r->SetSamplerFilterState(0, SAMPLERFILTER_LINEAR);

    const int soft = SetSoft(host, material) ? 1 : 0;
    const uint objectFlags = context ? world.ObjectFlags(context) : 0;
    const int shadow = material->IsFlagSet(MF_SHADOWRECEIVER) && (objectFlags & MATERIAL_OBJECT_SHADOWRECEIVER) &&
                               mode != MODE_PROJECTION
                           ? 1
                           : 0;
    const int salpha = material->GetInteger(MV_ALPHA_SOFTTEST) >= 1 && m_iAlphaRef >= 1 ? 1 : 0;
    r->SetVertexShader(VS(m_pVS, soft, shadow));
    r->SetPixelShader(PS(m_pPS, soft, shadow, salpha));
    return 1;
}

} // namespace qlr
