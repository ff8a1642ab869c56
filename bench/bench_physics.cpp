// The physics world against plain Bullet: 500 boxes dropped onto a plane and
// 600 steps of 1/60 s, through BulletWorld::Advance (bodies held by entities,
// motion states writing entity matrices, the step's events) and through a
// bare btDiscreteDynamicsWorld built with the same shapes and settings; the
// same with every box asking for contact events against plain stepping;
// 20 four-wheeled vehicles on a mesh ground against Bullet's own raycast
// vehicle and ray caster; 20 ragdolls of 11 bones against the same bodies
// and constraints in plain Bullet, writing their nodes back; 100,000 line
// traces against 1,000 static bodies through the controllers' TraceMove
// and the box ray query against Bullet's single-object ray test; and the
// terrain shape's triangle query against Bullet's height field over the
// same 256 x 256 map.
#include <benchmark/benchmark.h>

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <btBulletDynamicsCommon.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "physics/qlr_bulletterrain.h"
#include "physics/qlr_bullettrace.h"
#include "terrain/qlr_terrain.h"

#include "bench_bare_bullet.h"
#include "bench_bullet_scene.h"
#include "bench_common.h"
#include "bench_ragdoll_capture.h"
#include "bench_ragdoll_figure.h"
#include "common/qlr_staticbuffer.h"
#include "core/qlr_logseam.h"
#include "models/qlr_animationsystem.h"
#include "models/qlr_meshanimatedinstance.h"
#include "models/qlr_meshobject.h"
#include "physics/qlr_bulletcontroller.h"
#include "physics/qlr_bulletmanager.h"
#include "physics/qlr_bulletragdoll.h"
#include "physics/qlr_bulletvehicle.h"
#include "physics/qlr_bulletworld.h"
#include "script/qlr_scriptcontext.h"
#include "world/qlr_world.h"

using namespace qlr;
using benchscene::RagdollCapture;
using benchscene::RagdollFigure;

namespace {

constexpr int kBoxes = 500;
constexpr int kSteps = 600;
constexpr float kTick = 1.0f / 60.0f;

// Where box i starts (engine units): a 10 x 10 grid, five layers high.
Vector3 Start(int i)
{
    return Vector3(float(i % 10) * 40.0f, float((i / 10) % 10) * 40.0f, 40.0f + float(i / 100) * 40.0f);
}

struct Scene : benchscene::BulletScene {
    EntityClass* cls = new EntityClass(context, "_entity", static_cast<uint>(sizeof(Entity)), nullptr);
    Scene()
        : BulletScene("bench_physics", "bench", AAB(-512, -512, -512, 1024, 1024, 1024), Vector3(128, 128, 128))
    {
    }
};

Scene& GetScene()
{
    static Scene scene;
    return scene;
}

// Frees the entities a benchmark made, and only those: the scene's world
// also holds the trace scene's entities, whose bodies other benchmarks use.
void FreeEntities(Scene& s, const std::vector<Entity*>& entities)
{
    for (Entity* e : entities)
        e->Delete();
    s.world->FreeDeletedEntities();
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
        FreeEntities(s, entities);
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
        auto bare = std::make_unique<benchscene::BareBulletWorld>(s.manager->GetCollisionConfiguration(), -9.8f);
        bare->AddGroundPlane(33);
        btRigidBody* last = nullptr;
        for (int i = 0; i < kBoxes; ++i) {
            btCollisionShape* shape = bare->Own(MakeBoxShape(btVector3(0.5f, 0.5f, 0.5f)));
            const Vector3 at = Start(i) * BulletWorld::TO_PHYSICS;
            auto* motion = new btDefaultMotionState(btTransform(btMatrix3x3::getIdentity(), btVector3(at.x, at.y, at.z)));
            btVector3 inertia;
            shape->calculateLocalInertia(1.0f, inertia);
            btRigidBody::btRigidBodyConstructionInfo info(1.0f, motion, shape, inertia);
            info.m_linearDamping = 0.1f;
            info.m_angularDamping = 0.5f;
            last = bare->AddBody(info);
        }
        state.ResumeTiming();
        bare->Step(kSteps, kTick);
        state.PauseTiming();
        benchmark::DoNotOptimize(last->getWorldTransform().getOrigin().z());
        bare.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kSteps);
}

// ---------------------------------------------------------------------------
// Vehicles

constexpr int kVehicles = 20;
constexpr int kGrid = 17; // vertices per side of the ground, 64 units apart

float GroundHeight(int x, int y)
{
    return float((x * 7 + y * 3) % 5) * 2.0f;
}

