// The Roridu's step against a bare Bullet raycast vehicle: 1, 16 and 64
// six-wheeled vehicles driving on a plane for 300 steps of 1/60 s. Ours is
// the physics world's step with the Roridus' bodies (BulletWorld::Advance),
// then for each Roridu its contact records, ground effects with dust and
// wheel pose (the dust effects are the effects stand-in's); the peer is Bullet's own btRaycastVehicle over the same
// chassis box and wheels in a plain btDiscreteDynamicsWorld, reading each
// wheel's contact after the step. Reported: our time per step over the
// peer's.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench_bare_bullet.h"
#include "bench_bullet_scene.h"
#include "bench_common.h"
#include "ZeveDed/Entities/Interactive/Units/GroundVehicleServices.h"
#include "ZeveDed/Entities/Interactive/Units/Roridu.h"
#include "ZeveDed/Entities/StandIns/StandInGroundVehicleServices.h"
#include "common/qlr_staticbuffer.h"
#include "core/qlr_logseam.h"
#include "datalib/DataTemplateStore.h"
#include "physics/qlr_bulletmanager.h"
#include "physics/qlr_bulletvehicle.h"
#include "physics/qlr_bulletworld.h"
#include "physics/coll_writer.h"
#include "physics/geometry_model.h"
#include "script/qlr_scriptcontext.h"
#include "support/template_rows.h"
#include "world/qlr_world.h"

using namespace qlr;

