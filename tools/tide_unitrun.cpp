// Runs a unit of the data root's templates through its life, headless: the
// unit is spawned from its style (2007) on a ledge, takes a scripted order
// to go beyond the ledge's edge, moves there frame by frame, falls 400
// units, takes collision damage and dies into a wreck. Then 200 such units
// run 100 frames of contacts, falls, crash timers and shakes. Between them a
// unit runs an AI plan: an attack on an enemy until the enemy is gone, a
// turn, and a grab of cargo it flies to. Then a Roridu spawned from its
// style drives a course on the engine's Bullet world: over land, into the
// sea and out onto the far shore; its line tells where it ended. Last, a
// Rizir of a road's rows comes down from 800 units onto the ground and lands:
// its gear comes down near the ground and its downwash blows while its
// engines carry it. Two drones are launched as the game's scripts launch
// them and fly under their AI on a Bullet world: one to its way point, one
// onto an enemy, where it destroys itself on contact. Prints one line for
// each with the frame times; exits 1 when a step does not happen.
// Usage: tide_unitrun [data root] (the build's tidegame/ folder by default)
#include <array>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Entities/Interactive/InteractiveSession.h"
#include "ZeveDed/Entities/Interactive/Units/Drone.h"
#include "ZeveDed/Entities/Interactive/Units/Rizir.h"
#include "ZeveDed/Entities/Interactive/Units/Roridu.h"
#include "ZeveDed/Entities/Interactive/Units/Unit.h"
#include "ZeveDed/Entities/RizirGrabAction.h"
#include "ZeveDed/Entities/StandIns/EntityAI.h"
#include "ZeveDed/Entities/StandIns/EntityBasic.h"
#include "ZeveDed/Entities/StandIns/EntityTypeRecord.h"
#include "ZeveDed/Entities/StandIns/StandInAircraftServices.h"
#include "ZeveDed/Entities/StandIns/StandInGroundVehicleServices.h"
#include "common/qlr_staticbuffer.h"
#include "datalib/DataTemplateStore.h"
#include "physics/coll_writer.h"
#include "physics/geometry_model.h"
#include "physics/qlr_bulletmanager.h"
#include "physics/qlr_bulletworld.h"
#include "script/qlr_scriptcontext.h"
#include "support/bench_game.h"
#include "support/bench_world.h"
#include "support/template_rows.h"
#include "tide_runsession.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kStyle = 2007;
constexpr float kLedgeEdge = 512.0f;
constexpr float kLedgeHeight = 400.0f;
constexpr float kFrame = 0.05f;
constexpr int kCrowd = 200;
constexpr int kCrowdFrames = 100;

// The game of the run: a deferred-call queue and a ground that is a ledge
// (400 high up to x = 512, level 0 beyond); the local side owns the run's
// units, the enemy side is the plan's attack's.
class RunGame : public tiderun::RunSession {
public:
    game::UnitOwner* GetPlayerByNumber(int number) override { return number == 1 ? &owner : nullptr; }
    game::UnitOwner* FindPlayerById(unsigned id) override { return id == 1 ? &owner : nullptr; }
    game::UnitOwner* GetControlledOwner() override { return &owner; }
    void RaiseCarrierUnitEvent(game::GameEntity*, const char* name) override { lastEvent = name; }
    game::GameEntity* GetLocalCurrentUnit() override { return current; }
    bool GetWaterLevel(float& level) override
    {
        level = waterLevel;
        return hasWater;
    }
    bool TraceGround(const qlr::Vector3& from, const qlr::Vector3& to, game::GameEntity*, bool,
                     GroundHit& hit) override
    {
        const float ground = from.x < kLedgeEdge ? kLedgeHeight : 0.0f;
        if (!(from.z >= ground && to.z <= ground) || from.z == to.z)
            return false;
        hit.fraction = (from.z - ground) / (from.z - to.z);
        hit.point = qlr::Vector3(from.x, from.y, ground);
        hit.surface = 10;
        return true;
    }

    tiderun::RunOwner owner{1, true};
    tiderun::RunOwner enemy{2, false};
    game::GameEntity* current = nullptr;
    std::string lastEvent;
    bool hasWater = false;
    float waterLevel = 0.0f;
};

// A unit of the data root's unit entity row, whose sounds are noted.
class RunUnit : public game::Unit {
public:
    RunUnit() : Unit(nullptr, nullptr) {}
    int GetTemplateListId() override { return 1105; }
    bool PlaySetSound(const char* name) override
    {
        sounds.push_back(name);
        return true;
    }
    std::vector<std::string> sounds;
};

// The Rizir of the road: an air row whose gear comes out below 4 m/s, a dust
// row tracing 20 metres down and grass dust.
constexpr int kRizirEntity = 1201;
std::map<std::string, Rows> RizirRows()
{
    return {{"Constant",
             {{4368, {{"FloatValue", 1.0f}}},
              {4369, {{"FloatValue", 1.0f}}},
              {4370, {{"FloatValue", 1.0f}}},
              {4371, {{"FloatValue", 1.0f}}}}},
            {"Entity", {{kRizirEntity, {{"DefaultStyle", 2101}}}}},
            {"EntityStyle", {{2101, {{"Entity", kRizirEntity}, {"BaseHP", 100.0f}, {"PlayerHP", 100.0f}, {"IDVehicle", 1301}}}}},
            {"Vehicle", {{1301, {{"AirVehicle_id", 1401}}}}},
            {"AirVehicle",
             {{1401, {{"Speed", 10.0f}, {"Hoovering", 16.0f}, {"GearOut", 4.0f}, {"GearIn", 8.0f},
                      {"MinElevation", 2.0f}, {"MaxElevation", 100.0f}, {"ElevationWarning", 3.0f}}}}},
            {"EntityDust", {{1501, {{"Entity", kRizirEntity}, {"Length", -20.0f}, {"Hysteresis", 0.5f}}}}},
            {"Dust", {{1, {{"Entity", kRizirEntity}, {"Material", 13}, {"Particle", 1601}}}}},
            {"Particles", {{1601, {}}}}};
}

