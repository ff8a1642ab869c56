// Runs units of the data root's templates headless, on a world made in
// memory: a unit runs an AI plan, an attack on an enemy until the enemy is
// gone, a turn, and a grab of cargo it flies to. Then 200 units of the
// data root's unit style (2007) run 100 frames of contacts, falls, crash
// timers and shakes; their frame is timed and set against the history of
// earlier runs (tools/history/unit_frame.txt by default: the median of its
// means), and this run's line is appended to a history of the caller's
// own when one is named. Then a Rizir of a road's rows comes down from 800
// units onto the ground and lands: its gear comes down near the ground and
// its downwash blows while its engines carry it. Two drones are launched as
// the game's scripts launch them and fly under their AI on a Bullet world:
// one to its way point, one onto an enemy, where it destroys itself on
// contact. Prints one line for each with the frame times; exits 1 when a
// step does not happen.
// Usage: tide_unitrun [data root] [--history <file>] [--record <file>]
//        [--commit <id>]
// (the data root is the build's tidegame/ folder by default; the record's
// commit "unknown" unless named)
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "AILib/UnitAI/UnitAction.h"
#include "ZeveDed/Entities/Actions/RizirGrabAction.h"
#include "ZeveDed/Entities/Interactive/Units/Drone.h"
#include "ZeveDed/Entities/Interactive/Units/Rizir.h"
#include "ZeveDed/Entities/Interactive/Units/Unit.h"
#include "ZeveDed/Entities/InteractiveSession.h"
#include "ZeveDed/Entities/StandIns/EntityAI.h"
#include "ZeveDed/Entities/Records/EntityBasic.h"
#include "ZeveDed/Entities/Records/EntityTemplateDescriptor.h"
#include "common/qlr_staticbuffer.h"
#include "datalib/DataTemplateStore.h"
#include "physics/qlr_bulletworld.h"
#include "script/qlr_scriptcontext.h"
#include "support/bench_game.h"
#include "support/bench_world.h"
#include "support/template_rows.h"
#include "tide_bulletrun.h"
#include "tide_framehistory.h"
#include "tide_runsession.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr float kLedgeEdge = 512.0f;
constexpr float kLedgeHeight = 400.0f;
constexpr float kFrame = 0.05f;
constexpr int kCrowd = 200;
constexpr int kCrowdFrames = 100;

// The game of the run: a deferred-call queue and a ground that is a ledge
// (400 high up to x = 512, level 0 beyond) under the crowd; the local side
// owns the run's units, the enemy side is the plan's attack's.
class RunGame : public tiderun::RunSession {
public:
    game::UnitOwner* GetPlayerByNumber(int number) override { return number == 1 ? &owner : nullptr; }
    game::UnitOwner* FindPlayerById(unsigned id) override { return id == 1 ? &owner : nullptr; }
    game::UnitOwner* GetControlledOwner() override { return &owner; }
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
};

// A unit of the data root's unit entity row (style 2007).
class RunUnit : public game::Unit {
public:
    RunUnit() : Unit(nullptr, nullptr) {}
    int GetTemplateListId() override { return 1105; }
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
    tiderun::BulletRun run(world, "drones");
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
    game::EntityTemplateDescriptor::ForgetAll();
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    std::string root = TIDEGAME_DIR;
    std::string historyPath = UNIT_FRAME_HISTORY;
    std::string recordPath;
    std::string commit = "unknown";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        std::string* option = arg == "--history" ? &historyPath
                              : arg == "--record"  ? &recordPath
                              : arg == "--commit"  ? &commit
                                                   : nullptr;
        if (option && i + 1 < argc)
            *option = argv[++i];
        else if (!option && arg.rfind("--", 0) != 0)
            root = arg;
        else {
            std::printf("tide_unitrun: unknown option or missing value: %s\n", arg.c_str());
            return 1;
        }
    }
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
    agent->TurnAt(qlr::Vector3(0.0f, 1000.0f, 0.0f), 1);
    game.deferred.Execute();
    game::EntityAI* brain = agent->GetAI();
    brain->PlanAction(std::make_unique<game::RizirGrabAction>(cargo.get()), 1);
    std::vector<std::string> done;
    const auto current = [&]() -> std::string {
        const UnitAction* front = brain->GetFrontAction();
        return front ? front->GetTypeName() : "";
    };
    int planFrames = 0;
    bool attacked = false;
    for (; planFrames < 200 && brain->HasActions(); ++planFrames) {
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
    if (!attacked || !hooked || brain->HasActions() || done.size() != 3) {
        std::printf("unit plans: the plan did not run through (%zu actions done%s%s, %zu left, attacked %d, hooked %d)\n", done.size(), done.empty() ? "" : ", last ", done.empty() ? "" : done.back().c_str(), brain->GetActions().size(), int(attacked), int(hooked));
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
    // This run against the history; its own line appended to the caller's.
    tiderun::FrameRecord record;
    record.date = tiderun::FrameRecordDate();
    record.commit = commit;
    record.mean = Milliseconds(total) / kCrowdFrames;
    record.slowest = slowest;
    const std::vector<tiderun::FrameRecord> history =
        tiderun::ParseFrameHistory(tiderun::ReadFrameHistory(historyPath));
    std::printf("unit frame: %d units, %d frames, mean %.3f ms, slowest %.3f ms; %s\n", kCrowd, kCrowdFrames,
                record.mean, record.slowest, tiderun::CompareWithHistory(record.mean, history).c_str());
    if (!recordPath.empty()) {
        std::ofstream out(recordPath, std::ios::app);
        out << tiderun::FormatFrameRecord(record) << '\n';
        if (!out) {
            std::printf("unit frame: the record could not be appended to %s\n", recordPath.c_str());
            return 1;
        }
    }
    game::EntityTemplateDescriptor::ForgetAll();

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
    return RunDrones(world, game, clock) ? 0 : 1;
}
