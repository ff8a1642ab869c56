// The renderers a world draws its sky and water surface through, and the
// callbacks its spatial queries report to.
#pragma once
#include "core/qlr_item.h"
#include "math/qlr_viewfrustum.h"
#include "world/qlr_fog.h"
#include "world/qlr_lightninglight.h"
#include "world/qlr_worldevents.h"

namespace qlr {

class AtmosphereSetting;
class CameraParams;
class Material;
class Entity;
class Texture;
struct WaterDecalDesc;
struct _WNode;

class QLR_API Renderable : public Item {
    QLR_TYPE_INFO(Renderable, Item, TYPEID_RENDERABLE)
public:
    Renderable() = default;
    Renderable(const Renderable&) = delete;
    Renderable& operator=(const Renderable&) = delete;
    // Unloads and releases the material.
    ~Renderable() override;

    // The new material gains a reference and is loaded; the old one is
    // unloaded and released.
    virtual void SetMaterial(Material* material);
    virtual bool Load() { return true; }
    virtual void Render(Pipeline* pipeline, const CameraParams& camera, const ViewFrustum& frustum,
                        RenderType type) = 0;

    bool IsVisibleInCamera(uint camera) const { return (m_iCameraMask >> (camera & 31)) & 1u; }
    uint SetCameraMask(uint mask)
    {
        const uint old = m_iCameraMask;
        m_iCameraMask = mask;
        return old;
    }
    uint GetCameraMask() const { return m_iCameraMask; }
    BaseWorld* GetWorld() const { return m_pWorld; }
    void SetWorld(BaseWorld* world) { m_pWorld = world; }
    Material* GetMaterial() const { return m_pMaterial; }

private:
    Material* m_pMaterial = nullptr;
    BaseWorld* m_pWorld = nullptr;
    uint m_iCameraMask = 0xFFFFFFFFu;
};

class QLR_API SkyRenderer : public Renderable {
    QLR_TYPE_INFO(SkyRenderer, Renderable, TYPEID_SKYRENDERER)
public:
    explicit SkyRenderer(Material* material) { SetMaterial(material); }

    virtual FColor GetFogColor() { return FColor{0.3f, 0.3f, 0.4f, 1.0f}; }
    virtual FColor GetAmbientColor() { return FColor{1.0f, 1.0f, 1.0f, 1.0f}; }
    virtual float GetAmbientIntensity() const { return 0.2f; }
    virtual float GetDirectIntensity() const { return 0.8f; }
    virtual float GetDirectIntensityNoLightning() const { return 0.8f; }
    virtual const Vector3& GetSunDirection() const = 0;
    virtual void Update(float) {}
    virtual void OnPresetsChange() {}

    // What the world, its manager, the pipeline and the script natives ask
    // of a sky dome (type id TYPEID_SKYDOMERENDERER); a plain sky answers
    // the defaults and ignores the rest.

    // A preset of the world manager applied at a time of day (fraction of
    // a day) and weather coefficient, blended towards a second preset.
    virtual void OnPresetsChange(float, float, float, const AtmosphereSetting*, bool) { OnPresetsChange(); }
    virtual void ReloadPresetPlanets() {}
    // The preset of that name among the world manager's presets; false
    // when there is none.
    virtual bool SetPreset(CStr, bool) { return false; }
    // One preset at a time and weather; two blended; three weighted.
    virtual void SetPreset(const AtmosphereSetting*, float, float) {}
    virtual void SetPreset(const AtmosphereSetting*, const AtmosphereSetting*, float, float, float, float) {}
    virtual void SetPreset(const AtmosphereSetting*, const AtmosphereSetting*, const AtmosphereSetting*, float, float,
                           float, float, float, float, float)
    {
    }

    // The planets the scripts place themselves (the two angles in radians)
    // and the star observer's position (latitude, longitude) and time
    // (year, month, day, hour, minute, second and the time offset).
    virtual bool UsesOwnPlanets() const { return false; }
    virtual void SetUseOwnPlanets(bool) {}
    virtual uint GetNumPlanets() const { return 0; }
    virtual void SetPlanet(uint, float, float) {}
    virtual void SetObserverPosition(float, float) {}
    virtual void SetObserverTime(const uint[7]) {}

