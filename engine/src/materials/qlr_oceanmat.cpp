// "OceanMat": the class object, its variables, the two quality levels of
// shaders, what a finished material gets and the states of a pass.
#include "materials/qlr_oceanmat.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "common/qlr_defineset.h"
#include "files/qlr_xml.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialsystem.h"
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

uint OceanMat::MV_DETAIL_TEX, OceanMat::MV_STAT_NORMAL_MAP, OceanMat::MV_DETAIL_TEX_RES, OceanMat::MV_ROTATE,
    OceanMat::MV_SMALL_NORMAL, OceanMat::MV_LARGE_NORMAL, OceanMat::MV_STAT_NORMAL, OceanMat::MV_SUN_NORMALMUL,
    OceanMat::MV_SUN_GLOBNORMAL, OceanMat::MV_SHININESSR, OceanMat::MV_SUN_INFLUENCE, OceanMat::MV_REFLECTION_TINT,
    OceanMat::MV_REFLECTION_AMMOUNT, OceanMat::MV_REALREFLECTION_AMMOUNT, OceanMat::MV_OCEAN_CAUSTIC_MAP,
    OceanMat::MV_OCEAN_CAUSTIC, OceanMat::MV_OCEAN_WET, OceanMat::MV_FRESNEL, OceanMat::MV_TERRAIN_DISOLVE,
    OceanMat::MV_DEPTH_COLOR_COAST, OceanMat::MV_DEPTH_COLOR_DEEP, OceanMat::MV_DEEP_TEXTURE,
    OceanMat::MV_DEEP_NOISE_RATIO, OceanMat::MV_DEEP_NOISE_SCALE, OceanMat::MV_REFRACT_OFFSET,
    OceanMat::MV_REFRACT_SCALE, OceanMat::MV_TERRAIN_BLEND, OceanMat::MV_HEIGHT_MAXDEPTH, OceanMat::MV_LOCAL_LIGHT,
    OceanMat::MV_LOCAL_LIGHT_FFT, OceanMat::MV_GLOBAL_LIGHT, OceanMat::MV_CHROMATIC, OceanMat::MV_FOAM_TEXTURE,
    OceanMat::MV_FOAM_SCALE, OceanMat::MV_FOAM_NORMOFFS, OceanMat::MV_FOAM_SHARPNESS, OceanMat::MV_FOAM_BLEND,
    OceanMat::MV_FOAM_TEXSCALE, OceanMat::MV_FOAM_COASTPOWER, OceanMat::MV_FOAM_SPEED,
    OceanMat::MV_FFT_FOAM_DISSOLVE, OceanMat::MV_FFT_FOAM_POWER, OceanMat::MV_FFT_CFOAM_DISSOLVE,
    OceanMat::MV_COLOR_FOAM, OceanMat::MV_COLOR_FOAMCOAST, OceanMat::MV_SHADOW_POWER, OceanMat::MV_OCEAN_AMPLITUDE,
    OceanMat::MV_OCEAN_GRAVITY, OceanMat::MV_OCEAN_PERPWAVES01, OceanMat::MV_OCEAN_PERPWAVESPOWER01,
    OceanMat::MV_OCEAN_PATCHSIZE, OceanMat::MV_OCEAN_SMALLWAVELENGTH, OceanMat::MV_OCEAN_WIND,
    OceanMat::MV_OCEAN_WINDANGLE, OceanMat::MV_OCEAN_TIMEMUL, OceanMat::MV_OCEAN_GAUSS_SIGMA,
    OceanMat::MV_OCEAN_GAUSS_INSTANCE, OceanMat::MV_OCEAN_CHOPPY_SCALE, OceanMat::MV_USER_HEIGHTMAP,
    OceanMat::MV_OCEAN_USER_HEIGHT, OceanMat::MV_SMALL_BUMP_SPEED, OceanMat::MV_OCEAN_HEIGHT_SCALE,
    OceanMat::MV_OCEAN_HEIGHT_OFFS, OceanMat::MV_OCEAN_WAVEUV_SCALE, OceanMat::MV_GRID_MIN_DIST_HEIGHT,
    OceanMat::MV_GRID_MAX_DIST_HEIGHT, OceanMat::MV_UW_DEPTH_COLOR_METER, OceanMat::MV_UW_DEPTH_COLOR_LUM,
    OceanMat::MV_SMALL_WAVE_TEMP, OceanMat::MV_LAST_TIME_TEMP, OceanMat::MV_ENVIRONMENT_MAP;

