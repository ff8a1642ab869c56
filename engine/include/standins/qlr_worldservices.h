// Stand-ins for what the world and its entities ask of subsystems not built
// yet: the particle system, terrain blocks, post-process effects and the
// pipeline a world renders with.
// Each carries only what the world calls; the real subsystems replace them.
#pragma once
#include <cmath>
#include <vector>

#include "common/qlr_refcount.h"
#include "common/qlr_strings.h"
#include "math/qlr_matrix.h"
#include "math/qlr_viewfrustum.h"
#include "script/qlr_scriptvariable.h"

namespace qlr {

class Entity;
class BaseWorld;
class ILight;
class Terrain;

// Stand-in: the process-wide particle system as a world's entity pass uses
// it: the world simulated now and a record of the ended steps.
class QLR_API ParticleSystem {
public:
    static void SetCurrentWorld(BaseWorld* world) { s_pCurrentWorld = world; }
    static BaseWorld* GetCurrentWorld() { return s_pCurrentWorld; }
    static void EndSimulation(BaseWorld* world)
    {
        s_pLastEnded = world;
        ++s_iEndCount;
    }
    static BaseWorld* GetLastEnded() { return s_pLastEnded; }
    static uint GetEndCount() { return s_iEndCount; }

private:
    static BaseWorld* s_pCurrentWorld;
    static BaseWorld* s_pLastEnded;
    static uint s_iEndCount;
};

// Stand-in: a terrain block as the world's leaves hold it: its terrain and
// box, whether it is disabled, its static lights, its trace stamp and its
// dynamic-light marks (a light reaches the block when the block says so).
class QLR_API TerrainBlock {
public:
    TerrainBlock() = default;
    TerrainBlock(Terrain* terrain, const AAB& box) : m_pTerrain(terrain), m_Box(box) {}
    virtual ~TerrainBlock() = default;
    Terrain* GetTerrain() const { return m_pTerrain; }
    const AAB& GetBoundingBox() const { return m_Box; }
    bool IsDisabled() const { return m_bDisabled; }
    void SetDisabled(bool disabled) { m_bDisabled = disabled; }
    virtual void AddSLight(ILight* light) { m_SLights.push_back(light); }
    virtual void RemoveSLight(ILight* light)
    {
        for (size_t i = 0; i < m_SLights.size(); ++i)
            if (m_SLights[i] == light) {
                m_SLights.erase(m_SLights.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
    }
    // False when the block already carries the stamp.
    bool SetTraceCount(uint stamp)
    {
        if (m_iTraceCount == stamp)
            return false;
        m_iTraceCount = stamp;
        return true;
    }
    virtual bool MarkDynamicLight(ILight*, uint mask, uint frame)
    {
        m_iLightMask = (m_iLightFrame == frame) ? (m_iLightMask | mask) : mask;
        m_iLightFrame = frame;
        return m_bLit;
    }
    const std::vector<ILight*>& GetSLights() const { return m_SLights; }
    uint GetLightMask() const { return m_iLightMask; }
    void SetLit(bool lit) { m_bLit = lit; }
    // The frame the block was last handed to its terrain as visible.
    uint m_iVisibleFrame = 0;

private:
    Terrain* m_pTerrain = nullptr;
    AAB m_Box = AAB(0, 0, 0, 0, 0, 0);
    bool m_bDisabled = false;
    std::vector<ILight*> m_SLights;
    uint m_iTraceCount = 0;
    uint m_iLightMask = 0;
    uint m_iLightFrame = 0;
    bool m_bLit = true;
};

class Material;

class Pipeline;

// Stand-in: a post-process effect, reference counted; it makes a handle per
// material and runs its pass with stage 0 first, 1 between and 2 last.
class QLR_API PostProcessEffect : public RefCountObject {
public:
    QLR_MEMORY_OPERATORS
    virtual uint CreateInstance(Material*) { return 0; }
    virtual void ReleaseInstance(uint) {}
    virtual void PostProcess(uint stage, Pipeline*, uint camera, BaseWorld*, uint handle, Material*) = 0;
};

// Stand-in: the post-process manager's lookup by name (with a reference).
class QLR_API PostProcessLibrary {
public:
    virtual ~PostProcessLibrary() = default;
    virtual PostProcessEffect* FindOrCreate(CStr name) = 0;
    static PostProcessLibrary* m_pCurrent;
};

} // namespace qlr
