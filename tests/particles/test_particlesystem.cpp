// The particle system module: its buffers and frame slots, the random
// directions, the settling of queued simulation jobs, the parameter pages'
// limit, and the drawing of effects whose rings a test fills: distance
// classes and coarse depths, sort keys, batches and their budgets, the
// records of each kind, sorted emitters, tiles, and the three particle
// classes drawing the batches on the headless device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "math/qlr_random.h"
#include "particle_fixture.h"
#include "particles/qlr_particlesystem.h"
#include "render/qlr_rendvertexbuffer.h"
#include "script/qlr_scriptcontext.h"
#include "world/plain_world.h"
#include "world/qlr_entity.h"
#include "world/qlr_pipeline.h"
#include "world/qlr_visibleentity.h"
#include "world/qlr_worldvisual.h"
#include "support/identity.h"

using namespace particle_fixture;
using namespace class_fixture;

namespace {

using Kind = ParticleSystem::BatchKind;

// One cell of coarse depth in world units.
constexpr float CELL = 96.0f;

// Whether a batch's record names the emitter definition: a key set in the
// definition is read in the one the record names; the key is put back
// after.
bool IsBatchOfEmitor(const MeshItem* batch, EmitorDef* def)
{
    const auto* named = dynamic_cast<const EmitorDef*>(static_cast<const ParticleBatchEmitor*>(batch->userData));
    if (!named || !def)
        return false;
    const uint kept = def->renderKey;
    def->renderKey = ~named->renderKey;
    const bool seen = named->renderKey == def->renderKey;
    def->renderKey = kept;
    return seen;
}

// The free rows of every page of a graph.
uint FreeGraphRows(const EmitorTextureGraph& graph)
{
    uint rows = 0;
    for (uint page = 0; page < graph.GetNumPages(); ++page)
        rows += graph.GetFreeSlots(page);
    return rows;
}

class ParticleDrawTest : public ParticleTest {
protected:
    void SetUp() override
    {
        ParticleTest::SetUp();
        // Entities keep their script members in a script context's memory.
        pool = CreateStaticBuffer(1 << 20, 0);
        script = new ScriptContext(pool);
        savedScript = ScriptContext::m_pCurrent;
        ScriptContext::m_pCurrent = script;
        particles = std::make_unique<ParticleSystem>(renderer);
        particles->OnInsert(nullptr);
        particles->SetCurrent();
        PipelineDescription d;
        d.maxObjects = 8;
        d.maxMeshes = 64;
        d.maxMatrices = 8;
        pipeline = std::make_unique<Pipeline>(renderer, d);
        // The camera at the origin looking along x.
        Matrix43 camera(true);
        plain.SetCamera(0, camera);
    }
    void TearDown() override
    {
        for (Entity* e : entities)
            delete e;
        entities.clear();
        ScriptContext::m_pCurrent = savedScript;
        delete script;
        delete pool;
        for (ParticleEffect* e : effects)
            e->Release();
        effects.clear();
        pipeline.reset();
        particles.reset();
        ParticleTest::TearDown();
    }

