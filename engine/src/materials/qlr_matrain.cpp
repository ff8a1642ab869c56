#include "materials/qlr_matrain.h"

#include <cstring>
#include <string>

#include "common/qlr_defineset.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialsystem.h"
#include "materials/qlr_supershader.h"
#include "math/qlr_random.h"
#include "math/qlr_vector.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_materialtextures.h"
#include "render/qlr_rendindexbuffer.h"
#include "render/qlr_rendshader.h"
#include "render/qlr_rendvertexbuffer.h"
#include "render/qlr_texture.h"
#include "render/qlr_vertexdeclaration.h"

namespace qlr {

const int MatRain::m_iMaxPrimitives = 40000;

uint MatRain::MV_USER_POWER, MatRain::MV_MODE, MatRain::MV_TRACE, MatRain::MV_SPRITE, MatRain::MV_POWER,
    MatRain::MV_INTENSITY, MatRain::MV_SPEED, MatRain::MV_TEXTURE_RAIN, MatRain::MV_TEXTURE_SNOW,
    MatRain::MV_TEX_DROPS, MatRain::MV_DIRECTION, MatRain::MV_RAND_MOVE, MatRain::MV_RAND_SPEED, MatRain::MV_RADIUS,
    MatRain::MV_WIDTH, MatRain::MV_HEIGHT, MatRain::MV_DISTANCE_WIDTH, MatRain::MV_LUM_SUN, MatRain::MV_LUM_SUNBACK,
    MatRain::MV_DISSOLVE, MatRain::MV_DISSOLVE_OFFS, MatRain::MV_COLOR, MatRain::MV_EMISSIVE, MatRain::MV_TEXMODE,
    MatRain::MV_REFRACTION_OFFSET, MatRain::MV_SNOW_MOVEXY, MatRain::MV_SNOW_MOVEZ, MatRain::MV_SNOW_SPEED,
    MatRain::MV_SNOW_USE_SWING, MatRain::MV_SNOW_SWING_SPEED, MatRain::MV_SNOW_SWING_ANGLE, MatRain::MV_DROPS_TEX,
    MatRain::MV_DROPS_TEXNUMS, MatRain::MV_DROPS_SIZE, MatRain::MV_DROPS_OPACITY, MatRain::MV_DROPS_Z,
    MatRain::MV_DROPS_DISTWIDTH, MatRain::MV_DROPS_POWER, MatRain::MV_DROPS_LUM_SUN, MatRain::MV_DROPS_LUM_SUNBACK,
    MatRain::MV_DROPS_DISSOLVE, MatRain::MV_DROPS_DISSOLVE_OFFS, MatRain::MV_SOFT_DIST, MatRain::MV_SOFT_BIAS,
    MatRain::MV_RAINBOW_TEX, MatRain::MV_USER_INTENSITY, MatRain::MV_USER_PMATERIAL;

namespace {

const ParmEnum kRainModeSnow = {"snow", nullptr, {0}};
const ParmEnum kRainModeRain = {"rain", nullptr, {1}};
const ParmEnum* const kRainModes[] = {&kRainModeSnow, &kRainModeRain, nullptr};
const ParmEnum kRainTexNormal = {"normal", nullptr, {0}};
const ParmEnum kRainTexRefract = {"refract", nullptr, {1}};
const ParmEnum kRainTexColor = {"color", nullptr, {2}};
const ParmEnum* const kRainTexModes[] = {&kRainTexNormal, &kRainTexRefract, &kRainTexColor, nullptr};

// The values LerpParams and ReplaceParams walk, by kind.
uint* const kRainBlendedScalars[] = {
    &MatRain::MV_RADIUS,        &MatRain::MV_POWER,           &MatRain::MV_INTENSITY,     &MatRain::MV_WIDTH,
    &MatRain::MV_HEIGHT,        &MatRain::MV_LUM_SUNBACK,     &MatRain::MV_LUM_SUN,       &MatRain::MV_DISTANCE_WIDTH,
    &MatRain::MV_DISSOLVE,      &MatRain::MV_DISSOLVE_OFFS,   &MatRain::MV_RAND_MOVE,     &MatRain::MV_RAND_SPEED,
    &MatRain::MV_REFRACTION_OFFSET,
};
uint* const kRainSnowScalars[] = {&MatRain::MV_SNOW_MOVEXY, &MatRain::MV_SNOW_MOVEZ, &MatRain::MV_SNOW_SWING_SPEED,
                              &MatRain::MV_SNOW_SWING_ANGLE};
uint* const kRainDropScalars[] = {&MatRain::MV_DROPS_SIZE,     &MatRain::MV_DROPS_OPACITY,   &MatRain::MV_DROPS_Z,
                              &MatRain::MV_DROPS_DISTWIDTH, &MatRain::MV_DROPS_POWER,    &MatRain::MV_DROPS_LUM_SUN,
                              &MatRain::MV_DROPS_LUM_SUNBACK, &MatRain::MV_DROPS_DISSOLVE,
                              &MatRain::MV_DROPS_DISSOLVE_OFFS};
uint* const kRainColors[] = {&MatRain::MV_COLOR, &MatRain::MV_EMISSIVE};
uint* const kRainBlendedIntegers[] = {&MatRain::MV_SOFT_DIST, &MatRain::MV_SOFT_BIAS};
// What ReplaceParams copies beyond the blended scalars and colours.
uint* const kRainCopiedScalars[] = {&MatRain::MV_SPEED, &MatRain::MV_SNOW_SPEED};
uint* const kRainCopiedIntegers[] = {&MatRain::MV_MODE,    &MatRain::MV_DROPS_TEXNUMS, &MatRain::MV_TEX_DROPS,
                                 &MatRain::MV_TEXMODE, &MatRain::MV_SOFT_BIAS,     &MatRain::MV_SOFT_DIST};
uint* const kRainCopiedBooleans[] = {&MatRain::MV_SNOW_USE_SWING, &MatRain::MV_TRACE, &MatRain::MV_SPRITE};
uint* const kRainMatchedTextures[] = {&MatRain::MV_TEXTURE_SNOW, &MatRain::MV_TEXTURE_RAIN, &MatRain::MV_DROPS_TEX};

const char* FirstRainTextureName(const Material* material, uint index)
{
    const MaterialVarTexture* t = material->GetTexture(index);
    return t && t->count ? t->Entry(0)->name : nullptr;
}

float RainLerp(float from, float to, float t)
{
    return from + (to - from) * t;
}

} // namespace

MatRain::MatRain(MaterialSystem* system) : MatPostprocess(system)
{
    InitInternal();
    MV_USER_POWER = AddVarDef(MaterialVarDef(
        DVT_FLOAT, "userpower", "0", "slider", "0 1 0.001",
        "User power, this will be modified by application so this value is used just in Dornloft"));
    MV_MODE = AddVarDef(MaterialVarDef(DVT_INT, "mode", "rain", "combobox", nullptr,
                                       "Mode of effect, rain falls down and is sheared by wind, snow not", kRainModes));
    MV_TRACE = AddVarDef(
        MaterialVarDef(DVT_BOOL, "traceents", "true", "checkbox", nullptr, "Trace entities for effect visibility"));
    MV_SPRITE = AddVarDef(
        MaterialVarDef(DVT_BOOL, "sprite", "false", "checkbox", nullptr, "Normal sprite except of rain sprite"));
    MV_POWER = AddVarDef(MaterialVarDef(DVT_FLOAT, "power", "0.5", "slider", "0 1 0.001", "Power of effect"));
    MV_INTENSITY =
        AddVarDef(MaterialVarDef(DVT_FLOAT, "intensity", "1.0", "slider", "0 4 0.001", "Intensity of effect"));
    MV_SPEED = AddVarDef(MaterialVarDef(DVT_FLOAT, "speed", "1.0", "slider", "0 5.0 0.001", "Speed of falling"));
    MV_TEXTURE_RAIN = AddVarDef(MaterialVarDef(DVT_TEXTURE, "raintexture", "", "texture", nullptr,
                                               "Texture of drop, in alpha is the desired transparency", nullptr,
                                               TEXUSAGE_POSTPROCESS));
    MV_TEXTURE_SNOW = AddVarDef(MaterialVarDef(DVT_TEXTURE, "snowtexture", "", "texture", nullptr,
                                               "Texture of snow, in alpha is the desired transparency", nullptr,
                                               TEXUSAGE_POSTPROCESS));
    MV_TEX_DROPS =
        AddVarDef(MaterialVarDef(DVT_INT, "texdrops", "4", "slider", "1 64 1", "Number of drops in texture"));
    MV_DIRECTION = AddVarDef(MaterialVarDef(DVT_VECTOR, "direction", "0 0 -1", "vector", nullptr, "Direction of rain"));
    MV_RAND_MOVE = AddVarDef(
        MaterialVarDef(DVT_FLOAT, "randmove", "0", "slider", "0 1 0.001", "Randomize direction (0 = no rand)"));
    MV_RAND_SPEED = AddVarDef(MaterialVarDef(DVT_FLOAT, "randspeed", "0", "slider", "0 1 0.001",
                                             "Randomize speed of each element (0 = no rand)"));
    MV_RADIUS = AddVarDef(MaterialVarDef(DVT_FLOAT, "radius", "640.0", "slider", "32.0 3200 1", "Radius of effect"));
    MV_WIDTH = AddVarDef(MaterialVarDef(DVT_FLOAT, "width", "1.0", "slider", "0.1 1000 0.01", "Width of drop/flake"));
    MV_HEIGHT =
        AddVarDef(MaterialVarDef(DVT_FLOAT, "height", "30.0", "slider", "0.1 1000 0.01", "Height of drop/flake"));
    MV_DISTANCE_WIDTH = AddVarDef(MaterialVarDef(
        DVT_FLOAT, "distwidth", "0", "slider", "0 10 0.01",
        "The width modificator according the distance, e.g. 2 means, that the farthest drops will have width = 2*width"));
    MV_LUM_SUN = AddVarDef(MaterialVarDef(DVT_FLOAT, "lumsun", "0.8", "slider", "0 4 0.01", "Lumince by sun side"));
    MV_LUM_SUNBACK =
        AddVarDef(MaterialVarDef(DVT_FLOAT, "lumsunback", "1", "slider", "0 4 0.01", "Lumince opposite to sun"));
    MV_DISSOLVE = AddVarDef(
        MaterialVarDef(DVT_FLOAT, "dissolve", "32", "slider", "1 640 1",
                       "Dissolve distance in units near camera (to avoid intersecting with camera)"));
    MV_DISSOLVE_OFFS = AddVarDef(
        MaterialVarDef(DVT_FLOAT, "dissolveoffs", "24", "slider", "1 640 1",
                       "Dissolve offset distance in units near camera (to avoid intersecting with camera)"));
    MV_COLOR = AddVarDef(MaterialVarDef(DVT_COLOR, "color", "1 1 1 1", "color", nullptr, "Color modificator"));
    MV_EMISSIVE =
        AddVarDef(MaterialVarDef(DVT_COLOR, "emissive", "0 0 0 0", "color", nullptr, "Color emissive modificator"));
    MV_TEXMODE = AddVarDef(MaterialVarDef(DVT_INT, "texmode", "0", "combobox", nullptr,
                                          "Texture mode, normal -> RGBA = A..L, refract -> RGBA = AXYL, color -> "
                                          "classic RGBA, where A = opacity, L = luminance, XY = XY of normal ",
                                          kRainTexModes));
    MV_REFRACTION_OFFSET = AddVarDef(MaterialVarDef(DVT_FLOAT, "refractoffs", "0.05", "slider", "0 0.2 0.001",
                                                    "Offset of frame sampling for refraction effect"));
    MV_SNOW_MOVEXY =
        AddVarDef(MaterialVarDef(DVT_FLOAT, "snowxy", "0.02", "slider", "0 1.0 0.0001",
                                 "Move of snow flakes in the direction orthogonal to the direction of fall"));
    MV_SNOW_MOVEZ = AddVarDef(MaterialVarDef(DVT_FLOAT, "snowz", "0.001", "slider", "0 1.0 0.0001",
                                             "Move of snow flakes in the direction of fall"));
    MV_SNOW_SPEED = AddVarDef(
        MaterialVarDef(DVT_FLOAT, "snowspeed", "0.002", "slider", "0 0.01 0.00001", "Speed of snow flakes"));
    MV_SNOW_USE_SWING = AddVarDef(
        MaterialVarDef(DVT_BOOL, "useswing", "false", "checkbox", nullptr, "Use swing of snow flakes"));
    MV_SNOW_SWING_SPEED =
        AddVarDef(MaterialVarDef(DVT_FLOAT, "swingspeed", "0.002", "slider", "0.0 0.01 0.0001", "Swing speed"));
    MV_SNOW_SWING_ANGLE =
        AddVarDef(MaterialVarDef(DVT_FLOAT, "swingangle", "0.5", "slider", "0.001 1 0.001", "Swing angle"));
    MV_DROPS_TEX = AddVarDef(MaterialVarDef(DVT_TEXTURE, "raindroptex", "", "texture", nullptr,
                                            "Texture of ground drop, L texture", nullptr, TEXUSAGE_POSTPROCESS));
    MV_DROPS_TEXNUMS = AddVarDef(MaterialVarDef(DVT_INT, "raindroptexnum", "1", "slider", "1 64 0",
                                                "Number of subtextures in raindroptex"));
    MV_DROPS_SIZE =
        AddVarDef(MaterialVarDef(DVT_FLOAT, "raindropsize", "2", "slider", "0.1 10 0.1", "Size of fallen rain drop"));
    MV_DROPS_OPACITY = AddVarDef(
        MaterialVarDef(DVT_FLOAT, "raindropopacity", "0.8", "slider", "0 4 0.01", "Opacity of fallen rain drops"));
    MV_DROPS_Z = AddVarDef(MaterialVarDef(DVT_FLOAT, "raindropz", "0.2", "slider", "0 1 0.01",
                                          "Angle under which the drops will not fall"));
    MV_DROPS_DISTWIDTH =
        AddVarDef(MaterialVarDef(DVT_FLOAT, "raindropdist", "0.5", "slider", "0 100 0.1", "Distance width"));
    MV_DROPS_POWER = AddVarDef(
        MaterialVarDef(DVT_FLOAT, "raindroppower", "0.2", "slider", "0 1 0.01", "Number of fallen drops)"));
    MV_DROPS_LUM_SUN =
        AddVarDef(MaterialVarDef(DVT_FLOAT, "raindroplumsun", "0.8", "slider", "0 4 0.01", "Lumince by sun side"));
    MV_DROPS_LUM_SUNBACK = AddVarDef(
        MaterialVarDef(DVT_FLOAT, "raindroplumsunback", "1", "slider", "0 4 0.01", "Lumince opposite to sun"));
    MV_DROPS_DISSOLVE = AddVarDef(
        MaterialVarDef(DVT_FLOAT, "raindropsdissolve", "32", "slider", "1 640 1",
                       "Dissolve distance in units near camera (to avoid intersecting with camera)"));
    MV_DROPS_DISSOLVE_OFFS = AddVarDef(
        MaterialVarDef(DVT_FLOAT, "raindropsdissolveoffs", "24", "slider", "1 640 1",
                       "Dissolve offset distance in units near camera (to avoid intersecting with camera)"));
    MV_SOFT_DIST = AddVarDef(MaterialVarDef(DVT_INT, "softdistance", "0", "slider", "0 6400 1",
                                            "Distance for soft fade, in units, zero = disable soft fade"));
    MV_SOFT_BIAS =
        AddVarDef(MaterialVarDef(DVT_INT, "softbias", "0", "slider", "-640 6400 1", "Bias of soft sprite"));
    MV_RAINBOW_TEX = AddVarDef(MaterialVarDef(DVT_TEXTURE, "rainbowtex", "", "texture", nullptr,
                                              "Texture of rain bow for possible refraction effect, can be unused, "
                                              "than default texture of spectrum is used",
                                              nullptr, TEXUSAGE_POSTPROCESS));
    // Set by the program only.
    MV_USER_INTENSITY = AddVarDef(MaterialVarDef(DVT_FLOAT, "", "1", "none", "", ""));
    MV_USER_PMATERIAL = AddVarDef(MaterialVarDef(DVT_UNNAMED_12, "", nullptr, "editbox", nullptr, nullptr));
    Init();
}

MatRain::MatRain(const MatRain& other) = default;
MatRain& MatRain::operator=(const MatRain& other) = default;
MatRain::~MatRain() = default;

bool MatRain::HasType(CStr type) const
{
    return IsTypeOf(type, "RainEffect2");
}

void MatRain::OnMaterialFinalize(Material* material)
{
    if (!material)
        return;
    // The default's text names a choice, which the plain default parser
    // would read as a number.
    if (!material->IsVariableSet(MV_MODE))
        material->SetInteger(MV_MODE, kRainModeRain.value.i);
    MatPostprocess::OnMaterialFinalize(material);
}

void MatRain::Init()
{
    IRenderer* renderer = m_pSystem ? m_pSystem->GetRenderer() : nullptr;
    if (m_pSystem) {
        static const char* const flags[] = {"RAIN", "REFRACT", "SWING", nullptr};
        static const char* const sprite[] = {"SPRITE", nullptr};
        static const char* const refract[] = {"REFRACT", nullptr};
        m_Shaders[0].Reset(m_pSystem->GetSuperShader(CStr("vs_rainsnow"), PROFILE_VS_3_0, flags, nullptr));
        m_Shaders[1].Reset(m_pSystem->GetSuperShader(CStr("vs_rainsnow"), PROFILE_VS_3_0, flags, sprite));
        m_DropsVS.Reset(m_pSystem->GetSuperShader(CStr("vs_raindrops"), PROFILE_VS_3_0, refract, nullptr));
        m_DropsPS.Reset(m_pSystem->GetSuperShader(CStr("ps_raindrops"), PROFILE_PS_3_0, refract, nullptr));
        for (ISuperShader* shader : {m_Shaders[0].Get(), m_Shaders[1].Get(), m_DropsVS.Get(), m_DropsPS.Get()})
            if (shader)
                shader->PreloadAll();
    }
    if (renderer) {
        // 0 none, 1 REFRACT, 2 COLOR, 3 SOFT, 4 SOFT + REFRACT, 5 SOFT + COLOR.
        const Define defines[PIXEL_SHADERS][2] = {
            {Define(nullptr, nullptr), Define(nullptr, nullptr)},
            {Define("REFRACT", nullptr), Define(nullptr, nullptr)},
            {Define("COLOR", nullptr), Define(nullptr, nullptr)},
            {Define("SOFT", nullptr), Define(nullptr, nullptr)},
            {Define("SOFT", nullptr), Define("REFRACT", nullptr)},
            {Define("SOFT", nullptr), Define("COLOR", nullptr)},
        };
        const uint counts[PIXEL_SHADERS] = {0, 1, 1, 1, 2, 2};
        for (uint i = 0; i < PIXEL_SHADERS; ++i)
            m_PixelShaders[i].Reset(
                renderer->GetPShader(CStr("ps_rainsnow"), PROFILE_PS_3_0, counts[i] ? defines[i] : nullptr, counts[i]));
        VertexDeclaration declaration;
        declaration.Append(0, DECLTYPE_FLOAT3, DECLUSAGE_POSITION, 0);
        declaration.Append(0, DECLTYPE_FLOAT4, DECLUSAGE_NORMAL, 0);
        declaration.End();
        m_iVertexDeclaration = renderer->CreateVertexDeclaration(declaration);
    }
    m_iVBContentID = -1;
    m_iIBContentID = -1;
    CheckOrCreateBuffers();
}

void MatRain::CheckOrCreateBuffers()
{
    IRenderer* renderer = m_pSystem ? m_pSystem->GetRenderer() : nullptr;
    if (!renderer)
        return;
    const uint resets = renderer->GetResetCount();
    if (!m_VB || static_cast<int>(m_VB->GetID()) != m_iVBContentID || m_iVBResets != resets) {
        if (!m_VB)
            m_VB.Reset(renderer->CreateVertexBuffer(BUFFERUSAGE_WRITEONLY, VERTEX_COUNT, VERTEX_STRIDE,
                                                     CStr("MatRain")));
        // A buffer the device refused is no buffer: the next request asks
        // again.
        if (m_VB && !m_VB->GetD3DBuffer())
            m_VB.Reset(nullptr);
        if (auto* p = m_VB ? static_cast<float*>(m_VB->Lock(0, 0, 0)) : nullptr) {
            for (uint q = 0; q < MAX_QUADS; ++q) {
                const float z = (static_cast<float>(NextRandom()) / 32767.0f - 0.5f) * 2.0f;
                const float y = (static_cast<float>(NextRandom()) / 32767.0f - 0.5f) * 2.0f;
                const float x = (static_cast<float>(NextRandom()) / 32767.0f - 0.5f) * 2.0f;
                const float random = static_cast<float>((NextRandom() * 256) / 32768);
                static const float corners[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
                for (const auto& corner : corners) {
                    const float vertex[7] = {x, y, z, corner[0], corner[1], random, static_cast<float>(q)};
                    std::memcpy(p, vertex, sizeof vertex);
                    p += 7;
                }
            }
            m_VB->Unlock();
            m_iVBContentID = static_cast<int>(m_VB->GetID());
            m_iVBResets = resets;
        }
    }
    if (!m_IB || static_cast<int>(m_IB->GetID()) != m_iIBContentID || m_iIBResets != resets) {
        if (!m_IB)
            m_IB.Reset(renderer->CreateIndexBuffer(INDEXFORMAT_16, BUFFERUSAGE_WRITEONLY, INDEX_COUNT, CStr("RainSnow")));
        if (m_IB && !m_IB->GetD3DBuffer())
            m_IB.Reset(nullptr);
        if (auto* p = m_IB ? static_cast<uint16_t*>(m_IB->Lock(0, 0, 0)) : nullptr) {
            // The Part's layout: indices of quads past 16,383 wrap, which the
            // draws make up for with their base vertex.
            for (uint q = 0; q < MAX_QUADS; ++q) {
                const uint v = 4 * q;
                const uint16_t quad[6] = {uint16_t(v), uint16_t(v + 1), uint16_t(v + 3),
                                          uint16_t(v + 1), uint16_t(v + 3), uint16_t(v + 2)};
                std::memcpy(p, quad, sizeof quad);
                p += 6;
            }
            m_IB->Unlock();
            m_iIBContentID = static_cast<int>(m_IB->GetID());
            m_iIBResets = resets;
        }
    }
}

VertexBuffer* MatRain::GetVB()
{
    CheckOrCreateBuffers();
    return m_VB.Get();
}

IndexBuffer* MatRain::GetIB()
{
    CheckOrCreateBuffers();
    return m_IB.Get();
}

VertexShader* MatRain::GetVertexShader(uint sprite, uint mode, uint second, uint swing) const
{
    const ISuperShader* shader = m_Shaders[sprite ? 1 : 0].Get();
    if (!shader)
        return nullptr;
    return shader->_GetVShader(mode + (second ? shader->GetStride(1) : 0) + swing * shader->GetStride(2));
}

PixelShader* MatRain::GetPixelShader(uint soft, uint texmode) const
{
    const uint i = soft ? 3 + texmode : texmode;
    return i < PIXEL_SHADERS ? m_PixelShaders[i].Get() : nullptr;
}

Texture* MatRain::GetRainbowTex(const Material* material) const
{
    if (material) {
        const TextureMap* map = material->GetTextureMap(MV_RAINBOW_TEX, nullptr, nullptr);
        if (map && map->texture)
            return map->texture;
    }
    return m_pSystem ? m_pSystem->GetTexture(qlr::MV_WHITE_TEXTURE) : nullptr;
}

bool MatRain::IsLERPCompatible(const Material* a, const Material* b)
{
    if (!a || !b || a->GetMaterialClass() != b->GetMaterialClass())
        return false;
    for (uint* index : kRainMatchedTextures)
        if (FirstRainTextureName(a, *index) != FirstRainTextureName(b, *index))
            return false;
    return true;
}

void MatRain::ReplaceParams(Material* dst, const Material* src)
{
    if (!dst || !src)
        return;
    for (uint* index : kRainBlendedScalars)
        dst->SetScalar(*index, src->GetScalar(*index));
    for (uint* index : kRainCopiedScalars)
        dst->SetScalar(*index, src->GetScalar(*index));
    for (uint* index : kRainSnowScalars)
        dst->SetScalar(*index, src->GetScalar(*index));
    for (uint* index : kRainDropScalars)
        dst->SetScalar(*index, src->GetScalar(*index));
    for (uint* index : kRainColors)
        dst->SetColor(*index, src->GetColor(*index));
    for (uint* index : kRainCopiedIntegers)
        dst->SetInteger(*index, src->GetInteger(*index));
    dst->SetVector(MV_DIRECTION, src->GetVector(MV_DIRECTION));
    for (uint* index : kRainCopiedBooleans)
        dst->SetBoolean(*index, src->GetBoolean(*index));
    dst->SetPointer(MV_USER_PMATERIAL, const_cast<Material*>(src));
}

void MatRain::ReplaceTextures(Material* dst, const Material* src)
{
    if (!dst || !src)
        return;
    for (uint index : {MV_TEXTURE_RAIN, MV_TEXTURE_SNOW, MV_DROPS_TEX}) {
        const char* name = FirstRainTextureName(src, index);
        dst->SetTexture(index, &name, 1, 0);
    }
}

void MatRain::LerpParams(Material* dst, const Material* from, const Material* to, float t)
{
    if (!dst || !from || !to)
        return;
    for (uint* index : kRainBlendedScalars)
        dst->SetScalar(*index, RainLerp(from->GetScalar(*index), to->GetScalar(*index), t));
    for (uint* index : kRainBlendedIntegers) {
        // Blended in floating point and truncated toward zero.
        const float v = RainLerp(static_cast<float>(from->GetInteger(*index)), static_cast<float>(to->GetInteger(*index)), t);
        const int i = FloatToInt(v);
        dst->SetInteger(*index, i);
    }
    for (uint* index : kRainColors) {
        const FColor a = from->GetColor(*index);
        const FColor b = to->GetColor(*index);
        dst->SetColor(*index, FColor{RainLerp(a.r, b.r, t), RainLerp(a.g, b.g, t), RainLerp(a.b, b.b, t), RainLerp(a.a, b.a, t)});
    }
    const int mode = from->GetInteger(MV_MODE);
    if (mode == kRainModeSnow.value.i)
        for (uint* index : kRainSnowScalars)
            dst->SetScalar(*index, RainLerp(from->GetScalar(*index), to->GetScalar(*index), t));
    if (mode == kRainModeRain.value.i)
        for (uint* index : kRainDropScalars)
            dst->SetScalar(*index, RainLerp(from->GetScalar(*index), to->GetScalar(*index), t));
}

Material* MatRain::CloneMaterial(const Material* src)
{
    MaterialSystem* system = qlr::GetMaterialSystem();
    if (!src || !system)
        return nullptr;
    const std::string name = std::string(src->GetName() ? src->GetName() : "") + "Clone";
    auto* clone = new Material(system, CStr(name.c_str()));
    if (!clone)
        return nullptr;
    if (!clone->SetMaterialClass(this)) {
        clone->Release();
        return nullptr;
    }
    clone->Finalize();
    ReplaceParams(clone, src);
    ReplaceTextures(clone, src);
    clone->SetPointer(MV_USER_PMATERIAL, const_cast<Material*>(src));
    return clone;
}

bool MatRain::Cloned(const Material* material)
{
    return material && material->GetPointer(MV_USER_PMATERIAL) != nullptr;
}

bool MatRain::ClonedFrom(const Material* material, const Material* source)
{
    return material && material->GetPointer(MV_USER_PMATERIAL) == source;
}

} // namespace qlr