// The "COLL" body of one element: its 60-byte header and data.
struct CollBytes {
    std::vector<unsigned char> bytes;
    void U16(unsigned v)
    {
        bytes.push_back(static_cast<unsigned char>(v & 0xFF));
        bytes.push_back(static_cast<unsigned char>(v >> 8));
    }
    void F32(float f)
    {
        unsigned char b[4];
        std::memcpy(b, &f, 4);
        bytes.insert(bytes.end(), b, b + 4);
    }
    void Header(unsigned type)
    {
        bytes.push_back(static_cast<unsigned char>(type));
        bytes.push_back(0);
        U16(0);
        for (float f : {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f})
            F32(f);
        U16(0);
        U16(1);
    }
};

CollBytes GroundBytes()
{
    CollBytes w;
    w.Header(5);
    w.U16(kGrid * kGrid);
    w.U16((kGrid - 1) * (kGrid - 1) * 2);
    for (int y = 0; y < kGrid; ++y)
        for (int x = 0; x < kGrid; ++x) {
            w.F32(float(x) * 64.0f - 512.0f);
            w.F32(float(y) * 64.0f - 512.0f);
            w.F32(GroundHeight(x, y));
        }
    for (int y = 0; y < kGrid - 1; ++y)
        for (int x = 0; x < kGrid - 1; ++x) {
            const unsigned a = unsigned(y * kGrid + x);
            for (unsigned i : {a, a + 1, a + kGrid + 1, a, a + kGrid + 1, a + kGrid})
                w.U16(i);
        }
    return w;
}

class GeometryObject : public VObject {
public:
    GeometryObject(const char* name, ObjectGeometry* own) : m_pOwn(own) { SetName(name); }
    void* GetGeometry() override { return m_pOwn; }

private:
    ObjectGeometry* m_pOwn;
};

Vector3 VehicleStart(int i)
{
    return Vector3(-400.0f + float(i % 5) * 40.0f, -400.0f + float(i / 5) * 200.0f, 48.0f);
}

const Vector3 kWheelPoints[4] = {Vector3(48, 32, 0), Vector3(48, -32, 0), Vector3(-48, 32, 0), Vector3(-48, -32, 0)};

struct VehicleScene {
    ObjectGeometry* ground = nullptr;
    ObjectGeometry* chassis = nullptr;
    GeometryObject* groundObject = nullptr;
    GeometryObject* chassisObject = nullptr;
    explicit VehicleScene(Scene& s)
    {
        static const char* const names[] = {"part", "material/bench", nullptr};
        CollBytes g = GroundBytes();
        ground = s.manager->LoadGeometryData(CStr("models/benchground.xob"), g.bytes.data(),
                                             static_cast<uint>(g.bytes.size()), names, Vector3(0, 0, 0));
        CollBytes c;
        c.Header(3);
        for (float f : {64.0f, 32.0f, 8.0f})
            c.F32(f);
        chassis = s.manager->LoadGeometryData(CStr("models/benchcar.xob"), c.bytes.data(),
                                              static_cast<uint>(c.bytes.size()), names, Vector3(0, 0, 0));
        if (!ground || !chassis)
            std::fprintf(stderr, "bench_physics: the vehicle geometry did not load\n");
        groundObject = new GeometryObject("models/benchground.xob", ground);
        chassisObject = new GeometryObject("models/benchcar.xob", chassis);
    }
};

VehicleScene& GetVehicleScene()
{
    static VehicleScene scene(GetScene());
    return scene;
}

void BM_Vehicles_world(benchmark::State& state)
{
    Scene& s = GetScene();
    VehicleScene& v = GetVehicleScene();
    for (auto _ : state) {
        state.PauseTiming();
        auto* physics = static_cast<BulletWorld*>(s.manager->CreatePhysicsWorld(CStr("bench")));
        physics->InitWorld(s.world, false, AAB(0, 0, 0, 0, 0, 0));
        std::vector<Entity*> entities;
        auto* ground = static_cast<Entity*>(s.cls->New(nullptr));
        ground->SetObject(v.groundObject, nullptr);
        physics->CreateStaticBody(ground, ~0u);
        entities.push_back(ground);
        for (int i = 0; i < kVehicles; ++i) {
            auto* e = static_cast<Entity*>(s.cls->New(nullptr));
            Matrix43 m(true);
            m.m[3] = VehicleStart(i);
            e->ISetMatrix(m);
            e->SetObject(v.chassisObject, nullptr);
            BulletVehicleController* car = physics->CreateVehicle(e, Vector3(0, 0, 0), 100.0f, ~0u);
            if (!car) {
                state.SkipWithError("no vehicle");
                break;
            }
            for (const Vector3& p : kWheelPoints)
                car->AddWheel(p, Vector3(0, 0, -32), Vector3(0, 1, 0), 16.0f, VehicleWheelParams(), s.material);
            for (uint w = 0; w < 4; ++w)
                car->ApplyEngineForce(w, 40.0f);
            entities.push_back(e);
        }
        state.ResumeTiming();
        for (int step = 0; step < kSteps; ++step)
            physics->Advance(kTick);
        state.PauseTiming();
        benchmark::DoNotOptimize(entities.back()->IGetMatrix().m[3].z);
        for (Entity* e : entities) {
            physics->DestroyBody(e);
            e->SetObject(nullptr, nullptr);
        }
        physics->Destroy();
        FreeEntities(s, entities);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kSteps);
}

