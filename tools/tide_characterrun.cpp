// Runs three soldiers of the data root's templates on Bullet capsules,
// headless, on a shore that slopes into the sea: a spawn point spawns them
// in formation; one walks to a way point along the shore, one walks into
// the sea until it drowns (a ragdoll when a drowning hit kills it), and one
// is run over by a fast vehicle and falls as a ragdoll. The data root holds
// no soldier model and no ragdoll: the soldiers show a figure of eleven
// bones made here, and the run loads the ragdoll the soldiers' row names
// for it. Their AI's movement component is steered by the run (the unit
// pilots are not the game's yet); the characters' own frame, movement,
// ground probe, water and contact steps do the rest. The scenario runs
// twice and must end the same both times.
// Prints one line; exits 1 when a step does not happen.
// Usage: tide_characterrun [data root] (the build's tidegame/ folder by default)
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Entities/Interactive/Units/Characters/Character.h"
#include "ZeveDed/Entities/Interactive/Units/Characters/CharacterServices.h"
#include "ZeveDed/Entities/Interactive/Units/Vehicle.h"
#include "ZeveDed/Entities/SpawnPoint.h"
#include "ZeveDed/Entities/StandIns/EntityAI.h"
#include "ZeveDed/Entities/Records/EntityTemplateDescriptor.h"
#include "ZeveDed/Control/ControllerCharacterServices.h"
#include "ZeveDed/Entities/StandIns/StandInCharacterServices.h"
#include "bench_bullet_scene.h"
#include "bench_ragdoll_figure.h"
#include "datalib/DataTemplateStore.h"
#include "physics/qlr_bulletragdoll.h"
#include "physics/qlr_bulletworld.h"
#include "tide_runsession.h"
#include "world/qlr_entitydef.h"
#include "world/qlr_entitysource.h"

namespace {

constexpr int kSoldierStyle = 2010;
constexpr int kVehicleList = 1105;
constexpr float kFrame = 0.05f;
constexpr int kFrames = 400;
// The length of the movement vector the soldier pilots hand a walking
// soldier (the force step makes 32 times it the wanted velocity).
constexpr float kPilotSpeed = 64.0f;
// The shore: the ground falls 0.2 a unit along x and meets the sea's
// level at x = 640; the spawn point stands where it is at height 0.
constexpr float kShore = 640.0f;
constexpr float kFall = 0.2f;
constexpr float kWaterLevel = -64.0f;
constexpr float kSpawnX = 320.0f;
constexpr float kVehicleSpeed = 480.0f;
// The ragdoll the soldiers' row names, and how long the run watches the
// run-over soldier's ragdoll fall once every step has happened.
constexpr const char* kRagdoll = "soldier";
constexpr int kRagdollFrames = 40;

float GroundAt(float x)
{
    return kWaterLevel - kFall * (x - kShore);
}

// The game of the run: the sea and the shore's ground under the probes.
class RunGame : public tiderun::RunSession {
public:
    game::UnitOwner* GetPlayerByNumber(int number) override { return number == 1 ? &owner : nullptr; }
    game::UnitOwner* FindPlayerById(unsigned id) override { return id == 1 ? &owner : nullptr; }
    bool GetWaterLevel(float& level) override
    {
        level = kWaterLevel;
        return true;
    }
    // The spawn point's units: soldiers of the style, enabled with their
    // AI and capsule where the point puts them.
    game::GameEntity* SpawnUnitFor(qlr::Instance*, int style, const qlr::Matrix43& at, unsigned) override;
    bool TraceGround(const qlr::Vector3& from, const qlr::Vector3& to, game::GameEntity*, bool,
                     GroundHit& hit) override
    {
        const float ground = GroundAt(from.x);
        if (!(from.z >= ground && to.z <= ground) || from.z == to.z)
            return false;
        hit.fraction = (from.z - ground) / (from.z - to.z);
        hit.point = qlr::Vector3(from.x, from.y, ground);
        hit.surface = 10;
        return true;
    }

