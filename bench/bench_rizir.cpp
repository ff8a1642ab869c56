// Rizirs hovering against plain Bullet: 64 Rizirs, 16 of them with a cargo
// hung on the hook's six-axis spring joint, run 600 steps of 1/60 s: each
// step every Rizir runs its flight step (the hover band around its rest
// point, thrust, drag and the attitude torque applied to its body) and the
// physics world advances. The peer is a bare btDiscreteDynamicsWorld with
// the same bodies and btGeneric6DofSpringConstraint joints, whose bodies
// are driven by the same laws' forces and torques computed from their own
// state. Time per step.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpringConstraint.h>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench_bare_bullet.h"
#include "bench_bullet_scene.h"
#include "bench_common.h"
#include "ZeveDed/Entities/Interactive/Units/Rizir.h"
#include "common/qlr_staticbuffer.h"
#include "core/qlr_logseam.h"
#include "datalib/generated/TemplateRecords.h"
#include "physics/qlr_bulletcontroller.h"
#include "physics/qlr_bulletmanager.h"
#include "physics/qlr_bulletworld.h"
#include "script/qlr_scriptcontext.h"
#include "world/qlr_world.h"

using namespace qlr;

namespace {

constexpr int kRizirs = 64;
constexpr int kCargos = 16;
constexpr int kSteps = 600;
constexpr float kTick = 1.0f / 60.0f;
constexpr float kRizirMass = 4.0f;
constexpr float kCargoMass = 9.0f;

CAirVehicleTemplate MakeAirRow()
{
    CAirVehicleTemplate row;
    row.ID = 60;
    row.Speed = 10.0f;
    row.Forsage = 5.0f;
    row.Hoovering = 16.0f;
    row.Strafe = 6.0f;
    row.MinElevation = 2.0f;
    row.MaxElevation = 100.0f;
    row.BackwardMod = 0.5f;
    row.SpdChange = 1.0f;
    row.SpdAnim = 1.0f;
    row.ForAnim = 1.0f;
    row.BodyCoef = 20.0f;
    row.ForwardSpeed = 20.0f;
    row.StrafeSpeed = 8.0f;
    row.InertiaDamper = 2.0f;
    row.ElevationSpeed = 6.0f;
    row.Elevation = 10.0f;
    return row;
}

CCargoTemplate MakeCargoRow()
{
    CCargoTemplate row;
    row.ID = 80;
    row.Weight = 12.0f;
    row.Stiffness = 2.0f;
    row.Damping = 0.3f;
    row.AngX = 0.2f;
    row.AngY = 0.3f;
    row.AngZ = 0.4f;
    row.LinX = 32.0f;
    row.LinY = 32.0f;
    row.LinZ = 64.0f;
    row.CargoZ = -40.0f;
    row.CarrierZ = 20.0f;
    row.SlowDown = 0.5f;
    return row;
}

const CAirVehicleTemplate kAirRow = MakeAirRow();
const CCargoTemplate kCargoRow = MakeCargoRow();

// A Rizir whose air row is the benchmark's.
class BenchRizir : public game::Rizir {
public:
    BenchRizir() : Rizir(nullptr, nullptr) {}
    const CAirVehicleTemplate* GetAirRow() const override { return &kAirRow; }
};

// A cargo that may always be hooked.
class BenchCargo : public game::Unit {
public:
    BenchCargo() : Unit(nullptr, nullptr) {}
    const CCargoTemplate* GetCargoTemplate() override { return &kCargoRow; }
    bool CanBeHooked(Instance*, bool) override { return true; }
};

struct Scene : benchscene::BulletScene {
    Scene()
        : BulletScene("bench_rizir", "bench", AAB(-4096, -4096, -4096, 8192, 8192, 8192), Vector3(512, 512, 512))
    {
    }
};

Scene& GetScene()
{
    static Scene scene;
    return scene;
}

Vector3 RizirStart(int i)
{
    return Vector3(float(i % 8) * 320.0f, float(i / 8) * 320.0f, 1000.0f);
}

void Body(BulletWorld* physics, BulletPhysicsMaterial* material, Entity* e, const Vector3& at, float mass)
{
    Matrix43 m(true);
    m.m[3] = at;
    e->ISetMatrix(m);
    PhysicsGeomDef def;
    def.geometry = physics->CreateSphereGeom(16.0f);
    def.material = material;
    physics->CreateDynamicBody(e, Vector3(0, 0, 0), &def, 1, mass, ~0u);
    e->GetPhysics()->EnableGravity(false);
}

void BM_Rizirs_game(benchmark::State& state)
{
    Scene& s = GetScene();
    for (auto _ : state) {
        state.PauseTiming();
        auto* physics = static_cast<BulletWorld*>(s.manager->CreatePhysicsWorld(CStr("bench")));
        physics->InitWorld(s.world, false, AAB(0, 0, 0, 0, 0, 0));
        s.world->SetPhysics(physics);
        std::vector<BenchRizir*> rizirs;
        std::vector<BenchCargo*> cargos;
        for (int i = 0; i < kRizirs; ++i) {
            auto* rizir = new BenchRizir();
            Body(physics, s.material, rizir, RizirStart(i), kRizirMass);
            rizir->SetRestPoint(RizirStart(i));
            rizir->CreateAI(false);
            if (game::EntityAI* ai = rizir->GetAI())
                ai->Enable(true);
            rizirs.push_back(rizir);
        }
        for (int i = 0; i < kCargos; ++i) {
            auto* cargo = new BenchCargo();
            Body(physics, s.material, cargo, RizirStart(i) - Vector3(0, 0, 60), kCargoMass);
            rizirs[size_t(i)]->GrabCargoInstant(cargo);
            cargos.push_back(cargo);
        }
        state.ResumeTiming();
        for (int step = 0; step < kSteps; ++step) {
            for (BenchRizir* rizir : rizirs)
                rizir->EOnSimulate(nullptr, kTick);
            physics->Advance(kTick);
        }
        state.PauseTiming();
        benchmark::DoNotOptimize(rizirs.back()->GetOrigin().z);
        for (BenchRizir* rizir : rizirs)
            rizir->ReleaseCargo();
        for (BenchRizir* rizir : rizirs) {
            physics->DestroyBody(rizir);
            s.world->RemoveEntity(rizir);
            delete rizir;
        }
        for (BenchCargo* cargo : cargos) {
            physics->DestroyBody(cargo);
            s.world->RemoveEntity(cargo);
            delete cargo;
        }
        s.world->SetPhysics(nullptr);
        physics->Destroy();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kSteps);
}

struct PeerRizir {
    btRigidBody* body = nullptr;
    Vector3 rest = Vector3(0, 0, 0);
    float direction = 0.0f;
};

Vector3 ToVector(const btVector3& v)
{
    return Vector3(v.x(), v.y(), v.z());
}

// The same laws on a bare body: the hover band, thrust, drag and torque.
void DrivePeer(PeerRizir& r)
{
    const btTransform& t = r.body->getWorldTransform();
    const Vector3 position = ToVector(t.getOrigin()) * BulletWorld::TO_ENGINE;
    const Vector3 velocity = ToVector(r.body->getLinearVelocity()) * BulletWorld::TO_ENGINE;
    const Vector3 spin = ToVector(r.body->getAngularVelocity()) * BulletWorld::TO_ENGINE;
    Matrix43 m(true);
    const btMatrix3x3& basis = t.getBasis();
    for (int i = 0; i < 3; ++i)
        m.m[i] = Vector3(basis[0][i], basis[1][i], basis[2][i]);
    m.m[3] = position;
    const float toDegrees = 57.2957795f;
    const Vector3 angles(std::atan2(m.m[0].y, m.m[0].x) * toDegrees,
                         -std::asin(std::fmax(-1.0f, std::fmin(1.0f, m.m[0].z))) * toDegrees,
                         std::atan2(m.m[1].z, m.m[2].z) * toDegrees);
    if (position.z <= r.rest.z - kAirRow.Hoovering)
        r.direction = 1.0f;
    else if (position.z >= r.rest.z + kAirRow.Hoovering)
        r.direction = -1.0f;
    const float fz =
        game::Aircraft::VerticalForce(kAirRow, r.direction * 0.01f, velocity.z, kAirRow.ElevationSpeed * 32.0f);
    game::Aircraft::ThrustInput in;
    in.frame = game::Aircraft::HeadingFrame(angles);
    in.local = in.frame.TransformVector(velocity);
    in.height = position.z;
    const Vector3 thrust = game::Aircraft::Thrust(kAirRow, in);
    const Vector3 force = Vector3(0, 0, fz * game::Aircraft::ForceGain) + thrust - velocity * kAirRow.InertiaDamper;
    r.body->applyCentralForce(btVector3(force.x, force.y, force.z));
    const Vector3 torque = game::Aircraft::AttitudeTorque(kAirRow.BodyCoef, m, spin, angles, 0.0f, 0.0f);
    r.body->applyTorque(btVector3(torque.x, torque.y, torque.z));
    r.body->activate();
}

void BM_Rizirs_bullet(benchmark::State& state)
{
    Scene& s = GetScene();
    for (auto _ : state) {
        state.PauseTiming();
        auto bare = std::make_unique<benchscene::BareBulletWorld>(s.manager->GetCollisionConfiguration(), 0.0f);
        btRigidBody* last = nullptr;
        auto makeBody = [&](const Vector3& at, float mass) {
            btCollisionShape* shape = bare->Own(new btSphereShape(0.5f));
            const Vector3 p = at * BulletWorld::TO_PHYSICS;
            auto* motion = new btDefaultMotionState(btTransform(btMatrix3x3::getIdentity(), btVector3(p.x, p.y, p.z)));
            btVector3 inertia;
            shape->calculateLocalInertia(mass, inertia);
            btRigidBody::btRigidBodyConstructionInfo info(mass, motion, shape, inertia);
            info.m_linearDamping = 0.1f;
            info.m_angularDamping = 0.5f;
            btRigidBody* body = bare->AddBody(info);
            last = body;
            return body;
        };
        std::vector<PeerRizir> rizirs(kRizirs);
        for (int i = 0; i < kRizirs; ++i) {
            rizirs[size_t(i)].body = makeBody(RizirStart(i), kRizirMass);
            rizirs[size_t(i)].rest = RizirStart(i);
        }
        for (int i = 0; i < kCargos; ++i) {
            btRigidBody* cargo = makeBody(RizirStart(i) - Vector3(0, 0, 60), kCargoRow.Weight);
            btTransform a = btTransform::getIdentity();
            a.setOrigin(btVector3(0, 0, kCargoRow.CargoZ * BulletWorld::TO_PHYSICS));
            btTransform b = btTransform::getIdentity();
            b.setOrigin(btVector3(0, 0, kCargoRow.CarrierZ * BulletWorld::TO_PHYSICS));
            auto* joint = new btGeneric6DofSpringConstraint(*rizirs[size_t(i)].body, *cargo, a, b, true);
            const btVector3 lin(kCargoRow.LinX * BulletWorld::TO_PHYSICS, kCargoRow.LinY * BulletWorld::TO_PHYSICS,
                                kCargoRow.LinZ * BulletWorld::TO_PHYSICS);
            joint->setLinearLowerLimit(-lin);
            joint->setLinearUpperLimit(lin);
            const btVector3 ang(kCargoRow.AngX, kCargoRow.AngY, kCargoRow.AngZ);
            joint->setAngularLowerLimit(-ang);
            joint->setAngularUpperLimit(ang);
            for (int axis = 0; axis < 6; ++axis)
                joint->enableSpring(axis, true);
            for (int axis = 3; axis < 6; ++axis) {
                joint->setStiffness(axis, kCargoRow.Stiffness * 39.478f);
                joint->setDamping(axis, kCargoRow.Damping);
            }
            bare->AddConstraint(joint, true);
        }
        state.ResumeTiming();
        for (int step = 0; step < kSteps; ++step) {
            for (PeerRizir& r : rizirs)
                DrivePeer(r);
            bare->World()->stepSimulation(kTick, 5, kTick);
        }
        state.PauseTiming();
        benchmark::DoNotOptimize(last->getWorldTransform().getOrigin().z());
        bare.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kSteps);
}

} // namespace

BENCHMARK(BM_Rizirs_game)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rizirs_bullet)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    KeepFreedMemory();
    return RunRatioMain(argc, argv, "", {{"64 Rizirs, 16 cargo joints, 600 steps", "BM_Rizirs_game",
                                          "BM_Rizirs_bullet", 1.3}});
}