class RunRizir : public game::Rizir {
public:
    RunRizir() : Rizir(nullptr, nullptr) {}
    int GetTemplateListId() override { return kRizirEntity; }
};

double Milliseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// A contact ahead of the unit.
game::Unit::Contact FrontContact(const game::Unit& unit, float strength)
{
    game::Unit::Contact contact;
    contact.point = unit.GetOrigin() + unit.IGetMatrix().m[0] * 100.0f;
    contact.velocityBefore = qlr::Vector3(strength, 0.0f, 0.0f);
    return contact;
}

// The unit spawned from its style at a place (outside the world's lists,
// as the run owns it).
std::unique_ptr<RunUnit> Spawn(BenchWorld& world, const qlr::Vector3& at)
{
    auto unit = tiderun::SpawnOutsideLists<RunUnit>(world);
    unit->SetOrigin(at);
    unit->ResetFallTracking();
    return unit;
}

// A run's own Bullet world: a manager made current, a physics world of the
// given name on the bench world and set as its physics, and (when a run
// asks for one) a model whose collision geometry is one box, hull and
// metal. End() lets go of them in the order they must go, once the run has
// destroyed its bodies.
class BulletRun {
public:
    BulletRun(BenchWorld& world, const char* name) : m_world(world)
    {
        manager->SetCurrent();
        physics = static_cast<qlr::BulletWorld*>(manager->CreatePhysicsWorld(qlr::CStr(name)));
        physics->InitWorld(&world, false, qlr::AAB(0, 0, 0, 0, 0, 0));
        world.SetPhysics(physics);
    }
    BulletRun(const BulletRun&) = delete;
    BulletRun& operator=(const BulletRun&) = delete;

    // The box's half sizes are x, y and z.
    qlr_test::GeometryModel* LoadBoxModel(const char* path, float x, float y, float z)
    {
        static const char* const names[] = {"hull", "metal", nullptr};
        qlr_test::CollWriter box;
        box.Box(0, 1, x, y, z);
        m_geometry = manager->LoadGeometryData(qlr::CStr(path), box.bytes.data(),
                                               static_cast<qlr::uint>(box.bytes.size()), names, qlr::Vector3(0, 0, 0));
        m_model = std::make_unique<qlr_test::GeometryModel>(path, m_geometry);
        return m_model.get();
    }

    void End()
    {
        m_world.SetPhysics(nullptr);
        physics->Destroy();
        m_model.reset();
        if (m_geometry)
            m_geometry->Release();
        manager->Release();
    }

    qlr::BulletManager* const manager = new qlr::BulletManager();
    qlr::BulletWorld* physics = nullptr;

private:
    BenchWorld& m_world;
    qlr::ObjectGeometry* m_geometry = nullptr;
    std::unique_ptr<qlr_test::GeometryModel> m_model;
};

// The Roridu of the course: the data root's course entity row (its style
// 2012 with the vehicle rows), a model with six steering bones, its sounds
// noted.
class CourseRoridu : public game::Roridu {
public:
    CourseRoridu() : Roridu(nullptr, nullptr) {}
    int GetTemplateListId() override { return 1106; }
    bool PlaySetSound(const char* name) override
    {
        sounds.push_back(name);
        return true;
    }
    std::vector<std::string> sounds;

protected:
    // Three axles 64 units apart, the wheels 40 units either side.
    std::array<qlr::Vector3, 6> GetSteeringBonePositions() override
    {
        std::array<qlr::Vector3, 6> bones;
        for (unsigned i = 0; i < 6; ++i)
            bones[i] = qlr::Vector3(64.0f - 64.0f * float(i / 2), (i & 1) ? 40.0f : -40.0f, 8.0f);
        return bones;
    }
};

constexpr int kCourseStyle = 2012;
constexpr int kCourseFrames = 1800;
// The near shore ends and the far one starts at these x; the sea between
// has its physics water plane 8 units below the shores.
constexpr float kShoreEnd = 1600.0f;
constexpr float kShoreStart = 3200.0f;

