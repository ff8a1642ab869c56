// Characters on foot against plain Bullet: 200 characters whose capsules
// (radius 10, half length 22, 80 kg, no rotation) walk toward the centre of
// a plane so that they crowd and touch, 300 steps of 1/60 s. Ours: each
// step every character's movement force (drive factor, speed cap, damping)
// is worked out by the character and applied to its body, the physics world
// advances and hands the contacts to the characters. The peer: the same
// capsules as bare btRigidBody objects in a btDiscreteDynamicsWorld, the
// same force formula inlined and applyCentralForce. Ratio: ms per frame.
//
// Ragdoll bursts: 20 standing characters on their capsules die in one frame;
// each capsule goes, the character's ragdoll (eleven bones, ten joints) is
// made over its figure and its pelvis pushed, and the world steps the bodies
// falling for 30 steps. The peer builds the same bodies and cone-twist joints
// (read off a ragdoll made once) in a bare world after removing the same
// capsules, pushes the same bone and steps the same. Ratio: ms per burst.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "ZeveDed/Entities/Interactive/Units/Characters/Character.h"
#include "bench_bare_bullet.h"
#include "bench_bullet_scene.h"
#include "bench_ragdoll_figure.h"
#include "bench_common.h"
#include "bench_ragdoll_capture.h"
#include "common/qlr_staticbuffer.h"
#include "core/qlr_logseam.h"
#include "physics/qlr_bulletmanager.h"
#include "physics/qlr_bulletragdoll.h"
#include "physics/qlr_bulletworld.h"
#include "script/qlr_scriptcontext.h"
#include "world/qlr_world.h"

using namespace qlr;

namespace {

constexpr int kCharacters = 200;
constexpr int kSteps = 300;
constexpr float kTick = 1.0f / 60.0f;
constexpr float kRadius = 10.0f;
constexpr float kHalfLength = 22.0f;
constexpr float kMass = 80.0f;
// The movement vector's length (the AI's soldier speed) and the wanted
// velocity the movement step makes of it (32 times the vector).
constexpr float kLength = 64.0f;
constexpr float kSpeed = 32.0f * kLength;
// The mass of a dead man's ragdoll.
constexpr float kRagdollMass = 60.0f;

using benchscene::RagdollCapture;
using benchscene::RagdollFigure;

// Where character i starts: a ring of 20 by 10 rows around the centre.
Vector3 Start(int i)
{
    const float angle = float(i % 20) * (2.0f * PI / 20.0f);
    const float radius = 200.0f + float(i / 20) * 40.0f;
    return Vector3(std::cos(angle) * radius, std::sin(angle) * radius, kHalfLength + kRadius + 1.0f);
}

// Toward the centre at the walking speed.
Vector3 Wanted(const Vector3& at)
{
    Vector3 d(-at.x, -at.y, 0.0f);
    const float length = d.Length();
    return length > 1.0f ? d * (kSpeed / length) : Vector3(0.0f, 0.0f, 0.0f);
}

// A character whose capsule the benchmark makes through the character's own
// body maker.
class Walker : public game::Character {
public:
    Walker() : Character(nullptr, nullptr) {}
    PhysicsController* MakeBody()
    {
        return MakeCapsuleBody(kRadius, kHalfLength, Vector3(0, 0, 0), kMass, "material/bench", ~0);
    }
    // The death of a burst: the capsule goes, the ragdoll comes and its
    // pelvis takes the blow, as the character's own death does.
    bool Die(const Vector3& blow)
    {
        DestroyPhysics();
        if (!MakeRagdoll("Burst", kRagdollMass) || GetRagdollBoneCount() == 0)
            return false;
        Matrix43 pelvis;
        Vector3 linear, angular;
        if (GetRagdollBone(0, pelvis, linear, angular))
            PushRagdollBone(0, blow, pelvis.m[3]);
        return true;
    }
    unsigned GetRagdollBoneCount() override
    {
        PhysicsController* body = GetPhysics();
        return body && body->HasType(TYPEID_BULLETRAGDOLLCONTROLLER)
                   ? static_cast<BulletRagdollController*>(body)->GetNumBones()
                   : 0u;
    }
};

struct Scene : benchscene::BulletScene {
    Scene()
        : BulletScene("bench_characters", "characters", AAB(-2048, -2048, -512, 2048, 2048, 1024),
                      Vector3(128, 128, 128))
    {
    }
};

Scene& GetScene()
{
    static Scene scene;
    return scene;
}

// A physics world of a pass's own on the scene's world, with a plane under
// the characters at z = 0 (on a body that nobody walks).
class Arena {
public:
    Arena(Scene& s, const char* name) : m_scene(s)
    {
        physics = static_cast<BulletWorld*>(s.manager->CreatePhysicsWorld(CStr(name)));
        physics->InitWorld(s.world, false, AAB(0, 0, 0, 0, 0, 0));
        s.world->SetPhysics(physics);
        m_ground = new Walker();
        PhysicsGeomDef plane;
        plane.geometry = physics->CreatePlaneGeom(Vector3(0, 0, 1), 0.0f);
        plane.material = s.material;
        physics->CreateStaticBody(m_ground, &plane, 1, ~0u);
    }
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;