const Vector3 OceanMat::NDCoordsFar[4] = {Vector3(-1, -1, 1), Vector3(1, -1, 1), Vector3(-1, 1, 1),
                                          Vector3(1, 1, 1)};
const Vector3 OceanMat::NDCoordsNear[4] = {Vector3(-1, -1, 0), Vector3(1, -1, 0), Vector3(-1, 1, 0),
                                           Vector3(1, 1, 0)};

namespace {

constexpr uint CUBE_TEXEL = 0x0022A4B3u;
constexpr uint CUBE_FORMAT = 21;
constexpr uint R32F_FORMAT = 114;
constexpr uint CUBE_FLAGS = 0x440;
constexpr uint FLAG_ENVMAP = 0x4000;
constexpr uint FLAG_NEAREST_CUBE = 0x400;
constexpr uint FLAG_STATIC_ENVMAP = 0x100000;
constexpr uint FLAG_CULL = 0x10000;
constexpr uint SORT_GROUP = 3;
constexpr int SORT_BIAS = 13;

const char* const VS_OPTIONS[] = {"TERRAIN", nullptr};
const char* const PS_OPTIONS[] = {"TERRAIN", "RREFL", "STEREO", nullptr};
const char* const LEVEL_DEFINES[2][2] = {{"OPT0", nullptr}, {"OPT1", nullptr}};

MaterialVarDef Slider(const char* name, const char* range, const char* def, const char* help)
{
    return MaterialVarDef(DVT_FLOAT, name, def, "slider", range, help);
}

MaterialVarDef Colour(const char* name, const char* def, const char* help)
{
    return MaterialVarDef(DVT_COLOR, name, def, "color", nullptr, help);
}

MaterialVarDef TextureVar(const char* name, const char* def, const char* help, uint usage = 0,
                          const ParmEnum* const* enums = nullptr)
{
    return MaterialVarDef(DVT_TEXTURE, name, def, "texture", nullptr, help, enums, usage);
}

} // namespace

int ParseOceanDetail(const char* text, bool* repaired)
{
    *repaired = false;
    if (!text)
        return 0;
    // Leading blanks, a sign and digits as atol reads them; what follows
    // is ignored. A number past the range of long is out of range.
    errno = 0;
    const long long value = std::strtoll(text, nullptr, 10);
    if (errno == ERANGE || value < 0 || value > OceanMat::OCEAN_RENDER_MAX_LEVEL) {
        *repaired = true;
        return 1;
    }
    return static_cast<int>(value);
}