void BM_Vehicles_bullet(benchmark::State& state)
{
    Scene& s = GetScene();
    std::vector<btVector3> vertices;
    std::vector<int> indices;
    for (int y = 0; y < kGrid; ++y)
        for (int x = 0; x < kGrid; ++x)
            vertices.push_back(btVector3(float(x) * 64.0f - 512.0f, float(y) * 64.0f - 512.0f, GroundHeight(x, y)) *
                               BulletWorld::TO_PHYSICS);
    for (int y = 0; y < kGrid - 1; ++y)
        for (int x = 0; x < kGrid - 1; ++x) {
            const int a = y * kGrid + x;
            for (int i : {a, a + 1, a + kGrid + 1, a, a + kGrid + 1, a + kGrid})
                indices.push_back(i);
        }
    for (auto _ : state) {
        state.PauseTiming();
        auto bare = std::make_unique<benchscene::BareBulletWorld>(s.manager->GetCollisionConfiguration(), -9.8f, false);
        auto* mesh = new btTriangleIndexVertexArray(static_cast<int>(indices.size() / 3), indices.data(),
                                                    3 * sizeof(int), static_cast<int>(vertices.size()),
                                                    &vertices[0][0], sizeof(btVector3));
        bare->Own(mesh);
        bare->AddStatic(new btBvhTriangleMeshShape(mesh, true), btCollisionObject::CF_STATIC_OBJECT);
        btVehicleRaycaster* raycaster = bare->Own(new btDefaultVehicleRaycaster(bare->World()));
        btRigidBody* last = nullptr;
        for (int i = 0; i < kVehicles; ++i) {
            btCollisionShape* shape = bare->Own(new btBoxShape(btVector3(2.0f, 1.0f, 0.25f)));
            const Vector3 at = VehicleStart(i) * BulletWorld::TO_PHYSICS;
            auto* motion = new btDefaultMotionState(btTransform(btMatrix3x3::getIdentity(), btVector3(at.x, at.y, at.z)));
            btVector3 inertia;
            shape->calculateLocalInertia(100.0f, inertia);
            btRigidBody::btRigidBodyConstructionInfo info(100.0f, motion, shape, inertia);
            info.m_linearDamping = 0.2f;
            info.m_angularDamping = 0.2f;
            info.m_linearSleepingThreshold = 1.0f;
            info.m_angularSleepingThreshold = 1.0f;
            btRigidBody* body = bare->AddBody(info);
            last = body;
            btRaycastVehicle::btVehicleTuning tuning;
            tuning.m_suspensionStiffness = 20.0f;
            tuning.m_suspensionCompression = 4.4f;
            tuning.m_suspensionDamping = 2.3f;
            tuning.m_maxSuspensionTravelCm = 100.0f;
            btRaycastVehicle* vehicle = bare->AddVehicle(tuning, body, raycaster);
            for (const Vector3& p : kWheelPoints) {
                btWheelInfo& wheel = vehicle->addWheel(btVector3(p.x, p.y, p.z) * BulletWorld::TO_PHYSICS,
                                                       btVector3(0, 0, -1), btVector3(0, 1, 0), 1.0f, 0.5125f,
                                                       tuning, false);
                wheel.m_rollInfluence = 0.1f;
            }
            for (int w = 0; w < 4; ++w)
                vehicle->applyEngineForce(-40.0f, w);
        }
        state.ResumeTiming();
        bare->Step(kSteps, kTick);
        state.PauseTiming();
        benchmark::DoNotOptimize(last->getWorldTransform().getOrigin().z());
        bare.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kSteps);
}

// ---------------------------------------------------------------------------
// Ragdolls

constexpr int kRagdolls = 20;
constexpr uint kBones = RagdollFigure::BoneCount;