    // The characters' bodies, the ground's and the world go, then the
    // characters and the ground (the characters' figures let go first when
    // they show one).
    void End(const std::vector<Walker*>& walkers, bool shown)
    {
        for (Walker* w : walkers)
            physics->DestroyBody(w);
        physics->DestroyBody(m_ground);
        m_scene.world->SetPhysics(nullptr);
        physics->Destroy();
        for (Walker* w : walkers) {
            if (shown)
                w->SetObject(nullptr, nullptr);
            w->Delete();
        }
        m_ground->Delete();
        m_scene.world->FreeDeletedEntities();
    }

    BulletWorld* physics = nullptr;

private:
    Scene& m_scene;
    Walker* m_ground = nullptr;
};

void BM_Characters_ours(benchmark::State& state)
{
    Scene& s = GetScene();
    for (auto _ : state) {
        state.PauseTiming();
        Arena arena(s, "characters");
        BulletWorld* physics = arena.physics;
        std::vector<Walker*> walkers;
        std::vector<PhysicsController*> bodies;
        for (int i = 0; i < kCharacters; ++i) {
            auto* w = new Walker();
            Matrix43 m(true);
            m.m[3] = Start(i);
            w->ISetMatrix(m);
            // As an enabled character is: visible, solid and active.
            w->SetFlags(TFL_VISIBLE | TFL_SOLID | TFL_ACTIVE);
            w->SetEventMask(EV_CONTACT);
            bodies.push_back(w->MakeBody());
            walkers.push_back(w);
        }
        state.ResumeTiming();
        for (int step = 0; step < kSteps; ++step) {
            for (int i = 0; i < kCharacters; ++i) {
                PhysicsController* body = bodies[size_t(i)];
                const Vector3 velocity = body->GetVelocity();
                Vector3 force;
                if (walkers[size_t(i)]->MovementForce(Wanted(walkers[size_t(i)]->IGetMatrix().m[3]), velocity, kLength,
                                                      velocity.z, force))
                    body->ApplyForce(force);
            }
            physics->Advance(kTick);
        }
        state.PauseTiming();
        int moved = 0;
        for (int i = 0; i < kCharacters; ++i)
            moved += (walkers[size_t(i)]->IGetMatrix().m[3] - Start(i)).Length() > 32.0f;
        arena.End(walkers, false);
        state.ResumeTiming();
        if (moved < kCharacters / 2) {
            state.SkipWithError("the characters did not walk");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kSteps);
}

void BM_Characters_bullet(benchmark::State& state)
{
    Scene& s = GetScene();
    for (auto _ : state) {
        state.PauseTiming();
        auto bare = std::make_unique<benchscene::BareBulletWorld>(s.manager->GetCollisionConfiguration(), -9.8f);
        btDiscreteDynamicsWorld* world = bare->World();
        bare->AddGroundPlane(btCollisionObject::CF_STATIC_OBJECT);
        btCollisionShape* shape = bare->Own(
            new btCapsuleShapeZ(kRadius * BulletWorld::TO_PHYSICS, 2.0f * kHalfLength * BulletWorld::TO_PHYSICS));
        std::vector<btRigidBody*> bodies;
        for (int i = 0; i < kCharacters; ++i) {
            const Vector3 at = Start(i) * BulletWorld::TO_PHYSICS;
            auto* motion = new btDefaultMotionState(btTransform(btMatrix3x3::getIdentity(), btVector3(at.x, at.y, at.z)));
            btRigidBody::btRigidBodyConstructionInfo info(kMass, motion, shape, btVector3(0, 0, 0));
            info.m_linearDamping = 0.1f;
            info.m_angularDamping = 0.5f;
            btRigidBody* body = bare->AddBody(info);
            body->setInvInertiaDiagLocal(btVector3(0, 0, 0));
            bodies.push_back(body);
        }
        state.ResumeTiming();
        const float toEngine = 1.0f / BulletWorld::TO_PHYSICS;
        for (int step = 0; step < kSteps; ++step) {
            for (btRigidBody* body : bodies) {
                const btVector3& o = body->getWorldTransform().getOrigin();
                const btVector3& v = body->getLinearVelocity();
                const Vector3 wanted = Wanted(Vector3(o.x() * toEngine, o.y() * toEngine, 0.0f));
                Vector3 r(v.x() * toEngine, v.y() * toEngine, 0.0f);
                const float vz = v.z() * toEngine;
                const float speed = r.Length();
                const float k = std::fmin(std::fmax(kLength - speed, 0.0f) / kLength, 1.0f);
                Vector3 w = wanted * (1.0f - std::pow(1.0f - k, 8.0f));
                if (speed > 320.0f)
                    r = r * (320.0f / speed);
                Vector3 f = w - r * 30.0f;
                if (std::fabs(f.x) <= 0.1f && std::fabs(f.y) <= 0.1f && std::fabs(f.z) <= 0.1f)
                    continue;
                if (vz > 0.0f)
                    f.z -= 10.0f * vz;
                f = f * 0.41666f;
                body->applyCentralForce(BulletWorld::Vector2btVector(f));
                body->activate();
            }
            world->stepSimulation(kTick, 5, kTick);
        }
        state.PauseTiming();
        int moved = 0;
        for (int i = 0; i < kCharacters; ++i) {
            const btVector3& o = bodies[size_t(i)]->getWorldTransform().getOrigin();
            moved += (Vector3(o.x(), o.y(), o.z()) * toEngine - Start(i)).Length() > 32.0f;
        }

        bare.reset();
        state.ResumeTiming();
        if (moved < kCharacters / 2) {
            state.SkipWithError("the capsules did not walk");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kSteps);
}

// ---------------------------------------------------------------------------
// Ragdoll bursts

constexpr int kDeaths = 20;
constexpr int kFallSteps = 30;

// Where the dead stand: a row of 20 on the plane.
Vector3 Standing(int i)
{
    return Vector3(float(i % 10) * 96.0f - 480.0f, float(i / 10) * 96.0f, 0.0f);
}

// The blow each takes: sideways and up.
Vector3 Blow()
{
    return Vector3(2000.0f, 800.0f, 400.0f);
}

RagdollFigure& GetFigure()
{
    static RagdollFigure figure(*GetScene().manager, "Burst", "material/bench");
    return figure;
}

void BM_RagdollBurst_ours(benchmark::State& state)
{
    Scene& s = GetScene();
    RagdollFigure& figure = GetFigure();
    for (auto _ : state) {
        state.PauseTiming();
        Arena arena(s, "burst");
        BulletWorld* physics = arena.physics;
        std::vector<Walker*> dead;
        for (int i = 0; i < kDeaths; ++i) {
            auto* w = new Walker();
            Matrix43 m(true);
            m.m[3] = Standing(i);
            w->ISetMatrix(m);
            w->SetObject(figure.mesh, nullptr);
            w->MakeBody();
            dead.push_back(w);
        }
        state.ResumeTiming();
        bool made = true;
        for (Walker* w : dead)
            made = w->Die(Blow()) && made;
        for (int step = 0; step < kFallSteps; ++step)
            physics->Advance(kTick);
        state.PauseTiming();
        arena.End(dead, true);
        state.ResumeTiming();
        if (!made) {
            state.SkipWithError("the ragdolls were not made");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

// Writes nothing back: the peer's bodies keep their own transforms.
void BM_RagdollBurst_bullet(benchmark::State& state)
{
    Scene& s = GetScene();
    RagdollFigure& figure = GetFigure();
    const RagdollCapture capture = [&] {
        auto* physics = static_cast<BulletWorld*>(s.manager->CreatePhysicsWorld(CStr("burst")));
        physics->InitWorld(s.world, false, AAB(0, 0, 0, 0, 0, 0));
        auto* e = new Walker();
        e->SetObject(figure.mesh, nullptr);
        RagdollCapture read(physics->CreateRagdoll(e, CStr("Burst"), kRagdollMass, ~0u));
        physics->DestroyBody(e);
        e->SetObject(nullptr, nullptr);
        physics->Destroy();
        e->Delete();
        s.world->FreeDeletedEntities();
        return read;
    }();
    if (capture.bodies.empty()) {
        state.SkipWithError("the figure made no ragdoll");
        return;
    }
    const btVector3 blow = BulletWorld::Vector2btVector(Blow() * BulletWorld::TO_PHYSICS);
    for (auto _ : state) {
        state.PauseTiming();
        auto bare = std::make_unique<benchscene::BareBulletWorld>(s.manager->GetCollisionConfiguration(), -9.8f, false);
        btDiscreteDynamicsWorld* world = bare->World();
        bare->AddGroundPlane(btCollisionObject::CF_STATIC_OBJECT);
        btCollisionShape* capsuleShape = bare->Own(
            new btCapsuleShapeZ(kRadius * BulletWorld::TO_PHYSICS, 2.0f * kHalfLength * BulletWorld::TO_PHYSICS));
        std::vector<btRigidBody*> capsules;
        for (int i = 0; i < kDeaths; ++i) {
            const Vector3 at = Standing(i) * BulletWorld::TO_PHYSICS;
            btRigidBody::btRigidBodyConstructionInfo info(kMass, nullptr, capsuleShape, btVector3(0, 0, 0));
            info.m_startWorldTransform = btTransform(btMatrix3x3::getIdentity(), btVector3(at.x, at.y, at.z));
            auto* body = new btRigidBody(info);
            world->addRigidBody(body);
            capsules.push_back(body);
        }
        state.ResumeTiming();
        for (int f = 0; f < kDeaths; ++f) {
            world->removeRigidBody(capsules[size_t(f)]);
            delete capsules[size_t(f)];
            Matrix43 placement(true);
            placement.m[3] = Standing(f);
            const btTransform figureAt = BulletWorld::Matrix2btTransform(placement);
            std::vector<btRigidBody*> made;
            for (size_t i = 0; i < capture.bodies.size(); ++i)
                made.push_back(capture.AddBody(*bare, i, new btDefaultMotionState(figureAt * capture.bodies[i].local)));
            capture.AddJoints(*bare, made.data());
            made[0]->applyImpulse(blow, btVector3(0, 0, 0));
            made[0]->activate(true);
        }
        for (int step = 0; step < kFallSteps; ++step)
            world->stepSimulation(kTick, 5, kTick);
        state.PauseTiming();
        bare.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_Characters_ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Characters_bullet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RagdollBurst_ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RagdollBurst_bullet)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    KeepFreedMemory();
    const std::vector<RatioPair> pairs = {
        {"200 characters walking into a crowd, 300 steps, per frame / plain Bullet capsules", "BM_Characters_ours",
         "BM_Characters_bullet", 1.3},
        {"20 deaths in a frame: capsules into ragdolls, 30 steps falling, per burst / plain Bullet",
         "BM_RagdollBurst_ours", "BM_RagdollBurst_bullet"},
    };
    return RunRatioMain(argc, argv, "items_per_second", pairs);
}