OceanMat::OceanMat(MaterialSystem* system) : MaterialClass(system)
{
    MV_DETAIL_TEX = AddVarDef(TextureVar("detailmap", "", "Detailed normal map", 2));
    MV_STAT_NORMAL_MAP = AddVarDef(TextureVar("StatNormalMap", "", "Static normal map (GA)."));
    MV_DETAIL_TEX_RES =
        AddVarDef(Slider("detailmapres", "32 3200 1", "160", "Resolution of detail texture in units"));
    MV_ROTATE = AddVarDef(
        MaterialVarDef(DVT_INT, "rotate", "0", "slider", "0 359 1", "Detail normal map rotation"));
    MV_SMALL_NORMAL = AddVarDef(Slider("SmallNormalScale", "0 0.5 0.001", "0.01",
                                       "Scale of normal of small waves to highlight changes"));
    MV_LARGE_NORMAL = AddVarDef(Slider("LargeNormalScale", "0 2.0 0.001", "0.01",
                                       "Scale of normal of large waves to highlight changes"));
    MV_STAT_NORMAL = AddVarDef(Slider("StaticNormalScale", "0 0.2 0.001", "0.01",
                                      "Scale of normal of static waves to highlight changes"));
    MV_SUN_NORMALMUL =
        AddVarDef(Slider("SunNormalMul", "0.01 2 0.01", "0.5", "Normal modification for specular reflection."));
    MV_SUN_GLOBNORMAL = AddVarDef(Slider("sunglobnormal", "0.01 2 0.01", "0.1",
                                         "Normal modification of global normal (it doesn;t affect detailed "
                                         "normal) for specular reflection."));
    MV_SHININESSR = AddVarDef(Slider("SunPower", "2 2048 1.0", "128", "Pow shininess of reflection."));
    MV_SUN_INFLUENCE =
        AddVarDef(Slider("SunInfluence", "0 100 0.01", "4", "Sun influence to global reflect color."));
    MV_REFLECTION_TINT =
        AddVarDef(Colour("reflectiontint", "0.6 0.6 0.6 0.6", "Color of reflected element of material."));
    MV_REFLECTION_AMMOUNT = AddVarDef(Slider("reflectiontamm", "0 1 0.01", "0.8", "Amount of reflection."));
    MV_REALREFLECTION_AMMOUNT = AddVarDef(
        Slider("realreflectiontamm", "0 1 0.01", "0.25", "Distort based on normal for real reflection."));
    MV_OCEAN_CAUSTIC_MAP = AddVarDef(TextureVar("causticmap", "", "caustic map"));
    MV_OCEAN_CAUSTIC = AddVarDef(Slider("caustic", "0 3 0.01", "0.5", "Amount of caustic effect."));
    MV_OCEAN_WET = AddVarDef(
        Slider("wetfloor", "0 2 0.01", "0.8", "Simulation of wet floor (floor luminance dissolve)."));
    MV_FRESNEL = AddVarDef(Slider("fresnel", "0 0.4 0.001", "0.08",
                                  "Fresnel coef bias, e.g. 0 = exact fresnel, 0.1 = limit reflection to 0.1 and "
                                  "refraction to 0.9"));
    MV_TERRAIN_DISOLVE =
        AddVarDef(Slider("terraindisolve", "-1.0 1.0 0.001", "0.6", "Ocean height disolve by the terrain"));
    MV_DEPTH_COLOR_COAST = AddVarDef(Colour("colorcoast", "0.0 0.54 0.64 0.0", "Color by coast"));
    MV_DEPTH_COLOR_DEEP = AddVarDef(Colour("colordeep", "0.00391 0.36 0.129 0.0", "Color in deep"));
    MV_DEEP_TEXTURE =
        AddVarDef(TextureVar("DeepTexture", "textures/water/ocean_ground.dds", "Texture of ocean ground."));
    MV_DEEP_NOISE_RATIO =
        AddVarDef(Slider("DeepNoiseRatio", "0.0 1.0 0.001", "0.7",
                         "Influence of deep texture and noise, 1 = only deep, otherwise noise is added"));
    MV_DEEP_NOISE_SCALE = AddVarDef(Slider("DeepTexScale", "0.1 1000.0 0.01", "10",
                                           "Scale of noise deep texture according the world box, 1 = 1:1"));
    MV_REFRACT_OFFSET = AddVarDef(Slider("RefractOffset", "-1 1 0.001", "0.001", "Offset of refraction"));
    MV_REFRACT_SCALE = AddVarDef(
        Slider("RefractScale", "-1 1 0.001", "0.05", "Scale of refraction, multiplied by deepness <0, 1>"));
    MV_TERRAIN_BLEND = AddVarDef(
        Slider("TerrainBlend", "1 100 1", "20.0", "Blending with terrain, bigger values = sharper coast"));
    MV_HEIGHT_MAXDEPTH =
        AddVarDef(Slider("TerrainDepth", "0 100 0.1", "10.0",
                         "Terrain depth in meters, where the color of terrain will be totally the color of water"));
    MV_LOCAL_LIGHT =
        AddVarDef(Slider("LocalLight", "0.0 1.0 0.001", "0.25", "How much local light influences the color"));
    MV_LOCAL_LIGHT_FFT = AddVarDef(Slider("LocalLightFFT", "0.0 1.0 0.001", "0.25",
                                          "How much local light influences the color for global FFT simulation"));
    MV_GLOBAL_LIGHT = AddVarDef(
        Slider("GlobalLight", "0.0 2.0 0.001", "0.2", "How much global light from sky influences the color"));
    MV_CHROMATIC = AddVarDef(
        Slider("chromaberation", "0.01 1 0.01", "1.0", "Chromatic aberation when refracting (1 = nothing)"));
    MV_FOAM_TEXTURE = AddVarDef(TextureVar("FoamTexture", "textures/water/foam.dds", "Texture of foam."));
    MV_FOAM_SCALE = AddVarDef(Slider("FoamScale", "0.0 20.0 0.01", "2.0", "Scale of foam parameter"));
    MV_FOAM_NORMOFFS =
        AddVarDef(Slider("FoamNormOffset", "0.0 1.0 0.001", "0.2", "Foam move according the normal of water"));
    MV_FOAM_SHARPNESS = AddVarDef(Slider("FoamSharpness", "0.0 1.0 0.001", "0.8", "Sharpness of foam"));
    MV_FOAM_BLEND =
        AddVarDef(Slider("FoamBlend", "0.0 5.0 0.001", "0.0", "Constant to be added to sampled foam alpha"));
    MV_FOAM_TEXSCALE = AddVarDef(Slider("FoamTexScale", "0.1 100.0 0.01", "4", "Scale of foam texture in meters"));
    MV_FOAM_COASTPOWER = AddVarDef(Slider("FoamCoastPower", "0 1 0.01", "4", "Amount of foam by the coast"));
    MV_FOAM_SPEED = AddVarDef(Slider("FoamSpeed", "0.0 100.0 0.01", "1", "Speed of foam"));
    MV_FFT_FOAM_DISSOLVE = AddVarDef(Slider("FFTFoamDissolve", "1 100 1", "20", "Dissolve of foam"));
    MV_FFT_FOAM_POWER = AddVarDef(Slider("FFTFoamPower", "1 100 1", "5", "Power of FFT foam computation"));
    MV_FFT_CFOAM_DISSOLVE =
        AddVarDef(Slider("FFTCFoamDissolve", "0.0001 0.01 0.0001", "0.01", "Dissolve of foam"));
    MV_COLOR_FOAM = AddVarDef(Colour("ColorFoam", "0.88 0.90 0.92 1.0", "foam color"));
    MV_COLOR_FOAMCOAST = AddVarDef(Colour("ColorFoamCoast", "0.88 0.90 0.92 1.0", "foam color by coast"));
    MV_SHADOW_POWER = AddVarDef(Slider("ShadowPower", "0 1 0.01", "0.8", "Power of received shadow"));
    MV_OCEAN_AMPLITUDE =
        AddVarDef(Slider("OceanAmplitude", "0 5 0.0001", "0.2", "Amplitude for FFT computation"));
    MV_OCEAN_GRAVITY =
        AddVarDef(Slider("OceanGravity", "0.01 100 0.01", "9.8", "Gravity const for FFT computation"));
    MV_OCEAN_PERPWAVES01 =
        AddVarDef(Slider("OceanPerpWaves", "0 1 0.001", "0.05",
                         "Allow perpendicular waves in FFT computation - multiplicator of wave angle moving in "
                         "oppositte direction than wind"));
    MV_OCEAN_PERPWAVESPOWER01 = AddVarDef(Slider(
        "OceanPerpWavesPower", "1 20 0.1", "2.0",
        "Allow perpendicular waves in FFT computation - power of wave moving angle (def = 2)"));
    MV_OCEAN_PATCHSIZE =
        AddVarDef(Slider("OceanPatchSize", "0.1 500 0.1", "128", "Patch size in meters in FFT computation"));
    MV_OCEAN_SMALLWAVELENGTH = AddVarDef(
        Slider("OceanSmallWaveLength", "0 1 0.001", "0", "Small waves length limit in FFT computation"));
    MV_OCEAN_WIND = AddVarDef(Slider("OceanWindSpeed", "1 100 0.1", "0", "Wind speed in FFT computation"));
    MV_OCEAN_WINDANGLE =
        AddVarDef(Slider("OceanWindAngle", "0 360 0.1", "0", "Wind direction in FFT computation"));
    MV_OCEAN_TIMEMUL =
        AddVarDef(Slider("OceanTimeMul", "0.01 10 0.01", "1", "Time multiplicator in FFT computation"));
    MV_OCEAN_GAUSS_SIGMA = AddVarDef(Slider("gaussparam", "0.1 10 0.01", "1", "Gauss sigma"));
    MV_OCEAN_GAUSS_INSTANCE = AddVarDef(MaterialVarDef(DVT_INT, "gaussinstance", "1", "slider", "0 32767 1",
                                                       "Gauss random number instance, 0 = random"));
    MV_OCEAN_CHOPPY_SCALE =
        AddVarDef(Slider("OceanChoppyParam", "-15 15 0.1", "3.75",
                         "Small choppy vawe parameter, the real physical smoothness of wave, negative means more "
                         "sharper, positive more smoother."));
    MV_USER_HEIGHTMAP = AddVarDef(TextureVar("UserHeightMap", "", "User height map."));
    MV_OCEAN_USER_HEIGHT = AddVarDef(Slider("userheight", "-10 10 0.01", "3.0", "Width of user height map"));
    MV_SMALL_BUMP_SPEED =
        AddVarDef(Slider("smallbumpspeed", "0.1 20.0 0.01", "1.0", "Speed of bump of small waves"));
    MV_OCEAN_HEIGHT_SCALE =
        AddVarDef(Slider("OceanHeightCorrection", "0 200 1", "5", "Height of water (~units)."));
    MV_OCEAN_HEIGHT_OFFS =
        AddVarDef(Slider("OceanHeightOffs", "0 200 1", "0", "Offset of water height of water (~units)."));
    MV_OCEAN_WAVEUV_SCALE = AddVarDef(Slider("OceanWave2Scale", "0.01 100 0.01", "1",
                                             "Scale of patch size according the FFT patch size."));
    MV_GRID_MIN_DIST_HEIGHT =
        AddVarDef(Slider("grid_mindist_height", "0 10000 0.1", "1",
                         "Minimum distance from camera, where the height of waves starts decrease"));
    MV_GRID_MAX_DIST_HEIGHT =
        AddVarDef(Slider("grid_maxdist_height", "0 10000 0.1", "1000",
                         "Maximum distance from camera, where the height of waves starts decrease"));
    MV_UW_DEPTH_COLOR_METER = AddVarDef(Slider("uw_meter", "0.1 1000 0.01", "20",
                                               "Underwater light decrease when moving deeper in meters"));
    MV_UW_DEPTH_COLOR_LUM =
        AddVarDef(Slider("uw_luminance", "0 1 0.001", "0.2",
                         "Underwater light decrease when moving deeper, luminance multiplier"));
    // Run-time state of each material, advanced by its draws: the small
    // waves' phase and the time of the last draw. They have no name.
    MV_SMALL_WAVE_TEMP = AddVarDef(MaterialVarDef(DVT_FLOAT, nullptr, nullptr, nullptr, nullptr, nullptr));
    MV_LAST_TIME_TEMP = AddVarDef(MaterialVarDef(DVT_FLOAT, nullptr, nullptr, nullptr, nullptr, nullptr));
    MV_ENVIRONMENT_MAP =
        AddVarDef(TextureVar("envmap", "", "Environment texture", 5, MaterialEnums::EnvironmentSources()));

    CreateCubeTexture();
}

