#include "environment/qlr_skydomerenderer.h"
#include "environment/qlr_skydomelensflares.h"

#include <cmath>
#include <cstring>

#include "core/qlr_logseam.h"
#include "environment/qlr_skydomegeometry.h"
#include "environment/qlr_skydomelayer_dynamiccloud.h"
#include "environment/qlr_skydomelayer_nightsky.h"
#include "environment/qlr_skydomestars.h"
#include "environment/qlr_skydomeplanet.h"
#include "environment/qlr_skydomesunplanet.h"
#include "environment/qlr_skylightningbolt.h"
#include "environment/qlr_skylightningflash.h"
#include "environment/qlr_skylightningglow.h"
#include "environment/qlr_skymaterialvalues.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialsystem.h"
#include "plat_gfx9.h"
#include "world/qlr_atmospheresetting.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_camera.h"
#include "world/qlr_pipeline.h"
#include "world/qlr_skypresetmanager.h"
#include "world/qlr_worldmanager.h"

namespace qlr {

namespace {

constexpr const char* kDefaultWeather = "default weather";

float SkyClampUnit(float v)
{
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

// The fraction of the day: -0.25 is 0.75; a time that is no number is
// midnight.
float WrapDayTime(float time)
{
    if (!std::isfinite(time))
        return 0.0f;
    float day = time - std::trunc(time);
    if (time < 0.0f)
        day += 1.0f;
    return day;
}

// The weather coefficient within [0, 1]; fair when it is no number.
float ClampWeather(float weather)
{
    return std::isfinite(weather) ? SkyClampUnit(weather) : 0.0f;
}

FColor SkyColorAt(const SkyDomeParameters& p, uint at)
{
    return FColor{p.values[at], p.values[at + 1], p.values[at + 2], p.values[at + 3]};
}

FColor SkyScale(const FColor& c, float k)
{
    return FColor{c.r * k, c.g * k, c.b * k, c.a * k};
}

FColor SkyMul(const FColor& a, const FColor& b)
{
    return FColor{a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

FColor SkyAdd(const FColor& a, const FColor& b)
{
    return FColor{a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a};
}

SkyPresetManager* CurrentSkyPresets()
{
    return g_pWorldManager ? g_pWorldManager->GetSkyPresets() : nullptr;
}

// Where the day's sky starts: the preset's noon plus its first planet's
// rise (noon already counts from that rise, so the rise counts twice).
float SkyStartTime(const AtmosphereSetting& preset)
{
    const SkyPlanetList& planets = preset.GetPlanets();
    return preset.GetNoon() + (planets.Count() ? planets[0].startTime : 0.0f);
}

InstanceFactory<SkyDomeRenderer> g_SkyDomeRendererFactory("SkyDomeRenderer");

void RegisterSkyDomeRenderer(WorldManager& manager)
{
    manager.GetFactories().Register(g_SkyDomeRendererFactory);
}

// Every world manager makes its sky domes through this factory.
[[maybe_unused]] const bool g_bSkyDomeRendererRegistered = WorldManager::AddClassRegistrar(RegisterSkyDomeRenderer);

} // namespace

SkyDomeRenderer::SkyDomeRenderer()
{
    m_pGeometry = new SkyDomeGeometry();
    if (Material* sky = SkyPlanetList::FindMaterial("default_sky")) {
        SetMaterial(sky);
        sky->Release();
    }
}

SkyDomeRenderer::~SkyDomeRenderer()
{
    delete m_pStaticLayer;
    delete m_pNightLayer;
    delete m_pDynamicLayer;
    m_pStaticLayer = nullptr;
    m_pNightLayer = nullptr;
    m_pDynamicLayer = nullptr;
    if (m_pStars) {
        m_pStars->Release();
        delete m_pStars;
        m_pStars = nullptr;
    }
    SetLensFlares(nullptr);
    for (SkyDomePlanet* planet : m_PlanetObjects)
        delete planet;
    m_PlanetObjects.Clear();
    m_pSun = nullptr;
    if (m_pGeometry) {
        m_pGeometry->Release();
        delete m_pGeometry;
    }
    for (uint i = 0; i < m_iLightnings; ++i)
        delete m_Lightnings[i];
    m_iLightnings = 0;
}

// ---------------------------------------------------------------------------
// Loading and presets

bool SkyDomeRenderer::Load()
{
    m_LightningLight = LightningLight();
    m_LightningLight.azimuth = m_LightningLight.zenith = 1.0f;
    m_LightningLight.weightSum = m_LightningLight.weight = 1.0f;
    m_LightningLight.lightFactor = 1.0f;

    SkyPresetManager* presets = CurrentSkyPresets();
    if (!presets || presets->GetNumPresets() == 0) {
        LogSeamText(0, "ERROR SkyDomeRenderer::Load : No presets are loaded, initializing with default one");
        if (g_pWorldManager)
            g_pWorldManager->LoadSkyPresets(CStr(), false);
    }
    m_PresetName = CStr(kDefaultWeather);
    m_Model.AerialScatteringCoeff(1538461.5f, 1754386.0f, 2105263.25f);
    m_fSimTime = 0.0f;
    m_Model.BuildTurbidityCurve();
    m_fSkyRadius = 10000.0f;
    m_pGeometry->EnsureBuilt();

    bool hasSun = false;
    if (Material* sun = SkyPlanetList::FindMaterial(SkyPlanetList::DEFAULT_SUN_MATERIAL)) {
        // A second load keeps the sun it has.
        if (!m_pSun)
            AddPlanet(sun, true);
        sun->Release();
        hasSun = true;
    } else {
        LogSeamText(4, "Skysun material undefined");
    }

    // A second load makes its layers and stars afresh.
    delete m_pStaticLayer;
    m_pStaticLayer = new SkyDomeLayer_StaticCloud(m_pGeometry, this, SKY_TEXCOORD_SPHERE);
    m_pStaticLayer->SetSphereMode(false);
    delete m_pDynamicLayer;
    m_pDynamicLayer = nullptr;
    if (hasSun) {
        m_pDynamicLayer = new SkyDomeLayer_DynamicCloud(m_pGeometry, this);
        m_pDynamicLayer->SetSphereMode(false);
    }
    if (m_pStars) {
        m_pStars->Release();
        delete m_pStars;
    }
    m_pStars = new SkyDomeStars(this);
    m_pStars->Rebuild();

    m_bRecompute = true;
    presets = CurrentSkyPresets();
    if (const AtmosphereSetting* preset = presets ? presets->FindPreset(CStr(kDefaultWeather)) : nullptr) {
        SetPreset(*preset, SkyStartTime(*preset), 0.0f);
    } else {
        const AtmosphereSetting none(CStr("none"));
        SetPreset(none, SkyStartTime(none), 0.0f);
    }
    Compute();
    Update(0.0f);
    return true;
}

void SkyDomeRenderer::SetPreset(const AtmosphereSetting& preset, float time, float weather)
{
    m_PresetName = CStr(preset.GetName() ? preset.GetName() : "");
    const float day = WrapDayTime(time);
    m_ActSetting = ActSetting();
    m_ActSetting.time = day;
    m_ActSetting.weather = ClampWeather(weather);
    preset.GetCurrentSky(m_Params, m_Clouds, day, m_ActSetting.weather);
    ApplyCloudParams();
    SimulatePlanets(day);
    m_bRecompute = true;
}

void SkyDomeRenderer::SetPreset(const AtmosphereSetting& presetA, const AtmosphereSetting& presetB, float time,
                                float weatherA, float weatherB, float blend)
{
    const float day = WrapDayTime(time);
    SkyDomeParameters skyA, skyB;
    SkyDomeLayerDynParams cloudsA, cloudsB;
    presetA.GetCurrentSky(skyA, cloudsA, day, ClampWeather(weatherA));
    presetB.GetCurrentSky(skyB, cloudsB, day, ClampWeather(weatherB));
    if (!std::isfinite(blend))
        blend = 0.0f;
    LerpSkyDomeParameters(skyA, skyB, m_Params, blend);
    LerpSkyDomeLayerDynParams(cloudsA, cloudsB, m_Clouds, blend);
    ApplyCloudParams();
    SimulatePlanets(day);
    m_bRecompute = true;
}

void SkyDomeRenderer::SetPreset(const AtmosphereSetting& presetA, const AtmosphereSetting& presetB,
                                const AtmosphereSetting& presetC, float weightA, float weightB, float weightC,
                                float time, float weatherA, float weatherB, float weatherC)
{
    const float day = WrapDayTime(time);
    SkyDomeParameters skyA, skyB, skyC;
    SkyDomeLayerDynParams cloudsA, cloudsB, cloudsC;
    presetA.GetCurrentSky(skyA, cloudsA, day, ClampWeather(weatherA));
    presetB.GetCurrentSky(skyB, cloudsB, day, ClampWeather(weatherB));
    presetC.GetCurrentSky(skyC, cloudsC, day, ClampWeather(weatherC));
    const auto finite = [](float w) { return std::isfinite(w) ? w : 0.0f; };
    weightA = finite(weightA), weightB = finite(weightB), weightC = finite(weightC);
    BlendSkyDomeParameters(skyA, skyB, skyC, m_Params, weightA, weightB, weightC);
    BlendSkyDomeLayerDynParams(cloudsA, cloudsB, cloudsC, m_Clouds, weightA, weightB, weightC);
    ApplyCloudParams();
    SimulatePlanets(day);
    m_bRecompute = true;
}

void SkyDomeRenderer::ApplyCloudParams()
{
    if (m_pDynamicLayer)
        m_pDynamicLayer->SetParameters(m_Clouds);
}

void SkyDomeRenderer::SetObserverPosition(float latitude, float longitude)
{
    if (m_pStars)
        m_pStars->SetObserverPosition(latitude, longitude);
}

void SkyDomeRenderer::SetObserverTime(const uint time[7])
{
    if (!m_pStars)
        return;
    const auto at = [&](uint i) { return static_cast<int>(time[i]); };
    m_pStars->SetObserverTime(at(0), at(1), at(2), at(3), at(4), static_cast<float>(at(5)), at(6));
}

void SkyDomeRenderer::SetPreset(const AtmosphereSetting* preset, float time, float weather)
{
    if (preset)
        SetPreset(*preset, time, weather);
}

void SkyDomeRenderer::SetPreset(const AtmosphereSetting* presetA, const AtmosphereSetting* presetB, float time,
                                float weatherA, float weatherB, float blend)
{
    if (presetA && presetB)
        SetPreset(*presetA, *presetB, time, weatherA, weatherB, blend);
}

void SkyDomeRenderer::SetPreset(const AtmosphereSetting* presetA, const AtmosphereSetting* presetB,
                                const AtmosphereSetting* presetC, float weightA, float weightB, float weightC,
                                float time, float weatherA, float weatherB, float weatherC)
{
    if (presetA && presetB && presetC)
        SetPreset(*presetA, *presetB, *presetC, weightA, weightB, weightC, time, weatherA, weatherB, weatherC);
}

bool SkyDomeRenderer::SetPreset(CStr name, bool withPlanets)
{
    SkyPresetManager* presets = CurrentSkyPresets();
    const AtmosphereSetting* preset = presets && name.cstr() ? presets->FindPreset(name) : nullptr;
    if (!preset) {
        LogSeamF(0, "Cannot find sky preset %s", name.cstr() ? name.cstr() : "");
        return false;
    }
    if (withPlanets)
        SetPresetPlanets(*preset);
    SetPreset(*preset, 0.5f, 0.0f);
    Update(0.0f);
    Compute();
    return true;
}

void SkyDomeRenderer::OnPresetsChange()
{
    const BaseString<CStrTraits> name(m_PresetName);
    SetPreset(CStr(name.cstr()), false);
}

void SkyDomeRenderer::OnPresetsChange(float time, float weather, float blend, const AtmosphereSetting* second,
                                      bool switchAtEnd)
{
    if (blend > 0.9999f && switchAtEnd && second)
        SetPreset(*second, time, weather);
    SkyPresetManager* presets = CurrentSkyPresets();
    const AtmosphereSetting* current = presets ? presets->FindPreset(CStr(m_PresetName.cstr())) : nullptr;
    if (!current) {
        LogSeamF(0, "Cannot find current sky preset %s", m_PresetName.cstr());
        return;
    }
    if (!(blend >= 0.0001f) || !second) {
        SetPreset(*current, time, weather);
        return;
    }
    m_ActSetting.time = WrapDayTime(time);
    m_ActSetting.weather = ClampWeather(weather);
    m_ActSetting.blend = blend;
    // The second preset's name is kept in a fixed field: a longer name is
    // cut and the cut reported.
    const char* name = second->GetName() ? second->GetName() : "";
    const size_t length = std::strlen(name);
    const size_t kept = length < NAME_LENGTH - 1 ? length : NAME_LENGTH - 1;
    std::memcpy(m_ActSetting.second, name, kept);
    m_ActSetting.second[kept] = '\0';
    if (kept < length)
        LogSeamF(0, "SkyDomeRenderer: the sky preset name \"%.32s...\" is cut to %u characters", name,
                 unsigned(NAME_LENGTH - 1));
    current->GetCurrentSky(m_Params, m_Clouds, *second, m_ActSetting.time, m_ActSetting.weather, blend);
    ApplyCloudParams();
    SimulatePlanets(m_ActSetting.time);
    m_bRecompute = true;
    Update(0.0f);
}

void SkyDomeRenderer::ReloadPresetPlanets()
{
    SkyPresetManager* presets = CurrentSkyPresets();
    const AtmosphereSetting* preset = presets ? presets->FindPreset(CStr(m_PresetName.cstr())) : nullptr;
    if (!preset) {
        LogSeamF(0, "Cannot find sky preset %s", m_PresetName.cstr());
        return;
    }
    SetPresetPlanets(*preset);
}

void SkyDomeRenderer::SetPresetPlanets(const AtmosphereSetting& preset)
{
    const SkyPlanetList& list = preset.GetPlanets();
    const uint n = list.Count();
    if (n == 0)
        return;
    m_Planets = list;
    // A planet of the preset without a material (its material was not
    // found) leaves the planet drawn as it was.
    if (m_pSun) {
        Material* material = list[0].GetMaterial();
        if (material && material != m_pSun->GetMaterial())
            m_pSun->SetMaterial(material);
        m_pSun->SetStaticParams(list[0].angleSize);
    }
    if (m_PlanetObjects.Count() != n) {
        while (m_PlanetObjects.Count() > 1) {
            SkyDomePlanet* planet = m_PlanetObjects[1];
            DeletePlanet(&planet);
        }
        for (uint i = 1; i < n; ++i)
            AddPlanet(list[i].GetMaterial(), false);
    } else {
        for (uint i = 0; i < n; ++i)
            if (list[i].GetMaterial() && m_PlanetObjects[i]->GetMaterial() != list[i].GetMaterial())
                m_PlanetObjects[i]->SetMaterial(list[i].GetMaterial());
    }
    for (uint i = 0; i < n && i < m_PlanetObjects.Count(); ++i)
        m_PlanetObjects[i]->SetStaticParams(list[i].angleSize);
}

// ---------------------------------------------------------------------------
// Planets

SkyDomePlanet* SkyDomeRenderer::AddPlanet(Material* material, bool isSun)
{
    if (!material)
        return nullptr;
    SkyDomePlanet* planet =
        isSun ? new SkyDomeSunPlanet(1.0f, this, material) : new SkyDomePlanet(1.0f, this, material);
    if (m_PlanetObjects.Insert(planet) < 0) {
        delete planet;
        return nullptr;
    }
    if (isSun && !m_pSun)
        m_pSun = planet;
    return planet;
}

void SkyDomeRenderer::DeletePlanet(SkyDomePlanet** planet)
{
    if (!planet || !*planet)
        return;
    for (uint i = 0; i < m_PlanetObjects.Count(); ++i) {
        if (m_PlanetObjects[i] != *planet)
            continue;
        const uint last = m_PlanetObjects.Count() - 1;
        m_PlanetObjects[i] = m_PlanetObjects[last];
        m_PlanetObjects.RemoveAt(last);
        if (m_pSun == *planet)
            m_pSun = nullptr;
        delete *planet;
        *planet = nullptr;
        return;
    }
}

bool SkyDomeRenderer::SetPlanetPosition(uint index, float azimuth, float zenith)
{
    if (index >= m_Planets.Count())
        return false;
    m_Planets[index].lastAzimuth = azimuth;
    m_Planets[index].lastZenith = zenith;
    return true;
}

void SkyDomeRenderer::GetSunAngles(float& azimuth, float& zenith) const
{
    azimuth = m_pSun ? m_pSun->GetParams().azimuth : 0.0f;
    zenith = m_pSun ? m_pSun->GetParams().zenith : 0.0f;
}

void SkyDomeRenderer::SetSunAngles(float azimuth, float zenith)
{
    // Angles that are no numbers place no sun.
    if (!m_pSun || !std::isfinite(azimuth) || !std::isfinite(zenith))
        return;
    m_pSun->SetPosition(azimuth, zenith, 1.0f);
    m_SunDirection = m_pSun->GetDirection();
    m_LightDirection = m_SunDirection;
}

void SkyDomeRenderer::SimulatePlanets(float time)
{
    uint first = 0;
    float azimuth = 0.0f, zenith = 0.0f;
    if (m_pSun) {
        ComputePlanetPos(m_Planets, 0, time, azimuth, zenith);
        m_pSun->SetPosition(azimuth, zenith, 1.0f);
        m_SunDirection = m_pSun->GetDirection();
        first = 1;
    }
    if (m_LightningLight.active && m_LightningLight.weight > 0.5f) {
        const float sz = std::sin(m_LightningLight.zenith);
        m_LightDirection = Vector3(sz * std::cos(m_LightningLight.azimuth), sz * std::sin(m_LightningLight.azimuth),
                                   std::cos(m_LightningLight.zenith));
    } else {
        m_LightDirection = m_SunDirection;
    }
    for (uint i = first; i < m_Planets.Count() && i < m_PlanetObjects.Count(); ++i) {
        ComputePlanetPos(m_Planets, i, time, azimuth, zenith);
        m_PlanetObjects[i]->SetPosition(azimuth, zenith, 1.0f);
    }
}

// ---------------------------------------------------------------------------
// Switches

void SkyDomeRenderer::DisableFog(float start, float end)
{
    // A range that is no number changes nothing.
    if (!std::isfinite(start) || !std::isfinite(end))
        return;
    m_bFogEnabled = false;
    if (start == -1.0f && end == -1.0f) {
        if (const BaseWorld* world = GetWorld()) {
            const Vector3 size = world->GetBoundBox().max - world->GetBoundBox().min;
            const float d = std::sqrt(size.x * size.x + size.y * size.y + size.z * size.z) * 1.4142f;
            end = 2.01f * d;
            start = 2.0f * d;
        }
    }
    m_fFallbackFogStart = start;
    m_fFallbackFogEnd = end;
    // A range of less than one unit (an empty world) fogs over one unit.
    float range = end - start;
    if (!(range >= 1.0f))
        range = 1.0f;
    m_FogLerp.x = 1.0f / range;
    m_FogLerp.y = -start / range;
    m_FogLerp.z = 0.000001f;
    m_FogLerp2 = Vector4(0.000001f, 0.000001f, 0.0f, 0.0f);
}

void SkyDomeRenderer::SetFogParams(float start, float end, float density)
{
    m_Params.values[SkyDomeParameters::FogStart] = start;
    m_Params.values[SkyDomeParameters::FogEnd] = end;
    m_Params.values[SkyDomeParameters::FogDensity] = density;
}

void SkyDomeRenderer::SetTurbidity(float turbidity)
{
    if (!(turbidity >= SkyColorModel::MIN_TURBIDITY))
        turbidity = SkyColorModel::MIN_TURBIDITY;
    else if (turbidity > SkyColorModel::MAX_TURBIDITY)
        turbidity = SkyColorModel::MAX_TURBIDITY;
    m_Params.values[SkyDomeParameters::Turbidity] = turbidity;
}

void SkyDomeRenderer::HandleEvent(const Event& event)
{
    if (m_pEventHandler)
        m_pEventHandler->HandleEvent(event);
}

// ---------------------------------------------------------------------------
// Lightning

void SkyDomeRenderer::AddLightning(const SkyLightningDesc& desc)
{
    if (m_iLightnings >= MAX_LIGHTNINGS)
        return;
    SkyLightning* lightning = nullptr;
    switch (desc.kind) {
    case SkyLightningDesc::FLASH:
        lightning = new SkyLightningFlash(desc, this);
        break;
    case SkyLightningDesc::BOLT:
        lightning = new SkyLightningBolt(desc, this);
        break;
    case SkyLightningDesc::GLOW:
        lightning = new SkyLightningGlow(desc, this);
        break;
    default:
        return;
    }
    if (!lightning->IsValid()) {
        delete lightning;
        return;
    }
    const uint slot = m_iLightnings;
    m_Lightnings[m_iLightnings++] = lightning;
    lightning->Advance(0.0f, int(slot));
}

uint SkyDomeRenderer::GetLightningCountInTexture() const
{
    const int count = SkyMaterialInteger(GetMaterial(), SKY_LIGHTNINGS_COUNT, 8);
    return count > 0 ? uint(count) : 1u;
}

uint SkyDomeRenderer::GetGlowsCountInTexture() const
{
    const int count = SkyMaterialInteger(GetMaterial(), SKY_GLOWS_COUNT, 8);
    return count > 0 ? uint(count) : 1u;
}

void SkyDomeRenderer::AdvanceLightnings(float dt)
{
    for (uint i = 0; i < m_iLightnings;) {
        if (m_Lightnings[i]->Advance(dt, int(i))) {
            ++i;
            continue;
        }
        delete m_Lightnings[i];
        m_Lightnings[i] = m_Lightnings[--m_iLightnings];
        m_Lightnings[m_iLightnings] = nullptr;
    }
}

void SkyDomeRenderer::LightningIntensity()
{
    m_AmbientMul = FColor{1.0f, 1.0f, 1.0f, 1.0f};
    FColor bolts{0.0f, 0.0f, 0.0f, 0.0f};
    FColor ambient{0.0f, 0.0f, 0.0f, 0.0f};
    float weightSum = 0.0f;
    float brightest = 0.0f;
    const SkyLightning* leader = nullptr;
    for (uint i = 0; i < m_iLightnings; ++i) {
        const SkyLightning* l = m_Lightnings[i];
        const FColor lit = SkyScale(l->GetColor(), l->GetCurrentIntensity());
        if (l->GetKind() == SkyLightningDesc::BOLT) {
            weightSum += l->GetFade();
            bolts = SkyAdd(bolts, lit);
            if (l->GetCurrentIntensity() > brightest) {
                brightest = l->GetCurrentIntensity();
                leader = l;
            }
        } else {
            ambient = SkyAdd(ambient, lit);
        }
    }
    m_AmbientMul = SkyAdd(m_AmbientMul, ambient);
    m_FogFront = SkyAdd(m_FogFront, SkyScale(ambient, 0.25f));
    m_FogBack = SkyAdd(m_FogBack, SkyScale(ambient, 0.25f));
    m_LightningLight.active = 0;
    if (!leader)
        return;
    m_LightningLight.active = 1;
    m_LightningLight.azimuth = leader->GetAzimuth();
    m_LightningLight.zenith = leader->GetZenith();
    m_LightningLight.weightSum = weightSum;
    const float w = SkyClampUnit(weightSum);
    m_LightningLight.weight = w;
    m_LightningLight.color = bolts;
    m_LightningLight.lightFactor =
        w < 0.5f ? SkyLightning::SmoothStep(1.0f - 2.0f * w) : SkyLightning::SmoothStep(2.0f * (w - 0.5f));
}

// ---------------------------------------------------------------------------
// Per frame

void SkyDomeRenderer::Update(float timeStep)
{
    if (!std::isfinite(timeStep))
        timeStep = 0.0f;
    m_fSimTime += timeStep;
    Compute();
    if (m_pNightLayer)
        m_pNightLayer->Update(timeStep);
    if (m_pDynamicLayer)
        m_pDynamicLayer->Update(timeStep);
    if (m_pStars)
        m_pStars->Advance(timeStep);
    if (m_pStaticLayer)
        m_pStaticLayer->Update(timeStep);
    AdvanceLightnings(timeStep);
}

void SkyDomeRenderer::Compute()
{
    ComputeVertexColors();
    ComputeLightParameter();
    LightningIntensity();
    m_bRecompute = false;
}

void SkyDomeRenderer::ComputeVertexColors()
{
    // The sun's angles as its direction gives them: the zenith angle
    // within 0 .. pi whatever angles placed it.
    float azimuth = 0.0f, zenith = 0.0f;
    if (m_pSun) {
        const Vector3& d = m_pSun->GetDirection();
        const float z = d.z < -1.0f ? -1.0f : (d.z > 1.0f ? 1.0f : d.z);
        zenith = std::acos(z);
        azimuth = (d.x != 0.0f || d.y != 0.0f) ? std::atan2(d.y, d.x) : m_pSun->GetParams().azimuth;
    }
    m_Model.Evaluate(m_Params, azimuth, zenith, m_bRecompute);
}

void SkyDomeRenderer::ComputeLightParameter()
{
    const FColor diffuse = GetDiffuseColor();
    const float grey = 0.5f * (0.30f * diffuse.r + 0.59f * diffuse.g + 0.11f * diffuse.b);
    if (m_pSun) {
        m_pSun->SetAmbientColor(Vector3(grey, grey, grey));
        m_pSun->ComputeDARatio();
    }
    float k = 1.0f;
    if (BaseWorld* world = GetWorld())
        if (const ViewCamera::Aperture* aperture = world->GetCameraAperture(world->GetCurrentCameraID()))
            k = aperture->worldLightFactor;
    m_FogBack = SkyScale(SkyColorAt(m_Params, SkyDomeParameters::FogColorBack), k);
    m_FogFront = SkyScale(SkyColorAt(m_Params, SkyDomeParameters::FogColor), k);
    if (m_bFogEnabled) {
        const float* v = m_Params.values;
        float range = v[SkyDomeParameters::FogEnd] - v[SkyDomeParameters::FogStart];
        if (!(range >= 1.0f))
            range = 1.0f;
        m_FogLerp.x = 1.0f / range;
        m_FogLerp.y = -v[SkyDomeParameters::FogStart] / range;
        m_FogLerp.z = v[SkyDomeParameters::FogDensity];
        const auto floor = [](float x) { return x > 0.00000001f ? x : 0.00000001f; };
        m_FogLerp2 = Vector4(floor(v[SkyDomeParameters::FogHeightDensity]), floor(v[SkyDomeParameters::FogDensity]),
                             v[SkyDomeParameters::FogOffset], 0.0f);
    }
    const float t = GetTurbidity01();
    const float opacity = 1.0f - t * t * t * t;
    for (SkyDomePlanet* planet : m_PlanetObjects)
        planet->SetOpacity(opacity);
    m_WaterColor = SkyColorAt(m_Params, SkyDomeParameters::OceanColor);
}

// ---------------------------------------------------------------------------
// Light and fog

FColor SkyDomeRenderer::GetAmbientColor()
{
    return SkyMul(SkyColorAt(m_Params, SkyDomeParameters::GlobAmbColor), m_AmbientMul);
}

float SkyDomeRenderer::GetAmbientIntensity() const
{
    return m_Params.values[SkyDomeParameters::GlobAmbIntensity];
}

float SkyDomeRenderer::GetAmbientIntensityNoLightning() const
{
    return m_Params.values[SkyDomeParameters::GlobAmbIntensity];
}

float SkyDomeRenderer::GetDirectIntensity() const
{
    const float direct = m_Params.values[SkyDomeParameters::GlobDirIntensity];
    return m_LightningLight.active ? direct * m_LightningLight.lightFactor : direct;
}

float SkyDomeRenderer::GetDirectIntensityNoLightning() const
{
    return m_Params.values[SkyDomeParameters::GlobDirIntensity];
}

FColor SkyDomeRenderer::GetDiffuseColor() const
{
    if (m_LightningLight.active && m_LightningLight.weight > 0.5f)
        return m_LightningLight.color;
    return SkyColorAt(m_Params, SkyDomeParameters::GlobDirColor);
}

FColor SkyDomeRenderer::GetFinalDiffuseColor()
{
    return SkyScale(GetDiffuseColor(), GetDirectIntensity());
}

FColor SkyDomeRenderer::GetFinalAmbientColor()
{
    return SkyScale(GetAmbientColor(), GetAmbientIntensity());
}

FColor SkyDomeRenderer::GetFinalSpecularColor()
{
    return SkyScale(GetDiffuseColor(), GetDirectIntensity() * GetSpecularIntensity());
}

float SkyDomeRenderer::GetSpecularIntensity() const
{
    return m_Params.values[SkyDomeParameters::SpecularMul];
}

float SkyDomeRenderer::GetHDRMul() const
{
    return m_Params.values[SkyDomeParameters::HDRMul];
}

FColor SkyDomeRenderer::GetFinalOverallColor()
{
    return SkyAdd(GetFinalAmbientColor(), GetFinalDiffuseColor());
}

FColor SkyDomeRenderer::GetFinalOverallColorNoLightning(float factor) const
{
    const float* v = m_Params.values;
    return SkyAdd(SkyScale(SkyColorAt(m_Params, SkyDomeParameters::GlobAmbColor), v[SkyDomeParameters::GlobAmbIntensity]),
                  SkyScale(SkyColorAt(m_Params, SkyDomeParameters::GlobDirColor),
                           v[SkyDomeParameters::GlobDirIntensity] * factor));
}

void SkyDomeRenderer::GetFogColors(FColor& back, FColor& front) const
{
    back = m_FogBack;
    front = m_FogFront;
}

Vector3 SkyDomeRenderer::GetSkyFogLerpParams() const
{
    const float density = m_Params.values[SkyDomeParameters::SkyFogDensity];
    const float lo = m_bFogEnabled ? m_Params.values[SkyDomeParameters::SkyFogMin] : m_fFallbackFogStart;
    const float hi = m_bFogEnabled ? m_Params.values[SkyDomeParameters::SkyFogMax] : m_fFallbackFogEnd;
    // An empty range gives no sky fog rather than an infinite one.
    if (!(std::fabs(lo - hi) > 0.001f))
        return Vector3(0.0f, 0.0f, density);
    return Vector3(1.0f / (hi - lo), -lo / (hi - lo), density);
}

void SkyDomeRenderer::SetMatSystemParams(const CameraParams& camera, Pipeline* pipeline)
{
    SkyDomeRenderParams& rp = m_RenderParams;
    const float* v = m_Params.values;
    const Vector3& zenith = m_Model.GetScaledZenith();
    rp.zenith[0] = zenith.x;
    rp.zenith[1] = zenith.y;
    rp.zenith[2] = zenith.z;
    rp.zenith[3] = 0.0f;
    rp.sunDirection = m_SunDirection;
    const float overcast = (v[SkyDomeParameters::Turbidity] - 6.0f) / 10.0f;
    rp.overcast = overcast > 0.0f ? overcast : 0.0f;

    const Material* material = GetMaterial();
    const bool staticMap = SkyMaterialHasTexture(material, SKY_STATICSKYCOLOR_MAP);
    if (staticMap) {
        const FColor diffuse = GetFinalDiffuseColor();
        rp.diffuse[0] = diffuse.r;
        rp.diffuse[1] = diffuse.g;
        rp.diffuse[2] = diffuse.b;
        rp.diffuse[3] = SkyMaterialScalar(material, SKY_V_OFFSET, 1.0f);
        const FColor ambient = GetFinalAmbientColor();
        rp.ambient[0] = ambient.r;
        rp.ambient[1] = ambient.g;
        rp.ambient[2] = ambient.b;
        rp.ambient[3] = ambient.a;
        rp.staticCloud[0] = v[SkyDomeParameters::StaticCloudColor];
        rp.staticCloud[1] = v[SkyDomeParameters::StaticCloudColor + 1];
        rp.staticCloud[2] = v[SkyDomeParameters::StaticCloudColor + 2];
        rp.staticCloud[3] = v[SkyDomeParameters::StaticCloudOpacity];
    }
    rp.redMult = v[SkyDomeParameters::ColorRedMult];
    rp.skyLumFactor = m_Model.GetSkyLuminanceFactor();
    rp.lumScale = m_Model.GetLuminanceScale();
    rp.skyExponent = m_Model.GetSkyExponent();
    rp.skyGamma = m_Model.GetSkyGamma();
    rp.farDistance = camera.m_fFarPlane * 0.95f;
    rp.worldAmbient = pipeline && pipeline->GetAmbientLightCount() > 1 ? pipeline->GetAmbientLight().intensity : 0.0f;
    rp.one = 1.0f;
    rp.colorMod = SkyColorAt(m_Params, SkyDomeParameters::SkyColorMod);
    rp.bottomColor = SkyScale(SkyColorAt(m_Params, SkyDomeParameters::GlobBottomColor), GetDirectIntensity());
    const xyYCoeffs& c = m_Model.GetCoeffs();
    for (int i = 0; i < 4; ++i) {
        rp.coeffs[0][i] = c.x[i];
        rp.coeffs[1][i] = c.y[i];
        rp.coeffs[2][i] = c.Y[i];
    }
    rp.coeffs[3][0] = c.x[4];
    rp.coeffs[3][1] = c.y[4];
    rp.coeffs[3][2] = c.Y[4];
    rp.coeffs[3][3] = 0.0f;
    const Vector3 fog = GetSkyFogLerpParams();
    rp.skyFog[0] = fog.x;
    rp.skyFog[1] = fog.y;
    rp.skyFog[2] = fog.z;
    rp.heightTranslation = 0.0f;
    rp.staticSkyColorMap = staticMap;
}

RenderTarget* SkyDomeRenderer::GetSkyTexture() const
{
    const MaterialSystem* materials = GetMaterialSystem();
    return materials ? materials->FindRenderTarget(CStr("SkyDome")) : nullptr;
}

void SkyDomeRenderer::SetLensFlares(Material* material)
{
    if (!material) {
        delete m_pLensFlares;
        m_pLensFlares = nullptr;
    } else if (m_pLensFlares) {
        m_pLensFlares->SetMaterial(material);
    } else {
        m_pLensFlares = new SkyDomeLensFlares(this, material);
    }
}

int SkyDomeRenderer::GetSortValue(uint group, bool reset)
{
    if (reset)
        m_iSortCounter = 0;
    const int value = m_iSortCounter + int(group * 0x8000000u);
    ++m_iSortCounter;
    return value;
}

void SkyDomeRenderer::Render(Pipeline* pipeline, const CameraParams& camera, const ViewFrustum&, RenderType type)
{
    Material* material = GetMaterial();
    if (!material || !pipeline)
        return;
    SetMatSystemParams(camera, pipeline);
    m_iSortCounter = 1;
    const SkyDomeGeometry::Range& dome = m_pGeometry->GetFineSphere();
    if (m_pGeometry->IsBuilt()) {
        if (MeshItem* mesh = pipeline->BeginMesh(plat::gfx9::PT_TRIANGLELIST, int(GROUP_DOME * 0x8000000u),
                                                 material, 0, 0, nullptr)) {
            mesh->meshFlags |= SKYMESH_COLOR;
            mesh->userData = &m_RenderParams;
            mesh->indexBuffer = m_pGeometry->GetIndexBuffer();
            mesh->vertexBuffer = m_pGeometry->GetPosBuffer();
            mesh->vertexStride = 12;
            // The static sky colour map reads the dome's texture
            // coordinates from a second stream.
            if (m_RenderParams.staticSkyColorMap) {
                mesh->vertexBuffer2 = m_pGeometry->GetUVBuffer();
                mesh->vertexStride2 = 8;
            }
            mesh->baseVertex = int(dome.baseVertex);
            mesh->startIndex = int(dome.startIndex);
            mesh->vertexCount = int(dome.vertices);
            mesh->primitiveCount = int(dome.triangles);
            pipeline->InsertToAmbientSet(mesh);
        }
    }
    m_iSortCounter = 1;
    for (SkyDomePlanet* planet : m_PlanetObjects)
        planet->RenderPlanet(pipeline, camera, int(GROUP_PLANETS * 0x8000000u));
    const int layers = int(GROUP_LAYERS * 0x8000000u);
    if (m_pStars && m_Params.values[SkyDomeParameters::StarsOpacity] > 0.01f &&
        pipeline->GetRenderType() != RENDER_ENVMAP) {
        m_iSortCounter = 2;
        m_pStars->Render(pipeline, layers, layers + 1);
    }
    if (m_pStaticLayer)
        m_pStaticLayer->Render(pipeline, layers + m_iSortCounter++);
    if (m_pDynamicLayer)
        m_pDynamicLayer->Render(pipeline, layers + m_iSortCounter++);
    if (type != RENDER_ENVMAP) {
        m_iSortCounter = 1;
        for (uint i = 0; i < m_iLightnings; ++i)
            m_Lightnings[i]->Render(pipeline, int(GROUP_LIGHTNING * 0x8000000u));
    }
    if (m_pLensFlares && m_bLensFlares && type != RENDER_REFLECTION && type != RENDER_ENVMAP)
        m_pLensFlares->Render(pipeline, camera, m_pSun);
}

} // namespace qlr
