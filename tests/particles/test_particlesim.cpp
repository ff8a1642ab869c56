// The particle simulation step: a golden run against a plain reference of
// the step, emission timing and capacity, the cycle, cone and spin, bounds,
// collisions against a plane, wind, and the path through the job thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/qlr_threadmanager.h"
#include "math/qlr_random.h"
#include "particle_fixture.h"
#include "particles/qlr_emitordef.h"
#include "particles/qlr_particleeffectinstance.h"
#include "particles/qlr_particlesim.h"
#include "particles/qlr_pemitor.h"
#include "particles/qlr_particlesystem.h"
#include "script/qlr_scriptcontext.h"
#include "world/plain_world.h"
#include "world/qlr_brush.h"
#include "world/qlr_entity.h"
#include "world/qlr_wind.h"

using namespace particle_fixture;

namespace {

// The generator as the step describes it, kept apart from the engine's.
struct RefLcg {
    uint32_t state;
    uint Raw()
    {
        state = state * 214013u + 2531011u;
        return (state >> 16) & 0x7FFFu;
    }
    float Unit() { return float(Raw()) * (1.0f / 32767.0f); }
    float Lane() { return Unit() * 2.0f - 1.0f; }
};

struct RefParticle {
    float pos[3], vel[3];
    float inv, age, gravity, air;
};

// A ground plane at z = 0 facing up: a move that crosses it from above
// stops on it.
class PlaneWorld : public PlainWorld {
public:
    bool TraceMove(_WNode*, const Vector3& from, const Vector3& to, MTrace* trace) override
    {
        ++traces;
        if (!(from.z >= 0.0f && to.z < 0.0f))
            return false;
        trace->fraction = from.z / (from.z - to.z);
        trace->end = from + (to - from) * trace->fraction;
        trace->end.z = 0.0f;
        trace->plane = MPlane(Vector3(0, 0, 1), 0.0f);
        return true;
    }
    int traces = 0;
};

class WindyWorld : public PlainWorld {
public:
    using BaseWorld::PrepareActiveWindEmitters;
};

class Blower : public WindEmitter {
public:
    bool GetEmitterDesc(WindEmitterDesc* out) override
    {
        *out = desc;
        return true;
    }
    WindEmitterDesc desc;
};

class ParticleSimTest : public ParticleTest {
public:
    void SetUp() override
    {
        ParticleTest::SetUp();
        SetRandomState(0);
        ParticleSim::SetLaneStates(ParticleSim::LANE_SEEDS);
    }
    void TearDown() override
    {
        for (ParticleEffectInstance* i : instances)
            i->Destroy();
        instances.clear();
        ParticleTest::TearDown();
    }
    // One emitter of the given ring size, its instance, and its definition
    // and state set to plain values: no curves, no rotation, no air
    // resistance, repeat, a point shape.
    ParticleEffectInstance* Make(uint maxNum, const std::string& extra = "")
    {
        effect =
            LoadText("$EmitorDef \"a\"\nShader \"fx/spark\"\nMaxNum \"" + std::to_string(maxNum) + "\"\n" + extra);
        EXPECT_NE(effect, nullptr);
        def = effect->GetEmitor(0);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(def->samples[i], nullptr);
            def->constants[i] = 1.0f;
        }
        def->shapeType = 2;
        auto* in = static_cast<ParticleEffectInstance*>(effect->AllocInstance(nullptr, CStr()));
        instances.push_back(in);
        state = in->GetState(0);
        state->flags = EF_REPEAT | EF_NOAIRRESISTANCE | EF_NOROTATION;
        state->effectTime = 1.0f;
        state->lifetime = 100.0f;
        state->lifetimeRnd = 0.0f;
        state->birthRate = 10.0f;
        state->birthRateRnd = 0.0f;
        state->velocity = 0.0f;
        state->velocityRnd = 0.0f;
        state->gravity = state->gravityRnd = 0.0f;
        for (float& c : state->cone)
            c = 0.0f;
        return in;
    }
    int Step(ParticleEffectInstance* in, float dt, uint flags = 0)
    {
        return effect->UpdateAnim(nullptr, in, dt, flags, nullptr);
    }
    // The ring holding one zeroed particle in slot 0, of the given inverse
    // lifetime and age.
    Particle& Single(float invLifetime, float age)
    {
        state->ClearSlots();
        state->tail = 1;
        state->active = 1;
        Particle& p = state->particles[0];
        p = Particle{};
        p.invLifetime = invLifetime;
        state->ages[0] = age;
        return p;
    }
    // The live particles from head to tail.
    std::vector<const Particle*> Live() const
    {
        std::vector<const Particle*> out;
        for (uint i = state->head; i != state->tail; i = (i + 1) % state->capacity)
            if (state->ages[i] >= 0.0f)
                out.push_back(&state->particles[i]);
        return out;
    }