// A man bigger than the standard figure: pelvis on the origin, thicker bodies.
const RagdollFigure::Node kNodes[kBones] = {
    {"Pelvis", -1, Vector3(0, 0, 0)},      {"Spine", 0, Vector3(0, 0, 32)},    {"Chest", 1, Vector3(0, 0, 32)},
    {"Head", 2, Vector3(0, 0, 24)},        {"LArm", 2, Vector3(0, 24, 0)},     {"LForearm", 4, Vector3(0, 24, 0)},
    {"RArm", 2, Vector3(0, -24, 0)},       {"RForearm", 6, Vector3(0, -24, 0)}, {"LThigh", 0, Vector3(0, 12, -32)},
    {"LShin", 8, Vector3(0, 0, -32)},      {"RThigh", 0, Vector3(0, -12, -32)},
};

// Its bodies' radii, as written into its ragdoll definition.
const char* const kRadii[kBones] = {"8", "8", "8", "8", "6", "6", "6", "6", "7", "7", "7"};

RagdollFigure& GetRagdollFigure()
{
    static RagdollFigure figure(*GetScene().manager, kNodes, RagdollFigure::Definition("Bench", "material/bench", kRadii),
                                 "models/benchman.xob");
    // Said once, when the figure is made.
    [[maybe_unused]] static const bool loaded = [](bool ok) {
        if (!ok)
            std::fprintf(stderr, "bench_physics: the ragdoll definition did not load\n");
        return ok;
    }(figure.Loaded());
    return figure;
}

Vector3 RagdollStart(int i)
{
    return Vector3(float(i % 5) * 128.0f, float(i / 5) * 128.0f, 96.0f);
}

// A tilted figure, so that it falls over.
Matrix43 RagdollPlacement(int i)
{
    Matrix43 m(true);
    m.m[1] = Vector3(0, 0.6f, 0.8f);
    m.m[2] = Vector3(0, -0.8f, 0.6f);
    m.m[3] = RagdollStart(i);
    return m;
}

void BM_Ragdolls_world(benchmark::State& state)
{
    Scene& s = GetScene();
    RagdollFigure& r = GetRagdollFigure();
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
        for (int i = 0; i < kRagdolls; ++i) {
            auto* e = static_cast<Entity*>(s.cls->New(nullptr));
            e->ISetMatrix(RagdollPlacement(i));
            e->SetObject(r.mesh, nullptr);
            physics->CreateRagdoll(e, CStr("Bench"), 80.0f, ~0u);
            entities.push_back(e);
        }
        state.ResumeTiming();
        for (int step = 0; step < kSteps; ++step)
            physics->Advance(kTick);
        state.PauseTiming();
        auto* last = static_cast<MeshObjectAnimatedInstance*>(entities.back()->GetInstance());
        benchmark::DoNotOptimize(last->GetNodeTransform(0).m[3].z);
        for (Entity* e : entities) {
            physics->DestroyBody(e);
            e->SetObject(nullptr, nullptr);
        }
        physics->Destroy();
        FreeEntities(s, entities);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kSteps);
}

// Writes a node's model-space matrix from its body, as a bone does.
class NodeWriter : public btMotionState {
public:
    NodeWriter(const btTransform& start, const Matrix43& bodyToNode, const Matrix43& entity, Matrix43* node)
        : m_Start(start), m_BodyToNode(bodyToNode), m_Entity(entity), m_pNode(node)
    {
    }
    void getWorldTransform(btTransform& out) const override { out = m_Start; }
    void setWorldTransform(const btTransform& in) override
    {
        const Matrix43 body = BulletWorld::btTransform2Matrix(in);
        Matrix43 inverse;
        for (int i = 0; i < 3; ++i)
            inverse.m[i] = Vector3(m_Entity.m[0][i], m_Entity.m[1][i], m_Entity.m[2][i]);
        inverse.m[3] = inverse.TransformVector(m_Entity.m[3]).Negated();
        *m_pNode = m_BodyToNode * (body * inverse);
    }

private:
    btTransform m_Start;
    Matrix43 m_BodyToNode;
    Matrix43 m_Entity;
    Matrix43* m_pNode;
};

