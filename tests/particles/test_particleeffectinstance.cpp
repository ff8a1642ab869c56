// Particle effect instances: parameters by index and for every emitter,
// the setters, the pooled states that a second instance takes without
// allocating, deferred deletion while a job is queued, and saves that
// restore byte for byte (dead slots and wrapped rings included) or, when
// the ring no longer fits the effect, restore empty at the right place.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/qlr_memory.h"
#include "particle_fixture.h"
#include "script/qlr_scriptvariable.h"
#include "world/qlr_emitorparm.h"

using namespace particle_fixture;

namespace {

class ParticleInstanceTest : public ParticleTest {
protected:
    void SetUp() override
    {
        ParticleTest::SetUp();
        effect = LoadText(Three(16));
        ASSERT_NE(effect, nullptr);
    }
    void TearDown() override
    {
        for (ParticleEffectInstance* i : instances)
            i->Destroy();
        instances.clear();
        ParticleTest::TearDown();
    }
    // Three emitters with a ring of the given size.
    static std::string Three(uint slots)
    {
        std::string t = "VelAffection \"0.25\"\n";
        for (const char* name : {"Smoke", "Fire", "Sparks"})
            t += std::string("$EmitorDef \"") + name + "\"\nShader \"fx/spark\"\nMaxNum \"" + std::to_string(slots) +
                 "\"\nBirthRate \"20\"\nEffectTime \"2\"\nConeAngle \"360 30 10\"\nAirResistance \"1\"\n"
                 "Repeat \"1\"\n";
        return t;
    }
    ParticleEffectInstance* New(ParticleEffect* of = nullptr)
    {
        auto* instance = static_cast<ParticleEffectInstance*>((of ? of : effect)->AllocInstance(nullptr, CStr()));
        instances.push_back(instance);
        return instance;
    }
    // The states the effect's emitters keep for their next instances.
    uint PooledStates() const
    {
        uint states = 0;
        for (uint e = 0; e < effect->GetNumEmitors(); ++e)
            for (const PEmitor* s = effect->GetEmitor(e)->freeStates; s; s = s->poolNext)
                ++states;
        return states;
    }
    static IVariable Float(float f)
    {
        IVariable v;
        v.SetFloat(f);
        return v;
    }