// A one-texel cube of the sea's colour, the reflection of last resort.
void OceanMat::CreateCubeTexture()
{
    IRenderer* renderer = RendererOf(m_pSystem);
    if (!renderer)
        return;
    Texture* cube = renderer->CreateTextureWithFormat(CStr("oceancubetex"), 1, 1, CUBE_FORMAT, CUBE_FLAGS, 0);
    m_pCubeTexture.Reset(cube);
    if (!cube)
        return;
    for (uint face = CUBEFACE_POSITIVE_X; face <= CUBEFACE_NEGATIVE_Z; ++face) {
        LockedRect locked{};
        if (!cube->LockCubeFace(CubeMapFaces(face), 0, nullptr, locked, nullptr, false))
            continue;
        if (locked.pBits) {
            const uint texel = CUBE_TEXEL;
            std::memcpy(locked.pBits, &texel, sizeof texel);
        }
        cube->UnlockCubeFace(CubeMapFaces(face), 0);
    }
}

bool OceanMat::HasType(CStr type) const
{
    return IsTypeOf(type, "OceanMat");
}

int OceanMat::OnInit(TiXmlElement* settings)
{
    if (IRenderer* renderer = RendererOf(m_pSystem)) {
        VertexDeclaration d;
        d.Append(0, DECLTYPE_FLOAT2, DECLUSAGE_POSITION, 0);
        d.End();
        m_iDeclaration = renderer->CreateVertexDeclaration(d);
    }
    m_iRenderSettingLevel = 0xFFFFFFFFu;
    LoadSettingShaders(true);
    OnChangeSettings(settings);
    return 0;
}