    // An entity showing the effect at the position, its instance's bounds a
    // point.
    ParticleEffectInstance* Place(ParticleEffect* effect, const Vector3& position)
    {
        auto* entity = new Entity();
        entities.push_back(entity);
        Matrix43 m(true);
        m.m[3] = position;
        entity->ISetMatrix(m);
        auto* instance = static_cast<ParticleEffectInstance*>(entity->SetObject(effect, ""));
        EXPECT_NE(instance, nullptr);
        instance->SetLocalBounds(AAB(0, 0, 0, 0, 0, 0));
        return instance;
    }
    // count live particles from slot 0, particle i at position (x0 + i, i, 0)
    // with velocity (1, 2, 3), age 0.5, angle i / 100 and birth phase 0.25.
    static void Live(PEmitor& s, uint count, float x0 = 0.0f)
    {
        s.ClearSlots();
        for (uint i = 0; i < count; ++i) {
            Particle& p = s.particles[i];
            p = Particle{};
            p.position[0] = x0 + float(i);
            p.position[1] = float(i);
            p.velocity[0] = 1.0f;
            p.velocity[1] = 2.0f;
            p.velocity[2] = 3.0f;
            p.invLifetime = 0.5f;
            p.angle = float(i) / 100.0f;
            p.birthPhase = 0.25f;
            s.ages[i] = 0.5f;
        }
        s.head = 0;
        s.tail = count;
        s.active = count;
    }
    ParticleEffect* Effect(const std::string& body, uint maxNum = 16, const char* material = "fx/spark")
    {
        return LoadText("$EmitorDef \"a\"\nShader \"" + std::string(material) + "\"\nMaxNum \"" +
                        std::to_string(maxNum) + "\"\n" + body);
    }
    // A render pass over the placed entities, each drawn as the world draws
    // a visible entity's object.
    void Pass()
    {
        pipeline->BeginFrame(&plain, RENDER_NORMAL, 0, ViewFrustum());
        particles->BeginRender(pipeline.get());
        for (Entity* e : entities) {
            TVisibleEntity visible;
            visible.entity = e;
            VisibleGroup group{0, 1, 0};
            WorldVisual::Of(e->GetInstance()->GetVObject())->RenderGroup(&visible, 0, &group, pipeline.get());
        }
        particles->EndSimulation(&plain);
        particles->RenderParticles(pipeline.get());
    }
    // The particle batches filed in the pass, in filing order.
    std::vector<MeshItem*> Batches()
    {
        std::vector<MeshItem*> out;
        for (uint g = 0; g < Pipeline::MAX_SORT_NUM; ++g)
            for (uint i = 0; i < pipeline->GetAmbientSet(g).entries.Count(); ++i)
                out.push_back(pipeline->GetAmbientSet(g).entries[i].mesh);
        return out;
    }
    static uint Instances(const MeshItem* mesh)
    {
        uint n = 0;
        std::memcpy(&n, &mesh->firstMatrix, sizeof n);
        return n;
    }
    // The floats a batch wrote into its buffer.
    static std::vector<float> Records(const MeshItem* mesh, uint floats)
    {
        VertexBuffer* vb = mesh->vertexBuffer;
        const uint start = mesh->primitiveType == 1 ? uint(mesh->baseVertex) * 20 : mesh->instanceStreamOffset;
        const uint stride = vb->GetStride();
        auto* data = static_cast<const uchar*>(vb->Lock(start / stride, floats * 4 / stride, 0));
        std::vector<float> out(floats);
        if (data)
            std::memcpy(out.data(), data, floats * 4);
        vb->Unlock();
        return out;
    }

