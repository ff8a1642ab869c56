#include "standins/qlr_standinparticlesystem.h"

#include "core/qlr_modulemakers.h"
#include "core/qlr_shellmodulelog.h"
#include "standins/qlr_particleparametertextures.h"
#include "world/qlr_pipeline.h"

namespace qlr {

void StandInParticleSystem::EndSimulation(BaseWorld* world)
{
    m_pLastEnded = world;
    ++m_iEndCount;
    calls.push_back("end");
}

void StandInParticleSystem::BeginRender(Pipeline* pipeline)
{
    const uint object = pipeline->AllocObject();
    m_iPipelineObject = object == Pipeline::NO_SLOT ? -1 : static_cast<int>(object);
    calls.push_back("object " + std::to_string(m_iPipelineObject));
    m_iBatches = 0;
}

void StandInParticleSystem::RenderParticles(Pipeline* pipeline)
{
    m_pLastPipeline = pipeline;
    calls.push_back("render");
}

Texture* StandInParticleSystem::GetParamTexture(uint row) const
{
    return m_pParameterTextures ? m_pParameterTextures->Get(row) : nullptr;
}

namespace {

// The particle system the shell's module table makes.
[[maybe_unused]] const bool g_bChosen = SetModuleMaker(MODULE_PARTICLESYSTEM, []() -> Module* {
    RecordShellModuleCall("ParticleSystem");
    return new StandInParticleSystem();
});

} // namespace

} // namespace qlr