void OceanMat::LoadSettingShaders(bool all)
{
    if (!m_pSystem)
        return;
    const uint first = all ? 0 : m_iRenderSettingLevel;
    const uint last = all ? 1 : m_iRenderSettingLevel;
    for (uint level = first; level <= last && level <= uint(OCEAN_RENDER_MAX_LEVEL); ++level) {
        m_pVS.Reset(m_pSystem->GetSuperShader(CStr("vs_ocean_grid"), PROFILE_VS_3_0, VS_OPTIONS,
                                              LEVEL_DEFINES[level]));
        if (m_pVS)
            m_pVS->PreloadAll();
        m_pPS.Reset(m_pSystem->GetSuperShader(CStr("ps_ocean_grid"), PROFILE_PS_3_0, PS_OPTIONS,
                                              LEVEL_DEFINES[level]));
        if (m_pPS)
            m_pPS->PreloadAll();
    }
    m_pDepthPS.Reset(nullptr);
    if (IRenderer* renderer = m_pSystem->GetRenderer()) {
        const Define defines[3] = {Define("TERRAIN"), Define("SHOWDEPTH"), Define("OPT0")};
        m_pDepthPS.Reset(static_cast<PixelShader*>(renderer->GetShader(CStr("ps_ocean_grid"), PROFILE_PS_3_0, defines, 3)));
    }
}