    StaticBuffer* pool = nullptr;
    ScriptContext* script = nullptr;
    ScriptContext* savedScript = nullptr;
    PlainWorld plain;
    std::unique_ptr<ParticleSystem> particles;
    std::unique_ptr<Pipeline> pipeline;
    std::vector<Entity*> entities;
};

TEST_F(ParticleDrawTest, BuffersFrameSlotsAndTypes)
{
    const struct {
        Kind kind;
        uint elements, stride;
    } kinds[] = {{Kind::Point, 8193, 20}, {Kind::Sprite, 240024, 1}, {Kind::Streak, 256032, 1}};
    for (const auto& k : kinds)
        for (uint slot = 0; slot < ParticleSystem::FRAME_SLOTS; ++slot) {
            VertexBuffer* vb = particles->GetBuffer(k.kind, slot);
            ASSERT_NE(vb, nullptr);
            EXPECT_EQ(vb->GetNumVerts(), k.elements);
            EXPECT_EQ(vb->GetStride(), k.stride);
        }
    ASSERT_NE(render_fixture::BufferIdOf(particles->GetBuffer(Kind::Point, 0)), 0u);
    EXPECT_NE(render_fixture::BufferIdOf(particles->GetBuffer(Kind::Point, 0)),
              render_fixture::BufferIdOf(particles->GetBuffer(Kind::Point, 1)));
    EXPECT_EQ(particles->GetBuffer(Kind::Point, 3), nullptr);
    const uint slots[] = {1, 2, 0, 1};
    for (uint expected : slots) {
        particles->OnBeginFrame();
        EXPECT_EQ(particles->GetFrameSlot(), expected);
    }
    EXPECT_STREQ(particles->GetTypeName(), "ParticleSystem");
    EXPECT_EQ(particles->GetTypeID(), 100002u);
    EXPECT_TRUE(particles->HasType(100000));
    // The current system is this one: a world named through it is the one
    // this system simulates.
    ParticleSystemBase* current = ParticleSystemBase::GetCurrent();
    ASSERT_NE(current, nullptr);
    current->BeginSimulation(&plain);
    EXPECT_EQ(identity::SerialOf(particles->GetCurrentWorld()), identity::SerialOf(&plain));
    current->EndSimulation(&plain);
    // The current graph is the system's own: a row taken through it and
    // given back through the system's is counted in both.
    EmitorTextureGraph* graph = EmitorTextureGraph::GetCurrent();
    ASSERT_NE(graph, nullptr);
    const uint texels[EmitorTextureGraph::ROW_TEXELS] = {};
    const ushort row = graph->WriteRow(EmitorTextureGraph::NO_ROW, 0, texels);
    ASSERT_NE(row, EmitorTextureGraph::NO_ROW);
    const uint taken = FreeGraphRows(*graph);
    particles->GetTextureGraph().ReleaseRow(row);
    EXPECT_EQ(FreeGraphRows(*graph), taken + 1);
    particles.reset();
    EXPECT_EQ(ParticleSystemBase::GetCurrent(), nullptr);
    EXPECT_EQ(EmitorTextureGraph::GetCurrent(), nullptr);
}

TEST_F(ParticleDrawTest, RandomDirectionsDrawFromTheSharedGeneratorAndCycle)
{
    SetRandomState(1234);
    for (int i = 0; i < 3 * 256; ++i)
        NextRandom();
    const uint after = GetRandomState();
    SetRandomState(1234);
    ParticleSystem other(renderer);
    EXPECT_EQ(GetRandomState(), after);
    particles->SetCurrent();
    const Vector4 first = ParticleSystem::RandVector();
    std::vector<Vector4> seen = {first};
    for (uint i = 1; i < 256; ++i)
        seen.push_back(ParticleSystem::RandVector());
    const Vector4 again = ParticleSystem::RandVector();
    EXPECT_EQ(again.x, first.x);
    EXPECT_EQ(again.w, first.w);
    for (const Vector4& v : seen) {
        EXPECT_NEAR(v.x * v.x + v.y * v.y + v.z * v.z, 1.0f, 1e-4f);
        EXPECT_GE(v.w, 0.0f);
        EXPECT_LE(v.w, 1.0f);
    }
}

// EndSimulation settles the queued jobs: a settled instance's entity is
// marked for the update, an instance destroyed while queued is deleted
// there and not before.
TEST_F(ParticleDrawTest, EndSimulationSettlesQueuedInstances)
{
    ParticleEffect* effect = Effect("");
    ASSERT_NE(effect, nullptr);
    ParticleEffectInstance* kept = Place(effect, Vector3(0, 0, 0));
    Entity* keptEntity = entities.back();
    auto* doomed = static_cast<ParticleEffectInstance*>(effect->AllocInstance(nullptr, CStr()));
    particles->BeginSimulation(&plain);
    EXPECT_EQ(identity::SerialOf(particles->GetCurrentWorld()), identity::SerialOf(&plain));
    for (const ParticleSystem::PendingJob& job :
         {ParticleSystem::PendingJob{kept, keptEntity}, ParticleSystem::PendingJob{doomed, nullptr}}) {
        ASSERT_TRUE(
            job.instance->ChangeJobState(ParticleEffectInstance::JOB_IDLE, ParticleEffectInstance::JOB_QUEUED));
        particles->AddPendingJob(job.instance, job.entity);
    }
    keptEntity->ClearFlags(ParticleSystem::ENTITY_UPDATE_FLAG);
    const uint before = keptEntity->GetFlags();
    doomed->Destroy();
    EXPECT_EQ(doomed->GetJobState(), ParticleEffectInstance::JOB_DELETE); // still alive
    particles->EndSimulation(&plain);
    EXPECT_EQ(particles->GetNumPending(), 0u);
    EXPECT_EQ(particles->GetCurrentWorld(), nullptr);
    EXPECT_EQ(kept->GetJobState(), ParticleEffectInstance::JOB_IDLE);
    EXPECT_FALSE(before & ParticleSystem::ENTITY_UPDATE_FLAG);
    EXPECT_TRUE(keptEntity->GetFlags() & ParticleSystem::ENTITY_UPDATE_FLAG);
    // The sanitizer build reports the doomed instance if it was not deleted.
}

// Past the 255th page a row id could not name its page: the row is not
// written, the id stays none and the refusal is logged once.
TEST_F(ParticleDrawTest, ParameterPagesStopAt255)
{
    EmitorTextureGraph pages(nullptr);
    const uint texels[EmitorTextureGraph::ROW_TEXELS] = {};
    ushort last = 0;
    for (uint i = 0; i < EmitorTextureGraph::MAX_PAGES * EmitorTextureGraph::SLOTS_PER_PAGE; ++i)
        last = pages.WriteRow(EmitorTextureGraph::NO_ROW, 0, texels);
    EXPECT_EQ(last, (254 << 8) | 84);
    EXPECT_EQ(pages.GetNumPages(), 255u);
    const size_t logged = log.lines.size();
    EXPECT_EQ(pages.WriteRow(EmitorTextureGraph::NO_ROW, 0, texels), EmitorTextureGraph::NO_ROW);
    EXPECT_EQ(pages.WriteRow(EmitorTextureGraph::NO_ROW, 1, texels), EmitorTextureGraph::NO_ROW);
    EXPECT_EQ(log.lines.size(), logged + 1);
    EXPECT_EQ(pages.GetNumPages(), 255u);
    // A slot given back is taken again.
    pages.ReleaseRow(static_cast<ushort>((7 << 8) | 3));
    EXPECT_EQ(pages.WriteRow(EmitorTextureGraph::NO_ROW, 0, texels), (7 << 8) | 3);
}

// Distance class 4 draws up to coarse depth 1024; the depth is that of the
// box point nearest the camera in 96-unit cells; far behind the camera the
// depth term holds at its 13 bits.
TEST_F(ParticleDrawTest, DistanceClassesAndDepthKeys)
{
    ParticleEffect* near4 = Effect("LOD \"4\"\n");
    ParticleEffect* any = Effect("");
    ASSERT_TRUE(near4 && any);
    const struct {
        const char* name;
        ParticleEffect* effect;
        float x;
        bool drawn;
        uint depthTerm; // key >> 19
    } cases[] = {
        {"class 4 at 1024", near4, 1024 * CELL + 50, true, 2047 - 1024},
        {"class 4 at 1025", near4, 1025 * CELL + 1, false, 0},
        {"class 0 at 3000", any, 3000 * CELL, true, 0},
        {"just in front", any, 10, true, 2047},
        {"behind the camera", any, -100 * CELL, true, 2147},
        {"far behind the camera", any, -9000 * CELL, true, 8191},
    };
    // From the origin, and from a camera 1000 cells along (its own cell
    // taken off).
    for (const float eye : {0.0f, 1000 * CELL + 10})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (eye != 0.0f ? ", camera moved" : ""));
            Matrix43 camera(true);
            camera.m[3] = Vector3(eye, 0, 0);
            plain.SetCamera(0, camera);
            for (Entity* e : entities)
                delete e;
            entities.clear();
            Live(*Place(c.effect, Vector3(c.x + eye, 0, 0))->GetState(0), 3);
            pipeline->BeginFrame(&plain, RENDER_NORMAL, 0, ViewFrustum());
            particles->BeginRender(pipeline.get());
            particles->AddEffectToRender(pipeline.get(), entities[0], 0);
            const auto& list = particles->GetRenderList();
            ASSERT_EQ(list.Count(), c.drawn ? 1u : 0u);
            if (c.drawn) {
                EXPECT_EQ(list[0].key >> 19, c.depthTerm);
                EXPECT_EQ(list[0].key & 0x7FFFF, (15u << 15) | c.effect->GetEmitor(0)->rowId);
            }
        }
    // Emitters without live particles are not listed.
    for (Entity* e : entities)
        delete e;
    entities.clear();
    Place(any, Vector3(0, 0, 0));
    particles->BeginRender(pipeline.get());
    particles->AddEffectToRender(pipeline.get(), entities[0], 0);
    EXPECT_EQ(particles->GetRenderList().Count(), 0u);
}