namespace {

constexpr int kSteps = 300;
constexpr float kTick = 1.0f / 60.0f;
constexpr int kList = 617;

// The wheels' bones: three axles 64 units apart, 40 units either side.
std::array<Vector3, 6> Bones()
{
    std::array<Vector3, 6> bones;
    for (unsigned i = 0; i < 6; ++i)
        bones[i] = Vector3(64.0f - 64.0f * float(i / 2), (i & 1) ? 40.0f : -40.0f, 8.0f);
    return bones;
}

class BenchRoridu : public game::Roridu {
public:
    BenchRoridu() : Roridu(nullptr, nullptr) {}
    int GetTemplateListId() override { return kList; }

protected:
    std::array<Vector3, 6> GetSteeringBonePositions() override { return Bones(); }
};

Vector3 Start(int i)
{
    return Vector3(float(i % 8) * 400.0f, float(i / 8) * 300.0f, 40.0f);
}

struct Scene : benchscene::BulletScene {
    std::vector<uint8_t> cache;
    std::unique_ptr<DataTemplateStore> store;
    ObjectGeometry* chassis = nullptr;
    qlr_test::GeometryModel* model = nullptr;
    Scene()
        : BulletScene("bench_roridu", "bench", AAB(-4096, -4096, -512, 8192, 8192, 1024), Vector3(256, 256, 256),
                      true)
    {
        manager->CloneMaterial(CStr("metal"), 0, nullptr);
        std::map<std::string, Rows> tables = {
            {"Entity", {{kList, {{"DefaultStyle", 11}}}}},
            {"EntityStyle", {{11, {{"Entity", kList}, {"Weight", 1000.0f}, {"IDVehicle", 50}}}}},
            {"Vehicle", {{50, {{"GroundVehicle_id", 55}}}}},
            {"GroundVehicle",
             {{55,
               {{"Speed", 40.0f}, {"SNomLength", 1.0f}, {"SMinLength", 0.25f}, {"SStiffness", 30.0f},
                {"SDamping", 3.0f}, {"SCompression", 4.0f}, {"RollInfluence", 0.1f}, {"ForwardSpeed", 40.0f},
                {"ForwardPower", 8000.0f}, {"CenterAxleRatio", 0.5f}, {"RearAxleRatio", -0.25f}}}}},
            {"Material", {{0, {}}}},
            {"Particles", {{62, {}}}},
            {"Dust", {{1, {{"Entity", kList}, {"Material", 0}, {"Particle", 62}}}}},
        };
        for (int i = 1; i <= 6; ++i)
            tables["EntityDust"][i] = {{"Entity", float(kList)}, {"Hysteresis", 0.3f}};
        std::string error;
        if (!WriteTemplateRows(tables, "roridu", cache, &error))
            std::fprintf(stderr, "bench_roridu: %s\n", error.c_str());
        store = std::make_unique<DataTemplateStore>("", cache.data(), cache.size(), "roridu");
        qlr_test::CollWriter box;
        box.Box(0, 1, 80, 40, 6);
        static const char* const names[] = {"hull", "metal", nullptr};
        chassis = manager->LoadGeometryData(CStr("models/roridu.xob"), box.bytes.data(),
                                            static_cast<uint>(box.bytes.size()), names, Vector3(0, 0, 0));
        model = new qlr_test::GeometryModel("models/roridu.xob", chassis);
        if (store->Result != 0 || !chassis)
            std::fprintf(stderr, "bench_roridu: the store or the chassis did not load\n");
    }
};

Scene& GetScene()
{
    static Scene* scene = new Scene();
    return *scene;
}

void BM_Roridu_ours(benchmark::State& state)
{
    Scene& s = GetScene();
    const int count = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto* physics = static_cast<BulletWorld*>(s.manager->CreatePhysicsWorld(CStr("bench")));
        physics->InitWorld(s.world, false, AAB(0, 0, 0, 0, 0, 0));
        s.world->SetPhysics(physics);
        auto ground = std::make_unique<game::GameEntity>(nullptr, nullptr);
        PhysicsGeomDef plane;
        plane.geometry = physics->CreatePlaneGeom(Vector3(0, 0, 1), 0.0f);
        plane.material = s.material;
        physics->CreateStaticBody(ground.get(), &plane, 1, 0xFFFFFFFFu);
        std::vector<std::unique_ptr<BenchRoridu>> roridus;
        for (int i = 0; i < count; ++i) {
            auto roridu = std::make_unique<BenchRoridu>();
            roridu->InitFromSource(nullptr);
            Matrix43 at(true);
            at.m[3] = Start(i);
            roridu->SetMatrix(at);
            roridu->SetObject(s.model, nullptr);
            roridu->BuildGroundContacts();
            roridu->CreatePhysics(0);
            if (!roridu->GetWheeledBody()) {
                state.SkipWithError("no Roridu body");
                break;
            }
            roridu->GetPhysics()->SetActive(AS_NEVERSLEEP);
            roridu->ApplyDrive(1.0f, 40.0f, 8000.0f);
            roridus.push_back(std::move(roridu));
        }
        state.ResumeTiming();
        for (int step = 0; step < kSteps; ++step) {
            physics->Advance(kTick);
            for (auto& roridu : roridus) {
                roridu->EOnPostSimulate(nullptr, kTick);
                roridu->UpdateWheels();
                roridu->UpdateGroundEffects();
            }
        }
        state.PauseTiming();
        if (!roridus.empty())
            benchmark::DoNotOptimize(roridus.back()->GetOrigin().x);
        // Each entity leaves the world's list before it is freed: the next
        // pass would otherwise link new entities through freed ones.
        for (auto& roridu : roridus) {
            roridu->DestroyPhysics();
            roridu->SetObject(nullptr, nullptr);
            s.world->RemoveEntity(roridu.get());
        }
        roridus.clear();
        // The effects' stand-in lets go of the dust the run made.
        static_cast<game::StandInGroundVehicleServices&>(game::GroundVehicleServices::Get()).Reset();
        physics->DestroyBody(ground.get());
        s.world->RemoveEntity(ground.get());
        ground.reset();
        s.world->SetPhysics(nullptr);
        physics->Destroy();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kSteps);
}