// The course: 60 frames settling, then full throttle at 60 frames a second.
// Prints its line; false when the Roridu did not drive through the water
// and out again, or when the world's lists do not end as they began.
bool RunRoriduCourse(BenchWorld& world, RunGame& game, double& clock)
{
    // The shores, the sea and the Roridu live in the world's lists while
    // their bodies do: the run owns them, so it takes them out again before
    // they go.
    const qlr::uint listed = world.GetNumEntities();
    auto& services = static_cast<game::StandInGroundVehicleServices&>(game::GroundVehicleServices::Get());
    BulletRun run(world, "course");
    qlr::BulletManager* manager = run.manager;
    qlr::BulletWorld* physics = run.physics;
    qlr::BulletPhysicsMaterial* groundMaterial = manager->CloneMaterial(qlr::CStr("material/ground"), 0, nullptr);
    groundMaterial->SetFlags(13u << 24);
    qlr::BulletPhysicsMaterial* liquid = manager->CloneMaterial(qlr::CStr("material/liquid"), 0, nullptr);
    liquid->SetFlags(5u << 24);
    manager->CloneMaterial(qlr::CStr("metal"), 0, nullptr);
    qlr_test::GeometryModel* model = run.LoadBoxModel("models/roridu.xob", 80, 40, 6);

    // The two shores (their tops at z = 0) and the sea bottom far below.
    game::GameEntity ground(nullptr, nullptr);
    qlr::PhysicsGeomDef shores[3];
    const float centres[2] = {kShoreEnd - 4800.0f, kShoreStart + 4800.0f};
    for (int i = 0; i < 2; ++i) {
        shores[i].geometry = physics->CreateBoxGeom(qlr::Vector3(9600.0f, 4800.0f, 400.0f));
        shores[i].material = groundMaterial;
        shores[i].transform.m[3] = qlr::Vector3(centres[i], 0.0f, -200.0f);
    }
    shores[2].geometry = physics->CreatePlaneGeom(qlr::Vector3(0, 0, 1), -2000.0f);
    shores[2].material = groundMaterial;
    physics->CreateStaticBody(&ground, shores, 3, 0xFFFFFFFFu);
    game::GameEntity sea(nullptr, nullptr);
    qlr::PhysicsGeomDef box;
    box.geometry = physics->CreateBoxGeom(qlr::Vector3(1, 1, 1));
    box.material = liquid;
    box.transform.m[3] = qlr::Vector3(0.0f, 0.0f, -5000.0f);
    physics->CreateStaticBody(&sea, &box, 1, 0xFFFFFFFFu);
    services.waterBody = sea.GetPhysics();
    game.hasWater = true;
    game.waterLevel = 53.0f - 8.0f;

    auto roridu = std::make_unique<CourseRoridu>();
    roridu->InitFromSource(nullptr);
    qlr::Matrix43 at(true);
    at.m[3] = qlr::Vector3(0.0f, 0.0f, 60.0f);
    roridu->SetMatrix(at);
    roridu->SetObject(model, nullptr);
    roridu->BuildGroundContacts();
    roridu->CreatePhysics(0);
    bool ok = roridu->GetStyleInfo() && roridu->GetStyleInfo()->id == kCourseStyle && roridu->GetWheeledBody();
    int entered = -1;
    int left = -1;
    if (ok) {
        roridu->GetPhysics()->SetActive(qlr::AS_NEVERSLEEP);
        roridu->SetDriveState(game::RoriduDriveState::Braked);
        game.current = roridu.get();
        services.hasInput = true;
        const float slice = 1.0f / 60.0f;
        for (int frame = 0; frame < kCourseFrames; ++frame) {
            services.input.throttle[0] = frame < 60 ? 0.0f : 1.0f;
            clock += double(slice) * 1000.0;
            world.UpdateTimer(slice, clock);
            roridu->EOnVisible(nullptr, 0);
            roridu->EOnFrame(nullptr, 0);
            physics->Advance(slice);
            roridu->EOnPostSimulate(nullptr, slice);
            roridu->EOnPhysicsMove(nullptr, 0);
            if (roridu->IsInWater() && entered < 0)
                entered = frame;
            if (!roridu->IsInWater() && entered >= 0 && left < 0)
                left = frame;
        }
    }
    const qlr::Vector3 end = roridu->GetOrigin();
    const auto played = [&](const char* name) {
        return std::find(roridu->sounds.begin(), roridu->sounds.end(), name) != roridu->sounds.end();
    };
    ok = ok && entered >= 0 && left > entered && end.x > kShoreStart && !roridu->IsInWater() && played("towater") &&
         played("fromwater");
    if (ok)
        std::printf("roridu course: style %d drove %d frames, into the water at frame %d (towater), out at frame %d "
                    "(fromwater), ended at %.1f %.1f %.1f\n",
                    kCourseStyle, kCourseFrames, entered, left, double(end.x), double(end.y), double(end.z));
    else
        std::printf("roridu course: the Roridu did not drive through the water and out (style %d, entered %d, left "
                    "%d, at %.1f %.1f %.1f)\n",
                    roridu->GetStyleInfo() ? roridu->GetStyleInfo()->id : -1, entered, left, double(end.x),
                    double(end.y), double(end.z));
    game.current = nullptr;
    services.Reset();
    roridu->DestroyPhysics();
    roridu->SetObject(nullptr, nullptr);
    roridu->BeforeDelete();
    world.RemoveEntity(roridu.get());
    roridu.reset();
    physics->DestroyBody(&ground);
    physics->DestroyBody(&sea);
    world.RemoveEntity(&ground);
    world.RemoveEntity(&sea);
    run.End();
    game.hasWater = false;
    if (world.GetNumEntities() != listed) {
        std::printf("roridu course: the world lists %u entities after the course, %u before\n",
                    world.GetNumEntities(), listed);
        return false;
    }
    return ok;
}

// The cargo run: a Rizir of its own rows hovering on the engine's Bullet
// world takes a cargo box lying on the ground onto its hook, carries it 500
// units along x under its AI and lets it go. The run is the AI pilot: it
// asks for a velocity towards the Rizir's goal each frame.
constexpr int kCargoRizirEntity = 1211;
constexpr int kCargoEntity = 1212;
constexpr int kCargoRow = 1811;
constexpr float kCargoCarry = 500.0f;
std::map<std::string, Rows> CargoRunRows()
{
    return {{"Constant",
             {{4368, {{"FloatValue", 1.0f}}},
              {4369, {{"FloatValue", 1.0f}}},
              {4370, {{"FloatValue", 1.0f}}},
              {4371, {{"FloatValue", 1.0f}}}}},
            {"Entity", {{kCargoRizirEntity, {{"DefaultStyle", 2111}}}, {kCargoEntity, {{"DefaultStyle", 2112}}}}},
            {"EntityStyle",
             {{2111, {{"Entity", kCargoRizirEntity}, {"BaseHP", 100.0f}, {"PlayerHP", 100.0f}, {"IDVehicle", 1311}}},
              {2112, {{"Entity", kCargoEntity}, {"BaseHP", 100.0f}, {"PlayerHP", 100.0f}}}}},
            {"Vehicle", {{1311, {{"AirVehicle_id", 1411}}}}},
            {"AirVehicle",
             {{1411, {{"Speed", 10.0f}, {"Hoovering", 16.0f}, {"Strafe", 6.0f}, {"MinElevation", 2.0f},
                      {"MaxElevation", 100.0f}, {"ElevationMod", 0.5f}, {"BackwardMod", 0.5f}, {"SpdChange", 1.0f},
                      {"SpdAnim", 1.0f}, {"ForAnim", 1.0f}, {"BodyCoef", 20.0f}, {"ForwardSpeed", 20.0f},
                      {"StrafeSpeed", 8.0f}, {"InertiaDamper", 2.0f}, {"ElevationSpeed", 6.0f},
                      {"Elevation", 10.0f}, {"ElevationWarning", 3.0f}}}}},
            {"Cargo",
             {{kCargoRow, {{"Weight", 12.0f}, {"Stiffness", 2.0f}, {"Damping", 0.3f}, {"AngX", 0.2f}, {"AngY", 0.3f},
                           {"AngZ", 0.4f}, {"LinX", 32.0f}, {"LinY", 32.0f}, {"LinZ", 64.0f}, {"CargoZ", -40.0f},
                           {"CarrierZ", 20.0f}, {"GrabCheck", 150.0f}, {"GrabDistance", 120.0f},
                           {"SlowDown", 0.5f}}}}}};
}

