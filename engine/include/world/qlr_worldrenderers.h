// The renderers a world draws its sky and water surface through, and the
// callbacks its spatial queries report to.
#pragma once
#include "core/qlr_item.h"
#include "math/qlr_viewfrustum.h"
#include "world/qlr_fog.h"
#include "world/qlr_worldevents.h"

namespace qlr {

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
