// Runs units of the data root's templates on its test world, headless: the
// game starts in this process on the data root with "Test.ent" as the game
// program does, and once its action world stands (the world file's entities
// loaded into it, with its physics) the run lays a course into that world
// far from the file's entities: a shore, the sea and a far shore, the sea's
// surface the world's water. A Roridu of the course style drives over the
// shore into the sea and out onto the far shore, leaving its tracks. Then a
// Rizir of the lifter style stands landed on the far shore, takes off,
// hovers, flies over the Roridu and lifts it on its hook (the Roridu's
// wheels on the ground), carries it 500 units, lets it go and lands. Every
// step is 1/60 s of the world's clock and of its physics, so two runs end
// the same. Then the world file's ruin is built for the controlled side
// through its script under the game's time warp, and the file's spawn point
// spawns three units in its formation; a unit of its style, spawned on a
// ledge laid into the world and sent beyond the edge by the world's script,
// walks off, falls, takes the landing's collision and dies into a wreck.
// Last, a slot building stands on the island, deploys a Roridu and a Rizir
// through its bays and docks them back, and the world's command post,
// captured for the other side, hands the island's buildings over. Then the
// session leaves the island with the ruin damaged and comes back after a
// while to find it at the health it recovered meanwhile, and it plays the
// game's frames twice from the same entry into the island, which end in the
// same state. Prints one line for each (and one for each stage of the
// ruin's construction); exits 1 when a step does not happen.
// Usage: tide_worldrun [data root] (the build's tidegame/ folder by default)
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AILib/UnitAI/UnitAction.h"
#include "ZeveDed/Core/Helpers.h"
#include "ZeveDed/Entities/Buildings/CommandCenter.h"
#include "ZeveDed/Entities/GameEntity.h"
#include "ZeveDed/Entities/Interactive/Units/Rizir.h"
#include "ZeveDed/Entities/Interactive/EntityStyleInfo.h"
#include "ZeveDed/Entities/InteractiveSession.h"
#include "ZeveDed/Entities/Interactive/Units/Drone.h"
#include "ZeveDed/Entities/IslandBuildingGame.h"
#include "ZeveDed/Entities/IslandMemory.h"
#include "ZeveDed/Entities/IslandMemoryWorld.h"
#include "ZeveDed/Entities/Buildings/SlotBuilding.h"
#include "ZeveDed/Entities/SpawnPoint.h"
#include "ZeveDed/Entities/StandIns/EntityAI.h"
#include "ZeveDed/Entities/Records/EntityBasic.h"
#include "ZeveDed/Entities/Records/EntityTemplateDescriptor.h"
#include "ZeveDed/Control/ControllerAircraftServices.h"
#include "ZeveDed/Entities/StandIns/StandInAircraftServices.h"
#include "ZeveDed/Entities/StandIns/StandInGroundVehicleServices.h"
#include "ZeveDed/Shell/TrackMaterialTable.h"
#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Session/IslandMemoryLink.h"
#include "ZeveDed/World/WorldWater.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "ZeveDed/World/IslandModel.h"
#include "datalib/generated/TemplateRecords.h"
#include "physics/qlr_bulletmanager.h"
#include "physics/qlr_bulletworld.h"
#include "script/qlr_scriptcontext.h"
#include "scriptapi/qlr_quellarscript.h"
#include "materials/qlr_materialsystem.h"
#include "standins/qlr_standindecalmaterials.h"
#include "standins/qlr_standindecalterrain.h"
#include "support/game_start.h"
#include "tide_buildstages.h"
#include "tide_bulletrun.h"
#include "tide_hangarrig.h"
#include "tide_runsession.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_entitymanager.h"
#include "world/qlr_landmarkdecal.h"
#include "world/qlr_worldrenderers.h"

namespace {

// The game run's command line, without its automatic exit and checks. The
// game's generator starts from a fixed seed (the clock seeds it otherwise),
// so that what the world's start draws (the island defence's split of its
// units between the spawn points) comes alike on every run of the program;
// the AI's threads keep step with its updates, so that the units its pilots
// drive on their bodies take the same ways in both runs of the frames.
constexpr const char* kCommandLine = "Test.ent -nosplash -nowaitres 1 -seed 7 -aisync";
constexpr float kSlice = 1.0f / 60.0f;
constexpr int kCourseFrames = 1800;
// The course lies along x at this y, beyond the world file's entities. The
// near shore ends and the far one starts at these x; the sea between has
// its physics water plane 8 units below the shores, whose tops are at 0.
constexpr float kCourseY = 6000.0f;
constexpr float kCourseStart = 256.0f;
constexpr float kShoreEnd = 1600.0f;
constexpr float kShoreStart = 3200.0f;
constexpr float kWaterLevel = 53.0f - 8.0f;
// The lifter's entity row and the way it carries the Roridu.
constexpr int kLifterList = 1109;
constexpr float kCarry = 500.0f;
constexpr float kCarryHeight = 160.0f;

// The sea's surface as the world knows it: a level, nothing drawn.
class CourseSea : public qlr::WaterSurfaceRenderer {
public:
    void Render(qlr::Pipeline*, const qlr::CameraParams&, const qlr::ViewFrustum&, qlr::RenderType) override {}
};

// The Rizir of the lifter style: a Bullet sphere 32 units round that flies
// on its own forces, asleep while it is landed.
class LifterRizir : public game::Rizir {
public:
    LifterRizir() : Rizir(nullptr, nullptr) {}
    int GetTemplateListId() override { return kLifterList; }
    void CreatePhysics(int) override
    {
        qlr::BaseWorld* world = GetWorld();
        auto* physics = world ? dynamic_cast<qlr::BulletWorld*>(world->GetPhysics()) : nullptr;
        if (!physics || GetPhysics() || !material)
            return;
        qlr::PhysicsGeomDef def;
        def.geometry = physics->CreateSphereGeom(32.0f);
        def.material = material;
        physics->CreateDynamicBody(this, qlr::Vector3(0.0f, 0.0f, 0.0f), &def, 1, 40.0f, 0xFFFFFFFFu);
        if (qlr::PhysicsController* body = GetPhysics()) {
            body->EnableGravity(false);
            body->SetActive(IsLanded() ? qlr::AS_DEACTIVATE : qlr::AS_NEVERSLEEP);
        }
    }
    void DestroyPhysics() override
    {
        qlr::BaseWorld* world = GetWorld();
        if (auto* physics = world ? dynamic_cast<qlr::BulletWorld*>(world->GetPhysics()) : nullptr)
            physics->DestroyBody(this);
    }
    qlr::BulletPhysicsMaterial* material = nullptr;
};

// The course laid into the action world: the two shores and the sea bottom
// as one ground entity, and the world's water surface at the course's
// level (the world's water entity, made with its sea, is the water the
// wheels meet). The ground shows a flat decal terrain over the
// near shore from the world's origin on, where tracks of the ground's
// surface lie. The destructor takes them out again.
class Course {
public:
    Course(qlr::BaseWorld& world, qlr::BulletManager& manager, qlr::BulletWorld& physics, WorldWater& water)
        : m_world(world), m_physics(physics), m_water(water)
    {
        ground = manager.CloneMaterial(qlr::CStr("material/ground"), 0, nullptr);
        ground->SetFlags(13u << 24);
        world.SetCurrent();
        m_ground = std::make_unique<game::GameEntity>(nullptr, nullptr);
        qlr::PhysicsGeomDef shores[3];
        const float centres[2] = {kShoreEnd - 4800.0f, kShoreStart + 4800.0f};
        for (int i = 0; i < 2; ++i) {
            shores[i].geometry = physics.CreateBoxGeom(qlr::Vector3(9600.0f, 4800.0f, 400.0f));
            shores[i].material = ground;
            shores[i].transform.m[3] = qlr::Vector3(centres[i], kCourseY, -200.0f);
        }
        shores[2].geometry = physics.CreatePlaneGeom(qlr::Vector3(0, 0, 1), -2000.0f);
        shores[2].material = ground;
        physics.CreateStaticBody(m_ground.get(), shores, 3, 0xFFFFFFFFu);
        m_ground->SetObject(&m_trackGround, nullptr);
        m_trackMaterial = qlr::GetMaterialSystem()->GetMaterial(qlr::CStr("decals/tyre"));
        qlr::DecalMaterialInfo info;
        info.textureWidth = 64;
        info.textureHeight = 64;
        qlr::StandInDecalMaterials::Set(m_trackMaterial, info);
        // The table holds a reference of its own.
        m_trackMaterial->AddRef();
        GetTrackMaterials().Set(13, m_trackMaterial);
        auto* surface = new CourseSea();
        surface->SetWaterLevel(kWaterLevel);
        world.SetWaterSurfaceRenderer(surface);
        // The world with its water surface gets its water entity.
        m_hasWater = m_water.Attach(&world);
    }
    ~Course()
    {
        Services().Reset();
        GetTrackMaterials().Reset();
        m_water.Detach();
        m_world.SetWaterSurfaceRenderer(nullptr);
        m_trackGround.ReleaseData(&m_world);
        m_ground->SetObject(nullptr, nullptr);
        qlr::StandInDecalMaterials::Clear();
        m_physics.DestroyBody(m_ground.get());
        m_world.RemoveEntity(m_ground.get());
    }
    Course(const Course&) = delete;
    Course& operator=(const Course&) = delete;

