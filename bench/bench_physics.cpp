// The physics world against plain Bullet: 500 boxes dropped onto a plane and
// 600 steps of 1/60 s, through BulletWorld::Advance (bodies held by entities,
// motion states writing entity matrices, the step's events) and through a
// bare btDiscreteDynamicsWorld built with the same shapes and settings; the
// same with every box asking for contact events against plain stepping;
// 100,000 line traces against 1,000 static bodies through the controllers'
// TraceMove and the box ray query against Bullet's single-object ray test;
// and the terrain shape's triangle query against Bullet's height field over
// the same 256 x 256 map.
#include <benchmark/benchmark.h>

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <btBulletDynamicsCommon.h>
#include <cstdio>
#include <vector>

#include "physics/qlr_bulletterrain.h"
#include "physics/qlr_bullettrace.h"
#include "standins/qlr_terrainstandin.h"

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

// 500 boxes through the physics world; with events, every box asks for
// contact events.
void Boxes(benchmark::State& state, bool events)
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
            if (events)
                e->SetEventMask(EV_CONTACT);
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

void BM_Boxes_world(benchmark::State& state)
{
    Boxes(state, false);
}

void BM_Boxes_contacts(benchmark::State& state)
{
    Boxes(state, true);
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

// ---------------------------------------------------------------------------
// Traces against single bodies

constexpr int kBodies = 1000;
constexpr int kTraces = 100000;

struct TraceScene {
    BulletWorld* physics = nullptr;
    std::vector<Entity*> entities;
    std::vector<BulletController*> controllers;
    TraceScene()
    {
        Scene& s = GetScene();
        physics = static_cast<BulletWorld*>(s.manager->CreatePhysicsWorld(CStr("traces")));
        physics->InitWorld(s.world, false, AAB(0, 0, 0, 0, 0, 0));
        for (int i = 0; i < kBodies; ++i) {
            auto* e = static_cast<Entity*>(s.cls->New(nullptr));
            Matrix43 m(true);
            m.m[3] = Vector3(float(i % 32) * 64.0f, float(i / 32) * 64.0f, 0.0f);
            e->ISetMatrix(m);
            PhysicsGeomDef box;
            box.geometry = physics->CreateBoxGeom(Vector3(32, 32, 32));
            box.material = s.material;
            controllers.push_back(physics->CreateStaticBody(e, &box, 1, ~0u));
            entities.push_back(e);
        }
    }
    // Trace i: down through body i % 1000, a little off its centre.
    static void Ray(int i, Vector3& from, Vector3& to)
    {
        const int b = i % kBodies;
        const float dx = float(i % 7) * 2.0f - 6.0f;
        from = Vector3(float(b % 32) * 64.0f + dx, float(b / 32) * 64.0f + dx, 64.0f);
        to = from - Vector3(0, 0, 128.0f);
    }
};

TraceScene& GetTraces()
{
    static TraceScene scene;
    return scene;
}

void BM_Trace_controller(benchmark::State& state)
{
    TraceScene& t = GetTraces();
    for (auto _ : state) {
        int hits = 0;
        for (int i = 0; i < kTraces; ++i) {
            MTrace trace;
            TraceScene::Ray(i, trace.start, trace.end);
            trace.length = 128.0f;
            trace.value = ~0u;
            hits += t.controllers[static_cast<size_t>(i % kBodies)]->TraceMove(&trace) ? 1 : 0;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * kTraces);
}

void BM_Trace_boxquery(benchmark::State& state)
{
    TraceScene& t = GetTraces();
    for (auto _ : state) {
        float sum = 0.0f;
        for (int i = 0; i < kTraces; ++i) {
            Vector3 from, to;
            TraceScene::Ray(i, from, to);
            const btCollisionObject* o = t.controllers[static_cast<size_t>(i % kBodies)]->GetCollisionObject();
            btVector3 normal;
            int record = 0;
            sum += RayQueryShape(o->getCollisionShape(), o->getWorldTransform(), BulletWorld::Point2btVector(from),
                                 BulletWorld::Point2btVector(to), normal, record, o);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kTraces);
}

void BM_Trace_bullet(benchmark::State& state)
{
    TraceScene& t = GetTraces();
    for (auto _ : state) {
        int hits = 0;
        for (int i = 0; i < kTraces; ++i) {
            Vector3 from, to;
            TraceScene::Ray(i, from, to);
            btCollisionObject* o = t.controllers[static_cast<size_t>(i % kBodies)]->GetCollisionObject();
            const btVector3 a = BulletWorld::Point2btVector(from);
            const btVector3 b = BulletWorld::Point2btVector(to);
            btTransform ta(btMatrix3x3::getIdentity(), a);
            btTransform tb(btMatrix3x3::getIdentity(), b);
            btCollisionWorld::ClosestRayResultCallback callback(a, b);
            btCollisionWorld::rayTestSingle(ta, tb, o, o->getCollisionShape(), o->getWorldTransform(), callback);
            hits += callback.hasHit() ? 1 : 0;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * kTraces);
}

// ---------------------------------------------------------------------------
// The terrain's triangle query

constexpr int kCells = 255; // 256 x 256 vertices

struct CountTriangles : btTriangleCallback {
    int count = 0;
    float sum = 0.0f;
    void processTriangle(btVector3* t, int, int) override
    {
        ++count;
        sum += t[0].z();
    }
};

struct TerrainScene {
    Terrain terrain{nullptr, TERRAIN_MODE_GAME};
    std::vector<uint16_t> samples;
    std::vector<float> heights;
    BulletTerrainShape* ours = nullptr;
    btHeightfieldTerrainShape* peer = nullptr;
    TerrainScene()
    {
        terrain.Build(Vector3(0, 0, 0), kCells, kCells, 32.0f);
        const int n = kCells + 1;
        samples.resize(static_cast<size_t>(n * n));
        heights.resize(samples.size());
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                const int h = (x * 7 + y * 13) % 97 - 48; // engine units
                samples[static_cast<size_t>(y * n + x)] = static_cast<uint16_t>(32768 + h);
                heights[static_cast<size_t>(y * n + x)] = float(h) * BulletWorld::TO_PHYSICS;
            }
        terrain.SetHeightMap(samples.data());
        const float lo = terrain.GetMinHeight() * BulletWorld::TO_PHYSICS;
        const float hi = terrain.GetMaxHeight() * BulletWorld::TO_PHYSICS;
        ours = new BulletTerrainShape(&terrain, nullptr, lo, hi);
        peer = new btHeightfieldTerrainShape(n, n, heights.data(), 1.0f, lo, hi, 2, PHY_FLOAT, false);
    }
    // Query i: a 3 x 3 cell box somewhere on the map, in each shape's own
    // frame (Bullet's height field is centred on its box).
    static void Box(int i, btVector3& lo, btVector3& hi)
    {
        const float x = float((i * 37) % (kCells - 4)) + 0.5f;
        const float y = float((i * 91) % (kCells - 4)) + 0.5f;
        lo = btVector3(x, y, -1.0f);
        hi = btVector3(x + 3.0f, y + 3.0f, 1.0f);
    }
};

TerrainScene& GetTerrain()
{
    static TerrainScene scene;
    return scene;
}

constexpr int kQueries = 10000;

void BM_Terrain_ours(benchmark::State& state)
{
    TerrainScene& t = GetTerrain();
    for (auto _ : state) {
        CountTriangles count;
        for (int i = 0; i < kQueries; ++i) {
            btVector3 lo, hi;
            TerrainScene::Box(i, lo, hi);
            t.ours->processAllTriangles(&count, lo, hi);
        }
        benchmark::DoNotOptimize(count.sum);
    }
    state.SetItemsProcessed(state.iterations() * kQueries);
}

void BM_Terrain_bullet(benchmark::State& state)
{
    TerrainScene& t = GetTerrain();
    const btVector3 centre(kCells * 0.5f, kCells * 0.5f, 0.0f);
    for (auto _ : state) {
        CountTriangles count;
        for (int i = 0; i < kQueries; ++i) {
            btVector3 lo, hi;
            TerrainScene::Box(i, lo, hi);
            t.peer->processAllTriangles(&count, lo - centre, hi - centre);
        }
        benchmark::DoNotOptimize(count.sum);
    }
    state.SetItemsProcessed(state.iterations() * kQueries);
}

BENCHMARK(BM_Boxes_world)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Boxes_contacts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Boxes_bullet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Trace_controller)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Trace_boxquery)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Trace_bullet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Terrain_ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Terrain_bullet)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    RatioReporter reporter("items_per_second");
    RunBenchmarks(argc, argv, reporter);
    RatioReporter::PrintRatioHeader();
    reporter.PrintRatio("500 boxes onto a plane, 600 steps, BulletWorld::Advance / plain Bullet", "BM_Boxes_world",
                        "BM_Boxes_bullet", 1.1);
    reporter.PrintRatio("500 boxes with contact events / without", "BM_Boxes_contacts", "BM_Boxes_world", 1.3);
    reporter.PrintRatio("100,000 TraceMove on 1,000 static boxes / Bullet rayTestSingle", "BM_Trace_controller",
                        "BM_Trace_bullet", 1.1);
    reporter.PrintRatio("100,000 box ray queries / Bullet rayTestSingle", "BM_Trace_boxquery", "BM_Trace_bullet",
                        0.33);
    reporter.PrintRatio("terrain triangles under 10,000 boxes, 256 x 256 map / btHeightfieldTerrainShape",
                        "BM_Terrain_ours", "BM_Terrain_bullet", 1.0);
    benchmark::Shutdown();
    return 0;
}
