// Stand-in: the particle system until the particle subsystem exists. It
// keeps the world simulated now, the world whose simulation ended last and
// how often one ended; when it is current, a render pass reserves a pipeline
// object for it (BeginRender) and has it draw (RenderParticles), which it
// records, with the end of a simulation, as "object <index>", "render" and
// "end" in order. Its emitter parameter textures are the table a test hands
// it. Chosen by its module maker (MODULE_PARTICLESYSTEM); the shell's module
// table makes it, but it is made current only by whoever sets it.
#pragma once

#include <string>
#include <vector>

#include "world/qlr_particlesystem.h"

namespace qlr {

class ParticleParameterTextures;

class QLR_API StandInParticleSystem : public ParticleSystem {
public:
    void BeginSimulation(BaseWorld* world) override { m_pCurrentWorld = world; }
    void EndSimulation(BaseWorld* world) override;
    // Takes a pipeline object (-1: the table was full) and starts the
    // frame's batches at 0.
    void BeginRender(Pipeline* pipeline) override;
    void RenderParticles(Pipeline* pipeline) override;
    Texture* GetParamTexture(uint row) const override;

    BaseWorld* GetCurrentWorld() const { return m_pCurrentWorld; }
    BaseWorld* GetLastEnded() const { return m_pLastEnded; }
    uint GetEndCount() const { return m_iEndCount; }
    int GetPipelineObject() const { return m_iPipelineObject; }
    uint GetNumBatches() const { return m_iBatches; }
    void SetNumBatches(uint count) { m_iBatches = count; }
    Pipeline* GetLastPipeline() const { return m_pLastPipeline; }
    // The table of emitter parameter textures (null: none); the caller
    // keeps it.
    ParticleParameterTextures* GetParameterTextures() const { return m_pParameterTextures; }
    void SetParameterTextures(ParticleParameterTextures* table) { m_pParameterTextures = table; }

    std::vector<std::string> calls;

private:
    BaseWorld* m_pCurrentWorld = nullptr;
    BaseWorld* m_pLastEnded = nullptr;
    uint m_iEndCount = 0;
    int m_iPipelineObject = -1;
    uint m_iBatches = 0;
    Pipeline* m_pLastPipeline = nullptr;
    ParticleParameterTextures* m_pParameterTextures = nullptr;
};

} // namespace qlr