// A body of the cargo run: a Bullet sphere (the Rizir) or box (the cargo).
template <class Base> class CargoRunBody : public Base {
public:
    template <class... Args> explicit CargoRunBody(Args&&... args) : Base(std::forward<Args>(args)...) {}
    void CreatePhysics(int) override
    {
        qlr::BaseWorld* world = this->GetWorld();
        auto* physics = world ? dynamic_cast<qlr::BulletWorld*>(world->GetPhysics()) : nullptr;
        if (!physics || this->GetPhysics() || !material)
            return;
        qlr::PhysicsGeomDef def;
        def.geometry = sphere ? physics->CreateSphereGeom(32.0f) : physics->CreateBoxGeom(qlr::Vector3(32, 24, 12));
        def.material = material;
        physics->CreateDynamicBody(this, qlr::Vector3(0.0f, 0.0f, 0.0f), &def, 1, mass, 0xFFFFFFFFu);
        // The Rizir flies on its own forces, as its own bodies do.
        if (qlr::PhysicsController* body = this->GetPhysics()) {
            body->EnableGravity(!sphere);
            body->SetActive(qlr::AS_NEVERSLEEP);
        }
    }
    void DestroyPhysics() override
    {
        qlr::BaseWorld* world = this->GetWorld();
        if (auto* physics = world ? dynamic_cast<qlr::BulletWorld*>(world->GetPhysics()) : nullptr)
            physics->DestroyBody(this);
    }
    qlr::BulletPhysicsMaterial* material = nullptr;
    bool sphere = true;
    float mass = 4.0f;
};

class CargoRizir : public game::Rizir {
public:
    CargoRizir() : Rizir(nullptr, nullptr) {}
    int GetTemplateListId() override { return kCargoRizirEntity; }
};

// The cargo: hooked whenever asked, its row from the run's store.
class CargoBox : public game::Unit {
public:
    CargoBox() : Unit(nullptr, nullptr) {}
    int GetTemplateListId() override { return kCargoEntity; }
    const CCargoTemplate* GetCargoTemplate() override { return row; }
    bool CanBeHooked(qlr::Instance*, bool) override { return true; }
    bool IsCargo() override { return hooked; }
    void OnHooked(game::GameEntity*) override { hooked = true; }
    void OnUnhooked() override { hooked = false; }
    const CCargoTemplate* row = nullptr;
    bool hooked = false;
};