// Emitters from 16 on keep their place below the depth bits: entries sort
// by depth whatever the emitter.
TEST_F(ParticleDrawTest, EmitterTwentyKeepsDepthOrder)
{
    std::string text;
    for (int i = 0; i < 21; ++i)
        text += "$EmitorDef \"e" + std::to_string(i) + "\"\nShader \"fx/spark\"\nMaxNum \"4\"\n";
    ParticleEffect* effect = LoadText(text);
    ASSERT_NE(effect, nullptr);
    ASSERT_EQ(effect->GetNumEmitors(), 21u);
    ParticleEffectInstance* nearer = Place(effect, Vector3(10 * CELL, 0, 0));
    ParticleEffectInstance* farther = Place(effect, Vector3(20 * CELL, 0, 0));
    Live(*nearer->GetState(20), 2);
    Live(*farther->GetState(20), 2);
    Live(*nearer->GetState(0), 2);
    Pass();
    const auto& list = particles->GetRenderList();
    ASSERT_EQ(list.Count(), 3u);
    // Near to far; at one depth the lower emitter index first.
    ASSERT_NE(identity::SerialOf(entities[0]), 0u);
    EXPECT_EQ(identity::SerialOf(list[0].entity), identity::SerialOf(entities[0]));
    EXPECT_EQ(list[0].emitter, 0u);
    EXPECT_EQ(identity::SerialOf(list[1].entity), identity::SerialOf(entities[0]));
    EXPECT_EQ(list[1].emitter, 20u);
    EXPECT_EQ(identity::SerialOf(list[2].entity), identity::SerialOf(entities[1]));
    EXPECT_EQ(list[2].key >> 19, 2047u - 20);
    EXPECT_EQ(list[2].key & 0x7FFFF, uint(effect->GetEmitor(20)->rowId));
}