int ReadOceanDetailLevel(TiXmlElement* settings)
{
    TiXmlElement* render = settings ? settings->FindOrCreateChildElement("render") : nullptr;
    if (!render)
        return 1;
    const char* text = render->Attribute("oceandetail", static_cast<const char*>(nullptr)).cstr();
    if (!text)
        text = render->SetAttribute("oceandetail", "1").cstr();
    bool repaired = false;
    const int level = ParseOceanDetail(text, &repaired);
    if (repaired)
        render->SetAttribute("oceandetail", "1");
    return level;
}

bool OceanMat::OnChangeSettings(TiXmlElement* settings)
{
    const int level = ReadOceanDetailLevel(settings);
    if (uint(level) != m_iRenderSettingLevel) {
        m_iRenderSettingLevel = uint(level);
        LoadSettingShaders(false);
    }
    return true;
}

void OceanMat::OnMaterialFinalize(Material* material)
{
    bool clamped = ClampNonFiniteValues(this, material);
    material->ClearFlags(FLAG_CULL);
    material->SetScalar(MV_SMALL_WAVE_TEMP, 0.0f);
    material->SetScalar(MV_LAST_TIME_TEMP, 0.0f);

    const struct {
        uint index;
        FColor color;
    } fallbacks[] = {
        {MV_OCEAN_CAUSTIC_MAP, {0.0f, 0.0f, 0.0f, 0.0f}},  {MV_DEEP_TEXTURE, {0.5f, 0.5f, 0.5f, 0.5f}},
        {MV_FOAM_TEXTURE, {1.0f, 0.5f, 0.5f, 0.5f}},       {MV_STAT_NORMAL_MAP, {0.5f, 1.0f, 0.5f, 0.5f}},
        {MV_DETAIL_TEX, {0.5f, 1.0f, 0.5f, 0.5f}},
    };
    for (const auto& f : fallbacks) {
        if (material->IsVariableSet(f.index) || !m_pSystem)
            continue;
        Texture* texture = m_pSystem->GetColorTexture(f.color, 0);
        if (texture)
            texture->AddRef();
        material->SetTexture(f.index, texture);
    }

    for (uint index :
         {MV_TERRAIN_BLEND,        MV_ROTATE,          MV_SHADOW_POWER,        MV_HEIGHT_MAXDEPTH,
          MV_SMALL_NORMAL,         MV_LARGE_NORMAL,    MV_STAT_NORMAL,         MV_DETAIL_TEX_RES,
          MV_REFRACT_SCALE,        MV_REFRACT_OFFSET,  MV_LOCAL_LIGHT,         MV_LOCAL_LIGHT_FFT,
          MV_GLOBAL_LIGHT,         MV_CHROMATIC,       MV_FRESNEL,             MV_DEEP_NOISE_RATIO,
          MV_DEEP_NOISE_SCALE,     MV_FOAM_NORMOFFS,   MV_FOAM_SHARPNESS,      MV_FOAM_BLEND,
          MV_FOAM_SCALE,           MV_FOAM_TEXSCALE,   MV_FOAM_COASTPOWER,     MV_FOAM_SPEED,
          MV_TERRAIN_DISOLVE,      MV_SMALL_BUMP_SPEED, MV_OCEAN_USER_HEIGHT,  MV_OCEAN_CHOPPY_SCALE,
          MV_OCEAN_HEIGHT_SCALE,   MV_OCEAN_HEIGHT_OFFS, MV_OCEAN_WAVEUV_SCALE, MV_REFLECTION_TINT,
          MV_REFLECTION_AMMOUNT,   MV_REALREFLECTION_AMMOUNT, MV_SHININESSR, MV_SUN_INFLUENCE,
          MV_SUN_NORMALMUL,        MV_SUN_GLOBNORMAL,  MV_COLOR_FOAM,          MV_COLOR_FOAMCOAST,
          MV_FFT_FOAM_DISSOLVE,    MV_FFT_FOAM_POWER,  MV_FFT_CFOAM_DISSOLVE,  MV_OCEAN_CAUSTIC,
          MV_OCEAN_WET,            MV_DEPTH_COLOR_COAST, MV_DEPTH_COLOR_DEEP,  MV_OCEAN_AMPLITUDE,
          MV_OCEAN_GRAVITY,        MV_OCEAN_PERPWAVES01, MV_OCEAN_PERPWAVESPOWER01, MV_OCEAN_PATCHSIZE,
          MV_OCEAN_SMALLWAVELENGTH, MV_OCEAN_TIMEMUL,  MV_OCEAN_GAUSS_SIGMA,   MV_OCEAN_GAUSS_INSTANCE,
          MV_OCEAN_WIND,           MV_OCEAN_WINDANGLE, MV_GRID_MAX_DIST_HEIGHT, MV_GRID_MIN_DIST_HEIGHT,
          MV_UW_DEPTH_COLOR_LUM,   MV_UW_DEPTH_COLOR_METER})
        if (!material->IsVariableSet(index))
            material->SetDefaultValue(index);

    // Values the pass divides by: at zero (or below) they would make its
    // constants infinite, so they are held at their smallest useful value.
    // Values bound to script variables are left alone.
    const struct {
        uint index;
        float low;
    } divisors[] = {
        {MV_HEIGHT_MAXDEPTH, 0.1f},    {MV_OCEAN_PATCHSIZE, 0.1f},    {MV_OCEAN_WAVEUV_SCALE, 0.01f},
        {MV_DETAIL_TEX_RES, 32.0f},    {MV_FOAM_TEXSCALE, 0.1f},      {MV_CHROMATIC, 0.01f},
        {MV_GRID_MIN_DIST_HEIGHT, 0.1f},
    };
    for (const auto& d : divisors) {
        if (material->IsVariableFromScript(d.index))
            continue;
        const float v = material->GetScalarConst(d.index);
        if (!(v >= d.low)) {
            material->SetScalar(d.index, d.low);
            clamped = true;
        }
    }

    for (uint pass : {PASS_DEPTH, PASS_SHADOW, PASS_SHADOWOMNI, PASS_ENVIRONMENT})
        material->DisablePass(pass);
    material->SetSortType(SORT_GROUP);
    material->SetSortBias(SORT_BIAS);

    const MaterialVarTexture* env = material->GetTexture(MV_ENVIRONMENT_MAP);
    const TextureMap* map = env && env->count ? env->Entry(0) : nullptr;
    if (map && ((map->name && map->name[0]) || map->texture)) {
        if (!(map->name && map->name[0] == '$'))
            material->SetFlags(FLAG_STATIC_ENVMAP);
        material->SetFlags(FLAG_ENVMAP | FLAG_NEAREST_CUBE);
    } else {
        material->ClearFlags(FLAG_ENVMAP | FLAG_NEAREST_CUBE);
    }
    if (clamped)
        LogClampedMaterial(material);
}