void BM_Roridu_bullet(benchmark::State& state)
{
    Scene& s = GetScene();
    const int count = int(state.range(0));
    const std::array<Vector3, 6> bones = Bones();
    for (auto _ : state) {
        state.PauseTiming();
        auto bare = std::make_unique<benchscene::BareBulletWorld>(s.manager->GetCollisionConfiguration(), -9.8f, false);
        bare->AddGroundPlane(btCollisionObject::CF_STATIC_OBJECT);
        btVehicleRaycaster* raycaster = bare->Own(new btDefaultVehicleRaycaster(bare->World()));
        std::vector<btRaycastVehicle*> vehicles;
        for (int i = 0; i < count; ++i) {
            auto* shape = new btCompoundShape();
            bare->Own(shape);
            btTransform child;
            child.setIdentity();
            child.setOrigin(btVector3(0, 0, -14.0f / 32.0f));
            auto* box = bare->Own(new btBoxShape(btVector3(80.0f, 40.0f, 6.0f) * (1.0f / 64.0f)));
            shape->addChildShape(child, box);
            const Vector3 at = (Start(i) + Vector3(0, 0, 14)) * BulletWorld::TO_PHYSICS;
            auto* motion = new btDefaultMotionState(btTransform(btMatrix3x3::getIdentity(), btVector3(at.x, at.y, at.z)));
            btVector3 inertia;
            shape->calculateLocalInertia(1000.0f, inertia);
            btRigidBody::btRigidBodyConstructionInfo info(1000.0f, motion, shape, inertia);
            info.m_linearDamping = 0.2f;
            info.m_angularDamping = 0.2f;
            btRigidBody* body = bare->AddBody(info);
            body->setActivationState(DISABLE_DEACTIVATION);
            btRaycastVehicle::btVehicleTuning tuning;
            tuning.m_suspensionStiffness = 30.0f;
            tuning.m_suspensionCompression = 4.0f;
            tuning.m_suspensionDamping = 3.0f;
            tuning.m_maxSuspensionTravelCm = 75.0f;
            btRaycastVehicle* vehicle = bare->AddVehicle(tuning, body, raycaster);
            for (unsigned w = 0; w < 6; ++w) {
                const Vector3 p = (bones[w] + Vector3(0.0f, (w & 1) ? 8.0f : -8.0f, 14.0f)) * BulletWorld::TO_PHYSICS;
                btWheelInfo& wheel = vehicle->addWheel(btVector3(p.x, p.y, p.z), btVector3(0, 0, -1),
                                                       btVector3(0, 1, 0), 1.0f, 0.5125f, tuning, false);
                wheel.m_rollInfluence = 0.1f;
                vehicle->applyEngineForce(-8000.0f, int(w));
            }
            vehicles.push_back(vehicle);
        }
        state.ResumeTiming();
        float contacts = 0.0f;
        for (int step = 0; step < kSteps; ++step) {
            bare->World()->stepSimulation(kTick, 5, kTick);
            for (btRaycastVehicle* vehicle : vehicles)
                for (int w = 0; w < vehicle->getNumWheels(); ++w)
                    contacts += vehicle->getWheelInfo(w).m_raycastInfo.m_isInContact ? 1.0f : 0.0f;
        }
        state.PauseTiming();
        benchmark::DoNotOptimize(contacts);
        bare.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kSteps);
}

BENCHMARK(BM_Roridu_ours)->Arg(1)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Roridu_bullet)->Arg(1)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    KeepFreedMemory();
    const std::vector<RatioPair> pairs = {
        {"1 Roridu, 300 steps: Roridu step / btRaycastVehicle", "BM_Roridu_ours/1", "BM_Roridu_bullet/1", 1.3},
        {"16 Roridus, 300 steps: Roridu step / btRaycastVehicle", "BM_Roridu_ours/16", "BM_Roridu_bullet/16", 1.3},
        {"64 Roridus, 300 steps: Roridu step / btRaycastVehicle", "BM_Roridu_ours/64", "BM_Roridu_bullet/64", 1.3},
    };
    return RunRatioMain(argc, argv, "items_per_second", pairs);
}
