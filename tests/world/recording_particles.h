// The particle system module noting how the world drives it: "object <id>"
// when a render pass begins, "end" when a simulation ends and "render" when
// the particles are drawn, with the serials of the worlds it was handed
// last, what the last pipeline it drew with was made for (its object count
// and target width) and the count of ended simulations. It is made current for its life.
#pragma once

#include <string>
#include <vector>

#include "particles/qlr_particlesystem.h"
#include "support/identity.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_pipeline.h"

namespace recording_particles {

class RecordingParticles : public qlr::ParticleSystem {
public:
    RecordingParticles() { qlr::ParticleSystemBase::SetCurrent(this); }
    ~RecordingParticles() override { qlr::ParticleSystemBase::SetCurrent(nullptr); }

    void BeginSimulation(qlr::BaseWorld* world) override
    {
        lastBegun = identity::SerialOf(world);
        ParticleSystem::BeginSimulation(world);
    }
    void EndSimulation(qlr::BaseWorld* world) override
    {
        lastEnded = identity::SerialOf(world);
        ++ended;
        calls.push_back("end");
        ParticleSystem::EndSimulation(world);
    }
    void BeginRender(qlr::Pipeline* pipeline) override
    {
        ParticleSystem::BeginRender(pipeline);
        calls.push_back("object " + std::to_string(GetObjectId()));
    }
    void RenderParticles(qlr::Pipeline* pipeline) override
    {
        lastPipelineObjects = pipeline ? int(pipeline->GetMaxObjects()) : -1;
        lastPipelineWidth = pipeline ? pipeline->GetTargetWidth() : -1.0f;
        calls.push_back("render");
        ParticleSystem::RenderParticles(pipeline);
    }

    std::vector<std::string> calls;
    unsigned lastBegun = 0;
    unsigned lastEnded = 0;
    int lastPipelineObjects = -1;
    float lastPipelineWidth = -1.0f;
    unsigned ended = 0;
};

} // namespace recording_particles