    static game::StandInGroundVehicleServices& Services()
    {
        return static_cast<game::StandInGroundVehicleServices&>(game::GroundVehicleServices::Get());
    }

    qlr::BulletPhysicsMaterial* ground = nullptr;
    // Whether the world got its water entity.
    bool HasWater() const { return m_hasWater; }

private:
    qlr::BaseWorld& m_world;
    qlr::BulletWorld& m_physics;
    // The session's water entity of its action world.
    WorldWater& m_water;
    bool m_hasWater = false;
    // 2048 by 6656 units: the near shore up to the sea at the course's y.
    qlr::StandInDecalTerrain m_trackGround{64, 208, 32.0f, 1.0f};
    qlr::Material* m_trackMaterial = nullptr;
    std::unique_ptr<game::GameEntity> m_ground;
};

// One step of the world: its clock, the Roridu's frame, the physics (whose
// ticks each step the Rizir first, by its simulate event), then what the
// physics moved.
class Stepper {
public:
    Stepper(qlr::BaseWorld& world, qlr::BulletWorld& physics) : m_world(world), m_physics(physics) {}
    void Step(tiderun::CourseRoridu* roridu, LifterRizir* rizir)
    {
        m_clock += double(kSlice) * 1000.0;
        m_world.UpdateTimer(kSlice, m_clock);
        if (roridu) {
            roridu->EOnVisible(nullptr, 0);
            roridu->EOnFrame(nullptr, 0);
        }
        m_physics.Advance(kSlice);
        if (roridu) {
            roridu->EOnPostSimulate(nullptr, kSlice);
            roridu->EOnPhysicsMove(nullptr, 0);
        }
        // A sleeping body does not move.
        if (rizir && rizir->GetPhysics() && rizir->GetPhysics()->IsActive())
            rizir->EOnPhysicsMove(nullptr, 0);
    }

private:
    qlr::BaseWorld& m_world;
    qlr::BulletWorld& m_physics;
    double m_clock = 1000.0;
};

// The length of the Roridu's tracks standing now (the strips' distances
// along the ground); the strips counted in `strips`.
float TrackLength(const tiderun::CourseRoridu& roridu, int& strips)
{
    float length = 0.0f;
    for (unsigned i = 0; i < 6; ++i)
        if (roridu.GetTrack(i).decal) {
            ++strips;
            length += roridu.GetTrack(i).distance;
        }
    return length;
}

// The course: 60 frames settling, then full throttle from the player's
// controls. Prints its line; false when the Roridu did not drive through
// the water and out again.
bool RunCourse(CGame& game, tiderun::CourseRoridu& roridu, Stepper& stepper)
{
    auto& services = Course::Services();
    VHPlayer* player = game.GetControlledPlayer();
    bool ok = roridu.GetStyleInfo() && roridu.GetStyleInfo()->id == tiderun::CourseRoridu::Style &&
              roridu.GetWheeledBody() && player;
    int entered = -1;
    int left = -1;
    int strips = 0;
    float tracks = 0.0f;
    // Frames in which a wheel met the water of the session's water entity.
    int afloat = 0;
    qlr::PhysicsController* water = game.GetWaterBody();
    if (ok) {
        roridu.GetPhysics()->SetActive(qlr::AS_NEVERSLEEP);
        roridu.SetDriveState(game::RoriduDriveState::Braked);
        player->SetCurrentUnit(&roridu);
        services.hasInput = true;
        for (int frame = 0; frame < kCourseFrames; ++frame) {
            services.input.throttle[0] = frame < 60 ? 0.0f : 1.0f;
            stepper.Step(&roridu, nullptr);
            if (roridu.IsInWater() && entered < 0)
                entered = frame;
            if (!roridu.IsInWater() && entered >= 0 && left < 0)
                left = frame;
            const game::WheeledBody* wheels = roridu.GetWheeledBody();
            bool wet = false;
            for (unsigned i = 0; wheels && water && i < wheels->GetNumWheels(); ++i) {
                qlr::WheelContactInfo info;
                wet = wet || (wheels->GetWheelContact(i, info) && info.type == 2);
            }
            afloat += wet ? 1 : 0;
            int laid = 0;
            const float now = TrackLength(roridu, laid);
            if (now > tracks) {
                tracks = now;
                strips = laid;
            }
        }
        services.input.throttle[0] = 0.0f;
        services.hasInput = false;
        player->SetCurrentUnit(nullptr);
    }
    const qlr::Vector3 end = roridu.GetOrigin();
    ok = ok && entered >= 0 && left > entered && end.x > kShoreStart && !roridu.IsInWater() &&
         roridu.Played("towater") && roridu.Played("fromwater") && tracks > 0.0f && afloat > 0;
    if (ok)
        std::printf("roridu course: style %d on %s drove %d frames, into the water at frame %d (towater), out at "
                    "frame %d (fromwater), %d frames afloat on the water entity of the world, %d tracks up to %.0f units "
                    "long together on the near shore, ended at %.1f %.1f %.1f\n",
                    tiderun::CourseRoridu::Style, game.GetActionWorldName(), kCourseFrames, entered, left, afloat,
                    strips, double(tracks), double(end.x), double(end.y), double(end.z));
    else
        std::printf("roridu course: the Roridu did not drive through the water and out (style %d, entered %d, left "
                    "%d, %d frames afloat, tracks %.0f units long, at %.1f %.1f %.1f)\n",
                    roridu.GetStyleInfo() ? roridu.GetStyleInfo()->id : -1, entered, left, afloat, double(tracks),
                    double(end.x), double(end.y), double(end.z));
    return ok;
}

// The lifter's pilot: each frame a velocity towards its goal, a quarter of
// the way a second, at most 160 and at least `least` units a second. Runs
// until the Rizir has been within `within` units of the goal for a second
// (true) or `limit` frames have gone; the frames taken in `frames`.
struct Flight {
    float within = 32.0f;
    float least = 0.0f;
    int limit = 1800;
};
bool FlyTo(LifterRizir& rizir, tiderun::CourseRoridu* roridu, Stepper& stepper,
           const std::function<qlr::Vector3()>& goal, const Flight& flight, int& frames)
{
    auto& pilots = static_cast<game::StandInAircraftServices&>(
        static_cast<game::ControllerAircraftServices&>(game::AircraftServices::Get()).GetRest());
    game::EntityAI* ai = rizir.GetAI();
    int near = 0;
    for (frames = 0; frames < flight.limit && near < 60; ++frames) {
        const qlr::Vector3 way = goal() - rizir.GetOrigin();
        const float length = way.Length();
        const float speed = std::clamp(length * 0.25f, std::min(flight.least, length * 60.0f), 160.0f);
        pilots.PilotOf(ai).velocity = length > 0.0f ? way * (speed / length) : way;
        stepper.Step(roridu, &rizir);
        near = length < flight.within ? near + 1 : 0;
    }
    pilots.PilotOf(ai).velocity = qlr::Vector3(0.0f, 0.0f, 0.0f);
    return near >= 60;
}

// The lifter beside the Roridu on the far shore. Prints its line; false
// when a stage did not happen.
bool RunLift(CGame& game, tiderun::CourseRoridu& roridu, Stepper& stepper, qlr::BulletPhysicsMaterial* material)
{
    auto& pilots = static_cast<game::StandInAircraftServices&>(
        static_cast<game::ControllerAircraftServices&>(game::AircraftServices::Get()).GetRest());
    qlr::BaseWorld* world = game.GetActionWorld();
    world->SetCurrent();
    auto rizir = std::make_unique<LifterRizir>();
    rizir->material = material;
    rizir->InitFromSource(nullptr);
    const qlr::Vector3 start = roridu.GetOrigin() + qlr::Vector3(0.0f, 400.0f, 0.0f);
    rizir->SetOrigin(qlr::Vector3(start.x, start.y, 32.0f));
    rizir->SetLanded(true);
    rizir->CreatePhysics(32);
    const CAirVehicleTemplate* row = rizir->GetAirRow();
    bool ok = row && rizir->GetPhysics() && rizir->CreateAI(false);
    std::string failed = ok ? "" : "no air row, body or AI";
    int takeOff = 0, approach = 0, carried = 0;
    float band = 0.0f, below = 0.0f, slowed = 1.0f;
    qlr::Vector3 released(0.0f, 0.0f, 0.0f), came(0.0f, 0.0f, 0.0f), landedAt(0.0f, 0.0f, 0.0f);
    int hovered = 0;
    if (ok) {
        rizir->GetAI()->Enable(true);
        // Off the ground to 512 units over it.
        const qlr::Vector3 top = rizir->GetOrigin() + qlr::Vector3(0.0f, 0.0f, game::Rizir::TakeOffHeight);
        ok = FlyTo(*rizir, &roridu, stepper, [&] { return top; }, Flight(), takeOff) && !rizir->IsLanded();
        failed = ok ? "" : "it did not take off";
    }
    if (ok) {
        // Idle at its rest point, within its hover band.
        const float rest = rizir->GetRestPoint().z;
        for (; hovered < 600; ++hovered) {
            stepper.Step(&roridu, rizir.get());
            band = std::max(band, std::fabs(rizir->GetOrigin().z - rest));
        }
        ok = band <= row->Hoovering + 1.0f;
        failed = ok ? "" : "it left its hover band by " + std::to_string(band - row->Hoovering) + " units";
    }
    if (ok) {
        // Over the Roridu, where the hook reaches it; the hook takes it only
        // while its wheels are on the ground.
        const auto over = [&] { return roridu.GetOrigin() + qlr::Vector3(0.0f, 0.0f, 60.0f); };
        ok = FlyTo(*rizir, &roridu, stepper, over, Flight(), approach);
        if (ok)
            rizir->GrabCargoInstant(&roridu);
        ok = ok && rizir->GetCargo() == &roridu && roridu.IsCargo();
        failed = ok ? "" : "it did not take the Roridu on its hook";
    }
    qlr::Vector3 hook(0.0f, 0.0f, 0.0f);
    if (ok) {
        hook = rizir->GetOrigin();
        below = hook.z - roridu.GetOrigin().z;
        const qlr::Vector3 goal = hook + qlr::Vector3(kCarry, 0.0f, kCarryHeight);
        Flight carry;
        carry.within = 4.0f;
        carry.least = 16.0f;
        int frames = 0;
        ok = FlyTo(*rizir, &roridu, stepper,
                   [&] {
                       slowed = std::min(slowed, rizir->GetThrustFactor());
                       return goal;
                   },
                   carry, frames);
        carried = frames;
        released = rizir->GetOrigin();
        ok = ok && rizir->GetCargo() == &roridu;
        failed = ok ? "" : "it did not carry the Roridu";
        rizir->ReleaseCargo();
        ok = ok && !rizir->GetCargo() && !roridu.IsCargo();
    }
    int landing = 0;
    if (ok) {
        // Down beside the Roridu's fall, at least 32 units a second until it
        // rests on the ground; there it lands and its body sleeps.
        const qlr::Vector3 pad = released + qlr::Vector3(0.0f, -300.0f, 32.0f - released.z);
        Flight down;
        down.within = 1.0f;
        down.least = 32.0f;
        ok = FlyTo(*rizir, &roridu, stepper, [&] { return pad; }, down, landing);
        if (ok) {
            rizir->SetLanded(true);
            rizir->GetPhysics()->SetActive(qlr::AS_DEACTIVATE);
        }
        for (int i = 0; i < 120; ++i)
            stepper.Step(&roridu, rizir.get());
        landedAt = rizir->GetOrigin();
        came = roridu.GetOrigin();
        ok = ok && rizir->IsLanded() && std::fabs(landedAt.z - 32.0f) < 2.0f && !roridu.IsCargo() &&
             std::fabs(came.x - released.x) < 64.0f && came.z < 24.0f;
        failed = ok ? "" : "it did not land, or the Roridu did not come down";
    }
    const float distance = std::sqrt((released.x - hook.x) * (released.x - hook.x) +
                                     (released.y - hook.y) * (released.y - hook.y));
    if (ok)
        std::printf("rizir lift: took off in %d frames, hovered %d frames within %.1f units of its rest height, "
                    "lifted the Roridu %.0f units below after %d frames, carried it %.0f units in %d frames at thrust "
                    "factor %.2f, released it at %.1f %.1f %.1f; the Roridu came down at %.1f %.1f %.1f, the Rizir "
                    "landed at %.1f %.1f %.1f in %d frames\n",
                    takeOff, hovered, double(band), double(below), approach, double(distance), carried,
                    double(slowed), double(released.x), double(released.y), double(released.z), double(came.x),
                    double(came.y), double(came.z), double(landedAt.x), double(landedAt.y), double(landedAt.z),
                    landing);
    else
        std::printf("rizir lift: %s (Rizir at %.1f %.1f %.1f, Roridu at %.1f %.1f %.1f)\n", failed.c_str(),
                    double(rizir->GetOrigin().x), double(rizir->GetOrigin().y), double(rizir->GetOrigin().z),
                    double(roridu.GetOrigin().x), double(roridu.GetOrigin().y), double(roridu.GetOrigin().z));
    rizir->ReleaseCargo();
    rizir->DestroyPhysics();
    rizir->BeforeDelete();
    world->RemoveEntity(rizir.get());
    rizir.reset();
    pilots.Reset();
    return ok;
}

// The test world's ruin "Ruin", built for the controlled side by its
// script (the method BuildFor, which calls the building's Build) under the
// game's time warp, one world step of 1/60 s after another and the session's
// deferred calls after each, as the game's frame runs them. The stages'
// seconds of world and of strategic time are counted; the strategic stage
// takes BuildSpeed minutes of strategic time, the others their seconds of
// world time whatever the warp. Prints a line for each stage and one for
// the whole; false when a stage does not happen or takes another time.
constexpr const char* kRuinName = "Ruin";
constexpr int kRuinFrameLimit = 60 * 60;
bool RunRuin(CGame& game)
{
    qlr::BaseWorld& world = *game.GetActionWorld();
    auto* ruin = dynamic_cast<game::Building*>(world.FindNamedEntity(qlr::CStr(kRuinName)));
    VHPlayer* side = game.GetControlledPlayer();
    const CBuildingTemplate* row = ruin ? ruin->GetBuildingRow() : nullptr;
    if (!ruin || !row || !side || !side->GetScriptObject() || ruin->GetState() != game::Building::Ruin) {
        std::printf("ruin run: the test world has no ruin \"%s\" with a building row, or no controlled side\n",
                    kRuinName);
        return false;
    }
    const auto scriptCount = [&](const char* name) {
        qlr::IVariable* member = ruin->GetIVariable(name);
        return member ? member->GetInt() : -1;
    };
    if (!ruin->CallMethod("BuildFor", side->GetScriptObject())) {
        std::printf("ruin run: the ruin's script has no method BuildFor\n");
        return false;
    }
    const bool warped = game.TimeWarp(true, false) && game.IsTimeWarp();
    const float warp = game.GetGameSpeed();
    tiderun::BuildStages stages;
    double clock = 1000.0;
    game.GetDeferredCalls()->Execute();
    for (int frame = 0; frame < kRuinFrameLimit && ruin->GetState() != game::Building::Standing; ++frame) {
        clock += double(kSlice) * 1000.0;
        world.UpdateTimer(kSlice, clock);
        stages.Count(ruin->GetState(), double(game.GetStrategicTimeStep()));
        ruin->EOnFrame(nullptr, 0);
        game.GetDeferredCalls()->Execute();
    }
    game.TimeWarp(false, false);
    for (const tiderun::BuildStages::Stage& stage : stages.Stages())
        std::printf("ruin stage %u: %.2f s real, %.2f s strategic\n", stage.state,
                    tiderun::BuildStages::Seconds(stage, kSlice), stage.strategic);
    const bool timed = stages.Timed(kSlice, row->BuildSpeed, warp);
    const bool owned = ruin->GetPlayer() == side->GetScriptObject();
    const int raised = scriptCount("shieldRaised");
    const int built = scriptCount("built");
    const int failures = scriptCount("failures");
    const bool ok = warped && warp > 1.0f && timed && ruin->GetState() == game::Building::Standing && owned &&
                    raised == 1 && built == 1 && failures == 0 && !ruin->GetShield() && !ruin->GetSiteModel();
    if (ok)
        std::printf("ruin run: %s of style %d on %s built for %s by its script under time warp %g through stages 3 4 "
                    "5 6 7 (BuildSpeed %g minutes of strategic time); standing, its script heard the shield raised "
                    "once and the building built once\n",
                    kRuinName, ruin->GetStyleInfo() ? ruin->GetStyleInfo()->id : -1, game.GetActionWorldName(),
                    side->GetName().c_str(), double(warp), double(row->BuildSpeed));
    else
        std::printf("ruin run: the ruin was not built through its timed stages (warp %g%s, state %u, %zu stages, "
                    "owner %s, shield raised %d, built %d, failures %d)\n",
                    double(warp), warped ? "" : " not started", ruin->GetState(), stages.Stages().size(),
                    owned ? "the side" : "another", raised, built, failures);
    return ok;
}

// The test world's spawn point "Landing" spawns three units of its default
// style for the controlled side in its formation, one row of three slots;
// each stands where its slot is. They leave the world again. Prints a line;
// false when a unit is missing or off its slot.
constexpr const char* kSpawnPointName = "Landing";
bool RunSpawnPoint(CGame& game)
{
    qlr::BaseWorld& world = *game.GetActionWorld();
    auto* point = dynamic_cast<game::SpawnPoint*>(world.FindNamedEntity(qlr::CStr(kSpawnPointName)));
    VHPlayer* side = game.GetControlledPlayer();
    if (!point || !side || !side->GetScriptObject() || point->GetDefaultStyle() == game::SpawnPoint::NoStyle) {
        std::printf("spawn run: the test world has no spawn point \"%s\" with a style, or no controlled side\n",
                    kSpawnPointName);
        return false;
    }
    std::vector<game::GameEntity*> units;
    std::string places;
    bool ok = true;
    // The slots only grow: the island's defence may have taken the first.
    const int first = point->GetFormationCounter();
    for (int i = first; i < first + 3; ++i) {
        qlr::Vector3 box;
        const qlr::Vector3 slot = point->GetFormationPosition(i, box);
        game::GameEntity* unit = point->SpawnInFormation(side->GetScriptObject(), point->GetDefaultStyle());
        if (!unit) {
            ok = false;
            break;
        }
        units.push_back(unit);
        const qlr::Vector3 at = unit->GetOrigin();
        ok = ok && (at - slot).Length() < 0.01f && unit->GetPlayer() == side->GetScriptObject();
        char text[96];
        std::snprintf(text, sizeof text, "%s%.1f %.1f %.1f", places.empty() ? "" : ", ", double(at.x), double(at.y),
                      double(at.z));
        places += text;
    }
    if (ok)
        std::printf("spawn point: %s of %s spawned 3 units of style %d for %s on formation slots %d to %d at %s\n",
                    kSpawnPointName, game.GetActionWorldName(), point->GetDefaultStyle(), side->GetName().c_str(),
                    first, first + 2, places.c_str());
    else
        std::printf("spawn point: %s did not spawn 3 units on their formation slots (%zu spawned: %s)\n",
                    kSpawnPointName, units.size(), places.c_str());
    // Deleted, as the world's frame frees what was deleted during it.
    for (game::GameEntity* unit : units)
        unit->Delete();
    world.FreeDeletedEntities();
    return ok;
}

// The unit run: a drone of the template of the test world's scout drone
// "Scout" (its entity row's style) stands for the controlled side on a
// ledge laid into the world beyond the file's entities (a block whose top
// stands kLedgeTop over the ground, with its edge at x = kLedgeEdge, and the
// ground beyond), and the script's SendUnitTo orders it to a place beyond
// the edge. The run drives the unit towards its plan's place at kUnitSpeed,
// and gravity pulls it down to the ground the world's traces find under it:
// it walks off the edge, falls, and its fall check lands it with a high
// fall's damage; the landing is its contact with the ground, whose
// collision damage kills it, and it dies into a wreck. Prints a line with
// the frame time; false when a step does not happen.
constexpr const char* kScoutName = "Scout";
constexpr float kLedgeY = -6000.0f;
constexpr float kLedgeEdge = 512.0f;
constexpr float kLedgeTop = 400.0f;
// The unit's origin stands this high over the ground under it.
constexpr float kUnitStand = 16.0f;
constexpr float kUnitSpeed = 320.0f;
constexpr float kGravity = 9.81f * 32.0f;

// The ledge in the action world: two solid entities whose objects are
// boxes, the block and the ground beyond its edge, where the world's traces
// meet them. The destructor takes them out again.
class Ledge {
public:
    explicit Ledge(qlr::BaseWorld& world) : m_world(world)
    {
        const qlr::Vector3 half[2] = {qlr::Vector3(1024.0f, 512.0f, kLedgeTop * 0.5f),
                                      qlr::Vector3(1024.0f, 512.0f, 200.0f)};
        const qlr::Vector3 centre[2] = {qlr::Vector3(kLedgeEdge - 1024.0f, kLedgeY, kLedgeTop * 0.5f),
                                        qlr::Vector3(kLedgeEdge + 1024.0f, kLedgeY, -200.0f)};
        world.SetCurrent();
        for (int i = 0; i < 2; ++i) {
            m_boxes[i].SetBoundingBox(qlr::AAB(half[i] * -1.0f, half[i]), half[i].Length());
            m_parts[i] = std::make_unique<game::GameEntity>(nullptr, nullptr);
            m_parts[i]->SetOrigin(centre[i]);
            m_parts[i]->SetFlags(qlr::TFL_SOLID);
            m_parts[i]->SetObject(&m_boxes[i], nullptr);
            m_parts[i]->Update();
        }
    }
    ~Ledge()
    {
        for (auto& part : m_parts) {
            part->SetObject(nullptr, nullptr);
            m_world.RemoveEntity(part.get());
        }
    }
    Ledge(const Ledge&) = delete;
    Ledge& operator=(const Ledge&) = delete;

private:
    qlr::BaseWorld& m_world;
    qlr::VObject m_boxes[2];
    std::unique_ptr<game::GameEntity> m_parts[2];
};

bool RunUnitLedge(CGame& game)
{
    qlr::BaseWorld& world = *game.GetActionWorld();
    auto* scout = dynamic_cast<game::Drone*>(world.FindNamedEntity(qlr::CStr(kScoutName)));
    VHPlayer* side = game.GetControlledPlayer();
    int playerNumber = -1;
    for (unsigned i = 1; i < game.GetPlayerCount(); ++i)
        if (game.GetPlayer(i) == side)
            playerNumber = int(i);
    game::InteractiveSession* session = game::InteractiveSession::Get();
    const game::EntityStyleInfo* scoutStyle = scout ? scout->GetStyleInfo() : nullptr;
    if (!scoutStyle || playerNumber < 0 || !side->GetScriptObject() || !session || !qlr::g_pScript) {
        std::printf("unit run: the test world has no drone \"%s\" of a style, or no controlled side\n", kScoutName);
        return false;
    }
    Ledge ledge(world);
    // A drone of the scout's template (its entity row's style) for the
    // controlled side, made by the world's entity manager as the world's
    // entities are.
    world.SetCurrent();
    auto* unit = dynamic_cast<game::Drone*>(
        qlr::g_pEntityManager ? qlr::g_pEntityManager->CreateEntity(&world, nullptr, qlr::CStr("Drone")) : nullptr);
    if (!unit) {
        std::printf("unit run: the world's entity manager made no drone\n");
        return false;
    }
    if (!unit->GetStyleInfo())
        unit->InitFromSource(nullptr);
    const qlr::Vector3 start(0.0f, kLedgeY, kLedgeTop + kUnitStand);
    unit->SetOrigin(start);
    if (!unit->GetOwner())
        unit->MakeEntityBasic(playerNumber);
    unit->SetPlayer(side->GetScriptObject());
    const game::EntityStyleInfo* style = unit->GetStyleInfo();
    const CEntityLandTemplate* land = style && style->entity ? style->entity->LandRef : nullptr;
    if (!style || style->id != scoutStyle->id || !land || land->ID == -1 || !unit->CreateAI(false)) {
        std::printf("unit run: no unit of the scout's style %d with a land row and an AI (style %d, land row %d)\n",
                    scoutStyle->id, style ? style->id : -1, land ? land->ID : -1);
        unit->Delete();
        world.FreeDeletedEntities();
        return false;
    }
    unit->ResetFallTracking();
    unit->EnableAI();

    // The script's order, run from the session's deferred calls.
    const float place[3] = {kLedgeEdge + 768.0f, kLedgeY, kUnitStand};
    const qlr::Variable* answer =
        qlr::g_pScript->CallFunction("SendUnitTo", static_cast<qlr::Instance*>(unit), place);
    const bool ordered = answer && answer->value.i == 1;
    game.GetDeferredCalls()->Execute();
    const game::EntityAI* ai = unit->GetAI();
    UnitAction* front = ai ? ai->GetFrontAction() : nullptr;
    bool ok = ordered && front && front->GetKind() == UnitAction::KIND_MOVEMENT;
    const std::size_t planned = ai ? ai->GetActions().size() : 0u;
    const qlr::Vector3 goal = ok ? front->GetDestination() : start;

    // Frames of 1/60 s until the unit has landed below the ledge.
    double clock = 1000.0;
    float fallSpeed = 0.0f;
    float fallen = 0.0f;
    float healthAfterFall = 0.0f;
    game::Unit::Contact landing;
    int frames = 0;
    bool landed = false;
    std::chrono::steady_clock::duration spent{};
    for (; ok && frames < 600 && !landed; ++frames) {
        const auto t0 = std::chrono::steady_clock::now();
        clock += double(kSlice) * 1000.0;
        world.UpdateTimer(kSlice, clock);
        // Towards the plan's place at the unit's speed, falling onto the
        // ground under it.
        qlr::Vector3 at = unit->GetOrigin();
        qlr::Vector3 way = goal - at;
        way.z = 0.0f;
        const float distance = way.Length();
        const float step = std::min(kUnitSpeed * kSlice, distance);
        const qlr::Vector3 walk = distance > 0.0f ? way * (step / distance) : qlr::Vector3(0.0f, 0.0f, 0.0f);
        at = at + walk;
        float floor = -1.0e9f;
        game::InteractiveSession::GroundHit ground;
        if (session->TraceGround(at + qlr::Vector3(0.0f, 0.0f, 1.0f), at - qlr::Vector3(0.0f, 0.0f, 4096.0f),
                                 unit, false, ground))
            floor = ground.point.z + kUnitStand;
        fallSpeed += kGravity * kSlice;
        const float impact = fallSpeed;
        at.z -= fallSpeed * kSlice;
        if (at.z <= floor) {
            at.z = floor;
            fallSpeed = 0.0f;
        }
        unit->SetOrigin(at);
        unit->UpdateMotion(true);
        const float before = unit->GetFallStartHeight();
        if (unit->UpdateFall() && before != game::Unit::NotFalling) {
            landed = true;
            fallen = before - at.z;
            healthAfterFall = unit->GetHealth();
            // The landing is the unit's contact with the ground below it.
            landing.point = at - qlr::Vector3(0.0f, 0.0f, kUnitStand);
            landing.velocityBefore = walk * (1.0f / kSlice) - qlr::Vector3(0.0f, 0.0f, impact);
            landing.velocityAfter = walk * (1.0f / kSlice);
        }
        unit->UpdateCrashTimers();
        unit->UpdateShakes();
        game.GetDeferredCalls()->Execute();
        spent += std::chrono::steady_clock::now() - t0;
    }
    ok = ok && landed && fallen > land->HighFall && healthAfterFall > 0.0f;
    const float travelled = unit->GetOrigin().x - start.x;
    float damage = 0.0f;
    if (ok) {
        // The collision's hit runs from the deferred calls, the death after
        // it.
        const auto t0 = std::chrono::steady_clock::now();
        damage = unit->TakeCollision(landing, 0.0f);
        game.GetDeferredCalls()->Execute();
        game.GetDeferredCalls()->Execute();
        spent += std::chrono::steady_clock::now() - t0;
    }
    const bool wreck = (unit->GetTraits() & game::InteractiveEntity::Wreck) != 0;
    const float health = unit->GetHealth();
    ok = ok && damage > 0.0f && health <= 0.0f && wreck && !unit->GetAI() && unit->m_wreckTime > 0.0f;
    if (ok)
        std::printf("unit run: a unit of %s's style %d on %s for %s on a ledge %.0f high, its script sent it to %.0f "
                    "%.0f; it walked %.0f units, fell %.0f units (a high fall, over %.0f) to %.0f%% health, took %.2f of "
                    "collision on landing and died into a wreck for %.1f s; %d frames, frame mean %.3f ms\n",
                    kScoutName, style->id, game.GetActionWorldName(), side->GetName().c_str(),
                    double(kLedgeTop), double(goal.x - start.x), double(goal.y - start.y), double(travelled),
                    double(fallen), double(land->HighFall), double(healthAfterFall * 100.0f), double(damage),
                    double(unit->m_wreckTime), frames,
                    std::chrono::duration<double, std::milli>(spent).count() / std::max(frames, 1));
    else
        std::printf("unit run: the unit did not take its order, fall off the ledge and die into a wreck (ordered %d, "
                    "plan %zu, landed %d after %d frames at %.1f %.1f %.1f, fell %.0f, health %.2f then %.2f, "
                    "collision %.2f, wreck %d)\n",
                    int(ordered), planned, int(landed), frames, double(unit->GetOrigin().x),
                    double(unit->GetOrigin().y), double(unit->GetOrigin().z), double(fallen),
                    double(healthAfterFall), double(health), double(damage), int(wreck));
    // Deleted, as the world's frame frees what was deleted during it.
    unit->Delete();
    world.FreeDeletedEntities();
    return ok;
}

// The slot building of the data root's slot style, its hangar a ramp bay
// (bay 0) and a lift bay (bay 1) of its content rows, stands on the test
// world's island beyond the file's entities, held by the controlled side.
// A Roridu of the course style leaves through the ramp and a Rizir of the
// lifter style through the lift; both come back in, the Rizir drawn in
// through the lift first and the Roridu at its side's request. Then the
// world's command post is captured for the other side and built for it:
// the island's buildings (the world file's and the slot building) change
// hands, and a ruin of the slot style starts its construction for that
// side. Prints a line for each step; false when one does not happen.
constexpr int kSlotContent = 2;
constexpr int kSlotFirstRow = 8011;
bool RunSlot(CGame& game)
{
    qlr::BaseWorld& world = *game.GetActionWorld();
    VHPlayer* side = game.GetControlledPlayer();
    VHPlayer* other = nullptr;
    int playerNumber = -1;
    for (unsigned i = 1; i < game.GetPlayerCount(); ++i) {
        if (game.GetPlayer(i) == side)
            playerNumber = int(i);
        else if (game.GetPlayer(i)->GetScriptObject())
            other = game.GetPlayer(i);
    }
    auto* post = dynamic_cast<game::CommandCenter*>(world.FindNamedEntity(qlr::CStr("Post")));
    if (!side || playerNumber < 0 || !side->GetScriptObject() || !other || !post) {
        std::printf("slot run: the test world has no controlled side, other side or command post \"Post\"\n");
        return false;
    }
    const qlr::Vector3 at(-3000.0f, -3000.0f, 0.0f);
    auto slot = tiderun::SpawnOutsideLists<game::SlotBuilding>(world, nullptr, nullptr);
    slot->SetOrigin(at);
    slot->SetPlayer(side->GetScriptObject());
    // The hangar and its doors, like the building, are the run's, outside
    // the world's lists.
    qlr::BaseWorld::MakeCurrent(nullptr);
    tiderun::HangarRig rig(kSlotContent, kSlotFirstRow, 2, at + qlr::Vector3(64.0f, 0.0f, 0.0f));
    world.SetCurrent();
    slot->AddHangar(rig.hangar.get());
    game::HangarBays& bays = rig.Bays();
    auto roridu = tiderun::SpawnOutsideLists<tiderun::CourseRoridu>(world);
    auto rizir = tiderun::SpawnOutsideLists<LifterRizir>(world);
    for (game::InteractiveEntity* unit : {static_cast<game::InteractiveEntity*>(roridu.get()),
                                          static_cast<game::InteractiveEntity*>(rizir.get())}) {
        unit->SetOrigin(at);
        if (!unit->GetOwner())
            unit->MakeEntityBasic(playerNumber);
    }
    bool ok = slot->GetBuildingType() == 2 && bays.GetBayCount() == 2 && bays.GetBay(0)->IsRamp() &&
              bays.GetBay(1)->IsLift();
    if (!ok)
        std::printf("slot run: style %d made no slot building with a ramp and a lift bay (type %d, %d bays)\n",
                    slot->GetStyleInfo() ? slot->GetStyleInfo()->id : -1, slot->GetBuildingType(),
                    bays.GetBayCount());

    // Out through the ramp and through the lift.
    if (ok) {
        bays.BeginDeploy(0, roridu.get());
        const int rampTicks = rig.TickUntil(0, game::HangarBay::StateDeployed);
        bays.BeginDeploy(1, rizir.get());
        const int liftTicks = rig.TickUntil(1, game::HangarBay::StateDeployed);
        ok = rampTicks >= 0 && liftTicks >= 0 && slot->GetServicedUnits().size() == 2 &&
             roridu->m_servicingBuilding.Get() == slot.get() && rizir->m_servicingBuilding.Get() == slot.get();
        if (ok)
            std::printf("slot deploy: style %d on %s: a Roridu through the ramp bay in %d ticks, a Rizir through "
                        "the lift bay in %d ticks (%s); the building services both\n",
                        slot->GetStyleInfo()->id, game.GetActionWorldName(), rampTicks, liftTicks,
                        tiderun::Joined(rig.hangar->events).c_str());
        else
            std::printf("slot run: the units did not leave through their bays (ramp %d, lift %d, serviced %zu)\n",
                        rampTicks, liftTicks, slot->GetServicedUnits().size());
        rig.hangar->events.clear();
    }

    // Back in: the Rizir through the lift, then the Roridu asks its side,
    // which sends it to the building that services it, over the ramp.
    if (ok) {
        rizir->SetOrigin(at + qlr::Vector3(160.0f, 0.0f, 0.0f));
        const bool liftTaken = bays.BeginDock(1, rizir.get());
        int ticks = rig.TickUntil(1, game::HangarBay::StateHeld);
        side->RequestDock(roridu.get());
        const bool rampTaken = bays.GetBay(0)->GetUnit() == roridu.get();
        const int rampTicks = rig.TickUntil(0, game::HangarBay::StateHeld);
        const std::vector<std::string> events = rig.hangar->events;
        ok = liftTaken && rampTaken && ticks >= 0 && rampTicks >= 0 &&
             events == std::vector<std::string>{"rizirdock", "roridudock"} && slot->GetServicedUnits().empty();
        if (ok)
            std::printf("slot dock: the Rizir through the lift and the Roridu at its side's request, %s in %d "
                        "ticks; the building services none\n",
                        tiderun::Joined(events).c_str(), ticks + rampTicks);
        else
            std::printf("slot run: the units did not dock back in order (lift %d, ramp %d: %s)\n", ticks, rampTicks,
                        tiderun::Joined(events).c_str());
        bays.EmptyBay(0);
        bays.EmptyBay(1);
    }

    // The command post captured and built for the other side: the island's
    // buildings go with it.
    std::unique_ptr<game::SlotBuilding> ruin;
    if (ok) {
        ruin = tiderun::SpawnOutsideLists<game::SlotBuilding>(world, nullptr, nullptr);
        ruin->SetOrigin(at + qlr::Vector3(0.0f, 512.0f, 0.0f));
        ruin->ResetToSite();
        // The buildings standing in the world's lists, and the slot building.
        std::size_t standing = 1;
        for (qlr::Entity* entity = world.GetNextEntity(nullptr, nullptr); entity;
             entity = world.GetNextEntity(entity, nullptr))
            if (dynamic_cast<game::Building*>(entity))
                ++standing;
        qlr::Instance* enemy = other->GetScriptObject();
        post->OnHacked(enemy, true);
        post->OnBuilt(enemy, true);
        post->AnnounceCapture();
        // The game's tracked buildings, as the island's services answer them:
        // every standing one now the other side's.
        std::size_t tracked = 0;
        std::size_t handed = 0;
        for (game::GameEntity* building : game::IslandBuildingGame::Get().GetTrackedBuildings())
            if (building != ruin.get()) {
                ++tracked;
                if (building->GetPlayer() == enemy)
                    ++handed;
            }
        const bool building = ruin->GetPendingOwner() == enemy && !ruin->IsConstructionSite();
        ok = post->GetPlayer() == enemy && slot->GetPlayer() == enemy && tracked == standing && handed == tracked &&
             building;
        if (ok)
            std::printf("command centre: Post of %s captured for %s, the slot building handed over (%zu of the "
                        "island's %zu standing buildings %s's), the ruin under construction for %s (state %u)\n",
                        game.GetActionWorldName(), other->GetName().c_str(), handed, tracked,
                        other->GetName().c_str(), other->GetName().c_str(), unsigned(ruin->GetState()));
        else
            std::printf("slot run: the captured Post did not hand its island over (%zu of %zu tracked handed, %zu "
                        "standing, site %d)\n",
                        handed, tracked, standing, int(building));
    }
    for (game::InteractiveEntity* entity : {static_cast<game::InteractiveEntity*>(roridu.get()),
                                            static_cast<game::InteractiveEntity*>(rizir.get()),
                                            static_cast<game::InteractiveEntity*>(slot.get()),
                                            static_cast<game::InteractiveEntity*>(ruin.get())})
        if (entity)
            entity->BeforeDelete();
    return ok;
}

// The game's frames as the session runs them, one step of 1/60 s of the
// world's clock after another.
void PlayFrames(CGame& game, int frames, double& clock)
{
    for (int frame = 0; frame < frames; ++frame) {
        clock += double(kSlice) * 1000.0;
        game.UpdateFrame(kSlice, clock);
    }
}

// The session's number of its current island; -1 without one.
int CurrentIslandIndex(const CGame& game)
{
    for (int i = 0; game.GetCurrentIsland() && i < game.GetNumIslands(); ++i)
        if (game.GetIsland(i) == game.GetCurrentIsland())
            return i;
    return -1;
}

// The number of an island of the run's own that the session leaves the
// test world's island for: the empty world's, added to the session once
// and kept to the end of the process, as the session holds it.
int AwayIsland(CGame& game)
{
    static IslandModel reef("Reef", "Reef", "");
    int index = -1;
    for (int i = 0; i < game.GetNumIslands(); ++i)
        if (game.GetIsland(i) == &reef)
            index = i;
    if (index < 0) {
        reef.SetCustomWorld("worlds/EmptyWorld.ent");
        game.AddIsland(&reef);
        index = game.GetNumIslands() - 1;
    }
    return index;
}

// The test world's ruin, standing since the ruin run, is damaged to 40 %,
// then the session leaves the island for the run's own and the island
// memory records the ruin with the repair time its damage still needs
// (its full repair time is its building row's half minute). Nine seconds of
// the game's frames pass on the other island, where the island's records
// recover at its repair rate; back on the test world's island the world is
// loaded from its file again and the memory brings the ruin back at the
// health it recovered to. Prints a line; false when the ruin is not
// remembered or does not come back at that health.
constexpr int kAwayFrames = 540;
bool RunIslandMemory(CGame& game, double& clock)
{
    const int home = CurrentIslandIndex(game);
    qlr::BaseWorld* world = game.GetActionWorld();
    auto* ruin = world ? dynamic_cast<game::Building*>(world->FindNamedEntity(qlr::CStr(kRuinName))) : nullptr;
    const float fullRepair = ruin ? ruin->GetFullRepairMinutes() * 60.0f : 0.0f;
    // The ruin stood in the file as a site, not in play: it enters play as
    // the session enables its entities, which gives it its AI object.
    if (ruin && !ruin->GetAI())
        ruin->EnableComplex();
    if (home < 0 || !ruin || !(fullRepair > 0.0f) || !ruin->GetAI()) {
        std::printf("island memory: the test world's island has no ruin \"%s\" with a repair time and an AI object\n",
                    kRuinName);
        return false;
    }
    const std::uint32_t id = ruin->GetID();
    const float before = ruin->GetHealth();
    ruin->ApplyDamage(0.6f, ruin->GetOrigin(), 0.0f);
    const float leaving = ruin->GetHealth();
    const int away = AwayIsland(game);
    const game::IslandMemory& memory = game.GetIslandMemory();
    const auto remembered = [&]() -> const game::RememberedEntity* {
        if (const game::IslandMemoryRecord* record = memory.FindRecord(home))
            for (const game::RememberedEntity& entity : record->entities)
                if (entity.entity == id)
                    return &entity;
        return nullptr;
    };
    ruin = nullptr;
    bool ok = game.GetSubsystems().worlds.LoadAndActivateWorld(away, 0);
    const game::RememberedEntity* record = ok ? remembered() : nullptr;
    const float recorded = record ? record->remaining : -1.0f;
    ok = ok && record && record->regenerating;
    if (ok)
        PlayFrames(game, kAwayFrames, clock);
    record = ok ? remembered() : nullptr;
    const float left = record ? record->remaining : -1.0f;
    ok = ok && record && game.GetSubsystems().worlds.LoadAndActivateWorld(home, 0);
    world = game.GetActionWorld();
    ruin = ok ? dynamic_cast<game::Building*>(world->FindNamedEntity(qlr::CStr(kRuinName))) : nullptr;
    const float after = ruin ? ruin->GetHealth() : -1.0f;
    // The health the remaining time gives back, and the memory's record
    // gone with the return.
    const float expected = 1.0f - left / fullRepair;
    ok = ok && ruin && ruin->GetID() == id && !remembered() && std::fabs(after - expected) < 0.005f &&
         std::fabs(recorded - (1.0f - leaving) * fullRepair) < 0.01f && after > leaving;
    if (ok)
        std::printf("island memory: %s of %s at health %.2f, damaged to %.2f, left for %s with %.1f s of its %.0f s "
                    "repair remembered, %.1f s of it recovered in %d frames away, back at %.2f on the return\n",
                    kRuinName, game.GetActionWorldName(), double(before), double(leaving),
                    game.GetIsland(away)->GetName().c_str(), double(recorded), double(fullRepair),
                    double(recorded - left), kAwayFrames, double(after));
    else
        std::printf("island memory: %s was not brought back at its recovered health (health %.2f, %.2f on leaving, "
                    "%.1f s remembered, %.1f s left, %.2f after the return)\n",
                    kRuinName, double(before), double(leaving), double(recorded), double(left), double(after));
    return ok;
}

// An archipelago of islands the session is not on, for timing the island
// memory's recovery: each island repairs at its own rate, the game's
// parameter rows come from the session, a command centre takes ten minutes,
// and every island has two force groups of nominal strength 20 whose
// members are gone.
class RecoveryArchipelago : public game::IslandMemoryWorld {
public:
    explicit RecoveryArchipelago(CGame& game) : m_link(game) {}
    int GetCurrentIsland() override { return m_current; }
    float GetRepairRateMultiplier(int island) override { return 1.0f + 0.25f * float(island % 4); }
    float GetGameParameter(int row) override { return m_link.GetGameParameter(row); }
    bool GetCommandCenterBuildMinutes(float& minutes) override
    {
        minutes = 10.0f;
        return true;
    }
    float GetGlobalForceMultiplier() override { return 1.0f; }
    std::vector<ForceGroup> GetForceGroups() override
    {
        return {{"North guard", 20.0f, {}}, {"Harbour watch", 20.0f, {}}};
    }
    std::vector<AIObject> GetAIObjects() override { return {}; }
    bool DescribeEntity(game::GameEntity*, game::MemoryEntityView&) override { return false; }
    game::GameEntity* FindEntity(std::uint32_t) override { return nullptr; }
    game::GameEntity* GetCommandCenter() override { return nullptr; }
    void DeactivateUnit(game::GameEntity*) override {}
    void RestoreEntity(game::GameEntity*, const game::RememberedEntity&, float) override {}
    void RebuildBuilding(int, const game::RememberedEntity&) override { ++m_rebuilt; }
    std::vector<game::RememberedEntity> TakeRebuiltBuildings() override { return {}; }
    void ApplyNamedRecovery(const std::string&, float, float) override {}
    void RunCustomData(const char*) override {}