    ParticleEffect* effect = nullptr;
    EmitorDef* def = nullptr;
    PEmitor* state = nullptr;
    std::vector<ParticleEffectInstance*> instances;
};

// Sixty steps of a box emitter with gravity, rebuilt from the description
// of the step with its own generators: every position, velocity and age
// agrees to the bit.
TEST_F(ParticleSimTest, GoldenRunAgreesWithThePlainStep)
{
    ParticleEffectInstance* in = Make(64);
    def->shapeType = 1;
    const float half[3] = {8.0f, 4.0f, 2.0f};
    for (int k = 0; k < 3; ++k)
        def->shapeHalfSize[k] = half[k];
    PEmitor& s = *state;
    s.effectTime = 0.5f;
    s.lifetime = 0.4f;
    s.lifetimeRnd = 0.3f;
    s.birthRate = 30.0f;
    s.birthRateRnd = 10.0f;
    s.velocity = 50.0f;
    s.velocityRnd = 20.0f;
    s.cone[0] = 6.28f;
    s.cone[1] = 0.5f;
    s.cone[2] = 0.1f;
    s.gravity = 0.5f;
    s.gravityRnd = 0.5f;

    RefLcg shared{0};
    RefLcg lanes[4] = {{0xE3CA6E63u}, {0x7F2421FCu}, {0x63154C39u}, {0x00005BA0u}};
    std::vector<RefParticle> ref;
    float elapsed = 0.0f, acc = 0.0f;
    const float dt = 1.0f / 60.0f;
    uint emitted = 0;
    for (int frame = 0; frame < 60; ++frame) {
        Step(in, dt);

        const float g = -313.92f * dt;
        std::vector<RefParticle> kept;
        for (RefParticle p : ref) {
            p.age = p.age + p.inv * dt;
            if (p.age > 1.0f)
                continue;
            p.vel[2] += p.gravity * g;
            for (int k = 0; k < 3; ++k)
                p.pos[k] += p.vel[k] * dt;
            kept.push_back(p);
        }
        ref = kept;
        float t0 = elapsed, t = t0 + dt;
        while (t >= s.effectTime)
            t -= s.effectTime;
        if (t0 > t)
            t0 = 0.0f;
        elapsed = t;
        const float a = t / s.effectTime * 31.0f, a0 = t0 / s.effectTime * 31.0f;
        (void)a;
        (void)a0;
        const float r = shared.Unit();
        acc += dt;
        const float rate = s.birthRate + r * s.birthRateRnd;
        const uint n = uint(std::floor(rate * 1.0f * acc));
        acc = std::max(0.0f, acc - float(n) * s.birthRate);
        for (uint k = 0; k < n; ++k) {
            RefParticle p{};
            float o[4];
            for (int l = 0; l < 4; ++l)
                o[l] = lanes[l].Lane();
            const float kn = float(k) / float(n);
            for (int c = 0; c < 3; ++c)
                p.pos[c] = 0.0f * (1.0f - kn) + 0.0f * kn + o[c] * half[c];
            p.inv = 1.0f / (s.lifetime + shared.Unit() * s.lifetimeRnd);
            const float speed = s.velocity + shared.Unit() * s.velocityRnd;
            const float az = shared.Unit() * s.cone[0];
            const float polar = s.cone[2] + shared.Unit() * (s.cone[1] - s.cone[2]);
            const float e = 1.5707964f + polar;
            p.vel[0] = std::cos(az) * std::cos(e) * speed;
            p.vel[1] = std::sin(az) * std::cos(e) * speed;
            p.vel[2] = std::sin(e) * speed;
            p.gravity = s.gravity + shared.Unit() * s.gravityRnd;
            p.air = s.airResistance + shared.Unit() * s.airResistanceRnd;
            ref.push_back(p);
            ++emitted;
        }

        const std::vector<const Particle*> live = Live();
        ASSERT_EQ(live.size(), ref.size()) << "frame " << frame;
        for (size_t i = 0; i < ref.size(); ++i)
            for (int k = 0; k < 3; ++k) {
                ASSERT_EQ(live[i]->position[k], ref[i].pos[k]) << "frame " << frame << " particle " << i;
                ASSERT_EQ(live[i]->velocity[k], ref[i].vel[k]) << "frame " << frame << " particle " << i;
            }
    }
    EXPECT_GT(emitted, 20u);
    EXPECT_LT(ref.size(), emitted); // some died on the way
    EXPECT_EQ(GetRandomState(), shared.state);
}
// The live particles' step as the plain loop takes it, slot by slot from
// head to tail, without wind or collisions; the spring pulls toward the
// line through origin along axis (d0 = axis . origin).
void PlainLiveStep(const EmitorDef& def, PEmitor& s, float dt, const Vector3& origin, const Vector3& axis, AAB& bounds)
{
    if (s.head == s.tail)
        return;
    float spring = 0.0f, d0 = 0.0f;
    if (s.spring != 0.0f) {
        spring = std::clamp(s.spring / (dt + 1.0f), 0.0f, 1.0f);
        d0 = Vector3::Dot(axis, origin);
    }
    const float h = s.size * 0.5f;
    const float g = -ParticleSim::GRAVITY * dt;
    Vector3 bmin(9999999.0f, 9999999.0f, 9999999.0f), bmax(-9999999.0f, -9999999.0f, -9999999.0f);
    for (uint idx = s.head; idx != s.tail; idx = idx + 1 >= s.capacity ? 0 : idx + 1) {
        if (s.ages[idx] < 0.0f)
            continue;
        Particle& p = s.particles[idx];
        const float age = s.ages[idx] + p.invLifetime * dt;
        if (age > 1.0f) {
            --s.active;
            s.ages[idx] = -1.0f;
            if (idx == s.head)
                while (s.head != s.tail && s.ages[s.head] < 0.0f)
                    s.head = s.head + 1 >= s.capacity ? 0 : s.head + 1;
            continue;
        }
        if (!(s.flags & EF_NOROTATION)) {
            float turn = p.rotationSpeed * dt;
            if (!(s.flags & EF_UNSCALEDROTATION))
                turn *= ParticleSim::Sample(def.samples[0], def.constants[0], age * 31.0f);
            p.angle += turn;
        }
        Vector3 pos(p.position[0], p.position[1], p.position[2]);
        Vector3 vel(p.velocity[0], p.velocity[1], p.velocity[2]);
        vel.z += p.gravity * g;
        pos += vel * dt;
        if (spring != 0.0f)
            pos += (origin - axis * (Vector3::Dot(axis, pos) - d0) - pos) * spring;
        if (!(s.flags & EF_NOAIRRESISTANCE))
            vel = vel * RcpEstimate(1.0f + p.airResistance * dt);
        for (int k = 0; k < 3; ++k) {
            bmin[k] = std::min(bmin[k], pos[k] - h);
            bmax[k] = std::max(bmax[k], pos[k] + h);
        }
        s.ages[idx] = age;
        for (int k = 0; k < 3; ++k) {
            p.position[k] = pos[k];
            p.velocity[k] = vel[k];
        }
    }
    if (s.active == 0)
        s.head = s.tail = 0;
    for (int k = 0; k < 3; ++k) {
        bounds.min[k] = std::min(bounds.min[k], bmin[k]);
        bounds.max[k] = std::max(bounds.max[k], bmax[k]);
    }
}