    tiderun::RunOwner owner{1, false};
    // The figure the soldiers show.
    qlr::MeshObject* soldierMesh = nullptr;
};

// A soldier of the characters' entity row. The data root has no soldier
// model: its mesh box is a man's, 32 by 16 by 64.
class RunSoldier : public game::Character {
public:
    RunSoldier() : Character(nullptr, nullptr) {}

protected:
    bool GetMeshBox(qlr::AAB& box) override
    {
        box = qlr::AAB(-16.0f, -8.0f, 0.0f, 16.0f, 8.0f, 64.0f);
        return true;
    }
};

// The vehicle of the run: a unit of the data root's unit row on a Bullet
// box of a tonne, 64 long, 32 wide and high.
class RunVehicle : public game::Vehicle {
public:
    RunVehicle() : Vehicle(nullptr, nullptr) {}
    int GetTemplateListId() override { return kVehicleList; }
    void CreatePhysics(int) override
    {
        qlr::PhysicsWorld* physics = GetWorld() ? GetWorld()->GetPhysics() : nullptr;
        if (!physics || GetPhysics())
            return;
        qlr::PhysicsGeomDef def;
        def.geometry = physics->CreateBoxGeom(qlr::Vector3(64.0f, 32.0f, 32.0f));
        def.material = physics->GetManager()->FindMaterial("material/soldier");
        physics->CreateDynamicBody(this, qlr::Vector3(0.0f, 0.0f, 0.0f), &def, 1, 1000.0f, ~0u);
    }
};

// Where each soldier ended and how.
struct Outcome {
    float spacing = 0.0f;
    qlr::Vector3 walked = qlr::Vector3(0.0f, 0.0f, 0.0f);
    int arrivedAt = -1;
    int wetAt = -1;
    int drownedAt = -1;
    int drownHits = 0;
    float drownedDepth = 0.0f;
    int runOverAt = -1;
    // The drowned soldier's death: a ragdoll when the last drowning hit
    // killed it, the plain death when the deep water did.
    bool drownedRagdoll = false;
    bool runOverKilled = false;
    bool ragdoll = false;
    unsigned ragdollBones = 0;
    // How far the ragdoll's pelvis came to lie from where the soldier was
    // hit (horizontally).
    float thrown = 0.0f;
    unsigned splashes = 0;
    bool operator==(const Outcome& o) const
    {
        return spacing == o.spacing && walked == o.walked && arrivedAt == o.arrivedAt && wetAt == o.wetAt &&
               drownedAt == o.drownedAt && drownedRagdoll == o.drownedRagdoll && drownHits == o.drownHits &&
               runOverAt == o.runOverAt && ragdoll == o.ragdoll && ragdollBones == o.ragdollBones && thrown == o.thrown && splashes == o.splashes;
    }
};

game::StandInCharacterServices& Services()
{
    // The controls module is not made here: the wrapped stand-in answers the input.
    return static_cast<game::StandInCharacterServices&>(
        static_cast<game::ControllerCharacterServices&>(game::CharacterServices::Get()).GetRest());
}

game::GameEntity* RunGame::SpawnUnitFor(qlr::Instance*, int style, const qlr::Matrix43& at, unsigned)
{
    auto* soldier = new RunSoldier();
    soldier->InitFromSource(nullptr);
    if (!soldier->GetStyleInfo() || soldier->GetStyleInfo()->id != style)
        soldier->SetEntityStyle(style);
    soldier->ISetMatrix(at);
    soldier->SetObject(soldierMesh, nullptr);
    soldier->CreateAIIfMissing();
    soldier->EnableComplex();
    // Its capsule collides with everything.
    soldier->CreatePhysics(~0);
    soldier->EnableAI();
    return soldier;
}

// A spawn point of the soldiers' spawn type (3) at the shore's height 0,
// turned so that its formation's rows run along the shore.
std::unique_ptr<game::SpawnPoint> MakeSpawnPoint()
{
    qlr::EntityDef def(qlr::CStr("SpawnPoint"), nullptr, false);
    for (const char* name : {"SpawnType", "FormationSizeX", "FormationSizeY"}) {
        qlr::EntityDef::Key key;
        key.name = name;
        key.type = qlr::VT_INT;
        def.AddKey(key);
    }
    qlr::RWEntitySource source(&def, qlr::CStr("Landing"));
    const char* pairs[] = {"SpawnType", "3", "FormationSizeX", "3", "FormationSizeY", "1"};
    source.SetKeys(3, pairs);
    auto point = std::make_unique<game::SpawnPoint>(nullptr, nullptr);
    point->InitFromSource(&source);
    qlr::Matrix43 m(true);
    m.m[0] = qlr::Vector3(0.0f, 1.0f, 0.0f);
    m.m[1] = qlr::Vector3(-1.0f, 0.0f, 0.0f);
    m.m[3] = qlr::Vector3(kSpawnX, 0.0f, GroundAt(kSpawnX));
    point->ISetMatrix(m);
    return point;
}

// The pilot's share: the movement component steers the soldier towards its
// destination at the row's speed, or holds it.
void Steer(game::Character& soldier, const qlr::Vector3* destination, float speed)
{
    game::EntityAI* ai = soldier.GetAI();
    if (!ai)
        return;
    game::EntityAI::Movement& move = ai->m_movement;
    qlr::Vector3 way(0.0f, 0.0f, 0.0f);
    if (destination) {
        way = *destination - soldier.GetOrigin();
        way.z = 0.0f;
    }
    if (!destination || way.Length() < game::EntityAI::ArrivalDistance) {
        move.vector = qlr::Vector3(0.0f, 0.0f, 0.0f);
        move.speed = 0.0f;
        move.flags = 0;
        return;
    }
    const qlr::Vector3 direction = way.Normalized();
    move.destination = *destination;
    move.hasDestination = true;
    move.vector = direction * speed;
    move.direction = direction;
    move.facing = direction;
    move.heading = std::atan2(direction.y, direction.x);
    move.speed = speed;
    move.flags = game::Character::MoveForward;
}

bool Alive(game::Character* soldier)
{
    return soldier && soldier->GetHealth() > 0.0f;
}

Outcome RunOnce(benchscene::BulletScene& scene, RunGame& game)
{
    Services().Reset();
    auto* physics = static_cast<qlr::BulletWorld*>(scene.manager->CreatePhysicsWorld(qlr::CStr("shore")));
    physics->InitWorld(scene.world, false, qlr::AAB(0, 0, 0, 0, 0, 0));
    scene.world->SetPhysics(physics);
    game.world = scene.world;
    auto* ground = new game::GameEntity(nullptr, nullptr);
    qlr::PhysicsGeomDef plane;
    const qlr::Vector3 up = qlr::Vector3(kFall, 0.0f, 1.0f).Normalized();
    plane.geometry = physics->CreatePlaneGeom(up, up.z * GroundAt(0.0f));
    plane.material = scene.manager->FindMaterial("material/soldier");
    physics->CreateStaticBody(ground, &plane, 1, ~0u);

    // The spawn point's row of three along the shore.
    std::unique_ptr<game::SpawnPoint> point = MakeSpawnPoint();
    RunSoldier* row[3] = {};
    for (RunSoldier*& soldier : row)
        soldier = dynamic_cast<RunSoldier*>(point->SpawnInFormation(nullptr, kSoldierStyle));
    Outcome outcome;
    if (!row[0] || !row[1] || !row[2] || !row[0]->GetPhysics())
        return outcome;
    outcome.spacing = row[1]->GetOrigin().y - row[0]->GetOrigin().y;
    RunSoldier* walker = row[0];
    RunSoldier* swimmer = row[1];
    RunSoldier* standing = row[2];
    const qlr::Vector3 wayPoint(kSpawnX, -704.0f, GroundAt(kSpawnX));
    const qlr::Vector3 sea(1600.0f, 0.0f, GroundAt(1600.0f));
    const float speed = kPilotSpeed;

    // The vehicle comes down the shore along the standing soldier's line.
    auto* vehicle = new RunVehicle();
    vehicle->InitFromSource(nullptr);
    vehicle->SetOrigin(qlr::Vector3(-400.0f, standing->GetOrigin().y, GroundAt(-400.0f) + 18.0f));
    vehicle->CreatePhysics(0);
    vehicle->ClearEventMask(qlr::EV_CONTACT);
    const qlr::Vector3 vehicleVelocity(kVehicleSpeed, 0.0f, -kFall * kVehicleSpeed);

    const qlr::Vector3 walkerStart = walker->GetOrigin();
    double clock = 1000.0;
    float swimmerHealth = swimmer->GetHealth();
    for (int frame = 0; frame < kFrames; ++frame) {
        clock += kFrame * 1000.0;
        scene.world->UpdateTimer(kFrame, clock);
        Steer(*walker, outcome.arrivedAt < 0 ? &wayPoint : nullptr, speed);
        if (Alive(swimmer))
            Steer(*swimmer, &sea, speed);
        Steer(*standing, nullptr, speed);
        if (qlr::PhysicsController* body = vehicle->GetPhysics(); body && frame * kFrame < 3.0f) {
            body->SetVelocity(vehicleVelocity);
            body->SetActive(qlr::AS_ACTIVATE);
        }
        for (RunSoldier* soldier : {walker, swimmer, standing})
            if (Alive(soldier))
                soldier->EOnFrame(nullptr, 0);
        physics->Advance(kFrame);
        for (RunSoldier* soldier : {walker, swimmer, standing})
            if (Alive(soldier))
                soldier->EOnPostFrame(nullptr, 0);
        game.deferred.Execute();

        if (outcome.arrivedAt < 0 && (walker->GetOrigin() - wayPoint).Length() < game::EntityAI::ArrivalDistance)
            outcome.arrivedAt = frame;
        if (outcome.wetAt < 0 && swimmer->IsInWater())
            outcome.wetAt = frame;
        if (swimmer->GetHealth() < swimmerHealth && swimmer->GetHealth() > 0.0f)
            ++outcome.drownHits;
        swimmerHealth = swimmer->GetHealth();
        if (outcome.drownedAt < 0 && !Alive(swimmer)) {
            outcome.drownedAt = frame;
            outcome.drownedDepth = swimmer->GetOrigin().z - kWaterLevel;
            outcome.drownedRagdoll = swimmer->IsRagdoll();
        }
        if (outcome.runOverAt < 0 && standing->m_runOver) {
            outcome.runOverAt = frame;
            outcome.runOverKilled = !Alive(standing);
        }
        if (outcome.arrivedAt >= 0 && outcome.drownedAt >= 0 && outcome.runOverAt >= 0)
            break;
    }
    outcome.walked = walker->GetOrigin() - walkerStart;
    outcome.ragdoll = standing->IsRagdoll();
    // The ragdoll falls on; its bones move, the entity stays where it was hit.
    for (int frame = 0; outcome.ragdoll && frame < kRagdollFrames; ++frame) {
        clock += kFrame * 1000.0;
        scene.world->UpdateTimer(kFrame, clock);
        physics->Advance(kFrame);
        game.deferred.Execute();
    }
    qlr::PhysicsController* remains = standing->GetPhysics();
    if (outcome.ragdoll && remains && remains->HasType(qlr::TYPEID_BULLETRAGDOLLCONTROLLER)) {
        auto* ragdoll = static_cast<qlr::BulletRagdollController*>(remains);
        outcome.ragdollBones = ragdoll->GetNumBones();
        if (outcome.ragdollBones > 0) {
            qlr::Vector3 moved = ragdoll->GetBone(0)->GetWorldTransform().m[3] - standing->GetOrigin();
            moved.z = 0.0f;
            outcome.thrown = moved.Length();
        }
    }
    outcome.splashes = unsigned(Services().splashes.size());

    for (game::GameEntity* entity : std::initializer_list<game::GameEntity*>{walker, swimmer, standing, vehicle}) {
        entity->BeforeDelete();
        physics->DestroyBody(entity);
        entity->Delete();
    }
    physics->DestroyBody(ground);
    ground->Delete();
    point->BeforeDelete();
    point.reset();
    scene.world->SetPhysics(nullptr);
    physics->Destroy();
    scene.world->FreeDeletedEntities();
    return outcome;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string root = argc > 1 ? argv[1] : TIDEGAME_DIR;
    benchscene::BulletScene scene("tide_characterrun", "shore", qlr::AAB(-2048, -2048, -1024, 2048, 2048, 1024),
                                  qlr::Vector3(128, 128, 128));
    scene.manager->CloneMaterial(qlr::CStr("material/soldier"), 0, scene.material);
    std::unique_ptr<DataTemplateStore> store = tiderun::LoadStore(root, "character run");
    if (!store)
        return 1;
    benchscene::RagdollFigure figure(*scene.manager, kRagdoll, "material/soldier");
    if (!figure.Loaded()) {
        std::printf("character run: the soldiers' ragdoll did not load\n");
        return 1;
    }
    RunGame game;
    game.soldierMesh = figure.mesh;
    const Outcome first = RunOnce(scene, game);
    const Outcome second = RunOnce(scene, game);
    game::EntityTemplateDescriptor::ForgetAll();
    if (first.arrivedAt < 0 || first.wetAt < 0 || first.drownedAt < 0 || first.drownHits == 0 ||
        first.runOverAt < 0 || !first.runOverKilled || !first.ragdoll || first.ragdollBones == 0) {
        std::printf(
            "character run: the soldiers did not walk, drown and get run over (arrived %d, wet %d, drowned %d "
            "after %d hits, ragdoll %d, run over %d, killed %d, ragdoll of %u bones)\n",
            first.arrivedAt, first.wetAt, first.drownedAt, first.drownHits, int(first.drownedRagdoll), first.runOverAt,
            int(first.runOverKilled), first.ragdollBones);
        return 1;
    }
    std::printf("character run: a spawn point spawned 3 soldiers of style %d in formation %.0f apart; one walked "
                "%.0f units to its way point in %d frames; one waded in at frame %d, "
                "took %d drowning hits and drowned %.0f below the surface (%s); one was run over at frame %d and fell "
                "as a ragdoll of %u bones thrown %.0f units; %u splashes; %s on two runs\n",
                kSoldierStyle, double(first.spacing), double(first.walked.Length()), first.arrivedAt + 1,
                first.wetAt + 1, first.drownHits, double(-first.drownedDepth),
                first.drownedRagdoll ? "ragdoll" : "plain death", first.runOverAt + 1,
                first.ragdollBones, double(first.thrown), first.splashes, first == second ? "equal" : "different");
    return first == second ? 0 : 1;
}