// Prints its line; false when the Rizir did not take the cargo, carry it
// 500 units and let it go onto the ground. It runs in a world of its own,
// whose lists hold only its two entities.
bool RunRizirCargo(BenchWorld& runWorld, double& clock)
{
    BenchWorld world;
    game::EntityTypeRecord::ForgetAll();
    std::vector<uint8_t> cache;
    std::string error;
    if (!WriteTemplateRows(CargoRunRows(), "cargo", cache, &error)) {
        std::printf("rizir cargo: the rows were refused: %s\n", error.c_str());
        return false;
    }
    DataTemplateStore cargoStore("", cache.data(), cache.size(), "cargo");
    auto& pilots = static_cast<game::StandInAircraftServices&>(game::AircraftServices::Get());
    BulletRun run(world, "cargo");
    qlr::BulletWorld* physics = run.physics;
    qlr::BulletPhysicsMaterial* material = run.manager->CloneMaterial(qlr::CStr("material/cargo"), 0, nullptr);
    game::GameEntity ground(nullptr, nullptr);
    qlr::PhysicsGeomDef plane;
    plane.geometry = physics->CreatePlaneGeom(qlr::Vector3(0, 0, 1), 0.0f);
    plane.material = material;
    physics->CreateStaticBody(&ground, &plane, 1, 0xFFFFFFFFu);

    // Both live in the world's lists while their bodies do.
    world.SetCurrent();
    auto rizir = std::make_unique<CargoRunBody<CargoRizir>>();
    auto cargo = std::make_unique<CargoRunBody<CargoBox>>();
    rizir->material = cargo->material = material;
    // Heavier than its cargo, so that the joint's pull does not fling it.
    rizir->mass = 40.0f;
    cargo->sphere = false;
    cargo->mass = 9.0f;
    const CCargoTemplateList* rows = cargoStore.GetCargoList();
    cargo->row = rows ? rows->GetById(kCargoRow) : nullptr;
    rizir->InitFromSource(nullptr);
    cargo->InitFromSource(nullptr);
    // The Rizir hovers 60 units over the cargo, where its hook holds it.
    rizir->SetOrigin(qlr::Vector3(0.0f, 0.0f, 66.0f));
    cargo->SetOrigin(qlr::Vector3(0.0f, 0.0f, 6.0f));
    rizir->CreatePhysics(32);
    cargo->CreatePhysics(32);
    bool ok = rizir->GetAirRow() && cargo->row && rizir->GetPhysics() && cargo->GetPhysics() && rizir->CreateAI(false);
    const float slice = 1.0f / 60.0f;
    int frames = 0;
    bool hooked = false;
    float slowed = 1.0f;
    float below = 0.0f;
    qlr::Vector3 released(0.0f, 0.0f, 0.0f);
    if (ok) {
        cargo->GetPhysics()->SetActive(qlr::AS_NEVERSLEEP);
        rizir->GetAI()->Enable(true);
        rizir->SetRestPoint(rizir->GetOrigin());
        rizir->GrabCargoInstant(cargo.get());
        hooked = rizir->GetCargo() == cargo.get() && rizir->GetCargoHookConst().GetJoint().constraint();
        game::EntityAI* ai = rizir->GetAI();
        const qlr::Vector3 goal(kCargoCarry, 0.0f, 160.0f);
        // Up to 30 seconds: the pilot asks for a quarter of the way to the
        // goal each second, at most 160 units a second; the Rizir lets go
        // once it has been within 32 units of it for a second.
        int near = 0;
        for (; hooked && frames < 1800 && near < 60; ++frames) {
            qlr::Vector3 way = goal - rizir->GetOrigin();
            const float length = way.Length();
            pilots.pilots[ai].velocity = length * 0.25f > 160.0f ? way * (160.0f / length) : way * 0.25f;
            clock += double(slice) * 1000.0;
            world.UpdateTimer(slice, clock);
            rizir->EOnSimulate(nullptr, slice);
            physics->Advance(slice);
            rizir->EOnPhysicsMove(nullptr, 0);
            near = length < 32.0f ? near + 1 : 0;
            slowed = std::min(slowed, rizir->GetThrustFactor());
        }
        below = rizir->GetOrigin().z - cargo->GetOrigin().z;
        released = rizir->GetOrigin();
        rizir->ReleaseCargo();
        pilots.pilots[ai].velocity = qlr::Vector3(0.0f, 0.0f, 0.0f);
        // The cargo falls to the ground while the Rizir hovers.
        for (int i = 0; i < 240; ++i) {
            clock += double(slice) * 1000.0;
            world.UpdateTimer(slice, clock);
            rizir->EOnSimulate(nullptr, slice);
            physics->Advance(slice);
        }
        ok = hooked && near >= 60 && !rizir->GetCargo() && !cargo->hooked;
    }
    const qlr::Vector3 end = cargo->GetOrigin();
    ok = ok && std::fabs(end.x - released.x) < 64.0f && end.z < 24.0f;
    if (ok)
        std::printf("rizir cargo: hooked %.0f units below, carried %.0f units in %d frames at thrust factor %.2f, "
                    "released at %.1f %.1f %.1f; the cargo came down at %.1f %.1f %.1f\n",
                    double(below), double(released.x), frames, double(slowed), double(released.x),
                    double(released.y), double(released.z), double(end.x), double(end.y), double(end.z));
    else
        std::printf("rizir cargo: the Rizir did not carry the cargo and let it go (hooked %d, %d frames, Rizir at "
                    "%.1f %.1f %.1f, cargo at %.1f %.1f %.1f)\n",
                    int(hooked), frames, double(rizir->GetOrigin().x), double(rizir->GetOrigin().y),
                    double(rizir->GetOrigin().z), double(end.x), double(end.y), double(end.z));
    rizir->ReleaseCargo();
    for (game::Unit* unit : {static_cast<game::Unit*>(rizir.get()), static_cast<game::Unit*>(cargo.get())}) {
        unit->DestroyPhysics();
        unit->BeforeDelete();
        world.RemoveEntity(unit);
    }
    rizir.reset();
    cargo.reset();
    pilots.Reset();
    physics->DestroyBody(&ground);
    world.RemoveEntity(&ground);
    run.End();
    game::EntityTypeRecord::ForgetAll();
    runWorld.SetCurrent();
    return ok;
}

// The drones: an air row flying 20 m/s, a style that weighs 100 (a body of
// its own); and the unit of the enemy they meet.
constexpr int kDroneEntity = 1211;
constexpr int kDroneTarget = 1212;
std::map<std::string, Rows> DroneRows()
{
    return {{"Constant",
             {{4368, {{"FloatValue", 1.0f}}},
              {4369, {{"FloatValue", 1.0f}}},
              {4370, {{"FloatValue", 1.0f}}},
              {4371, {{"FloatValue", 1.0f}}}}},
            {"Entity", {{kDroneEntity, {{"DefaultStyle", 2111}}}, {kDroneTarget, {{"DefaultStyle", 2112}}}}},
            {"EntityStyle",
             {{2111,
               {{"Entity", kDroneEntity}, {"BaseHP", 10.0f}, {"PlayerHP", 10.0f}, {"Weight", 100.0f},
                {"IDVehicle", 1311}}},
              {2112, {{"Entity", kDroneTarget}, {"BaseHP", 10.0f}, {"PlayerHP", 10.0f}}}}},
            {"Vehicle", {{1311, {{"AirVehicle_id", 1411}}}}},
            {"AirVehicle",
             {{1411, {{"Speed", 20.0f}, {"Hoovering", 16.0f}, {"MinElevation", 2.0f}, {"MaxElevation", 100.0f},
                      {"ElevationWarning", 3.0f}}}}}};
}

class RunDrone : public game::Drone {
public:
    RunDrone() : Drone(nullptr, nullptr) {}
    int GetTemplateListId() override { return kDroneEntity; }
};

class RunTarget : public game::Unit {
public:
    RunTarget() : Unit(nullptr, nullptr) {}
    int GetTemplateListId() override { return kDroneTarget; }
};