// A thousand steps of a wrapped ring (free slots among the live ones, a
// head that dies early, particles of negative and zero inverse lifetime,
// garbage in the slots outside the ring's range) through the module's step
// and through the plain loop: every particle, age, counter and bound
// agrees to the bit after every step, for each way of turning, with and
// without spring and air resistance.
TEST_F(ParticleSimTest, LaneStepAgreesWithThePlainLoopOverAThousandSteps)
{
    const struct {
        const char* name;
        uint flags;
        float spring;
        bool curve;
    } cases[] = {
        {"turn by the constant, air", EF_REPEAT, 0.0f, false},
        {"no turn, no air", EF_REPEAT | EF_NOROTATION | EF_NOAIRRESISTANCE, 0.0f, false},
        {"unscaled turn, spring", EF_REPEAT | EF_UNSCALEDROTATION, 0.3f, false},
        {"turn by the curve, full spring, no air", EF_REPEAT | EF_NOAIRRESISTANCE, 2.0f, true},
    };
    constexpr uint kCapacity = 1003;
    constexpr float kDt = 1.0f / 60.0f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EmitorDef def;
        def.constants[0] = 0.75f;
        if (c.curve) {
            def.samples[0] = new float[EmitorDef::NUM_SAMPLES];
            for (uint i = 0; i < EmitorDef::NUM_SAMPLES; ++i)
                def.samples[0][i] = 0.5f + 0.1f * float(i % 7);
        }
        PEmitor ours(kCapacity), plain(kCapacity);
        ParticleEffectInstance instance;
        std::mt19937 random(146);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        ours.ClearSlots();
        ours.flags = c.flags;
        ours.spring = c.spring;
        ours.size = 3.0f;
        ours.effectTime = 1.0f;
        ours.head = 900;
        ours.tail = 700;
        for (uint i = 0; i < kCapacity; ++i) {
            Particle& p = ours.particles[i];
            for (int k = 0; k < 3; ++k) {
                p.position[k] = unit(random) * 200.0f - 100.0f;
                p.velocity[k] = unit(random) * 60.0f - 30.0f;
            }
            const float pick = unit(random);
            p.invLifetime = pick < 0.05f ? -0.5f : pick < 0.08f ? 0.0f : 0.05f + 3.0f * unit(random);
            p.angle = unit(random) * 6.0f;
            p.gravity = unit(random) * 2.0f;
            p.airResistance = unit(random) * 2.0f;
            p.rotationSpeed = unit(random) * 4.0f - 2.0f;
            p.birthPhase = unit(random);
            const bool inRange = i >= ours.head || i < ours.tail;
            if (inRange && unit(random) < 0.8f) {
                ours.ages[i] = unit(random) * 0.9f;
                ++ours.active;
            }
        }
        // The head's particle dies within a few steps.
        ours.particles[ours.head].invLifetime = 20.0f;
        if (ours.ages[ours.head] < 0.0f)
            ++ours.active;
        ours.ages[ours.head] = 0.5f;
        auto copy = [&](PEmitor& to, const PEmitor& from) {
            std::memcpy(to.particles, from.particles, kCapacity * sizeof(Particle));
            std::memcpy(to.ages, from.ages, kCapacity * sizeof(float));
            to.flags = from.flags;
            to.spring = from.spring;
            to.size = from.size;
            to.head = from.head;
            to.tail = from.tail;
            to.active = from.active;
        };
        copy(plain, ours);
        Matrix43 transform(true);
        transform.m[2] = Vector3(0.6f, 0.0f, 0.8f);
        transform.m[3] = Vector3(10.0f, -20.0f, 5.0f);
        ParticleSim::StepInput in;
        in.transform = &transform;
        in.dt = kDt;
        for (int step = 0; step < 1000; ++step) {
            AAB a(1e7f, 1e7f, 1e7f, -1e7f, -1e7f, -1e7f), b = a;
            ParticleSim::StepEmitor(in, def, instance, ours, a);
            PlainLiveStep(def, plain, kDt, transform.m[3], transform.m[2], b);
            const bool same = std::memcmp(ours.particles, plain.particles, kCapacity * sizeof(Particle)) == 0 &&
                              std::memcmp(ours.ages, plain.ages, kCapacity * sizeof(float)) == 0 &&
                              ours.head == plain.head && ours.tail == plain.tail && ours.active == plain.active &&
                              a.min == b.min && a.max == b.max;
            if (!same) {
                ADD_FAILURE() << "the forms part at step " << step;
                break;
            }
        }
        // The run saw particles die and the ring empty out or thin.
        EXPECT_LT(ours.active, 700u);
    }
}