// Runs of one definition at one depth share a batch; a per-instance size
// ends its batch; each batch's sort key and draw counts follow its kind.
TEST_F(ParticleDrawTest, BatchesShareDepthAndDefinition)
{
    ParticleEffect* effect = Effect("");
    ASSERT_NE(effect, nullptr);
    const uint key = ((2047u - 5) << 19) | (15u << 15) | effect->GetEmitor(0)->rowId;
    Live(*Place(effect, Vector3(5 * CELL, 0, 0))->GetState(0), 3);
    Live(*Place(effect, Vector3(5 * CELL + 10, 40, 0))->GetState(0), 4);
    Pass();
    std::vector<MeshItem*> batches = Batches();
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(Instances(batches[0]), 7u);
    EXPECT_EQ(batches[0]->vertexStride, 24);
    EXPECT_TRUE(IsBatchOfEmitor(batches[0], effect->GetEmitor(0)));
    EXPECT_EQ(batches[0]->sortKey,
              Pipeline::MakeSortKey(effect->GetEmitor(0)->material, static_cast<int>((key >> 3) & 0x1FFFF000u)));
    EXPECT_EQ(particles->GetObjectId(), -1);

    // Sized per instance, each closes its own batch.
    for (uint i = 0; i < 2; ++i)
        static_cast<ParticleEffectInstance*>(entities[i]->GetInstance())->SetSize(0, 9.0f);
    Pass();
    batches = Batches();
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_EQ(Instances(batches[0]) + Instances(batches[1]), 7u);

    // Another depth, another batch.
    static_cast<ParticleEffectInstance*>(entities[0]->GetInstance())->GetState(0)->rowId =
        effect->GetEmitor(0)->rowId;
    static_cast<ParticleEffectInstance*>(entities[1]->GetInstance())->GetState(0)->rowId =
        effect->GetEmitor(0)->rowId;
    Matrix43 m(true);
    m.m[3] = Vector3(9 * CELL, 0, 0);
    entities[1]->ISetMatrix(m);
    Pass();
    ASSERT_EQ(Batches().size(), 2u);
}

// Emitters without parameter rows share their key with every other such
// emitter at their depth: a batch still holds one definition only.
TEST_F(ParticleDrawTest, EmittersWithoutRowsKeepTheirOwnBatches)
{
    ParticleEffect* first = Effect("");
    ParticleEffect* second = Effect("PointSprites \"1\"\n", 16, "fx/dot");
    ASSERT_TRUE(first && second);
    for (ParticleEffect* e : {first, second}) {
        particles->GetTextureGraph().ReleaseRow(e->GetEmitor(0)->rowId);
        e->GetEmitor(0)->rowId = EmitorTextureGraph::NO_ROW;
        e->SetSortVersion(-1);
        Live(*Place(e, Vector3(5 * CELL, 0, 0))->GetState(0), 3);
    }
    Pass();
    const auto& list = particles->GetRenderList();
    ASSERT_EQ(list.Count(), 2u);
    EXPECT_EQ(list[0].key, list[1].key);
    const std::vector<MeshItem*> batches = Batches();
    ASSERT_EQ(batches.size(), 2u);
    // One batch of each definition.
    EXPECT_TRUE(
        (IsBatchOfEmitor(batches[0], first->GetEmitor(0)) && IsBatchOfEmitor(batches[1], second->GetEmitor(0))) ||
        (IsBatchOfEmitor(batches[0], second->GetEmitor(0)) && IsBatchOfEmitor(batches[1], first->GetEmitor(0))));
    EXPECT_NE(batches[0]->primitiveType, batches[1]->primitiveType);
}