    ParticleEffect* effect = nullptr;
    std::vector<ParticleEffectInstance*> instances;
};

TEST_F(ParticleInstanceTest, Parameters)
{
    ParticleEffectInstance* in = New();
    EXPECT_EQ(in->GetTypeID(), 1005u);
    EXPECT_TRUE(in->HasType(1002));
    EXPECT_STREQ(in->GetTypeName(), "ParticleEffectInstance");
    EXPECT_TRUE(in->IsFlagSet(ParticleEffectInstance::VIF_PARTICLES));
    EXPECT_FLOAT_EQ(in->GetVelocityAffection(), 0.25f);
    EXPECT_TRUE(in->IsLooped());

    struct Case {
        const char* name;
        uint emitter, parm;
        std::function<IVariable()> value;
        bool result;
        std::function<void()> check;
    };
    float offset[3] = {0, 2, 0}, zero[3] = {0, 0, 0};
    const Case cases[] = {
        {"every emitter", ParticleEffectInstance::ALL_EMITORS, EP_BIRTH_RATE, [] { return Float(0); }, true,
         [&] {
             for (uint i = 0; i < 3; ++i)
                 EXPECT_EQ(in->GetBirthRate(i), 0.0f);
         }},
        {"index equal to the count", 3, EP_BIRTH_RATE, [] { return Float(5); }, false,
         [&] { EXPECT_EQ(in->GetBirthRate(2), 0.0f); }},
        {"current time below 0", 1, EP_CURRENT_TIME, [] { return Float(-5); }, true,
         [&] { EXPECT_EQ(in->GetElapsedTime(1), 0.0f); }},
        {"current time past the effect time", 1, EP_CURRENT_TIME, [] { return Float(9); }, true,
         [&] { EXPECT_EQ(in->GetElapsedTime(1), 2.0f); }},
        {"no air resistance", 0, EP_AIR_RESISTANCE, [] { return Float(0); }, true,
         [&] { EXPECT_TRUE(in->GetState(0)->flags & EF_NOAIRRESISTANCE); }},
        {"air resistance again", 0, EP_AIR_RESISTANCE_RND, [] { return Float(0.5f); }, true,
         [&] { EXPECT_FALSE(in->GetState(0)->flags & EF_NOAIRRESISTANCE); }},
        {"emit offset", 2, EP_EMITOFFSET, [&] { IVariable v; v.SetPtr(offset); return v; }, true,
         [&] {
             EXPECT_EQ(in->GetEmitOffset(2), Vector3(0, 2, 0));
             EXPECT_TRUE(in->GetState(2)->flags & EF_EMITOFFSET);
         }},
        {"emit offset back to zero", 2, EP_EMITOFFSET, [&] { IVariable v; v.SetPtr(zero); return v; }, true,
         [&] { EXPECT_FALSE(in->GetState(2)->flags & EF_EMITOFFSET); }},
        {"rotation in degrees", 0, EP_AVELOCITY, [] { return Float(90); }, true,
         [&] { EXPECT_NEAR(in->GetAngularVelocity(0), 1.5707964f, 1e-6f); }},
        {"flags by integer", 1, EP_SORT, [] { IVariable v; v.SetInt(1); return v; }, true,
         [&] { EXPECT_TRUE(in->GetSort(1)); }},
        {"repeat off", ParticleEffectInstance::ALL_EMITORS, EP_REPEAT, [] { IVariable v; v.SetInt(0); return v; },
         true, [&] { EXPECT_FALSE(in->IsLooped()); }},
        {"wind", 0, EP_WIND, [] { IVariable v; v.SetInt(1); return v; }, true, [&] { EXPECT_TRUE(in->GetWind(0)); }},
        {"spring", 0, EP_SPRING, [] { return Float(3); }, true, [&] { EXPECT_EQ(in->GetSpring(0), 3.0f); }},
        {"ignored parameter", 0, 20, [] { return Float(3); }, true, [] {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const IVariable v = c.value();
        EXPECT_EQ(in->SetParm(c.emitter, c.parm, &v), c.result);
        c.check();
    }

    // Read back, converted.
    float cone[3] = {};
    IVariable v;
    v.SetPtr(cone);
    ASSERT_TRUE(in->GetParm(0, EP_CONEANGLE, &v));
    EXPECT_NEAR(cone[0], 360.0f, 1e-3f);
    EXPECT_NEAR(cone[1], 15.0f, 1e-4f);
    EXPECT_NEAR(cone[2], 5.0f, 1e-4f);
    ASSERT_TRUE(in->GetParm(0, EP_AVELOCITY, &v));
    EXPECT_NEAR(v.f, 90.0f, 1e-4f);
    ASSERT_TRUE(in->GetParm(1, EP_SORT, &v));
    EXPECT_EQ(v.i, 1);
    v.SetInt(-7);
    ASSERT_TRUE(in->GetParm(1, EP_LIFETIME_BY_ANIM, &v));
    EXPECT_EQ(v.i, -7);
    EXPECT_FALSE(in->GetParm(ParticleEffectInstance::ALL_EMITORS, EP_SORT, &v));

    // The active count: the definition has none, the instance its live ones.
    FillRing(*in->GetState(1), 0, {0.5f, -1.0f, 0.25f});
    ASSERT_TRUE(in->GetParm(1, EP_ACTIVE_PARTICLES, &v));
    EXPECT_EQ(v.i, 2);
    ASSERT_TRUE(effect->GetParm(1, EP_ACTIVE_PARTICLES, &v));
    EXPECT_EQ(v.i, 0);
    EXPECT_EQ(in->GetTotalActiveParticles(), 2u);
    EXPECT_TRUE(in->HasActiveParticles());
    EXPECT_FALSE(effect->GetParm(3, EP_SORT, &v));

    // The setters; a size set per instance leaves shared batches.
    in->SetBirthRateRND(ParticleEffectInstance::ALL_EMITORS, 4);
    in->SetLifetime(2, 7);
    in->SetSize(1, 9);
    EXPECT_EQ(in->GetBirthRateRand(0), 4.0f);
    EXPECT_EQ(in->GetLifetime(2), 7.0f);
    EXPECT_EQ(in->GetState(1)->rowId, -1);
    EXPECT_EQ(in->GetState(0)->rowId, int(effect->GetEmitor(0)->rowId));
}

TEST_F(ParticleInstanceTest, SecondInstanceAllocatesNothing)
{
    const int before = MemoryManager::GetUsage(MEMUSAGE_PARTICLES);
    ParticleEffectInstance* first = New();
    const int withOne = MemoryManager::GetUsage(MEMUSAGE_PARTICLES);
    EXPECT_GT(withOne - before, int(3 * PEmitor::BytesFor(16)) - 1);
    const uint pooled = PooledStates();
    first->Destroy();
    instances.clear();
    EXPECT_EQ(MemoryManager::GetUsage(MEMUSAGE_PARTICLES), before + 3 * int(PEmitor::BytesFor(16)));
    EXPECT_EQ(PooledStates(), pooled + 3); // its states went back to the pools

    // The second takes them from the pools again.
    ParticleEffectInstance* second = New();
    EXPECT_EQ(MemoryManager::GetUsage(MEMUSAGE_PARTICLES), withOne);
    EXPECT_EQ(PooledStates(), pooled);
    EXPECT_EQ(second->GetTotalActiveParticles(), 0u);

    // An effect without emitters: its instance still gives back what it
    // counted.
    PtcWriter w;
    w.Header(0);
    ParticleEffect* none = LoadPtc(w, "particles/none.ptc");
    ASSERT_NE(none, nullptr);
    const int withNone = MemoryManager::GetUsage(MEMUSAGE_PARTICLES);
    none->AllocInstance(nullptr, CStr())->Destroy();
    EXPECT_EQ(MemoryManager::GetUsage(MEMUSAGE_PARTICLES), withNone);
}

TEST_F(ParticleInstanceTest, DestroyWhileQueuedWaitsForTheJob)
{
    ParticleEffectInstance* in = New();
    instances.clear();
    ASSERT_TRUE(in->ChangeJobState(ParticleEffectInstance::JOB_IDLE, ParticleEffectInstance::JOB_QUEUED));
    in->Destroy();
    EXPECT_EQ(in->GetJobState(), ParticleEffectInstance::JOB_DELETE);
    // What settling the job finds: the deletion asked for meanwhile.
    EXPECT_FALSE(in->ChangeJobState(ParticleEffectInstance::JOB_QUEUED, ParticleEffectInstance::JOB_IDLE));
    delete in;
}

TEST_F(ParticleInstanceTest, SavesRestoreByteForByte)
{
    ParticleEffectInstance* in = New();
    in->SetVelocity(Vector3(1, 2, 3));
    in->SetLocalBounds(AAB(-1, -2, -3, 4, 5, 6));
    // A wrapped ring with dead slots, an empty one, a plain one.
    FillRing(*in->GetState(0), 13, {0.1f, -1.0f, 0.3f, 0.4f, -1.0f, 0.6f});
    FillRing(*in->GetState(2), 2, {0.9f, 0.8f});
    in->GetState(2)->accumulator = 0.125f;
    in->GetState(2)->elapsed = 1.5f;
    in->SetSize(2, 5);
    const std::vector<uchar> save = SaveInstance(in);

    ParticleEffectInstance* back = New();
    ASSERT_TRUE(RestoreInstance(save, back));
    EXPECT_EQ(SaveInstance(back), save);
    EXPECT_EQ(back->GetActiveParticles(0), 4u);
    EXPECT_EQ(back->GetState(0)->head, 13u);
    EXPECT_EQ(back->GetState(0)->tail, 3u);
    EXPECT_EQ(back->GetState(0)->ages[14], -1.0f);
    EXPECT_EQ(back->GetState(0)->particles[15].angle, 15 * 16 + 7.0f);
    EXPECT_EQ(back->GetActiveParticles(2), 2u);
    EXPECT_EQ(back->GetSize(2), 5.0f);
    EXPECT_EQ(back->GetInstanceVelocity(), Vector3(1, 2, 3));
    // Not saved: the row id and the definition's angles stay.
    EXPECT_EQ(back->GetState(2)->rowId, int(effect->GetEmitor(2)->rowId));
}

TEST_F(ParticleInstanceTest, SavesThatDoNotFitRestoreEmpty)
{
    ParticleEffectInstance* in = New();
    FillRing(*in->GetState(0), 10, {0.1f, 0.2f, 0.3f, 0.4f});
    FillRing(*in->GetState(1), 0, {0.5f});
    const std::vector<uchar> save = SaveInstance(in);

    // The effect now has smaller rings: read past, restored empty.
    ParticleEffect* smaller = LoadText(Three(8), "particles/smaller.ptc");
    ASSERT_NE(smaller, nullptr);
    ParticleEffectInstance* back = New(smaller);
    log.lines.clear();
    EXPECT_TRUE(RestoreInstance(save, back));
    EXPECT_EQ(back->GetTotalActiveParticles(), 0u);
    ASSERT_FALSE(Errors().empty());
    EXPECT_NE(Errors().front().find("16 particle slots"), std::string::npos);

    // A tail outside the ring: nothing after it can be placed.
    std::vector<uchar> broken = save;
    const uchar pattern[] = {9, 16, 0, 0, 0, 9, 14, 0, 0, 0, 9, 10, 0, 0, 0}; // capacity, tail, head
    auto at = std::search(broken.begin(), broken.end(), std::begin(pattern), std::end(pattern));
    ASSERT_NE(at, broken.end());
    at[6] = 40;
    ParticleEffectInstance* other = New();
    log.lines.clear();
    EXPECT_FALSE(RestoreInstance(broken, other));
    EXPECT_EQ(other->GetTotalActiveParticles(), 0u);
    ASSERT_FALSE(Errors().empty());
    EXPECT_NE(Errors().front().find("broken ring"), std::string::npos);
}

} // namespace