    // The light and fog the sky hands the world each outermost pass.
    virtual FColor GetFinalAmbientColor()
    {
        const FColor c = GetAmbientColor();
        const float k = GetAmbientIntensity();
        return FColor{c.r * k, c.g * k, c.b * k, c.a * k};
    }
    virtual FColor GetFinalDiffuseColor()
    {
        const float k = GetDirectIntensity();
        return FColor{k, k, k, k};
    }
    virtual FColor GetFinalSpecularColor() { return GetFinalDiffuseColor(); }
    virtual const Vector3& GetSkyLightDirection() const { return GetSunDirection(); }
    virtual float GetSkyLightIntensity() const { return GetDirectIntensityNoLightning(); }
    // How strongly the sun's specular light shows.
    virtual float GetSpecularIntensity() const { return 1.0f; }
    virtual FColor GetFogFrontColor() { return GetFogColor(); }
    virtual FColor GetFogBackColor() { return GetFogColor(); }
    // The world fog's linear scale and offset, its value, and the height
    // fog's fall-off, density and bias.
    virtual float GetFogLinearScale() const { return 0.0f; }
    virtual float GetFogLinearOffset() const { return 0.0f; }
    virtual float GetFogValue() const { return -1.0f; }
    virtual float GetFogFallOff() const { return 0.000001f; }
    virtual float GetFogDensity() const { return 0.000001f; }
    virtual float GetFogBias() const { return 0.0f; }

    // What the water classes read: the sky's tint of the water, its scale,
    // and the lightning light.
    virtual const FColor& GetColor() const
    {
        static const FColor black{0.0f, 0.0f, 0.0f, 0.0f};
        return black;
    }
    virtual float GetColorScale() const { return 1.0f; }
    virtual const LightningLight& GetLightningLight() const
    {
        static const LightningLight dark;
        return dark;
    }
    // Flag 0x200000 marks a reflection pass.
    uint GetFlags() const { return m_iFlags; }
    void SetFlags(uint flags) { m_iFlags = flags; }

protected:
    SkyRenderer() = default;

private:
    uint m_iFlags = 0;
};

class QLR_API WaterSurfaceRenderer : public Renderable {
    QLR_TYPE_INFO(WaterSurfaceRenderer, Renderable, TYPEID_WATERSURFACERENDERER)
public:
    virtual void SetWaterLevel(float level) { m_fWaterLevel = level; }
    virtual float GetWaterDepthVisibility() const { return 32000.0f; }
    virtual Vector3 GetWaterSpeed() { return Vector3(0.0f, 0.0f, 0.0f); }
    virtual void Update(float dt) { m_dTickCount += dt; }
    // What the water classes read of an ocean (type 200003): the height map
    // of its wave simulation; none here.
    virtual Texture* GetHeightMap() const { return nullptr; }
    // A wake on the water for `lifetime` units of world time; only an ocean
    // keeps one.
    virtual void AddWaterDecal(const WaterDecalDesc&, float) {}

    float GetWaterLevel() const { return m_fWaterLevel; }
    bool IsEnabled() const { return m_bEnabled; }
    bool Enable(bool enable)
    {
        const bool old = m_bEnabled;
        m_bEnabled = enable;
        return old;
    }
    double GetTickCount() const { return m_dTickCount; }

private:
    float m_fWaterLevel = 0.0f;
    bool m_bEnabled = true;
    double m_dTickCount = 0.0;
};

// Receives the nodes and leaves a scene query visits; false ends the query.
class QLR_API SceneIterator {
public:
    virtual bool OnNode(_WNode*) { return true; }
    virtual bool OnLeaf(_WNode*) { return true; }
    virtual ~SceneIterator() = default;
};

// Receives the entities an entity query finds; false from OnEntity ends the
// query.
class QLR_API EntityIterator {
public:
    virtual bool FilterEntity(const Entity*) { return true; }
    virtual bool OnEntity(Entity*) = 0;
    virtual ~EntityIterator() = default;
};

} // namespace qlr
