// The particle step: 10,000 live particles of a box emitter under gravity
// and air resistance (no wind, no collisions, no emission) moved by the
// module's step, against the same step written per particle over glm::vec3
// with the same draw of the shared generator.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include <glm/glm.hpp>
#include <xmmintrin.h>

#include "bench_common.h"
#include "math/qlr_random.h"
#include "particles/qlr_emitordef.h"
#include "particles/qlr_particleeffectinstance.h"
#include "particles/qlr_particlesim.h"
#include "particles/qlr_pemitor.h"

using namespace qlr;

namespace {

constexpr uint COUNT = 10000;
constexpr float STEP = 1.0f / 60.0f;

struct PeerParticle {
    glm::vec3 position, velocity;
    float invLifetime, age, gravity, air, rotationSpeed, angle;
};

struct Particles {
    EmitorDef def;
    PEmitor state{COUNT + 1};
    ParticleEffectInstance instance;
    Matrix43 transform{true};
    std::vector<PeerParticle> peer;

    Particles()
    {
        def.shapeType = 1;
        state.flags = EF_REPEAT;
        state.effectTime = 1.0f;
        state.size = 4.0f;
        state.ClearSlots();
        SetRandomState(1);
        for (uint i = 0; i < COUNT; ++i) {
            Particle& p = state.particles[i];
            PeerParticle q{};
            for (int k = 0; k < 3; ++k) {
                p.position[k] = q.position[k] = NextRandomUnit() * 100.0f;
                p.velocity[k] = q.velocity[k] = NextRandomUnit() * 50.0f - 25.0f;
            }
            p.invLifetime = q.invLifetime = 1e-6f;
            p.gravity = q.gravity = 0.5f + NextRandomUnit();
            p.airResistance = q.air = NextRandomUnit();
            p.rotationSpeed = q.rotationSpeed = 1.0f;
            p.angle = q.angle = 0.0f;
            state.ages[i] = q.age = 0.0f;
            peer.push_back(q);
        }
        state.head = 0;
        state.tail = COUNT;
        state.active = COUNT;
    }
    float Ours()
    {
        ParticleSim::StepInput in;
        in.transform = &transform;
        in.dt = STEP;
        AAB bounds(1e7f, 1e7f, 1e7f, -1e7f, -1e7f, -1e7f);
        ParticleSim::StepEmitor(in, def, instance, state, bounds);
        return bounds.max.z;
    }
    float Peer()
    {
        const float r = NextRandomUnit();
        benchmark::DoNotOptimize(r);
        const float g = -313.92f * STEP;
        const float h = state.size * 0.5f;
        glm::vec3 lo(1e7f), hi(-1e7f);
        for (PeerParticle& p : peer) {
            const float age = p.age + p.invLifetime * STEP;
            if (age > 1.0f)
                continue;
            p.velocity.z += p.gravity * g;
            p.position += p.velocity * STEP;
            p.velocity *= 1.0f / (1.0f + p.air * STEP);
            lo = glm::min(lo, p.position - h);
            hi = glm::max(hi, p.position + h);
            const float s = def.constants[0];
            p.angle += p.rotationSpeed * STEP * s;
            p.age = age;
        }
        return hi.z;
    }
};

Particles& Get()
{
    static Particles* particles = new Particles();
    return *particles;
}

void BM_ParticleStep_ours(benchmark::State& state)
{
    Particles& p = Get();
    for (auto _ : state)
        benchmark::DoNotOptimize(p.Ours());
    state.SetItemsProcessed(int64_t(state.iterations()) * COUNT);
}

void BM_ParticleStep_glm(benchmark::State& state)
{
    Particles& p = Get();
    for (auto _ : state)
        benchmark::DoNotOptimize(p.Peer());
    state.SetItemsProcessed(int64_t(state.iterations()) * COUNT);
}

} // namespace

BENCHMARK(BM_ParticleStep_ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParticleStep_glm)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    // Air resistance slows the sideways speeds toward zero over the many
    // steps of a run: both sides flush the tiny values rather than time
    // denormal arithmetic.
    _mm_setcsr(_mm_getcsr() | 0x8040);
    Get().Ours();
    if (Get().state.active != COUNT)
        std::abort();
    const std::vector<RatioPair> pairs = {
        {"Particle step, 10,000 particles, gravity and air resistance: module / glm::vec3 per particle",
         "BM_ParticleStep_ours", "BM_ParticleStep_glm", 0.7},
    };
    return RunRatioMain(argc, argv, "items_per_second", pairs);
}
