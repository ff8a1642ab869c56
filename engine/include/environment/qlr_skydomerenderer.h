// The world's sky. It turns the current sky preset at a time of day and a
// weather coefficient into one current parameter record, evaluates the
// daylight colour model from it, and answers the world and the game with
// the scene's light (direct, ambient, specular), the fog colours and fog
// ranges; it owns and draws the dome, the sun and the other planets and
// the lightnings of a storm, and sends thunder to its sky event handler.
//
// The world manager makes it by the class name "SkyDomeRenderer" (the
// environment folder enters the factory); the game calls Update once a
// frame with its time step in milliseconds, the world's sky-box step calls
// Render. It owns the static and dynamic cloud layers (no night layer is
// made), the star field and, once given a lens flare material, its lens
// flares.
#pragma once
#include "common/qlr_containers.h"
#include "common/qlr_strings.h"
#include "environment/qlr_skycolormodel.h"
#include "environment/qlr_skydomerenderparams.h"
#include "environment/qlr_skylightningdesc.h"
#include "world/qlr_skyplanetlist.h"
#include "world/qlr_worldrenderers.h"

namespace qlr {

class EventHandler;
class RenderTarget;
class SkyDomeGeometry;
class SkyDomeLayer_DynamicCloud;
class SkyDomeLayer_NightSky;
class SkyDomeLayer_StaticCloud;
class SkyDomeLensFlares;
class SkyDomeStars;
class SkyDomePlanet;
class SkyLightning;

class QLR_API SkyDomeRenderer : public SkyRenderer {
    QLR_TYPE_INFO(SkyDomeRenderer, SkyRenderer, TYPEID_SKYDOMERENDERER)
public:
    static constexpr uint MAX_LIGHTNINGS = 40;
    static constexpr uint NAME_LENGTH = 256;
    // Sort groups (times 0x8000000) of the dome, the planets, the stars and
    // layers, and the lightnings.
    static constexpr uint GROUP_DOME = 8;
    static constexpr uint GROUP_PLANETS = 9;
    static constexpr uint GROUP_LAYERS = 10;
    static constexpr uint GROUP_LIGHTNING = 15;
    // The mesh flags of the dome and of a lightning (the sky item kinds).
    static constexpr uint SKYMESH_COLOR = 0x20000;
    static constexpr uint SKYMESH_NIGHTSKY = 0x40000;
    static constexpr uint SKYMESH_STATICCLOUD = 0x80000;
    static constexpr uint SKYMESH_DYNCLOUD = 0x100000;
    static constexpr uint SKYMESH_STARS = 0x200000;
    static constexpr uint SKYMESH_STARGLOW = 0x400000;
    static constexpr uint SKYMESH_LIGHTNING = 0x800000;

    // The time of day, weather and blend towards a second preset last
    // applied.
    struct ActSetting {
        float time = 0.5f;
        float weather = 0.0f;
        float blend = 0.0f;
        char second[NAME_LENGTH] = {};
    };

    SkyDomeRenderer();
    // The renderer owns its planets, geometry and lightnings: no copies.
    SkyDomeRenderer(const SkyDomeRenderer&) = delete;
    SkyDomeRenderer& operator=(const SkyDomeRenderer&) = delete;
    ~SkyDomeRenderer() override;

    void Serialize(SerializeOutputAdapter&) override {}
    void Serialize(SerializeInputAdapter&) override {}

    // Presets, the turbidity curve, the geometry, the sun, and the
    // "default weather" preset at its start time.
    bool Load() override;
    void Render(Pipeline* pipeline, const CameraParams& camera, const ViewFrustum& frustum,
                RenderType type) override;
    void Update(float timeStep) override;