void OceanMat::OnSet(const MaterialHost*, PassType pass)
{
    Renderer* r = RendererOf(m_pSystem);
    if (!r)
        return;
    namespace gfx = plat::gfx9;
    if (pass >= PASS_AMBIENT) {
        float row[4];
        const Vector4& shadow = m_pSystem->GetVector(MV_TERRAIN_SHADOW);
        Row(row, shadow.x, shadow.y, shadow.z, shadow.w);
        r->SetVertexShaderConstantF(24, row, 1);
        Texture* map = m_pSystem->GetTexture(MV_TERRAIN_SHADOW_MAP);
        r->SetVertexTexture(3, map);
        if (map && map->GetFormat() == R32F_FORMAT) {
            r->SetVertexSamplerFilterState(3, SAMPLERFILTER_POINT);
            r->SetVertexSamplerAddressState(3, SAMPLERADDRESS_CLAMP);
        } else {
            r->SetVertexSamplerFilterState(3, SAMPLERFILTER_LINEAR);
            r->SetVertexSamplerAddressState(3, SAMPLERADDRESS_BORDERBLACK);
        }
    }
    r->SetRenderState(gfx::RS_POINTSPRITEENABLE, 0);
    r->SetRenderState(gfx::RS_COLORWRITEENABLE, 15);
    r->SetDepthStencilState(DEPTHSTENCIL_TESTWRITE, 0);
    r->SetRenderState(gfx::RS_ALPHATESTENABLE, 0);
    r->SetRenderState(gfx::RS_CULLMODE, gfx::CULL_NONE);
    r->SetBlendState(0, BlendState(BLEND_SRCALPHA, BLENDOP_ADD, BLEND_INVSRCALPHA));
    m_pSystem->SetDepthBias(0.0f);
}

bool OceanMat::IsCompatible(const MaterialDescription& description)
{
    if (description.className && description.className[0] && std::strcmp(description.className, "OceanMat") != 0)
        return false;
    return (description.creationFlags & 0x800u) == 0;
}

} // namespace qlr
