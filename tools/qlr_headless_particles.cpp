#include "qlr_headless_scenes.h"

#include <string>

#include "particles/qlr_particleeffect.h"
#include "particles/qlr_particleeffectinstance.h"
#include "particles/qlr_particlesystem.h"
#include "resources/qlr_resourcemanager.h"
#include "shell/qlr_log.h"

using namespace qlr;

namespace headless {

namespace {

// The spray effect of the data folder ("particles/spray.ptc", three
// emitters: billboards, point sprites and streaks, in the materials of
// data/materials/particles.h) shown by an entity of the quay world: the
// engine's particle module, which the engine made current when it inserted
// it, gives each emitter its parameter rows; the world's render pass hands
// the entity to the module for a few frames; then the world plays, and the
// entity's script class "Spray" steps the effect in its frame event; once
// the entity lets go of its effect and the effect is released, the particle
// memory count is back where it was.
constexpr int QUAY_PARTICLE_FRAMES = 3;
constexpr int QUAY_SIM_FRAMES = 300;

} // namespace

int RunQuayParticles(WinEngine* engine, World* world, DefaultPipeline* pipeline)
{
    auto* particles = dynamic_cast<ParticleSystem*>(ParticleSystemBase::GetCurrent());
    Renderer* renderer = engine->GetRender();
    if (!particles || engine->GetParticleSystem() != particles || !renderer ||
        !particles->GetBuffer(ParticleSystem::BatchKind::Sprite, 0))
        return Fail("the engine's particle system");
    const int before = MemoryManager::GetUsage(MEMUSAGE_PARTICLES);
    VObjectResource* object = g_pResources ? g_pResources->GetVObject(CStr("particles/spray.ptc"), 0) : nullptr;
    auto* effect = object ? dynamic_cast<ParticleEffect*>(object) : nullptr;
    int result = 0;
    std::string rows;
    if (!effect || effect->GetNumEmitors() != 3)
        result = Fail("loading particles/spray.ptc");
    for (uint e = 0; result == 0 && e < effect->GetNumEmitors(); ++e) {
        const uint row = effect->GetEmitor(e)->rowId;
        if (row == EmitorTextureGraph::NO_ROW || !particles->GetParamTexture(row))
            result = Fail("the parameter rows of particles/spray.ptc");
        rows += (e ? ", " : "") + std::to_string(row);
    }
    // The spray entity of the script class "Spray", whose frame event steps
    // its effect.
    QuellarScriptContext* script = engine->GetScriptContext();
    Entity* entity = nullptr;
    int counted = 0;
    if (result == 0) {
        world->SetCurrent();
        script->CallFunction("CreateSpray");
        const Variable* global = script->GetVariable("spray");
        entity = global ? static_cast<Entity*>(global->value.p) : nullptr;
        if (!entity || entity->GetWorld() != world)
            result = Fail("creating the quay's spray entity");
    }
    if (result == 0) {
        Matrix43 placement(true);
        placement.m[3] = Vector3(160, 0, 40);
        entity->ISetMatrix(placement);
        entity->SetFlags(TFL_VISIBLE | TFL_ACTIVE);
        if (!entity->SetObject(effect, ""))
            result = Fail("showing particles/spray.ptc");
        entity->DirtyFlags(TFL_RELINK);
        entity->Update();
        counted = MemoryManager::GetUsage(MEMUSAGE_PARTICLES);
    }
    for (int frame = 0; result == 0 && frame < QUAY_PARTICLE_FRAMES; ++frame) {
        world->UpdateTimer(1.0 / 60.0, frame / 60.0);
        if (renderer->BeginScene() != 0) {
            result = Fail("beginning a frame of particles");
            break;
        }
        if (!world->Render(pipeline, 0))
            result = Fail("rendering the quay's particles");
        renderer->EndScene();
        renderer->Present();
        if (particles->GetObjectId() != -1)
            result = Fail("the particle module's pipeline object");
    }
    // The spray simulated as the world's update runs it: its script steps
    // the effect in the frame event, the step is queued as a job of
    // "JobManager2" while the module has the world, and settled when the
    // update ends; each frame drawn.
    uint settled = 0, live = 0;
    const uint batchesBefore = particles->GetNumBatches();
    const Variable* steps = script ? script->GetVariable("spray_steps") : nullptr;
    if (result == 0)
        entity->SetEventMask(EV_FRAME);
    for (int frame = 0; result == 0 && frame < QUAY_SIM_FRAMES; ++frame) {
        const int before = steps ? steps->value.i : 0;
        world->Play(1.0 / 60.0, (QUAY_PARTICLE_FRAMES + frame) / 60.0);
        const auto* instance = static_cast<const ParticleEffectInstance*>(entity->GetInstance());
        if (steps && steps->value.i == before + 1 && particles->GetNumPending() == 0 &&
            instance->GetJobState() == ParticleEffectInstance::JOB_IDLE)
            ++settled;
        world->SetCurrent();
        if (renderer->BeginScene() != 0) {
            result = Fail("beginning a frame of simulated particles");
            break;
        }
        if (!world->Render(pipeline, 0))
            result = Fail("rendering the quay's simulated particles");
        renderer->EndScene();
        renderer->Present();
    }
    if (result == 0) {
        const auto* instance = static_cast<const ParticleEffectInstance*>(entity->GetInstance());
        live = instance->GetTotalActiveParticles();
        const uint batches = particles->GetNumBatches() - batchesBefore;
        const bool ok = live > 0 && batches > 0 && settled == uint(QUAY_SIM_FRAMES);
        LogF(0, "quay particles: %d frames, %u live, %u batches, %u jobs settled%s", QUAY_SIM_FRAMES, live, batches,
             settled, ok ? ": ok" : "");
        if (!ok)
            result = Fail("simulating particles/spray.ptc");
    }
    // The entity stays in the world (which deletes it when it unloads)
    // without its effect.
    if (entity) {
        entity->SetEventMask(0);
        entity->SetObject(nullptr, nullptr);
    }
    if (object)
        object->Release(true);
    const int after = MemoryManager::GetUsage(MEMUSAGE_PARTICLES);
    if (result == 0) {
        LogF(0, "particles: particles/spray.ptc: 3 emitters, rows %s, Particles %d Kbytes, after unload %d%s",
             rows.c_str(), counted / 1024, (after - before) / 1024, after == before ? ": ok" : "");
        if (after != before || counted <= before)
            result = Fail("the particle memory count of particles/spray.ptc");
    }
    return result;
}

} // namespace headless