    // ---- presets
    void SetPreset(const AtmosphereSetting& preset, float time, float weather);
    void SetPreset(const AtmosphereSetting& presetA, const AtmosphereSetting& presetB, float time, float weatherA,
                   float weatherB, float blend);
    void SetPreset(const AtmosphereSetting& presetA, const AtmosphereSetting& presetB,
                   const AtmosphereSetting& presetC, float weightA, float weightB, float weightC, float time,
                   float weatherA, float weatherB, float weatherC);
    bool SetPreset(CStr name, bool withPlanets) override;
    void SetPreset(const AtmosphereSetting* preset, float time, float weather) override;
    void SetPreset(const AtmosphereSetting* presetA, const AtmosphereSetting* presetB, float time, float weatherA,
                   float weatherB, float blend) override;
    void SetPreset(const AtmosphereSetting* presetA, const AtmosphereSetting* presetB,
                   const AtmosphereSetting* presetC, float weightA, float weightB, float weightC, float time,
                   float weatherA, float weatherB, float weatherC) override;
    void OnPresetsChange(float time, float weather, float blend, const AtmosphereSetting* second,
                         bool switchAtEnd) override;
    void OnPresetsChange() override;
    void SetPresetPlanets(const AtmosphereSetting& preset);
    void ReloadPresetPlanets() override;

    // ---- planets
    SkyDomePlanet* AddPlanet(Material* material, bool isSun);
    void DeletePlanet(SkyDomePlanet** planet);
    bool SetPlanetPosition(uint index, float azimuth, float zenith);
    void SetUserPlanets(bool user) { m_Planets.SetUserPositions(user); }
    void GetSunAngles(float& azimuth, float& zenith) const;
    void SetSunAngles(float azimuth, float zenith);
    uint GetPlanetCount() const { return m_PlanetObjects.Count(); }
    SkyDomePlanet* GetPlanet(uint i) const { return i < m_PlanetObjects.Count() ? m_PlanetObjects[i] : nullptr; }
    SkyDomePlanet* GetPlanetSun() { return m_pSun; }
    const SkyDomePlanet* GetPlanetSun() const { return m_pSun; }
    const SkyPlanetList& GetPlanetList() const { return m_Planets; }

    // The scripts' planets: the planet list's user positions.
    bool UsesOwnPlanets() const override { return m_Planets.HasUserPositions(); }
    void SetUseOwnPlanets(bool own) override { SetUserPlanets(own); }
    uint GetNumPlanets() const override { return m_Planets.Count(); }
    void SetPlanet(uint planet, float azimuth, float zenith) override { SetPlanetPosition(planet, azimuth, zenith); }

    // ---- switches and settings
    void EnableFog() { m_bFogEnabled = true; }
    // Fog off: the sky fog falls back to start .. end; (-1, -1) derives
    // them from the world's box. A start or end that is no number is
    // ignored.
    void DisableFog(float start, float end);
    void SetFogParams(float start, float end, float density);
    bool IsFogEnabled() const { return m_bFogEnabled; }
    void EnableUpdate() { m_Model.EnableUpdate(); }
    void DisableUpdate() { m_Model.DisableUpdate(); }
    void SetTurbidity(float turbidity);
    float GetTurbidity() const { return m_Params.values[SkyDomeParameters::Turbidity]; }
    float GetTurbidity01() const { return SkyColorModel::GetTurbidity01(GetTurbidity()); }
    float GetTurbidityIntensity() { return m_Model.GetTurbidityIntensity(GetTurbidity()); }
    void SetSkyEventHandler(EventHandler* handler) { m_pEventHandler = handler; }
    EventHandler* GetSkyEventHandler() const { return m_pEventHandler; }
    // Passes the event to the sky event handler, if one is set.
    void HandleEvent(const Event& event);

    // ---- lens flares
    void EnableLensFlares(bool enable) { m_bLensFlares = enable; }
    bool AreLensFlaresEnabled() const { return m_bLensFlares; }
    // With a material: makes the lens flares or gives them the material;
    // with none: destroys them.
    void SetLensFlares(Material* material);
    SkyDomeLensFlares* GetLensFlares() const { return m_pLensFlares; }

    // ---- lightning
    void AddLightning(const SkyLightningDesc& desc);
    uint GetLightningCount() const { return m_iLightnings; }
    SkyLightning* GetLightning(uint i) const { return i < m_iLightnings ? m_Lightnings[i] : nullptr; }
    uint GetLightningCountInTexture() const;
    uint GetGlowsCountInTexture() const;
    const LightningLight& GetLightningLight() const override { return m_LightningLight; }