// Two drones launched by script 400 units up: the autopilot asked (with
// false, which a drone takes as on), then an order each, a way point and an
// attack on the enemy's box. Their AI flies them at 60 frames a second;
// false when the first does not reach its way point or the second does not
// destroy itself on the enemy.
bool RunDrones(BenchWorld& world, RunGame& game, double& clock)
{
    std::vector<uint8_t> cache;
    std::string error;
    if (!WriteTemplateRows(DroneRows(), "drones", cache, &error)) {
        std::printf("drones: the rows were refused: %s\n", error.c_str());
        return false;
    }
    DataTemplateStore droneStore("", cache.data(), cache.size(), "drones");
    BulletRun run(world, "drones");
    qlr::BulletWorld* physics = run.physics;
    qlr::BulletPhysicsMaterial* metal = run.manager->CloneMaterial(qlr::CStr("metal"), 0, nullptr);
    qlr_test::GeometryModel* model = run.LoadBoxModel("models/drone.xob", 24, 24, 8);

    // The enemy: a unit of the other side, a box 96 units wide.
    auto enemy = tiderun::SpawnOutsideLists<RunTarget>(world);
    enemy->SetOwnerPlayer(&game.enemy, game.enemy.GetOwnerObject());
    bool ok = enemy->CreateAI(false);
    const qlr::Vector3 enemyAt(1600.0f, 0.0f, 400.0f);
    enemy->SetOrigin(enemyAt);
    qlr::PhysicsGeomDef box;
    box.geometry = physics->CreateBoxGeom(qlr::Vector3(48.0f, 48.0f, 48.0f));
    box.material = metal;
    physics->CreateStaticBody(enemy.get(), &box, 1, 0xFFFFFFFFu);

    const qlr::Vector3 wayPoint(-1200.0f, 800.0f, 400.0f);
    std::unique_ptr<RunDrone> drones[2];
    for (int i = 0; i < 2; ++i) {
        drones[i] = tiderun::SpawnOutsideLists<RunDrone>(world);
        RunDrone& drone = *drones[i];
        // In the world, as a spawned entity is: its body goes into the
        // world's physics.
        drone.SetWorld(&world);
        qlr::Matrix43 at(true);
        at.m[3] = qlr::Vector3(0.0f, float(i) * 200.0f, 400.0f);
        drone.SetMatrix(at);
        drone.SetObject(model, nullptr);
        drone.CreatePhysics(0);
        ok = ok && drone.GetAirRow() && drone.GetPhysics() && drone.CreateAI(false);
        if (!ok) {
            std::printf("drones: a drone has no air row, body or AI (air row %d, body %d)\n", int(!!drone.GetAirRow()),
                        int(!!drone.GetPhysics()));
            break;
        }
        drone.GetPhysics()->SetActive(qlr::AS_NEVERSLEEP);
        drone.AutoPilot(false);
        if (i == 0)
            drone.GoTo(wayPoint, 0);
        else
            drone.Attack(enemy.get(), 0);
    }
    game.deferred.Execute();
    int reached = -1;
    int destroyed = -1;
    float topSpeed = 0.0f;
    float flown = 0.0f;
    int frames = 0;
    Clock::duration spent{};
    const float slice = 1.0f / 60.0f;
    for (; ok && frames < 1200 && (reached < 0 || destroyed < 0); ++frames) {
        const Clock::time_point t0 = Clock::now();
        clock += double(slice) * 1000.0;
        world.UpdateTimer(slice, clock);
        const qlr::Vector3 before = drones[0]->GetOrigin();
        physics->Advance(slice);
        for (auto& drone : drones)
            if (drone->GetPhysics())
                drone->EOnFrame(nullptr, 0);
        game.deferred.Execute();
        spent += Clock::now() - t0;
        if (reached < 0) {
            flown += (drones[0]->GetOrigin() - before).Length();
            if (qlr::PhysicsController* body = drones[0]->GetPhysics())
                topSpeed = std::fmax(topSpeed, body->GetVelocity().Length());
            if ((drones[0]->GetOrigin() - wayPoint).Length() <= game::EntityAI::ArrivalDistance)
                reached = frames;
        }
        // Destroyed: its body gone and its record marked removed.
        const game::EntityBasic* record = drones[1]->GetOwner();
        if (destroyed < 0 && !drones[1]->GetPhysics() && record &&
            record->HasEntityFlag(game::EntityBasic::EntityRemoved))
            destroyed = frames;
    }
    const bool first = drones[0] && drones[0]->GetPhysics() != nullptr;
    const float left = drones[1] ? (drones[1]->GetOrigin() - enemyAt).Length() : 0.0f;
    ok = ok && reached >= 0 && destroyed >= 0 && first;
    if (ok)
        std::printf("drones: 2 launched by script under their AI; one flew %.0f units to its way point in %d frames "
                    "at up to %.0f u/s, one met the enemy %.0f units from its centre at frame %d and destroyed "
                    "itself on contact; frame mean %.3f ms\n",
                    double(flown), reached + 1, double(topSpeed), double(left), destroyed + 1,
                    Milliseconds(spent) / frames);
    else
        std::printf("drones: the drones did not fly their orders (way point reached at frame %d, destroyed at "
                    "frame %d, the attacker at %.0f %.0f %.0f)\n",
                    reached, destroyed, drones[1] ? double(drones[1]->GetOrigin().x) : 0.0,
                    drones[1] ? double(drones[1]->GetOrigin().y) : 0.0,
                    drones[1] ? double(drones[1]->GetOrigin().z) : 0.0);
    for (auto& drone : drones) {
        if (!drone)
            continue;
        if (drone->GetPhysics())
            drone->DestroyPhysics();
        drone->SetObject(nullptr, nullptr);
        drone->BeforeDelete();
        drone.reset();
    }
    physics->DestroyBody(enemy.get());
    enemy->BeforeDelete();
    enemy.reset();
    run.End();
    game::EntityTypeRecord::ForgetAll();
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string root = argc > 1 ? argv[1] : TIDEGAME_DIR;
    const std::unique_ptr<qlr::StaticBuffer> pool = tiderun::UseScriptPool();
    std::unique_ptr<DataTemplateStore> store = tiderun::LoadStore(root, "unit run");
    if (!store)
        return 1;
    // The data root names none of the difficulty constants: the game's
    // defaults stand.
    BenchWorld world;
    RunGame game;
    game.world = &world;
    double clock = 1000.0;

    // The scenario.
    std::unique_ptr<RunUnit> unit = Spawn(world, qlr::Vector3(0.0f, 0.0f, kLedgeHeight));
    if (!unit->GetStyleInfo() || unit->GetStyleInfo()->id != kStyle || !unit->GetOwner() || !unit->CreateAI(false)) {
        std::printf("unit run: style %d made no unit with a record and an AI\n", kStyle);
        return 1;
    }
    game.current = unit.get();
    unit->EnableAI();
    unit->GoTo(qlr::Vector3(kLedgeEdge + 128.0f, 0.0f, 0.0f), 0);
    game.deferred.Execute();
    const game::EntityAI* ai = unit->GetAI();
    if (ai->m_plan.empty() || ai->m_plan.front().kind != 1) {
        std::printf("unit run: the scripted order reached no plan\n");
        return 1;
    }
    const qlr::Vector3 goal = ai->m_plan.front().point;
    float fallen = 0.0f;
    bool landed = false;
    float healthAfterFall = 1.0f;
    int frames = 0;
    Clock::duration spent{};
    while (frames < 400 && !landed) {
        const Clock::time_point t0 = Clock::now();
        clock += kFrame * 1000.0;
        world.UpdateTimer(kFrame, clock);
        // The driver of the run: 320 units a second towards the goal; off
        // the ledge the unit drops 640 units a second.
        qlr::Vector3 at = unit->GetOrigin();
        if (at.x < goal.x)
            at.x = std::fmin(at.x + 320.0f * kFrame, goal.x);
        const float ground = at.x < kLedgeEdge ? kLedgeHeight : 0.0f;
        at.z = std::fmax(at.z - 640.0f * kFrame, ground);
        const float before = unit->GetFallStartHeight();
        unit->SetOrigin(at);
        unit->UpdateMotion(true);
        if (unit->UpdateFall() && before != game::Unit::NotFalling) {
            landed = true;
            fallen = before - at.z;
            healthAfterFall = unit->GetHealth();
        }
        unit->UpdateCrashTimers();
        unit->UpdateShakes();
        spent += Clock::now() - t0;
        ++frames;
    }
    if (!landed || unit->sounds.empty() || unit->sounds.back() != "highfall") {
        std::printf("unit run: the unit did not fall off the ledge and land\n");
        return 1;
    }
    const float damage = unit->TakeCollision(FrontContact(*unit, 256.0f), 0.0f);
    game.deferred.Execute();
    const float healthAfterCrash = unit->GetHealth();
    unit->TakeCollision(FrontContact(*unit, 320.0f), 0.0f);
    game.deferred.Execute();
    game.deferred.Execute();
    const bool wreck = (unit->GetTraits() & game::InteractiveEntity::Wreck) != 0;
    if (!(damage > 0.0f) || unit->GetHealth() > 0.0f || !wreck || game.lastEvent != "destroy") {
        std::printf("unit run: the collisions did not destroy the unit into a wreck\n");
        return 1;
    }
    std::printf("unit run: style %d ordered to %.0f, moved %.0f units in %d frames, fell %.0f (%s) to %.0f%% health, "
                "collision %.2f to %.0f%%, destroyed into a wreck; frame mean %.3f ms\n",
                kStyle, goal.x, unit->GetOrigin().x, frames, fallen, unit->sounds.back().c_str(),
                healthAfterFall * 100.0f, damage, healthAfterCrash * 100.0f, Milliseconds(spent) / frames);
    game.current = nullptr;
    unit->BeforeDelete();
    unit.reset();

    // The plan: attack, turn, grab. The run drives the movement component:
    // 3200 units a second (times its speed factor) towards its destination,
    // facing at once.
    std::unique_ptr<RunUnit> agent = Spawn(world, qlr::Vector3(0.0f, 0.0f, 0.0f));
    std::unique_ptr<RunUnit> target = Spawn(world, qlr::Vector3(640.0f, 0.0f, 0.0f));
    std::unique_ptr<RunUnit> cargo = Spawn(world, qlr::Vector3(960.0f, 320.0f, -512.0f));
    target->SetOwnerPlayer(&game.enemy, game.enemy.GetOwnerObject());
    if (!agent->CreateAI(false) || !target->CreateAI(false)) {
        std::printf("unit plans: the units made no AI\n");
        return 1;
    }
    agent->EnableAI();
    agent->Attack(target.get(), 0);
    agent->TurnAt(qlr::Vector3(0.0f, 1000.0f, 0.0f), 0);
    game.deferred.Execute();
    game::EntityAI* brain = agent->GetAI();
    brain->PlanUnitAction(std::make_shared<game::RizirGrabAction>(cargo.get()), game::EntityAI::KindAction, true,
                          true);
    std::vector<std::string> done;
    const auto current = [&]() -> std::string {
        return brain->m_plan.empty() || !brain->m_plan.front().action ? "" : brain->m_plan.front().action->GetClassName();
    };
    int planFrames = 0;
    bool attacked = false;
    for (; planFrames < 200 && !brain->m_plan.empty(); ++planFrames) {
        clock += kFrame * 1000.0;
        world.UpdateTimer(kFrame, clock);
        const std::string before = current();
        game::EntityAI::RunPlans();
        attacked = attacked || brain->m_attack.target.Get() == static_cast<game::ReferenceAnchor*>(target.get());
        if (before != current() && !before.empty())
            done.push_back(before);
        // The enemy goes after a second under attack.
        if (planFrames == 20 && target) {
            target->BeforeDelete();
            target.reset();
        }
        const game::EntityAI::Movement& move = brain->m_movement;
        if (move.enabled && move.facingSet) {
            qlr::Matrix43 m = agent->IGetMatrix();
            m.m[0] = move.facing;
            m.m[1] = qlr::Vector3(-move.facing.y, move.facing.x, 0.0f);
            agent->ISetMatrix(m);
        }
        if (move.enabled && move.hasDestination) {
            const qlr::Vector3 way = move.destination - agent->GetOrigin();
            const float length = way.Length();
            const float step = 3200.0f * kFrame * move.speedFactor;
            agent->SetOrigin(length <= step ? move.destination : agent->GetOrigin() + way * (step / length));
        }
    }
    const bool hooked = brain->m_hookedCargo.Get() == static_cast<game::ReferenceAnchor*>(cargo.get());
    if (!attacked || !hooked || !brain->m_plan.empty() || done.size() != 3) {
        std::printf("unit plans: the plan did not run through (%zu actions done%s%s, %zu left, attacked %d, hooked %d)\n", done.size(), done.empty() ? "" : ", last ", done.empty() ? "" : done.back().c_str(), brain->m_plan.size(), int(attacked), int(hooked));
        return 1;
    }
    std::printf("unit plans: %s, %s, %s in %d frames; the cargo hooked %.0f units below\n", done[0].c_str(),
                done[1].c_str(), done[2].c_str(), planFrames, agent->GetOrigin().z - cargo->GetOrigin().z);
    agent->BeforeDelete();
    cargo->BeforeDelete();
    agent.reset();
    cargo.reset();

    // The crowd: each frame every unit checks its fall, takes a contact
    // (every tenth a hard one), runs its crash timers and hands its shakes.
    std::vector<std::unique_ptr<RunUnit>> crowd;
    for (int i = 0; i < kCrowd; ++i)
        crowd.push_back(Spawn(world, qlr::Vector3(float(i % 20) * 64.0f, float(i / 20) * 64.0f, kLedgeHeight)));
    double slowest = 0.0;
    Clock::duration total{};
    for (int f = 0; f < kCrowdFrames; ++f) {
        const Clock::time_point t0 = Clock::now();
        clock += kFrame * 1000.0;
        world.UpdateTimer(kFrame, clock);
        for (std::size_t i = 0; i < crowd.size(); ++i) {
            RunUnit& u = *crowd[i];
            u.UpdateFall();
            u.TakeCollision(FrontContact(u, (i + f) % 10 == 0 ? 40.0f : 8.0f), 0.0f);
            game::Unit::Contact crash;
            crash.normalBefore = 20.0f;
            crash.tangentBefore = qlr::Vector3(2.0f, 0.0f, 0.0f);
            u.OnCrash(crash);
            u.AddShake(1.0f, 0.2f, 1.0f, 0.0f, 0.0f, int(i % 3));
            u.UpdateCrashTimers();
            u.UpdateShakes();
        }
        game.deferred.Execute();
        const Clock::duration took = Clock::now() - t0;
        total += took;
        slowest = std::fmax(slowest, Milliseconds(took));
    }
    for (auto& u : crowd)
        u->BeforeDelete();
    crowd.clear();
    std::printf("unit frame: %d units, %d frames, mean %.3f ms, slowest %.3f ms\n", kCrowd, kCrowdFrames,
                Milliseconds(total) / kCrowdFrames, slowest);
    const bool course = RunRoriduCourse(world, game, clock);
    game::EntityTypeRecord::ForgetAll();
    if (!course)
        return 1;

    // The Rizir of the road comes down onto the ground (level 0 under it)
    // at 160 units a second, slows to 40 below 200 and lands; the engines'
    // load falls from 0.6 to 0.25 on the way down and goes out on the
    // ground.
    store.reset();
    std::vector<uint8_t> cache;
    std::string error;
    if (!WriteTemplateRows(RizirRows(), "rizir", cache, &error)) {
        std::printf("rizir road: the rows were refused: %s\n", error.c_str());
        return 1;
    }
    DataTemplateStore rizirStore("", cache.data(), cache.size(), "rizir");
    auto rizir = tiderun::SpawnOutsideLists<RunRizir>(world);
    rizir->SetOrigin(qlr::Vector3(0.0f, 0.0f, 800.0f));
    if (!rizir->GetAirRow() || world.GetNumWindEmitters() != 1) {
        std::printf("rizir road: the Rizir has no air row or no wind emitter\n");
        return 1;
    }
    int rizirFrames = 0;
    int gearFrame = -1;
    float gearHeight = 0.0f;
    qlr::WindEmitterDesc downwash;
    bool blew = false;
    Clock::duration rizirSpent{};
    for (; rizirFrames < 400; ++rizirFrames) {
        const Clock::time_point t0 = Clock::now();
        clock += kFrame * 1000.0;
        world.UpdateTimer(kFrame, clock);
        qlr::Vector3 at = rizir->GetOrigin();
        at.z = std::fmax(at.z - (at.z > 200.0f ? 160.0f : 40.0f) * kFrame, 40.0f);
        rizir->SetOrigin(at);
        rizir->SetEngineLoad(at.z > 40.0f ? 0.25f + 0.35f * (at.z - 40.0f) / 760.0f : 0.0f);
        rizir->UpdateGroundEffect(1.0f);
        rizir->UpdateGear();
        if (at.z < 200.0f && !blew)
            blew = rizir->GetDownwash().GetEmitterDesc(&downwash);
        rizirSpent += Clock::now() - t0;
        if (gearFrame < 0 && rizir->GetGearPosition() >= 1.0f) {
            gearFrame = rizirFrames;
            gearHeight = at.z;
        }
        if (gearFrame >= 0 && at.z <= 40.0f)
            break;
    }
    qlr::WindEmitterDesc after;
    const bool stillBlows = rizir->GetDownwash().GetEmitterDesc(&after);
    const bool dust = rizir->IsDustActive();
    rizir->BeforeDelete();
    rizir.reset();
    if (gearFrame < 0 || !blew || stillBlows || !dust || world.GetNumWindEmitters() != 0) {
        std::printf("rizir road: the Rizir did not lower its gear and blow its downwash to land (gear frame %d, "
                    "blew %d, still %d, dust %d)\n",
                    gearFrame, int(blew), int(stillBlows), int(dust));
        return 1;
    }
    std::printf("rizir road: gear down at %.0f units in %d frames, downwash %.0f radius %.0f, landed with grass "
                "dust, wind gone; frame mean %.3f ms\n",
                gearHeight, gearFrame + 1, downwash.strength, downwash.radius,
                Milliseconds(rizirSpent) / (rizirFrames + 1));
    if (!RunRizirCargo(world, clock))
        return 1;
    return RunDrones(world, game, clock) ? 0 : 1;
}