// An entity that shows another object by the time the particles are drawn
// is left out of the frame.
TEST_F(ParticleDrawTest, EntitiesThatChangedTheirObjectAreLeftOut)
{
    ParticleEffect* effect = Effect("");
    ASSERT_NE(effect, nullptr);
    Live(*Place(effect, Vector3(5 * CELL, 0, 0))->GetState(0), 3);
    Live(*Place(effect, Vector3(6 * CELL, 0, 0))->GetState(0), 4);
    pipeline->BeginFrame(&plain, RENDER_NORMAL, 0, ViewFrustum());
    particles->BeginRender(pipeline.get());
    for (Entity* e : entities)
        particles->AddEffectToRender(pipeline.get(), e, 0);
    entities[0]->SetObject(nullptr, nullptr);
    particles->RenderParticles(pipeline.get());
    ASSERT_EQ(particles->GetRenderList().Count(), 1u);
    EXPECT_EQ(identity::SerialOf(particles->GetRenderList()[0].entity), identity::SerialOf(entities[1]));
    const std::vector<MeshItem*> batches = Batches();
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(Instances(batches[0]), 4u);
}

// The per-frame budget of billboards: the entry that passes it and the
// batch pending then are dropped; a batch closed before stays drawn; the
// last run is drawn even when it is larger than what the budget has left.
TEST_F(ParticleDrawTest, BillboardBudgetOfAFrame)
{
    ParticleEffect* effect = Effect("", 6001);
    ASSERT_NE(effect, nullptr);
    // Drawn near to far: 4000 near, 4000 in the middle, 2001 far: 10,001
    // in all.
    Live(*Place(effect, Vector3(10 * CELL, 0, 0))->GetState(0), 4000);
    Live(*Place(effect, Vector3(20 * CELL, 0, 0))->GetState(0), 4000);
    Live(*Place(effect, Vector3(30 * CELL, 0, 0))->GetState(0), 2001);
    Pass();
    std::vector<MeshItem*> batches = Batches();
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(Instances(batches[0]), 4000u);
    EXPECT_EQ(Records(batches[0], 1)[0], 0.0f);

    // 10,000 exactly are drawn.
    static_cast<ParticleEffectInstance*>(entities[2]->GetInstance())->GetState(0)->active = 2000;
    Pass();
    batches = Batches();
    ASSERT_EQ(batches.size(), 3u);

    // One emitter of 6,000 alone.
    for (uint i = 0; i < 2; ++i)
        static_cast<ParticleEffectInstance*>(entities[i]->GetInstance())->GetState(0)->ClearSlots();
    Live(*static_cast<ParticleEffectInstance*>(entities[2]->GetInstance())->GetState(0), 6000);
    Pass();
    batches = Batches();
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(Instances(batches[0]), 6000u);
    EXPECT_EQ(batches[0]->primitiveCount, 2);
}

// The records of each kind, as the batches hold them.
TEST_F(ParticleDrawTest, RecordsOfEachKind)
{
    ParticleEffect* sprite = Effect("");
    ParticleEffect* point = Effect("PointSprites \"1\"\n", 16, "fx/dot");
    ParticleEffect* streak = Effect("PointSprites \"1\"\nStretchMultiplier \"3\"\n", 16, "fx/trail");
    ASSERT_TRUE(sprite && point && streak);
    EXPECT_EQ(ParticleSystem::KindOf(point->GetEmitor(0)->flags), Kind::Point);
    EXPECT_EQ(ParticleSystem::KindOf(streak->GetEmitor(0)->flags), Kind::Streak);
    EXPECT_EQ(ParticleSystem::KindOf(sprite->GetEmitor(0)->flags), Kind::Sprite);
    for (ParticleEffect* e : {sprite, point, streak}) {
        PEmitor& s = *Place(e, Vector3(5 * CELL, 0, 0))->GetState(0);
        Live(s, 2, 100.0f);
        s.ages[1] = -1.0f; // dead in the middle
        s.particles[2] = s.particles[1];
        s.ages[2] = 0.75f;
        s.tail = 3;
    }
    Pass();
    std::vector<MeshItem*> batches = Batches();
    ASSERT_EQ(batches.size(), 3u);
    const struct {
        ushort stride, type;
        std::vector<float> records;
    } expected[] = {
        {24, 4, {100, 0, 0, 0.25f, 0.5f, 0.0f, 101, 1, 0, 0.25f, 0.75f, 0.01f}},
        {20, 1, {100, 0, 0, 0.25f, 0.5f, 101, 1, 0, 0.25f, 0.75f}},
        {32, 4, {100, 0, 0, 0.25f, 0.5f, 1, 2, 3, 101, 1, 0, 0.25f, 0.75f, 1, 2, 3}},
    };
    uint matched = 0;
    for (const MeshItem* b : batches)
        for (const auto& e : expected)
            if (b->vertexStride == e.stride) {
                ++matched;
                EXPECT_EQ(b->primitiveType, e.type);
                EXPECT_EQ(Records(b, uint(e.records.size())), e.records) << e.stride;
                if (e.stride == 20) {
                    EXPECT_EQ(b->primitiveCount, 2);
                    EXPECT_EQ(b->vertexCount, 2);
                } else {
                    EXPECT_EQ(Instances(b), 2u);
                }
            }
    EXPECT_EQ(matched, 3u);
}