    // ---- colour utilities of the colour model (Get...Coef: the scattering
    // constants other materials read)
    using SkyRenderer::GetFogColor;
    void GetSunColor(Vector3& out) const { m_Model.GetSunColor(out); }
    void GetFogColor(float gamma, float theta, float luminance, float desaturation, Vector3& out) const
    {
        m_Model.GetFogColor(gamma, theta, luminance, desaturation, out);
    }
    Vector3 GetReyleighCoef() const { return m_Model.GetReyleighCoef(); }
    Vector3 GetReyleighDashCoef() const { return m_Model.GetReyleighDashCoef(); }
    Vector3 GetMieCoef() const { return m_Model.GetMieCoef(); }
    Vector3 GetMieDashCoef() const { return m_Model.GetMieDashCoef(); }
    float GetEccCoef() const { return m_Model.GetEccCoef(); }
    float GetInscatterCoef() const { return m_Model.GetInscatterCoef(); }

    // ---- light and fog
    FColor GetAmbientColor() override;
    float GetAmbientIntensity() const override;
    float GetDirectIntensity() const override;
    float GetDirectIntensityNoLightning() const override;
    FColor GetFinalAmbientColor() override;
    FColor GetFinalDiffuseColor() override;
    FColor GetFinalSpecularColor() override;
    FColor GetDiffuseColor() const;
    float GetAmbientIntensityNoLightning() const;
    float GetSpecularIntensity() const override;
    float GetHDRMul() const;
    FColor GetFinalOverallColor();
    FColor GetFinalOverallColorNoLightning(float factor) const;
    void GetFogColors(FColor& back, FColor& front) const;
    const Vector4& GetFogLERPParams() const { return m_FogLerp; }
    const Vector4& GetFogLERPParams2() const { return m_FogLerp2; }
    Vector3 GetSkyFogLerpParams() const;
    // Fills the render parameters for the camera and pipeline.
    void SetMatSystemParams(const CameraParams& camera, Pipeline* pipeline);

    // What the world reads.
    const Vector3& GetSunDirection() const override { return m_SunDirection; }
    const Vector3& GetSkyLightDirection() const override { return m_LightDirection; }
    float GetSkyLightIntensity() const override { return GetDirectIntensityNoLightning(); }
    FColor GetFogFrontColor() override { return m_FogFront; }
    FColor GetFogBackColor() override { return m_FogBack; }
    float GetFogLinearScale() const override { return m_FogLerp.x; }
    float GetFogLinearOffset() const override { return m_FogLerp.y; }
    // The fog distance the world's pass may clip at: the first fog vector's
    // w, which nothing writes (its z is the density, no distance).
    float GetFogValue() const override { return m_FogLerp.w; }
    float GetFogFallOff() const override { return m_FogLerp2.x; }
    float GetFogDensity() const override { return m_FogLerp2.y; }
    float GetFogBias() const override { return m_FogLerp2.z; }
    // The water's tint and its intensity.
    const FColor& GetColor() const override { return m_WaterColor; }
    float GetColorScale() const override { return m_Params.values[SkyDomeParameters::OceanIntensity]; }

