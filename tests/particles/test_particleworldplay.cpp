// A world's play step drives a scripted particle entity: the entity's
// script steps its effect in the frame event through the animation
// natives, the step is queued on the particle job thread while the world's
// update holds the particle module, and the update's end settles it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/qlr_staticbuffer.h"
#include "particle_fixture.h"
#include "particles/qlr_particlesystem.h"
#include "scriptapi/qlr_quellarscript.h"
#include "support/fs_fixture.h"
#include "world/qlr_entity.h"
#include "world/qlr_world.h"
#include "support/identity.h"

using namespace particle_fixture;

namespace {

// The root entity class with its event methods up to the frame event, and
// a class whose frame steps its effect by the frame's time slice.
const char kSprayScript[] =
    "class _entity\n{\n"
    " int EOnTouch(_entity other, int extra)\n {\n  return 0;\n }\n"
    " int EOnBit1(_entity other, int extra)\n {\n  return 0;\n }\n"
    " int EOnBit2(_entity other, int extra)\n {\n  return 0;\n }\n"
    " int EOnInit(_entity other, int extra)\n {\n  return 0;\n }\n"
    " int EOnExtra(_entity other, int extra)\n {\n  return 0;\n }\n"
    " int EOnNotVisible(_entity other, int extra)\n {\n  return 0;\n }\n"
    " int EOnFrame(_entity other, int extra)\n {\n  return 0;\n }\n"
    "}\n"
    "proto native void BumpFrame(_entity e, float t, int flags);\n"
    "int steps;\n"
    "float stepped;\n"
    "class Spray extends _entity\n{\n"
    " int EOnFrame(_entity other, int extra)\n {\n"
    "  BumpFrame(this, ftime, 0);\n  steps = steps + 1;\n  stepped = ftime;\n  return 0;\n }\n"
    "}\n"
    "Spray spray;\n"
    "void CreateSpray()\n{\n spray = new Spray;\n}\n";

class WorldPlayTest : public ParticleTest {
protected:
    void SetUp() override
    {
        ParticleTest::SetUp();
        savedStatic = g_pStatic;
        savedScript = ScriptContext::m_pCurrent;
        QuellarScriptContext::ResetAPIDeclared();
        pool = CreateStaticBuffer(1 << 20, 0);
        script = new QuellarScriptContext(pool);
        ASSERT_TRUE(script->IsInitialized());
        ScriptContext::m_pCurrent = script;
    }
    void TearDown() override
    {
        delete script;
        ScriptContext::m_pCurrent = savedScript;
        BaseWorld::m_pCurrent = nullptr;
        g_pStatic = savedStatic;
        // What the test made while the script's pool was the static one
        // goes before the pool.
        ParticleTest::TearDown();
        delete pool;
    }
    const Variable* Global(const char* name) const { return script->GetVariable(name); }

    StaticBuffer* savedStatic = nullptr;
    ScriptContext* savedScript = nullptr;
    StaticBuffer* pool = nullptr;
    QuellarScriptContext* script = nullptr;
};

} // namespace

TEST_F(WorldPlayTest, PlayStepsTheScriptedEntitysEffectAsASettledJob)
{
    JobEngine engine;
    std::filesystem::create_directories(root / "data/scripts");
    fsfix::Write(root / "data/scripts/spray.c", kSprayScript);
    {
        LogCapture log;
        ASSERT_TRUE(script->LoadScript("scripts/spray.c", true)) << ::testing::PrintToString(log.lines);
    }
    ParticleEffect* spray = LoadText("$EmitorDef \"a\"\nShader \"fx/spark\"\nMaxNum \"64\"\n");
    ASSERT_NE(spray, nullptr);
    // Flat cycle curves (the file gives none) and a point shape.
    EmitorDef* def = spray->GetEmitor(0);
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(def->samples[i], nullptr);
        def->constants[i] = 1.0f;
    }
    def->shapeType = 2;

    auto* world = new World();
    world->Create(CStr("worlds/play"), AAB(-1024, -1024, -256, 1024, 1024, 256), Vector3(256, 256, 256), 0xFFFFFF,
                  nullptr, 0, false);
    world->SetCurrent();
    {
        ParticleSystem particles(renderer);
        particles.SetCurrent();
        script->CallFunction("CreateSpray");
        auto* entity = static_cast<Entity*>(Global("spray")->value.p);
        ASSERT_NE(entity, nullptr);
        ASSERT_EQ(identity::SerialOf(entity->GetWorld()), identity::SerialOf(world));
        entity->SetFlags(TFL_ACTIVE);
        entity->SetEventMask(EV_FRAME);
        auto* instance = static_cast<ParticleEffectInstance*>(entity->SetObject(spray, ""));
        ASSERT_NE(instance, nullptr);
        // Sixty particles a second that live long, in a repeating cycle.
        PEmitor* state = instance->GetState(0);
        state->flags = EF_REPEAT | EF_NOAIRRESISTANCE | EF_NOROTATION;
        state->effectTime = 10.0f;
        state->lifetime = 100.0f;
        state->lifetimeRnd = 0.0f;
        state->birthRate = 600.0f;
        state->birthRateRnd = 0.0f;

        const double dt = 1.0 / 60.0;
        uint live = 0;
        for (int frame = 0; frame < 4; ++frame) {
            SCOPED_TRACE(frame);
            entity->ClearFlags(ParticleSystem::ENTITY_UPDATE_FLAG);
            world->Play(dt, frame * dt);
            // The script stepped the effect once, by the world's slice ...
            EXPECT_EQ(Global("steps")->value.i, frame + 1);
            EXPECT_FLOAT_EQ(Global("stepped")->value.f, float(dt));
            EXPECT_FLOAT_EQ(instance->GetElapsedTime(0), float((frame + 1) * dt));
            // ... as a job the update's end settled: nothing pending, the
            // instance idle and its entity marked for the update.
            EXPECT_EQ(particles.GetNumPending(), 0u);
            EXPECT_EQ(instance->GetJobState(), ParticleEffectInstance::JOB_IDLE);
            EXPECT_TRUE(entity->GetFlags() & ParticleSystem::ENTITY_UPDATE_FLAG);
            EXPECT_EQ(particles.GetCurrentWorld(), nullptr) << "the module lets go of the world";
            EXPECT_GE(instance->GetTotalActiveParticles(), live);
            live = instance->GetTotalActiveParticles();
        }
        EXPECT_GT(live, 0u);
        entity->SetEventMask(0);
        entity->SetObject(nullptr, nullptr);
        world->UnloadEntities();
        world->Cleanup();
    }
    world->Release();
}
