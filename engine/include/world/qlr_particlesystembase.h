// The particle system as the world drives it: the world's entity update
// names the world simulated now and ends its step; a render pass reserves
// the pipeline object of the frame's particles before it walks the world,
// names the world again, ends the simulation after the entities and has the
// system draw its particles before the pipeline draws. The particle
// materials read the emitter parameter textures through it. The particle
// subsystem's module (ParticleSystem) implements it and makes itself current
// when the engine inserts it; the world drives the current system only.
#pragma once

#include "core/qlr_module.h"

namespace qlr {

class BaseWorld;
class Pipeline;
class Texture;

class QLR_API ParticleSystemBase : public Module {
    QLR_TYPE_INFO(ParticleSystemBase, Module, MODULE_PARTICLESYSTEM)
public:
    using Module::SetCurrent;
    // The current system (null: none); the caller keeps it.
    static ParticleSystemBase* GetCurrent();
    static void SetCurrent(ParticleSystemBase* system);

    virtual void BeginSimulation(BaseWorld* world) = 0;
    virtual void EndSimulation(BaseWorld* world) = 0;
    virtual void BeginRender(Pipeline* pipeline) = 0;
    virtual void RenderParticles(Pipeline* pipeline) = 0;
    // The emitter parameter texture of a row id (null: none).
    virtual Texture* GetParamTexture(uint row) const = 0;
};

} // namespace qlr
