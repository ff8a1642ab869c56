// One frame of particles through the particle system module on the headless
// device: 10,000 live billboards in 40 emitters at spread depths and one
// depth-sorted streak emitter of 4,096, gathered (AddEffectToRender), sorted
// and written into the frame's vertex buffers as batches (RenderParticles),
// against the same records written and the streaks depth-sorted with GLM
// and std::sort into plain memory. Prints ours over the peer's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "bench_common.h"
#include "common/qlr_staticbuffer.h"
#include "common/qlr_stream.h"
#include "core/qlr_logseam.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialclass.h"
#include "materials/qlr_materialsystem.h"
#include "particles/qlr_emitortexturegraph.h"
#include "particles/qlr_particleeffect.h"
#include "particles/qlr_particleeffectinstance.h"
#include "particles/qlr_particlesystem.h"
#include "particles/qlr_pemitor.h"
#include "render/qlr_irenderer.h"
#include "script/qlr_scriptcontext.h"
#include "support/render_fixture.h"
#include "world/qlr_entity.h"
#include "world/qlr_pipeline.h"

using namespace qlr;

namespace {

constexpr uint EMITTERS = 40;
constexpr uint PER_EMITTER = 250;
constexpr uint SORTED = 4096;

// A particle material class that suits every particle usage.
class BenchParticleClass : public MaterialClass {
public:
    explicit BenchParticleClass(MaterialSystem* system) : MaterialClass(system) {}
    const char* GetName() const override { return "BenchParticle"; }
    bool HasType(CStr name) const override { return name.cstr() && std::strcmp(name.cstr(), GetName()) == 0; }
    bool IsCompatible(uint flags) const override { return (flags & 0x70u) != 0; }
    bool IsCompatible(const MaterialDescription& description) override
    {
        return (description.creationFlags & 0x70u) != 0;
    }
};

struct Frame {
    render_fixture::FakeEngine engine;
    StaticBuffer* pool = CreateStaticBuffer(1 << 22, SBF_THREADSAFE);
    IRenderer* renderer = nullptr;
    IMaterialSystem* system = nullptr;
    ScriptContext* script = nullptr;
    ParticleSystem* particles = nullptr;
    Pipeline* pipeline = nullptr;
    ParticleEffect* sprites = nullptr;
    ParticleEffect* streaks = nullptr;
    std::vector<Entity*> entities;
    std::vector<float> peerOut;
    std::vector<std::pair<float, uint>> peerKeys;

    Frame()
    {
        g_pStatic = pool;
        SetLogSeamSink([](int, const char*, void*) {}, nullptr);
        renderer = render_fixture::NewRenderer();
        system = new IMaterialSystem(renderer);
        system->SetCurrent();
        system->RegisterMaterialClass(new BenchParticleClass(system));
        Material* m = system->GetMaterial(CStr("fx/bench"));
        m->SetMaterialClass(system->FindMaterialClass(CStr("BenchParticle")));
        m->Finalize();
        script = new ScriptContext(pool);
        ScriptContext::m_pCurrent = script;
        particles = new ParticleSystem(renderer);
        particles->OnInsert(nullptr);
        particles->SetCurrent();
        PipelineDescription d;
        d.maxObjects = 16;
        d.maxMeshes = 256;
        d.maxMatrices = 16;
        pipeline = new Pipeline(renderer, d);

        sprites = Load("$EmitorDef \"b\"\nShader \"fx/bench\"\nMaxNum \"256\"\n");
        streaks = Load("$EmitorDef \"s\"\nShader \"fx/bench\"\nMaxNum \"4097\"\nSort \"1\"\n"
                       "PointSprites \"1\"\nStretchMultiplier \"2\"\n");
        uint seed = 7;
        auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return float(seed >> 8) / 16777216.0f;
        };
        for (uint e = 0; e <= EMITTERS; ++e) {
            const bool sorted = e == EMITTERS;
            const Vector3 at(200.0f + 300.0f * float(e % 10), 150.0f * float(e / 10), 0.0f);
            auto* entity = new Entity();
            Matrix43 matrix(true);
            matrix.m[3] = at;
            entity->ISetMatrix(matrix);
            auto* instance = static_cast<ParticleEffectInstance*>(entity->SetObject(sorted ? streaks : sprites, ""));
            if (!instance)
                std::abort();
            PEmitor& s = *instance->GetState(0);
            const uint count = sorted ? SORTED : PER_EMITTER;
            for (uint i = 0; i < count; ++i) {
                Particle& p = s.particles[i];
                p = Particle{};
                for (int a = 0; a < 3; ++a) {
                    p.position[a] = at[a] + 64.0f * next() - 32.0f;
                    p.velocity[a] = next() - 0.5f;
                }
                p.invLifetime = 0.5f;
                p.angle = next();
                p.birthPhase = next();
                s.ages[i] = next();
            }
            s.head = 0;
            s.tail = count;
            s.active = count;
            entities.push_back(entity);
        }
        peerOut.resize(EMITTERS * PER_EMITTER * 6 + SORTED * 8);
        peerKeys.reserve(SORTED);
        renderer->GetDXDevice()->BeginScene();
    }
    ParticleEffect* Load(const std::string& text)
    {
        auto* effect = new ParticleEffect();
        effect->SetName("bench.ptc");
        CBufferInputStream stream(text.data(), int(text.size()));
        if (!effect->Load(&stream))
            std::abort();
        return effect;
    }