// A sorted emitter writes far to near along the view's depth; the angle of
// a velocity-aligned billboard follows its velocity on the screen.
TEST_F(ParticleDrawTest, SortedEmittersAndVelocityAngles)
{
    ParticleEffect* effect = Effect("Sort \"1\"\n", 64);
    ASSERT_NE(effect, nullptr);
    ParticleEffectInstance* instance = Place(effect, Vector3(0, 0, 0));
    PEmitor& s = *instance->GetState(0);
    const float depths[] = {300, 120, 900, 5, 640, 641};
    Live(s, 6);
    for (uint i = 0; i < 6; ++i)
        s.particles[i].position[0] = depths[i];
    pipeline->BeginFrame(&plain, RENDER_NORMAL, 0, ViewFrustum());
    const ParticleSystem::BillboardSort sort = ParticleSystem::MakeBillboardSort(pipeline.get());
    std::vector<float> out(6 * 6);
    EXPECT_EQ(ParticleSystem::XRenderSprites(out.data(), instance, 0, sort), out.data() + 36);
    std::vector<float> written;
    for (uint i = 0; i < 6; ++i)
        written.push_back(out[i * 6]);
    EXPECT_EQ(written, (std::vector<float>{900, 641, 640, 300, 120, 5}));

    // Velocity angles: moving right on the screen is a quarter turn.
    effect->GetEmitor(0)->flags |= EF_VELANGLE;
    effect->GetEmitor(0)->flags &= ~EF_SORT;
    Live(s, 1);
    const Vector3 right(sort.right.x, sort.right.y, -sort.right.z);
    s.particles[0].velocity[0] = right.x;
    s.particles[0].velocity[1] = right.y;
    s.particles[0].velocity[2] = right.z;
    ParticleSystem::XRenderSprites(out.data(), instance, 0, sort);
    EXPECT_NEAR(std::fabs(out[5]), 1.5707963f, 1e-5f);
}

// Rings are written from head round to tail; a sorted emitter orders by
// the unsigned key, so depths behind the camera (negative) come first.
TEST_F(ParticleDrawTest, WrappedRingsAndUnsignedDepthKeys)
{
    ParticleEffect* plainFx = Effect("", 8);
    ParticleEffect* sortedFx = Effect("Sort \"1\"\n", 8);
    ASSERT_TRUE(plainFx && sortedFx);
    ParticleSystem::BillboardSort sort{};
    sort.depth = Vector4(1, 0, 0, 0);
    struct Case {
        ParticleEffect* fx;
        std::vector<float> order;
    };
    for (const Case& c : {Case{plainFx, {30, 40, 10, 20, -5}}, Case{sortedFx, {-5, 40, 30, 20, 10}}}) {
        ParticleEffect* fx = c.fx;
        ParticleEffectInstance* instance = Place(fx, Vector3(0, 0, 0));
        PEmitor& s = *instance->GetState(0);
        Live(s, 8);
        const float xs[8] = {10, 20, -5, 0, 0, 0, 30, 40};
        for (uint i = 0; i < 8; ++i)
            s.particles[i].position[0] = xs[i];
        s.head = 6;
        s.tail = 3;
        s.active = 5;
        std::vector<float> out(5 * 6, -1.0f);
        EXPECT_EQ(ParticleSystem::XRenderSprites(out.data(), instance, 0, sort), out.data() + 30);
        std::vector<float> order;
        for (uint i = 0; i < 5; ++i)
            order.push_back(out[i * 6]);
        EXPECT_EQ(order, c.order);
    }
}