    int m_current = -1;
    int m_rebuilt = 0;

private:
    IslandMemoryLink m_link;
};

// The island memory's recovery over 64 islands the session is away from:
// each island is left with two depleted force groups, a command centre on
// order and two script values, then every frame recovers them all. Prints
// the time a frame takes (a figure of the run, never a check); false when
// the records are not all there or the frames recover nothing.
constexpr int kRecoveryIslands = 64;
constexpr int kRecoveryFrames = 1000;
bool RunArchipelagoRecovery(CGame& game)
{
    RecoveryArchipelago archipelago(game);
    game::IslandMemory memory;
    memory.SetWorld(&archipelago);
    for (int island = 0; island < kRecoveryIslands; ++island) {
        archipelago.m_current = island;
        memory.RecordOnLeave();
        memory.SaveInt(island, island);
        memory.SaveFloat(island, 0.5f);
        memory.StartCommandCenterBuild(island, 1, -1);
    }
    archipelago.m_current = -1;
    const game::IslandMemoryRecord* first = memory.FindRecord(0);
    const float before = first && !first->entities.empty() ? first->entities[0].remaining : -1.0f;
    const size_t records = memory.GetRecordCount();
    const auto t0 = std::chrono::steady_clock::now();
    for (int frame = 0; frame < kRecoveryFrames; ++frame)
        memory.Recover(1.0f / 30.0f);
    const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
    first = memory.FindRecord(0);
    const float after = first && !first->entities.empty() ? first->entities[0].remaining : -1.0f;
    const bool ok = records == size_t(kRecoveryIslands) && first && !first->groups.empty() && before > 0.0f &&
                    after >= 0.0f && after < before;
    if (ok)
        std::printf("island recovery: %d islands away, %zu records (2 depleted groups, a command centre on order and "
                    "2 values each), %d frames at %.2f microseconds a frame\n",
                    kRecoveryIslands, records, kRecoveryFrames, us / kRecoveryFrames);
    else
        std::printf("island recovery: %zu records of %d islands, the command centre's time %.1f s before and %.1f s "
                    "after the frames\n",
                    records, kRecoveryIslands, double(before), double(after));
    return ok;
}

// A digest of the session's state: every entity of the action world in the
// world's order (its class, name, position and, for an interactive entity,
// health), then each side's unit records (slot, flags, health, fuel).
// FNV-1a over the values' bytes.
class StateDigest {
public:
    template <class T>
    void Add(const T& value)
    {
        const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
        for (size_t i = 0; i < sizeof value; ++i)
            m_hash = (m_hash ^ bytes[i]) * 1099511628211ull;
    }
    void Add(const char* text)
    {
        for (; text && *text; ++text)
            Add(*text);
        Add('\0');
    }
    unsigned long long Value() const { return m_hash; }

private:
    unsigned long long m_hash = 1469598103934665603ull;
};

unsigned long long DigestSession(CGame& game, unsigned& entities)
{
    StateDigest digest;
    entities = 0;
    qlr::BaseWorld* world = game.GetActionWorld();
    for (qlr::Entity* entity = world ? world->GetNextEntity(nullptr, nullptr) : nullptr; entity;
         entity = world->GetNextEntity(entity, nullptr)) {
        ++entities;
        digest.Add(entity->GetClass() ? entity->GetClass()->GetName() : "");
        digest.Add(entity->GetName());
        const qlr::Vector3 at = entity->GetOrigin();
        digest.Add(at.x);
        digest.Add(at.y);
        digest.Add(at.z);
        if (auto* interactive = dynamic_cast<game::InteractiveEntity*>(entity))
            digest.Add(interactive->GetHealth());
    }
    for (unsigned i = 0; i < game.GetPlayerCount(); ++i) {
        const VHPlayer* player = game.GetPlayer(i);
        digest.Add(player->GetName().c_str());
        for (unsigned slot = 0; slot < player->GetAssemblyCount(); ++slot)
            if (const game::EntityBasic* record = player->GetAssembly(slot)) {
                digest.Add(record->GetSlot());
                digest.Add(record->GetFlags());
                digest.Add(record->GetHealth());
                digest.Add(record->GetFuel());
            }
    }
    return digest.Value();
}

// The game's frames twice from the same start: each time the session comes
// from the run's own island onto the test world's, whose world loads from
// its file, and plays the frames; the digests of the state at both entries
// must be the same, the frames must change it, and the digests after both
// runs must be the same. Prints a line; false otherwise.
constexpr int kDigestFrames = 600;
constexpr unsigned kDigestSeed = 148;
bool RunEqualFrames(CGame& game, double& clock)
{
    const int home = CurrentIslandIndex(game);
    const int away = AwayIsland(game);
    unsigned long long starts[2] = {0, 0};
    unsigned long long digests[2] = {0, 0};
    unsigned counts[2] = {0, 0};
    bool ok = home >= 0;
    for (int run = 0; run < 2 && ok; ++run) {
        // The same start includes the game's generator: what the world's
        // frames draw (a burning crate's end, its debris) comes alike.
        SetRandomSeed(kDigestSeed);
        ok = game.GetSubsystems().worlds.LoadAndActivateWorld(away, 0) && game.GetSubsystems().worlds.LoadAndActivateWorld(home, 0);
        unsigned entered = 0;
        starts[run] = DigestSession(game, entered);
        if (ok)
            PlayFrames(game, kDigestFrames, clock);
        digests[run] = DigestSession(game, counts[run]);
    }
    // Both runs start alike, the frames change the state, and both end
    // alike.
    ok = ok && starts[0] == starts[1] && digests[0] != starts[0] && digests[0] == digests[1] &&
         counts[0] == counts[1];
    if (ok)
        std::printf("%d frames: digest %016llx (%016llx at the entry) of %u entities and %u sides' unit records "
                    "equal on two runs\n",
                    kDigestFrames, digests[0], starts[0], counts[0], game.GetPlayerCount());
    else
        std::printf("%d frames: digests %016llx of %u entities and %016llx of %u from %016llx and %016llx at the "
                    "entry, not equal on two runs or unchanged by the frames\n",
                    kDigestFrames, digests[0], counts[0], digests[1], counts[1], starts[0], starts[1]);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string root = argc > 1 ? argv[1] : TIDEGAME_DIR;
    InProcessGame process;
    if (!process.Create(root, kCommandLine) || !process.RunStartupSequence()) {
        std::printf("test world: the game did not start on %s: %s\n", root.c_str(), process.Message());
        return 1;
    }
    auto* game = dynamic_cast<CGame*>(GetGame());
    for (int pass = 0; game && pass < 8 && !game->HasActionWorld(); ++pass)
        process.Api().UpdateStateMachine();
    qlr::BaseWorld* world = game ? game->GetActionWorld() : nullptr;
    auto* physics = world ? dynamic_cast<qlr::BulletWorld*>(world->GetPhysics()) : nullptr;
    auto* manager = dynamic_cast<qlr::BulletManager*>(qlr::PhysicsManager::GetEngineManager());
    if (!physics || !manager) {
        std::printf("test world: no action world with Bullet physics after the start\n");
        return 1;
    }
    const IslandModel* island = game->GetCurrentIsland();
    std::printf("test world: %s on island %s, %u entities, the course at y %.0f\n", game->GetActionWorldName(),
                island ? island->GetName().c_str() : "none", world->GetNumEntities(), double(kCourseY));
    const qlr::uint listed = world->GetNumEntities();

    bool ok = false;
    {
        Course course(*world, *manager, *physics, game->GetSubsystems().worlds.GetWater());
        manager->CloneMaterial(qlr::CStr("metal"), 0, nullptr);
        tiderun::BoxModel model(manager, "models/roridu.xob", 80, 40, 6);
        Stepper stepper(*world, *physics);
        world->SetCurrent();
        auto roridu = std::make_unique<tiderun::CourseRoridu>();
        // Live in the scripts' registry as a spawned unit is: the player
        // holds the unit it steers with its serial.
        qlr::ScriptContext::RegisterInstance(roridu.get());
        roridu->InitFromSource(nullptr);
        qlr::Matrix43 at(true);
        at.m[3] = qlr::Vector3(kCourseStart, kCourseY, 60.0f);
        roridu->SetMatrix(at);
        roridu->SetObject(model.Get(), nullptr);
        roridu->BuildGroundContacts();
        roridu->CreatePhysics(0);
        if (!course.HasWater())
            std::printf("roridu course: the world's water surface gave it no water entity\n");
        ok = course.HasWater() && RunCourse(*game, *roridu, stepper) && RunLift(*game, *roridu, stepper, course.ground);
        roridu->DestroyPhysics();
        roridu->SetObject(nullptr, nullptr);
        roridu->BeforeDelete();
        world->RemoveEntity(roridu.get());
        qlr::ScriptContext::UnregisterInstance(roridu.get());
        roridu.reset();
    }
    ok = ok && RunRuin(*game) && RunSpawnPoint(*game) && RunUnitLedge(*game) && RunSlot(*game);
    if (world->GetNumEntities() != listed) {
        std::printf("test world: the world lists %u entities after the run, %u before\n", world->GetNumEntities(),
                    listed);
        return 1;
    }
    // The session's island moves replace the action world; its entities
    // keep their styles until the type records are forgotten.
    double clock = 1000.0;
    ok = ok && RunIslandMemory(*game, clock) && RunEqualFrames(*game, clock) && RunArchipelagoRecovery(*game);
    game::EntityTemplateDescriptor::ForgetAll();
    return ok ? 0 : 1;
}