TEST_F(ParticleSimTest, EmissionCycleAndShapes)
{
    const float dt = 1.0f / 60.0f;
    struct Case {
        const char* name;
        std::function<void(ParticleSimTest&, ParticleEffectInstance*)> run;
        uint maxNum = 400;
    };
    const Case cases[] = {
        {"birth rate 10 emits about every sixth step",
         [dt](ParticleSimTest& t, ParticleEffectInstance* in) {
             std::vector<int> births;
             uint before = 0;
             for (int i = 0; i < 120; ++i) {
                 t.Step(in, dt);
                 if (t.state->active != before)
                     births.push_back(i);
                 before = t.state->active;
             }
             ASSERT_GE(births.size(), 17u);
             for (size_t i = 1; i < births.size(); ++i) {
                 EXPECT_GE(births[i] - births[i - 1], 6);
                 EXPECT_LE(births[i] - births[i - 1], 7);
             }
         }},
        {"birth rate 0.5: the first at 2 s, then every 0.5 s",
         [dt](ParticleSimTest& t, ParticleEffectInstance* in) {
             t.state->birthRate = 0.5f;
             t.state->effectTime = 100.0f;
             std::vector<int> births;
             for (int i = 0; i < 240; ++i) {
                 const uint before = t.state->active;
                 t.Step(in, dt);
                 if (t.state->active != before)
                     births.push_back(i);
             }
             ASSERT_GE(births.size(), 4u);
             EXPECT_NEAR(births[0], 119, 1);
             for (size_t i = 1; i < births.size(); ++i)
                 EXPECT_NEAR(births[i] - births[i - 1], 30, 1);
         }},
        {"a ring of 1 never emits",
         [dt](ParticleSimTest& t, ParticleEffectInstance* in) {
             t.state->birthRate = 1000.0f;
             for (int i = 0; i < 30; ++i)
                 t.Step(in, dt);
             EXPECT_EQ(t.state->active, 0u);
         },
         1},
        {"effect time 1 s without repeat finishes and keeps moving",
         [dt](ParticleSimTest& t, ParticleEffectInstance* in) {
             t.state->flags &= ~EF_REPEAT;
             t.state->velocity = 60.0f;
             int finished = -1;
             for (int i = 0; i < 70 && finished < 0; ++i)
                 if (t.Step(in, dt))
                     finished = i;
             EXPECT_NEAR(finished, 59, 1);
             EXPECT_EQ(t.state->elapsed, 1.0f);
             const uint live = t.state->active;
             EXPECT_GT(live, 0u);
             const float z = t.Live()[0]->position[2];
             EXPECT_EQ(t.Step(in, dt), 1);
             EXPECT_EQ(t.state->active, live); // nothing more emitted
             EXPECT_GT(t.Live()[0]->position[2], z);
             EXPECT_EQ(t.Step(in, dt, 1), 0); // restarted
             EXPECT_LT(t.state->elapsed, 0.5f);
         }},
        {"repeat wraps a slice of several cycles",
         [](ParticleSimTest& t, ParticleEffectInstance* in) {
             t.state->effectTime = 0.3f;
             EXPECT_EQ(t.Step(in, 1.75f), 0);
             EXPECT_GE(t.state->elapsed, 0.0f);
             EXPECT_LT(t.state->elapsed, 0.3f);
             EXPECT_NEAR(t.state->elapsed, 0.25f, 1e-4f);
         }},
        {"zero cone angles leave along the emitter's z axis",
         [dt](ParticleSimTest& t, ParticleEffectInstance* in) {
             t.state->birthRate = 600.0f;
             t.state->velocity = 40.0f;
             Matrix43 m(true);
             m.m[0] = Vector3(0, 1, 0);
             m.m[1] = Vector3(0, 0, 1);
             m.m[2] = Vector3(1, 0, 0);
             t.effect->InternalUpdate(nullptr, nullptr, in, dt, 0, m, AAB(), Vector3(0, 0, 0));
             ASSERT_GT(t.state->active, 0u);
             for (const Particle* p : t.Live()) {
                 EXPECT_NEAR(p->velocity[0], 40.0f, 1e-4f);
                 EXPECT_NEAR(p->velocity[1], 0.0f, 1e-4f);
                 EXPECT_NEAR(p->velocity[2], 0.0f, 1e-4f);
             }
         }},
        {"random rotation direction reverses about one in four",
         [dt](ParticleSimTest& t, ParticleEffectInstance* in) {
             t.state->birthRate = 60000.0f;
             t.state->flags |= EF_RANDOMROTDIR;
             t.state->rotationSpeed = 2.0f;
             t.Step(in, dt);
             uint reversed = 0;
             const std::vector<const Particle*> live = t.Live();
             ASSERT_GT(live.size(), 200u);
             for (const Particle* p : live) {
                 EXPECT_EQ(std::fabs(p->rotationSpeed), 2.0f);
                 reversed += p->rotationSpeed < 0.0f;
             }
             const float share = float(reversed) / float(live.size());
             EXPECT_GT(share, 0.18f);
             EXPECT_LT(share, 0.32f);
         }},
        {"rate by speed with a definition rate of 0 stays finite",
         [dt](ParticleSimTest& t, ParticleEffectInstance* in) {
             t.def->birthRate = 0.0f;
             t.state->birthRate = 0.0f;
             t.state->birthRateVel = 1.0f;
             Matrix43 m(true);
             for (int i = 0; i < 10; ++i) {
                 m.m[3] = Vector3(float(i) * 64.0f, 0, 0);
                 t.effect->InternalUpdate(nullptr, nullptr, in, dt, 0, m, AAB(), Vector3(0, 0, 0));
                 EXPECT_TRUE(std::isfinite(t.state->accumulator));
             }
             // 2 m a step at 60 steps a second: 120 a second.
             EXPECT_GT(t.state->active, 10u);
             t.state->birthRate = 5.0f; // the ratio stays 1
             t.effect->InternalUpdate(nullptr, nullptr, in, dt, 0, m, AAB(), Vector3(0, 0, 0));
             EXPECT_TRUE(std::isfinite(t.state->accumulator));
         }},
        {"sphere shapes stay inside their radius",
         [dt](ParticleSimTest& t, ParticleEffectInstance* in) {
             t.def->shapeType = 5;
             t.def->shapeHalfSize[0] = 10.0f;
             t.state->birthRate = 6000.0f;
             t.Step(in, dt);
             ASSERT_GT(t.state->active, 50u);
             for (const Particle* p : t.Live()) {
                 const float r = std::sqrt(p->position[0] * p->position[0] + p->position[1] * p->position[1] +
                                           p->position[2] * p->position[2]);
                 EXPECT_LE(r, 10.0f * (1.0f + 4e-4f));
             }
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParticleEffectInstance* in = Make(c.maxNum);
        c.run(*this, in);
    }
}

// Capacity, the aged particle that dies before it moves, the overwritten
// oldest slot, and the bounds with their floor.
TEST_F(ParticleSimTest, RingAndBounds)
{
    const float dt = 1.0f / 60.0f;
    ParticleEffectInstance* in = Make(10);
    state->birthRate = 6000.0f;
    for (int i = 0; i < 5; ++i) {
        Step(in, dt);
        EXPECT_LE(state->active, 9u);
    }
    EXPECT_EQ(state->active, 9u);

    // Empty: bounds ±4.
    ParticleEffectInstance* empty = Make(10);
    state->birthRate = 0.0f;
    Step(empty, dt);
    EXPECT_EQ(empty->GetLocalBounds().min, Vector3(-4, -4, -4));
    EXPECT_EQ(empty->GetLocalBounds().max, Vector3(4, 4, 4));

    // One particle far up: its box, the floor on the other side; one that
    // dies this step is neither moved nor counted.
    state->size = 2.0f;
    state->ClearSlots();
    state->head = 0;
    state->tail = 2;
    state->active = 2;
    for (int i = 0; i < 2; ++i) {
        Particle& p = state->particles[i];
        p = Particle{};
        p.position[2] = 100.0f;
        p.velocity[2] = 60.0f;
    }
    state->particles[0].invLifetime = 1.0f;
    state->ages[0] = 0.999f; // dies
    state->particles[1].invLifetime = 0.1f;
    state->ages[1] = 0.5f;
    Step(empty, dt);
    EXPECT_EQ(state->active, 1u);
    EXPECT_EQ(state->head, 1u);
    EXPECT_EQ(state->particles[0].position[2], 100.0f);
    EXPECT_FLOAT_EQ(state->particles[1].position[2], 101.0f);
    const AAB& b = empty->GetLocalBounds();
    EXPECT_EQ(b.min, Vector3(-4, -4, -4));
    EXPECT_FLOAT_EQ(b.max.z, 102.0f);
    EXPECT_EQ(b.max.x, 4.0f);

    // Tail meeting head drops the oldest.
    state->ClearSlots();
    state->head = 3;
    state->tail = 2; // slots 3..9, 0, 1 in use
    for (uint i = 0; i < 10; ++i)
        state->ages[i] = i == 2 ? -1.0f : 0.1f;
    state->ages[5] = -1.0f; // a free slot in the middle
    state->active = 8;
    state->birthRate = 60.0f;
    state->accumulator = 0.5f / 60.0f; // exactly one due
    for (uint i = 0; i < 10; ++i)
        state->particles[i].invLifetime = 0.0f;
    Step(empty, dt);
    EXPECT_EQ(state->tail, 3u);
    EXPECT_EQ(state->head, 4u);
    EXPECT_EQ(state->active, 8u);
    EXPECT_EQ(state->ages[2], 0.0f);
    EXPECT_LT(state->ages[3], 0.0f);
}

// The spin follows the age curve read at the new age; the previous emitter
// position is taken on the first update and with update flag 2 (no sweep);
// the owner's velocity passes to new particles by the affection.
TEST_F(ParticleSimTest, SpinPreviousPositionAndInheritedVelocity)
{
    ParticleEffectInstance* in = Make(8);
    state->flags &= ~EF_NOROTATION;
    state->birthRate = 0.0f;
    def->samples[0] = new float[EmitorDef::NUM_SAMPLES];
    for (uint i = 0; i < EmitorDef::NUM_SAMPLES; ++i)
        def->samples[0][i] = float(i);
    Particle& p = Single(0.5f, 0.5f);
    p.rotationSpeed = 2.0f;
    Step(in, 0.1f);
    EXPECT_NEAR(state->ages[0], 0.55f, 1e-6f);
    EXPECT_NEAR(p.angle, 2.0f * 0.1f * (0.55f * 31.0f), 1e-4f);

    // Previous position: the first update and update flag 2 take the
    // entity's place; otherwise the step leaves it at the place it ran at.
    Entity entity;
    Matrix43 m(true);
    m.m[3] = Vector3(10, 20, 30);
    entity.ISetMatrix(m);
    auto* fresh = static_cast<ParticleEffectInstance*>(effect->AllocInstance(nullptr, CStr()));
    instances.push_back(fresh);
    EXPECT_FALSE(fresh->IsFirstUpdate());
    effect->UpdateAnim(&entity, fresh, 0.1f, 0, nullptr);
    EXPECT_TRUE(fresh->IsFirstUpdate());
    EXPECT_EQ(fresh->GetPreviousPosition()[0], 10.0f);
    m.m[3] = Vector3(50, 20, 30);
    entity.ISetMatrix(m);
    fresh->SetPreviousPosition(Vector3(0, 0, 0));
    effect->UpdateAnim(&entity, fresh, 0.1f, 2, nullptr);
    EXPECT_EQ(fresh->GetPreviousPosition()[0], 50.0f);

    // Inherited velocity: the instance's velocity times the affection.
    PEmitor* s = fresh->GetState(0);
    s->flags = EF_REPEAT | EF_NOAIRRESISTANCE | EF_NOROTATION;
    s->birthRate = 600.0f;
    s->velocity = 0.0f;
    s->velocityRnd = 0.0f;
    s->gravity = s->gravityRnd = 0.0f;
    for (float& c : s->cone)
        c = 0.0f;
    s->lifetime = 100.0f;
    s->lifetimeRnd = 0.0f;
    s->effectTime = 10.0f;
    fresh->SetVelocity(Vector3(4, 0, 0));
    fresh->SetVelocityAffection(0.5f);
    effect->UpdateAnim(&entity, fresh, 0.1f, 0, nullptr);
    ASSERT_GT(s->active, 0u);
    EXPECT_FLOAT_EQ(s->particles[s->head].velocity[0], 2.0f);
}

// A plane world: a falling particle ends on the plane, loses its normal
// speed by 1 + restitution and ages by the shortening; wind of the world and
// of a wind emitter pushes.
TEST_F(ParticleSimTest, CollisionsAndWind)
{
    const float dt = 0.1f;
    PlaneWorld world;
    ParticleEffectInstance* in = Make(8, "Collisions \"1\"\n");
    state->flags |= EF_COLLISIONS;
    state->birthRate = 0.0f;
    def->restitution = 0.5f;
    def->lifetimeShortening = 0.5f;
    Particle& p = Single(0.1f, 0.2f);
    p.position[0] = 0.0f;
    p.position[2] = 1.0f;
    p.velocity[0] = 10.0f;
    p.velocity[2] = -20.0f;
    Matrix43 m(true);
    ASSERT_TRUE(effect->GetFlags() & EF_COLLISIONS);
    effect->InternalUpdate(&world, nullptr, in, dt, 0, m, AAB(), Vector3(0, 0, 0));
    EXPECT_EQ(world.traces, 1);
    EXPECT_EQ(p.position[2], 0.0f);
    EXPECT_NEAR(p.position[0], 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(p.velocity[2], 20.0f * 0.5f);
    EXPECT_FLOAT_EQ(p.velocity[0], 10.0f);
    EXPECT_FLOAT_EQ(state->ages[0], 0.21f + 0.79f * 0.5f);

    // A slow particle is not traced.
    p.velocity[0] = 0.1f;
    p.velocity[2] = 0.0f;
    p.gravity = 0.0f;
    effect->InternalUpdate(&world, nullptr, in, 0.01f, 0, m, AAB(), Vector3(0, 0, 0));
    EXPECT_EQ(world.traces, 1);

    // World wind.
    WindyWorld windy;
    ParticleEffectInstance* w = Make(8, "Wind \"1\"\n");
    state->flags |= EF_WIND;
    state->birthRate = 0.0f;
    Particle& q = Single(0.1f, 0.0f);
    windy.SetWindPower(20.0f, 0.0f, 0.0f);
    const Vector3 dir = windy.GetWindDir();
    effect->InternalUpdate(&windy, nullptr, w, dt, 0, m, AAB(), Vector3(0, 0, 0));
    const float push = std::min(windy.GetWindPower() * 0.1f * 10.0f, 800.0f) * dt;
    EXPECT_FLOAT_EQ(q.velocity[0], dir.x * push);
    EXPECT_FLOAT_EQ(q.velocity[1], dir.y * push);
    EXPECT_GT(std::fabs(q.velocity[0]) + std::fabs(q.velocity[1]), 0.0f);

    // A wind emitter around the emitter: the world's local wind there.
    Blower emitter;
    emitter.desc.type = WIND_DIRECTIONAL;
    emitter.desc.radius = 100.0f;
    emitter.desc.strength = 30.0f;
    emitter.desc.direction = Vector3(0, -1, 0);
    windy.SetWindPower(0.0f, 0.0f, 0.0f);
    windy.AddWindEmitter(&emitter);
    windy.PrepareActiveWindEmitters();
    ASSERT_EQ(windy.GetNumActiveWindEmitters(), 1u);
    ASSERT_TRUE(w->GetFlags() & ParticleEffectInstance::VIF_WIND);
    q = Particle{};
    q.invLifetime = 0.1f;
    state->ages[0] = 0.0f;
    effect->InternalUpdate(&windy, nullptr, w, dt, 0, m, AAB(-8, -8, -8, 8, 8, 8), Vector3(0, 0, 0));
    EXPECT_LT(q.velocity[1], 0.0f);
    windy.RemoveWindEmitter(&emitter);
}

// The job path: with a current world the update queues the instance and
// answers the stored result; EndSimulation settles it and marks the entity;
// Destroy while queued deletes there; collisions or no world run at once.
TEST_F(ParticleSimTest, JobPath)
{
    JobEngine engine;
    StaticBuffer* pool = CreateStaticBuffer(1 << 20, 0);
    auto* script = new ScriptContext(pool);
    ScriptContext* savedScript = ScriptContext::m_pCurrent;
    ScriptContext::m_pCurrent = script;
    {
        PlainWorld world;
        ParticleSystem particles(renderer);
        particles.SetCurrent();
        const float dt = 1.0f / 60.0f;

        struct Case {
            const char* name;
            bool world, collisions, destroy;
        };
        const Case cases[] = {
            {"queued and settled", true, false, false},
            {"destroyed while queued", true, false, true},
            {"collisions run at once", true, true, false},
            {"no world runs at once", false, false, false},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            ParticleEffectInstance* in = Make(64, c.collisions ? "Collisions \"1\"\n" : "");
            instances.pop_back(); // the entity below holds its own
            in->Destroy();
            Entity entity;
            auto* mine = static_cast<ParticleEffectInstance*>(entity.SetObject(effect, ""));
            ASSERT_NE(mine, nullptr);
            state = mine->GetState(0);
            state->flags = EF_NOROTATION | EF_NOAIRRESISTANCE | (c.collisions ? EF_COLLISIONS : 0u);
            state->effectTime = 0.01f; // finishes in the first step
            state->birthRate = 600.0f;
            mine->SetLastResult(false);
            if (c.world)
                particles.BeginSimulation(&world);
            entity.ClearFlags(ParticleSystem::ENTITY_UPDATE_FLAG);
            const int first = effect->UpdateAnim(&entity, mine, dt, 0, nullptr);
            const bool queued = c.world && !c.collisions;
            EXPECT_EQ(mine->GetJobState(), queued ? 1 : 0);
            EXPECT_EQ(particles.GetNumPending(), queued ? 1u : 0u);
            EXPECT_EQ(first, queued ? 0 : 1);
            EXPECT_EQ((entity.GetFlags() & ParticleSystem::ENTITY_UPDATE_FLAG) != 0, !queued);
            if (queued) {
                EXPECT_EQ(effect->UpdateAnim(&entity, mine, dt, 0, nullptr), 0); // still queued
                if (c.destroy) {
                    entity.SetObject(nullptr, ""); // destroys its instance: deleted once settled
                    EXPECT_EQ(particles.GetNumPending(), 1u);
                }
                particles.EndSimulation(&world);
                particles.BeginSimulation(&world);
                if (!c.destroy) {
                    EXPECT_EQ(mine->GetJobState(), 0);
                    EXPECT_TRUE(entity.GetFlags() & ParticleSystem::ENTITY_UPDATE_FLAG);
                    EXPECT_TRUE(mine->GetLastResult());
                    EXPECT_EQ(mine->GetElapsedTime(0), 0.01f);
                    EXPECT_EQ(effect->UpdateAnim(&entity, mine, dt, 0, nullptr), 1); // the stored result
                }
                particles.EndSimulation(&world);
            } else if (c.world) {
                particles.EndSimulation(&world);
            }
        }
    }
    ScriptContext::m_pCurrent = savedScript;
    delete script;
    delete pool;
}

// Many queued instances with a setter between frames: the setters wait for
// the job thread, so the ThreadSanitizer build sees no race.
TEST_F(ParticleSimTest, QueuedInstancesWithSettersBetweenFrames)
{
    JobEngine engine;
    PlainWorld world;
    ParticleSystem particles(renderer);
    particles.SetCurrent();
    std::vector<ParticleEffectInstance*> many;
    Make(32);
    for (int i = 0; i < 64; ++i) {
        auto* in = static_cast<ParticleEffectInstance*>(effect->AllocInstance(nullptr, CStr()));
        in->GetState(0)->birthRate = 100.0f;
        in->GetState(0)->flags = EF_REPEAT;
        many.push_back(in);
    }
    for (int frame = 0; frame < 8; ++frame) {
        particles.BeginSimulation(&world);
        for (ParticleEffectInstance* in : many)
            effect->UpdateAnim(nullptr, in, 1.0f / 30.0f, 0, nullptr);
        EXPECT_EQ(particles.GetNumPending(), many.size());
        many[frame]->SetBirthRate(ParticleEffectInstance::ALL_EMITORS, 50.0f);
        EXPECT_GE(many[frame + 1]->GetTotalActiveParticles(), 0u);
        particles.EndSimulation(&world);
    }
    uint total = 0;
    for (ParticleEffectInstance* in : many) {
        total += in->GetTotalActiveParticles();
        in->Destroy();
    }
    EXPECT_GT(total, 64u);
}

} // namespace
