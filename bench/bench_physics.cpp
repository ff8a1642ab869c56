// The physics world against plain Bullet: 500 boxes dropped onto a plane and
// 600 steps of 1/60 s, through BulletWorld::Advance (bodies held by entities,
// motion states writing entity matrices, the step's events) and through a
// bare btDiscreteDynamicsWorld built with the same shapes and settings.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>
#include <cstdio>
#include <vector>

#include "bench_common.h"
#include "common/qlr_staticbuffer.h"
#include "physics/qlr_bulletcontroller.h"
#include "physics/qlr_bulletmanager.h"
#include "physics/qlr_bulletworld.h"
#include "script/qlr_scriptcontext.h"
#include "world/qlr_world.h"

using namespace qlr;

namespace {

constexpr int kBoxes = 500;
constexpr int kSteps = 600;
constexpr float kTick = 1.0f / 60.0f;

// Where box i starts (engine units): a 10 x 10 grid, five layers high.
Vector3 Start(int i)
{
    return Vector3(float(i % 10) * 40.0f, float((i / 10) % 10) * 40.0f, 40.0f + float(i / 100) * 40.0f);
}

struct Scene {
    StaticBuffer* pool = CreateStaticBuffer(1 << 20, 0);
    ScriptContext* context = new ScriptContext(pool);
    EntityClass* cls = new EntityClass(context, "_entity", static_cast<uint>(sizeof(Entity)), nullptr);
    World* world = new World();
    BulletManager* manager = new BulletManager();
    BulletPhysicsMaterial* material = nullptr;
    Scene()
    {
        ScriptContext::m_pCurrent = context;
        world->Create(CStr("bench"), AAB(-512, -512, -512, 1024, 1024, 1024), Vector3(128, 128, 128), 0xFFFFFF,
                      nullptr, 0, false);
        world->SetCurrent();
        manager->SetCurrent();
        material = manager->CloneMaterial(CStr("material/bench"), 0, nullptr);
    }
};

Scene& GetScene()
{
    static Scene scene;
    return scene;
}

void BM_Boxes_world(benchmark::State& state)
{
    Scene& s = GetScene();
    for (auto _ : state) {
        state.PauseTiming();
        auto* physics = static_cast<BulletWorld*>(s.manager->CreatePhysicsWorld(CStr("bench")));
        physics->InitWorld(s.world, false, AAB(0, 0, 0, 0, 0, 0));
        std::vector<Entity*> entities;
        auto* ground = static_cast<Entity*>(s.cls->New(nullptr));
        PhysicsGeomDef plane;
        plane.geometry = physics->CreatePlaneGeom(Vector3(0, 0, 1), 0.0f);
        plane.material = s.material;
        physics->CreateStaticBody(ground, &plane, 1, ~0u);
        entities.push_back(ground);
        for (int i = 0; i < kBoxes; ++i) {
            auto* e = static_cast<Entity*>(s.cls->New(nullptr));
            Matrix43 m(true);
            m.m[3] = Start(i);
            e->ISetMatrix(m);
            PhysicsGeomDef box;
            box.geometry = physics->CreateBoxGeom(Vector3(32, 32, 32));
            box.material = s.material;
            physics->CreateDynamicBody(e, Vector3(0, 0, 0), &box, 1, 1.0f, ~0u);
            entities.push_back(e);
        }
        state.ResumeTiming();
        for (int step = 0; step < kSteps; ++step)
            physics->Advance(kTick);
        state.PauseTiming();
        benchmark::DoNotOptimize(entities.back()->IGetMatrix().m[3].z);
        for (Entity* e : entities)
            physics->DestroyBody(e);
        physics->Destroy();
        s.world->UnloadEntities();
        s.world->SetCurrent();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kSteps);
}

void BM_Boxes_bullet(benchmark::State& state)
{
    Scene& s = GetScene();
    for (auto _ : state) {
        state.PauseTiming();
        btDispatcher* dispatcher = new btCollisionDispatcher(s.manager->GetCollisionConfiguration());
        btBroadphaseInterface* broadphase = new btDbvtBroadphase();
        btConstraintSolver* solver = new btSequentialImpulseConstraintSolver();
        auto* world = new btDiscreteDynamicsWorld(dispatcher, broadphase, solver, s.manager->GetCollisionConfiguration());
        world->setGravity(btVector3(0, 0, -9.8f));
        world->setForceUpdateAllAabbs(false);
        world->setLatencyMotionStateInterpolation(false);
        std::vector<btCollisionObject*> objects;
        std::vector<btCollisionShape*> shapes;
        std::vector<btMotionState*> states;
        auto* planeShape = new btStaticPlaneShape(btVector3(0, 0, 1), 0);
        auto* ground = new btCollisionObject();
        ground->setCollisionShape(planeShape);
        ground->setCollisionFlags(33);
        world->addCollisionObject(ground, btBroadphaseProxy::StaticFilter,
                                  btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        objects.push_back(ground);
        shapes.push_back(planeShape);
        for (int i = 0; i < kBoxes; ++i) {
            btCollisionShape* shape = MakeBoxShape(btVector3(0.5f, 0.5f, 0.5f));
            const Vector3 at = Start(i) * BulletWorld::TO_PHYSICS;
            auto* motion = new btDefaultMotionState(btTransform(btMatrix3x3::getIdentity(), btVector3(at.x, at.y, at.z)));
            btVector3 inertia;
            shape->calculateLocalInertia(1.0f, inertia);
            btRigidBody::btRigidBodyConstructionInfo info(1.0f, motion, shape, inertia);
            info.m_linearDamping = 0.1f;
            info.m_angularDamping = 0.5f;
            auto* body = new btRigidBody(info);
            world->addRigidBody(body);
            objects.push_back(body);
            shapes.push_back(shape);
            states.push_back(motion);
        }
        state.ResumeTiming();
        for (int step = 0; step < kSteps; ++step)
            world->stepSimulation(kTick, 5, kTick);
        state.PauseTiming();
        benchmark::DoNotOptimize(objects.back()->getWorldTransform().getOrigin().z());
        for (btCollisionObject* o : objects) {
            world->removeCollisionObject(o);
            delete o;
        }
        for (btCollisionShape* shape : shapes)
            delete shape;
        for (btMotionState* motion : states)
            delete motion;
        delete world;
        delete solver;
        delete broadphase;
        delete dispatcher;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kSteps);
}

BENCHMARK(BM_Boxes_world)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Boxes_bullet)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    RatioReporter reporter("items_per_second");
    RunBenchmarks(argc, argv, reporter);
    RatioReporter::PrintRatioHeader();
    reporter.PrintRatio("500 boxes onto a plane, 600 steps, BulletWorld::Advance / plain Bullet", "BM_Boxes_world",
                        "BM_Boxes_bullet", 1.1);
    benchmark::Shutdown();
    return 0;
}