    // ---- accessors
    const Vector3& GetLightDirection() const { return m_LightDirection; }
    float GetSkyRadius() const { return m_fSkyRadius; }
    float GetSimTime() const { return m_fSimTime; }
    const char* GetPresetName() const { return m_PresetName.cstr(); }
    SkyDomeParameters& GetParams() { return m_Params; }
    const SkyDomeParameters& GetParams() const { return m_Params; }
    const SkyDomeLayerDynParams& GetCloudParams() const { return m_Clouds; }
    const SkyDomeRenderParams& GetRenderParams() const { return m_RenderParams; }
    const ActSetting& GetActSetting() const { return m_ActSetting; }
    SkyDomeGeometry* GetSkyGeometry() const { return m_pGeometry; }
    SkyDomeLayer_StaticCloud* GetStaticLayer() { return m_pStaticLayer; }
    const SkyDomeLayer_StaticCloud* GetStaticLayer() const { return m_pStaticLayer; }
    SkyDomeLayer_DynamicCloud* GetDynamicLayer() { return m_pDynamicLayer; }
    const SkyDomeLayer_DynamicCloud* GetDynamicLayer() const { return m_pDynamicLayer; }
    SkyDomeLayer_NightSky* GetNightLayer() { return m_pNightLayer; }
    const SkyDomeLayer_NightSky* GetNightLayer() const { return m_pNightLayer; }
    SkyDomeStars* GetStars() const { return m_pStars; }
    // The star observer's place (degrees) and time (year, month, day, hour,
    // minute, second, time-zone offset); nothing without real stars.
    void SetObserverPosition(float latitude, float longitude) override;
    void SetObserverTime(const uint time[7]) override;
    // The material system's cached render target named "SkyDome", or null.
    RenderTarget* GetSkyTexture() const;
    SkyColorModel& GetColorModel() { return m_Model; }
    const SkyColorModel& GetColorModel() const { return m_Model; }
    bool IsRecomputePending() const { return m_bRecompute; }
    // The sort counter plus group * 0x8000000, then the counter grows;
    // reset first sets it to 0.
    int GetSortValue(uint group, bool reset);

    // The colour model, the light parameters and the lightning light, then
    // the recompute flag is cleared.
    void Compute();

protected:
    void ComputeVertexColors();
    void ComputeLightParameter();
    void LightningIntensity();
    void SimulatePlanets(float time);
    void AdvanceLightnings(float dt);
    // The failed preset file, reported once.
    void ReportFailedPresets();
    // The evaluated cloud parameters handed to the dynamic cloud layer.
    void ApplyCloudParams();

private:
    EventHandler* m_pEventHandler = nullptr;
    SkyColorModel m_Model;
    Vector3 m_LightDirection = Vector3(0.0f, 0.0f, 1.0f);
    Vector3 m_SunDirection = Vector3(0.0f, 0.0f, 1.0f);
    SkyDomeParameters m_Params;
    SkyDomeLayerDynParams m_Clouds;
    Vector4 m_FogLerp = Vector4(0.0f, 0.0f, 0.0f, 0.0f);
    Vector4 m_FogLerp2 = Vector4(0.0f, 0.0f, 0.0f, 0.0f);
    FColor m_FogBack{0.0f, 0.0f, 0.0f, 0.0f};
    FColor m_FogFront{0.0f, 0.0f, 0.0f, 0.0f};
    int m_iSortCounter = 0;
    float m_fSimTime = 0.0f;
    bool m_bRecompute = false;
    BaseString<CStrTraits> m_PresetName;
    SkyPlanetList m_Planets;
    float m_fSkyRadius = 10000.0f;
    SkyDomePlanet* m_pSun = nullptr;
    Array<SkyDomePlanet*> m_PlanetObjects;
    SkyDomeGeometry* m_pGeometry = nullptr;
    SkyDomeLayer_StaticCloud* m_pStaticLayer = nullptr;
    SkyDomeLayer_NightSky* m_pNightLayer = nullptr;
    SkyDomeLayer_DynamicCloud* m_pDynamicLayer = nullptr;
    SkyDomeStars* m_pStars = nullptr;
    SkyDomeLensFlares* m_pLensFlares = nullptr;
    bool m_bLensFlares = true;
    uint m_iLightnings = 0;
    SkyLightning* m_Lightnings[MAX_LIGHTNINGS] = {};
    LightningLight m_LightningLight;
    bool m_bFogEnabled = true;
    float m_fFallbackFogStart = 92800.0f;
    float m_fFallbackFogEnd = 96000.0f;
    FColor m_AmbientMul{1.0f, 1.0f, 1.0f, 1.0f};
    FColor m_WaterColor{0.0f, 0.0f, 0.0f, 0.0f};
    SkyDomeRenderParams m_RenderParams;
    ActSetting m_ActSetting;
};

} // namespace qlr
