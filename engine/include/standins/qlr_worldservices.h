// Stand-ins for what the world and its entities ask of subsystems not built
// yet: the particle system, terrain blocks, post-process effects and the
// pipeline a world renders with.
// Each carries only what the world calls; the real subsystems replace them.
#pragma once
#include <cmath>
#include <string>
#include <vector>

#include "common/qlr_refcount.h"
#include "common/qlr_strings.h"
#include "core/qlr_item.h"
#include "math/qlr_matrix.h"
#include "math/qlr_viewfrustum.h"
#include "script/qlr_scriptvariable.h"

namespace qlr {

class Entity;
class BaseWorld;
class ILight;
class Terrain;

class Pipeline;
class ParticleParameterTextures;

// Stand-in: the process-wide particle system as a world uses it. The
// world's entity pass names the world simulated now and ends its step (both
// recorded). A render pass meets the current system, when one is set: it
// reserves a pipeline object for it and resets its batch count at the start
// of the frame, ends its simulation for the world after the entities and
// has it draw its particles before the pipeline draws; the system records
// these as "object <index>", "end" and "render" in order.
class QLR_API ParticleSystem {
public:
    static void SetCurrentWorld(BaseWorld* world) { s_pCurrentWorld = world; }
    static BaseWorld* GetCurrentWorld() { return s_pCurrentWorld; }
    static void EndSimulation(BaseWorld* world)
    {
        s_pLastEnded = world;
        ++s_iEndCount;
        if (s_pCurrent)
            s_pCurrent->calls.push_back("end");
    }
    static BaseWorld* GetLastEnded() { return s_pLastEnded; }
    static uint GetEndCount() { return s_iEndCount; }

    // The current system (null: none); the caller keeps it.
    static ParticleSystem* GetCurrent() { return s_pCurrent; }
    static void SetCurrent(ParticleSystem* system) { s_pCurrent = system; }

    // The pipeline object of this frame's particles (-1: the table was full).
    void SetPipelineObject(int index)
    {
        m_iPipelineObject = index;
        calls.push_back("object " + std::to_string(index));
    }
    int GetPipelineObject() const { return m_iPipelineObject; }
    void ResetBatches() { m_iBatches = 0; }
    uint GetNumBatches() const { return m_iBatches; }
    void SetNumBatches(uint count) { m_iBatches = count; }
    void RenderParticles(Pipeline* pipeline)
    {
        m_pLastPipeline = pipeline;
        calls.push_back("render");
    }
    Pipeline* GetLastPipeline() const { return m_pLastPipeline; }
    // The emitter parameter textures its batches' materials bind (null:
    // none); the caller keeps the table.
    ParticleParameterTextures* GetParameterTextures() const { return m_pParameterTextures; }
    void SetParameterTextures(ParticleParameterTextures* table) { m_pParameterTextures = table; }

    std::vector<std::string> calls;

private:
    static ParticleSystem* s_pCurrent;
    static BaseWorld* s_pCurrentWorld;
    static BaseWorld* s_pLastEnded;
    static uint s_iEndCount;
    int m_iPipelineObject = -1;
    uint m_iBatches = 0;
    Pipeline* m_pLastPipeline = nullptr;
    ParticleParameterTextures* m_pParameterTextures = nullptr;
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

// Stand-in: a post-process effect, a reference-counted item of type 7000;
// it makes a handle per material, is told before the frame is drawn and
// runs its pass with stage 0 first, 1 between and 2 last.
class QLR_API PostProcessEffect : public Item {
    QLR_TYPE_INFO(PostProcessEffect, Item, 7000)
public:
    virtual uint CreateInstance(Material*) { return 0; }
    virtual void ReleaseInstance(uint) {}
    virtual void PostProcess(uint stage, Pipeline*, uint camera, BaseWorld*, uint handle, Material*) = 0;
    // Called by the world's outermost pass of the camera while it files the
    // frame, before the frame is drawn and post-processed.
    virtual void BeforeRender(Pipeline*, uint /*camera*/, BaseWorld*, uint /*handle*/, Material*) {}
};

// Stand-in: the post-process manager's lookup by name (with a reference).
class QLR_API PostProcessLibrary {
public:
    virtual ~PostProcessLibrary() = default;
    virtual PostProcessEffect* FindOrCreate(CStr name) = 0;
    static PostProcessLibrary* m_pCurrent;
};

} // namespace qlr
