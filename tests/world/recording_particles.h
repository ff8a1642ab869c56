// The particle system module noting how the world drives it: "object <id>"
// when a render pass begins, "end" when a simulation ends and "render" when
// the particles are drawn, with the world and pipeline it was handed last
// and the count of ended simulations. It is made current for its life.
#pragma once

#include <string>
#include <vector>

#include "particles/qlr_particlesystem.h"
#include "world/qlr_pipeline.h"

namespace recording_particles {

class RecordingParticles : public qlr::ParticleSystem {
public:
    RecordingParticles() { qlr::ParticleSystemBase::SetCurrent(this); }
    ~RecordingParticles() override { qlr::ParticleSystemBase::SetCurrent(nullptr); }

    void BeginSimulation(qlr::BaseWorld* world) override
    {
        lastBegun = world;
        ParticleSystem::BeginSimulation(world);
    }
    void EndSimulation(qlr::BaseWorld* world) override
    {
        lastEnded = world;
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
        lastPipeline = pipeline;
        calls.push_back("render");
        ParticleSystem::RenderParticles(pipeline);
    }

    std::vector<std::string> calls;
    qlr::BaseWorld* lastBegun = nullptr;
    qlr::BaseWorld* lastEnded = nullptr;
    qlr::Pipeline* lastPipeline = nullptr;
    unsigned ended = 0;
};

} // namespace recording_particles