    // Ours: a frame of the module, its batches filed into the pipeline.
    uint Ours()
    {
        pipeline->BeginFrame(nullptr, RENDER_NORMAL, 0, ViewFrustum());
        particles->OnBeginFrame();
        particles->BeginRender(pipeline);
        for (Entity* e : entities)
            particles->AddEffectToRender(pipeline, e, 0);
        particles->EndSimulation(nullptr);
        particles->RenderParticles(pipeline);
        return pipeline->GetNumMeshes();
    }
    // The particles the last frame's batches hold.
    uint Drawn()
    {
        uint n = 0;
        for (uint g = 0; g < Pipeline::MAX_SORT_NUM; ++g) {
            const PipelineSet& set = pipeline->GetAmbientSet(g);
            for (uint i = 0; i < set.entries.Count(); ++i) {
                const MeshItem* mesh = set.entries[i].mesh;
                uint instances = 0;
                std::memcpy(&instances, &mesh->firstMatrix, sizeof instances);
                n += mesh->primitiveType == 1 ? uint(mesh->primitiveCount) : instances;
            }
        }
        return n;
    }

    // The peer: the same records with GLM, the streaks sorted far to near
    // with std::sort.
    float* Peer()
    {
        const ParticleSystem::BillboardSort sort = ParticleSystem::MakeBillboardSort(pipeline);
        const glm::vec4 row(sort.depth.x, sort.depth.y, sort.depth.z, sort.depth.w);
        float* out = peerOut.data();
        for (uint e = 0; e < EMITTERS; ++e) {
            const PEmitor& s = *static_cast<ParticleEffectInstance*>(entities[e]->GetInstance())->GetState(0);
            // The rings do not wrap here: one straight run each.
            for (uint i = s.head; i < s.tail; ++i) {
                if (s.ages[i] < 0.0f)
                    continue;
                const Particle& p = s.particles[i];
                const glm::vec3 position(p.position[0], p.position[1], p.position[2]);
                out[0] = position.x;
                out[1] = position.y;
                out[2] = position.z;
                out[3] = p.birthPhase;
                out[4] = s.ages[i];
                out[5] = p.angle;
                out += 6;
            }
        }
        const PEmitor& s = *static_cast<ParticleEffectInstance*>(entities[EMITTERS]->GetInstance())->GetState(0);
        peerKeys.clear();
        for (uint i = s.head; i < s.tail; ++i)
            if (s.ages[i] >= 0.0f) {
                const Particle& p = s.particles[i];
                peerKeys.emplace_back(glm::dot(glm::vec4(p.position[0], p.position[1], p.position[2], 1.0f), row),
                                      i);
            }
        std::sort(peerKeys.begin(), peerKeys.end(),
                  [](const std::pair<float, uint>& a, const std::pair<float, uint>& b) {
                      return a.first > b.first;
                  });
        for (const auto& k : peerKeys) {
            const Particle& p = s.particles[k.second];
            const glm::vec3 position(p.position[0], p.position[1], p.position[2]);
            const glm::vec3 velocity(p.velocity[0], p.velocity[1], p.velocity[2]);
            out[0] = position.x;
            out[1] = position.y;
            out[2] = position.z;
            out[3] = p.birthPhase;
            out[4] = s.ages[k.second];
            out[5] = velocity.x;
            out[6] = velocity.y;
            out[7] = velocity.z;
            out += 8;
        }
        return out;
    }
};

Frame& GetFrame()
{
    static Frame* frame = new Frame();
    return *frame;
}

void BM_ParticleFrame_ours(benchmark::State& state)
{
    Frame& f = GetFrame();
    uint batches = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(batches = f.Ours());
    state.counters["batches"] = batches;
    state.SetItemsProcessed(int64_t(state.iterations()) * (EMITTERS * PER_EMITTER + SORTED));
}

void BM_ParticleFrame_glm(benchmark::State& state)
{
    Frame& f = GetFrame();
    for (auto _ : state)
        benchmark::DoNotOptimize(f.Peer());
    state.SetItemsProcessed(int64_t(state.iterations()) * (EMITTERS * PER_EMITTER + SORTED));
}

} // namespace

BENCHMARK(BM_ParticleFrame_ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParticleFrame_glm)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    KeepFreedMemory();
    // Both sides write everything: every particle is drawn.
    GetFrame().Ours();
    if (GetFrame().Drawn() != EMITTERS * PER_EMITTER + SORTED)
        std::abort();
    const std::vector<RatioPair> pairs = {
        {"Particle frame, 10,000 billboards in 40 emitters + 4,096 sorted streaks: module / GLM and std::sort",
         "BM_ParticleFrame_ours", "BM_ParticleFrame_glm", 1.0},
    };
    return RunRatioMain(argc, argv, "items_per_second", pairs);
}