// The same bodies and cone-twist joints as the world's ragdolls, read off a
// ragdoll made once, in a bare dynamics world.
void BM_Ragdolls_bullet(benchmark::State& state)
{
    Scene& s = GetScene();
    RagdollFigure& r = GetRagdollFigure();
    const RagdollCapture capture = [&] {
        auto* physics = static_cast<BulletWorld*>(s.manager->CreatePhysicsWorld(CStr("bench")));
        physics->InitWorld(s.world, false, AAB(0, 0, 0, 0, 0, 0));
        auto* e = static_cast<Entity*>(s.cls->New(nullptr));
        e->SetObject(r.mesh, nullptr);
        RagdollCapture read(physics->CreateRagdoll(e, CStr("Bench"), 80.0f, ~0u));
        physics->DestroyBody(e);
        e->SetObject(nullptr, nullptr);
        physics->Destroy();
        FreeEntities(s, {e});
        return read;
    }();
    std::vector<Matrix43> nodes(kRagdolls * kBones);
    for (auto _ : state) {
        state.PauseTiming();
        auto bare = std::make_unique<benchscene::BareBulletWorld>(s.manager->GetCollisionConfiguration(), -9.8f, false);
        bare->AddGroundPlane(btCollisionObject::CF_STATIC_OBJECT);
        std::vector<btRigidBody*> made;
        for (int f = 0; f < kRagdolls; ++f) {
            const Matrix43 placement = RagdollPlacement(f);
            const btTransform figure = BulletWorld::Matrix2btTransform(placement);
            const size_t first = made.size();
            for (size_t i = 0; i < capture.bodies.size(); ++i) {
                const RagdollCapture::Body& b = capture.bodies[i];
                auto* motion = new NodeWriter(figure * b.local, b.bodyToNode, placement, &nodes[size_t(f) * kBones + i]);
                made.push_back(capture.AddBody(*bare, i, motion));
            }
            capture.AddJoints(*bare, made.data() + first);
        }
        state.ResumeTiming();
        bare->Step(kSteps, kTick);
        state.PauseTiming();
        benchmark::DoNotOptimize(nodes.back().m[3].z);
        bare.reset();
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

constexpr int kCells = 256; // 257 x 257 vertices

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
    Terrain& terrain = *Terrain::Create(nullptr, TERRAIN_MODE_GAME);
    std::vector<uint16_t> samples;
    std::vector<float> heights;
    BulletTerrainShape* ours = nullptr;
    btHeightfieldTerrainShape* peer = nullptr;
    TerrainScene()
    {
        terrain.SetUnitScale(32.0f);
        terrain.SetSize(kCells, kCells, 0);
        const int n = kCells + 1;
        samples.resize(static_cast<size_t>(n * n));
        heights.resize(samples.size());
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                const int h = (x * 7 + y * 13) % 97 - 48; // engine units
                samples[static_cast<size_t>(y * n + x)] = static_cast<uint16_t>(32768 + h);
                heights[static_cast<size_t>(y * n + x)] = float(h) * BulletWorld::TO_PHYSICS;
            }
        terrain.SetHeights(samples.data());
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
BENCHMARK(BM_Vehicles_world)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Vehicles_bullet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ragdolls_world)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ragdolls_bullet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Trace_controller)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Trace_boxquery)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Trace_bullet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Terrain_ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Terrain_bullet)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    const std::vector<RatioPair> pairs = {
        {"500 boxes onto a plane, 600 steps, BulletWorld::Advance / plain Bullet", "BM_Boxes_world",
         "BM_Boxes_bullet", 1.1},
        {"20 four-wheeled vehicles on a mesh, 600 steps, BulletWorld / btRaycastVehicle", "BM_Vehicles_world",
         "BM_Vehicles_bullet", 1.1},
        {"20 ragdolls of 11 bones onto a plane, 600 steps with write-back, BulletWorld / plain Bullet",
         "BM_Ragdolls_world", "BM_Ragdolls_bullet", 1.1},
        {"500 boxes with contact events / without", "BM_Boxes_contacts", "BM_Boxes_world", 1.3},
        {"100,000 TraceMove on 1,000 static boxes / Bullet rayTestSingle", "BM_Trace_controller", "BM_Trace_bullet",
         1.1},
        {"100,000 box ray queries / Bullet rayTestSingle", "BM_Trace_boxquery", "BM_Trace_bullet", 0.33},
        {"terrain triangles under 10,000 boxes, 256 x 256 map / btHeightfieldTerrainShape", "BM_Terrain_ours",
         "BM_Terrain_bullet", 1.0},
    };
    // The three runs of 500 boxes take seconds each, one iteration a pass:
    // five passes keep the program within two minutes. A
    // --benchmark_repetitions on the command line decides instead.
    static char passes[] = "--benchmark_repetitions=5";
    std::vector<char*> args = bench_common::WithDefault(argc, argv, passes);
    return RunRatioMain(static_cast<int>(args.size()) - 1, args.data(), "items_per_second", pairs);
}