// With RandFrame a particle's tile depends on its slot only; animated
// tiles follow the age and stop at the last with AnimOnce.
TEST_F(ParticleDrawTest, TilesOfBillboards)
{
    ParticleEffect* random = Effect("RandFrame \"1\"\n", 64, "fx/tiles");
    ParticleEffect* once = Effect("AnimOnce \"1\"\nAnimFPS \"10\"\n", 64, "fx/tiles");
    ASSERT_TRUE(random && once);
    ASSERT_EQ(random->GetEmitor(0)->tileCount, 8u);
    ParticleEffectInstance* instance = Place(random, Vector3(0, 0, 0));
    PEmitor& s = *instance->GetState(0);
    Live(s, 40);
    ParticleSystem::BillboardSort sort{};
    std::vector<float> first(40 * 6), later(40 * 6);
    ParticleSystem::XRenderSprites(first.data(), instance, 0, sort);
    for (uint i = 0; i < 40; ++i)
        s.ages[i] = 0.9f;
    ParticleSystem::XRenderSprites(later.data(), instance, 0, sort);
    std::vector<float> tiles;
    for (uint i = 0; i < 40; ++i) {
        EXPECT_EQ(first[i * 6 + 3], later[i * 6 + 3]) << i;
        const float tile = first[i * 6 + 3] - 0.25f;
        EXPECT_EQ(tile, std::floor(tile));
        EXPECT_LT(tile, 8.0f);
        tiles.push_back(tile);
    }
    std::sort(tiles.begin(), tiles.end());
    EXPECT_GT(std::unique(tiles.begin(), tiles.end()) - tiles.begin(), 3);

    // Age 0.5 at a lifetime of 2 s and 10 frames a second: tile 10, held
    // at 7.
    ParticleEffectInstance* animated = Place(once, Vector3(0, 0, 0));
    Live(*animated->GetState(0), 1);
    ParticleSystem::XRenderSprites(first.data(), animated, 0, sort);
    EXPECT_EQ(first[3], 7.25f);
    animated->GetState(0)->ages[0] = 0.1f; // 2 frames
    ParticleSystem::XRenderSprites(first.data(), animated, 0, sort);
    EXPECT_EQ(first[3], 2.25f);
}

// The three particle classes draw what the batches hold, reading the
// records from this frame slot's buffers and the emitter's parameter page.
TEST_F(ParticleDrawTest, TheThreeClassesDrawTheBatches)
{
    namespace g = plat::gfx9;
    ParticleEffect* sprite = Effect("");
    ParticleEffect* point = Effect("PointSprites \"1\"\n", 16, "fx/dot");
    ParticleEffect* streak = Effect("PointSprites \"1\"\nStretchMultiplier \"3\"\n", 16, "fx/trail");
    ASSERT_TRUE(sprite && point && streak);
    Live(*Place(sprite, Vector3(5 * CELL, 0, 0))->GetState(0), 5);
    Live(*Place(point, Vector3(6 * CELL, 0, 0))->GetState(0), 6);
    Live(*Place(streak, Vector3(7 * CELL, 0, 0))->GetState(0), 7);
    particles->OnBeginFrame();
    Pass();
    std::vector<MeshItem*> batches = Batches();
    ASSERT_EQ(batches.size(), 3u);
    uint drawn = 0;
    for (MeshItem* mesh : batches) {
        const auto* def = static_cast<const EmitorDef*>(static_cast<ParticleBatchEmitor*>(mesh->userData));
        MaterialClass* cls = mesh->material->GetMaterialClass();
        ModelContext* object = pipeline->GetObject(0);
        device()->ClearRecords();
        cls->OnSet(pipeline.get(), PASS_AMBIENT);
        cls->SetModel(pipeline.get(), PASS_AMBIENT, object);
        cls->BeginPass(pipeline.get(), PASS_AMBIENT, mesh->material, nullptr);
        cls->RenderPass(pipeline.get(), PASS_AMBIENT, mesh->material, mesh, nullptr);
        const auto shots = device()->GetSnapshots();
        ASSERT_FALSE(shots.empty()) << cls->GetName();
        const gfx::DrawSnapshot* s = shots.back();
        const Kind kind = ParticleSystem::KindOf(def->flags);
        const uint buffer = particles->GetBuffer(kind, 1)->GetD3DBuffer()->GetId();
        EXPECT_EQ(s->textures[g::PIXEL_SAMPLERS + 0], TextureId(particles->GetParamTexture(def->rowId)));
        if (kind == Kind::Point) {
            EXPECT_EQ(s->args[0], g::PT_POINTLIST);
            EXPECT_EQ(s->args[2], 6u);
            EXPECT_EQ(s->streams[0].buffer, buffer);
        } else {
            EXPECT_EQ(s->streams[1].buffer, buffer);
            EXPECT_EQ(s->streams[1].frequency, g::STREAMSOURCE_INSTANCEDATA | 1u);
            EXPECT_EQ(s->streams[0].frequency, g::STREAMSOURCE_INDEXEDDATA | (kind == Kind::Sprite ? 5u : 7u));
        }
        ++drawn;
    }
    EXPECT_EQ(drawn, 3u);
}

} // namespace
