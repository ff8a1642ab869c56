// Runs the island defence and the supply ship of the data root's templates,
// headless: a turret of the defence style (2008) with the data's cannon on
// its gun mount turns, at its mount's AI dexterity, onto an enemy Roridu
// (style 2002) that the game's AI orders it to attack, and fires at it: the
// AI aims and pulls the trigger only at a part of its target, and the data's
// Roridu has no entity world of parts, so the run gives it one hull part in
// memory; the cannon fires its shells through the game's weapon, they fly as
// the game's rockets, and a shell whose path meets the hull hits the Roridu
// through the impact manager. A Barque (style 2004) follows its
// strategic record across the map at its naval row's sea height, through
// the session's map origin and scale; then 100 turrets run their frames
// against a moving target, timed. Prints one line for each; exits 1 when a
// step does not happen.
// Usage: tide_defencerun [data root] (the build's tidegame/ folder by default)
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Entities/AngleFunctions.h"
#include "ZeveDed/Entities/Interactive/AttachedParts.h"
#include "ZeveDed/Entities/Interactive/EntityStyleInfo.h"
#include "ZeveDed/Entities/Interactive/EquipmentRack.h"
#include "ZeveDed/Entities/Interactive/HitRecord.h"
#include "ZeveDed/Entities/Interactive/Units/Naval/Barque.h"
#include "ZeveDed/Entities/Interactive/Units/Roridu.h"
#include "ZeveDed/Entities/Interactive/Units/Turret.h"
#include "ZeveDed/Entities/StandIns/EntityAI.h"
#include "ZeveDed/Entities/StandIns/StandInStrategyMapObject.h"
#include "ZeveDed/Entities/Records/EntityBasic.h"
#include "ZeveDed/Entities/Records/EntityTemplateDescriptor.h"
#include "ZeveDed/Entities/Items/Weapon.h"
#include "ZeveDed/Entities/Projectiles/ProjectileRocket.h"
#include "ZeveDed/Impacts/ImpactManager.h"
#include "ZeveDed/ChooseGameParts.h"
#include "ZeveDed/Shell/AIManager.h"
#include "ZeveDed/Shell/Framework.h"
#include "ZeveDed/Shell/GameParts.h"
#include "ZeveDed/Bridge/GameEntityClass.h"
#include "ZeveDed/Bridge/ProjectileClassOf.h"
#include "world/qlr_brush.h"
#include "common/qlr_staticbuffer.h"
#include "datalib/generated/TemplateRecords.h"
#include "script/qlr_scriptcontext.h"
#include "support/bench_world.h"
#include "tide_runsession.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kTurretStyle = 2008;
constexpr int kCannon = 1002;
constexpr int kRoriduStyle = 2002;
constexpr int kBarqueStyle = 2004;
constexpr float kFrame = 0.05f;
constexpr int kTurrets = 100;
constexpr int kTurretFrames = 100;
constexpr float Pi = 3.14159265358979f;

// The game of the run: the two sides, and the session's strategic map
// (origin and the scale from map to world units).
class RunGame : public tiderun::RunSession {
public:
    game::UnitOwner* GetPlayerByNumber(int number) override { return number == 1 ? &own : nullptr; }
    game::UnitOwner* FindPlayerById(unsigned id) override { return id == 1 ? &own : (id == 2 ? &enemy : nullptr); }
    game::UnitOwner* GetEnemyOwner() override { return &enemy; }
    game::UnitOwner* GetControlledOwner() override { return &own; }
    qlr::Vector3 GetMapOrigin() override { return mapOrigin; }
    float GetMapToWorldScale() override { return mapToWorld; }

    tiderun::RunOwner own{1, true};
    tiderun::RunOwner enemy{2, false};
    qlr::Vector3 mapOrigin = qlr::Vector3(50.0f, 50.0f, 0.0f);
    float mapToWorld = 100.0f;
};

// The units of the run take their rows from the data root's entity list;
// their bodies are not simulated.
template <class Base> class RunUnitOf : public Base {
public:
    explicit RunUnitOf(int list) : Base(nullptr, nullptr), m_list(list) {}
    int GetTemplateListId() override { return m_list; }
    void CreatePhysics(int) override {}

private:
    int m_list;
};

using RunTurret = RunUnitOf<game::Turret>;
using RunBarque = RunUnitOf<game::Barque>;

// The enemy Roridu. The data's Roridu style sets no hull strength (BaseHP,
// PlayerHP), with which every hit would be ignored; the run's target has
// 1000, enough to take the cannon's shells for the three seconds it fires.
class RunRoridu : public RunUnitOf<game::Roridu> {
public:
    using RunUnitOf<game::Roridu>::RunUnitOf;
    float GetAbsHealth() override { return 1000.0f; }
};

// The run's world: beside the plain world's nothing, a trace of an entity
// sweep (a shell's path) meets the Roridu where its hull stands, a sphere
// of 128 units round the hull part (the Roridu's body has no shape in the
// run). Only the first hit along the path counts.
class RunWorld : public BenchWorld {
public:
    static constexpr float HullReach = 128.0f;

    bool TraceMove(qlr::_WNode*, const qlr::Vector3& from, const qlr::Vector3& to, qlr::MTrace* trace) override
    {
        if (!hull || !unit || !(trace->flags & qlr::TRACE_ENTS))
            return false;
        const qlr::Vector3 d = to - from;
        const qlr::Vector3 m = from - hull->GetOrigin();
        const float a = d.LengthSquared();
        const float b = qlr::Vector3::Dot(m, d);
        const float c = m.LengthSquared() - HullReach * HullReach;
        const float disc = b * b - a * c;
        if (a <= 0.0f || disc < 0.0f)
            return false;
        const float f = c <= 0.0f ? 0.0f : (-b - std::sqrt(disc)) / a;
        if (f < 0.0f || f >= 1.0f)
            return false;
        trace->fraction = f;
        trace->end = from + d * f;
        trace->hitEntity = unit;
        trace->surfaceFlags = 0;
        trace->plane.normal = (trace->end - hull->GetOrigin()).Normalized();
        return true;
    }

    const game::GameEntity* hull = nullptr;
    game::GameEntity* unit = nullptr;
};

// The cannon's shells: the data's projectile row flies as a rocket of the
// game; the run keeps each shell it fires to run its frames (the plain
// world runs none), and counts the shells that hit the Roridu.
class RunShell : public game::ProjectileRocket {
public:
    RunShell(const qlr::Class* cls, const qlr::EntitySource* source) : ProjectileRocket(cls, source)
    {
        Fired().emplace_back(this);
    }
    void Impact(game::GameEntity* hit, qlr::Vector3 position, qlr::Vector3 direction, qlr::Vector3 normal,
                int surface) override
    {
        if (hit && hit == Target())
            ++Hits();
        ProjectileRocket::Impact(hit, position, direction, normal, surface);
    }

    static std::vector<qlr::EntityRef>& Fired()
    {
        static std::vector<qlr::EntityRef> fired;
        return fired;
    }
    static int& Hits()
    {
        static int hits = 0;
        return hits;
    }
    static game::GameEntity*& Target()
    {
        static game::GameEntity* target = nullptr;
        return target;
    }
    // A frame of every shell still flying; answers how many fly.
    static int FlyAll()
    {
        int flying = 0;
        for (qlr::EntityRef& fired : Fired())
            if (auto* shell = dynamic_cast<RunShell*>(fired.Get()); shell && !shell->IsDeleted()) {
                shell->EOnFrame(nullptr, 0);
                ++flying;
            }
        return flying;
    }
    static void DeleteAll()
    {
        for (qlr::EntityRef& fired : Fired())
            if (qlr::Entity* shell = fired.Get(); shell && !shell->IsDeleted())
                shell->Delete();
        Fired().clear();
    }
};

using RunShellClass = ProjectileClassOf<RunShell, GameEntityClass>;

double Milliseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// A unit of the list made outside the world's lists (the run owns it),
// given its style, placed and turned to the heading.
template <class U>
std::unique_ptr<U> Spawn(BenchWorld& world, int list, int style, const qlr::Vector3& at, float heading)
{
    auto unit = tiderun::SpawnOutsideLists<U>(world, list);
    if (!unit->GetStyleInfo() || unit->GetStyleInfo()->id != style)
        unit->SetEntityStyle(style);
    unit->Teleport(at, heading);
    return unit;
}

// A turret with the data's cannon current and active on its gun mount (the
// weapon and its muzzle sit at the turret's place), loaded with its
// magazine when asked, its AI made and enabled.
std::unique_ptr<RunTurret> ArmedTurret(BenchWorld& world, game::UnitOwner& side, const qlr::Vector3& at, float heading,
                                       bool loaded)
{
    auto turret = Spawn<RunTurret>(world, 4, kTurretStyle, at, heading);
    turret->SetOwnerPlayer(&side, side.GetOwnerObject());
    auto* weapon = dynamic_cast<game::Weapon*>(turret->Equip(0, kCannon, true));
    if (!weapon || !turret->GetRack() || !turret->CreateAI(false))
        return nullptr;
    turret->GetRack()->m_current = weapon;
    game::EquipmentRack::SetActive(weapon, true);
    weapon->SetOrigin(turret->GetOrigin());
    if (loaded)
        weapon->SetAmmoMode(false, true);
    weapon->UpdateMuzzle();
    turret->EnableAI();
    return turret;
}

void Tick(BenchWorld& world, double& clock)
{
    clock += kFrame * 1000.0;
    world.UpdateTimer(kFrame, clock);
}

// The game's AI of a frame, as the game's frame runs it: the AI's frame
// step (its attack orders), the AI tick of the units' plans, and, at the
// frame's end, the deferred calls that carry the orders out.
void RunAI(AIManager& ai)
{
    ai.Update();
    game::EntityAI::RunPlans();
}

} // namespace

int main(int argc, char** argv)
{
    const std::string root = argc > 1 ? argv[1] : TIDEGAME_DIR;
    const std::unique_ptr<qlr::StaticBuffer> pool = tiderun::UseScriptPool();
    std::unique_ptr<DataTemplateStore> store = tiderun::LoadStore(root, "defence run");
    if (!store)
        return 1;
    // The game's parts as the game's set-up chooses them; the AI is the
    // one it makes.
    ChooseGameParts();
    RunWorld world;
    RunGame game;
    game.world = &world;
    double clock = 1000.0;
    // The impact manager over the data, whose shell row spawns the run's
    // shells.
    Framework* framework = CreateFramework(nullptr);
    qlr::ScriptModule* module = qlr::ScriptContext::m_pCurrent;
    framework->m_gameModule = module;
    auto* shellClass = new RunShellClass(module, "ProjectileRocket", RunShellClass::NATIVE_SIZE, nullptr);
    if (!module->AddClass(shellClass, 0)) {
        delete shellClass;
        std::printf("defence run: the shell's class was not entered\n");
        return 1;
    }
    GetImpactManager()->Init(*store, module);
    const std::unique_ptr<AIManager> ai(GetGameParts().createAIManager ? GetGameParts().createAIManager() : nullptr);
    if (!ai) {
        std::printf("defence run: the game made no AI\n");
        return 1;
    }

    // The turret and the Roridu 1200 units away at 135 degrees.
    std::unique_ptr<RunTurret> turret = ArmedTurret(world, game.own, qlr::Vector3(0.0f, 0.0f, 0.0f), 0.0f, true);
    const qlr::Vector3 roriduAt(std::cos(0.75f * Pi) * 1200.0f, std::sin(0.75f * Pi) * 1200.0f, 0.0f);
    std::unique_ptr<RunRoridu> roridu = Spawn<RunRoridu>(world, 1, kRoriduStyle, roriduAt, 0.0f);
    if (!turret || !roridu->GetStyleInfo() || roridu->GetStyleInfo()->id != kRoriduStyle) {
        std::printf("defence run: style %d with item %d or the Roridu of style %d was not made\n", kTurretStyle,
                    kCannon, kRoriduStyle);
        return 1;
    }
    roridu->SetOwnerPlayer(&game.enemy, game.enemy.GetOwnerObject());
    if (!roridu->CreateAI(false)) {
        std::printf("defence run: the Roridu made no AI\n");
        return 1;
    }
    // The Roridu's hull part, a metre above its origin: an interactive part
    // that names the Roridu as its root, as the entity world's parts do.
    const qlr::Vector3 hullOffset(0.0f, 0.0f, 32.0f);
    auto hull = tiderun::SpawnOutsideLists<game::InteractiveEntity>(world, nullptr, nullptr);
    hull->SetOrigin(roriduAt + hullOffset);
    if (!roridu->AddPart(hull.get(), 0)) {
        std::printf("defence run: the Roridu took no hull part\n");
        return 1;
    }
    world.hull = hull.get();
    world.unit = roridu.get();
    RunShell::Target() = roridu.get();
    const float healthBefore = roridu->GetHealth();
    const CMountPointTemplate* mount = turret->GetMountRow();
    const float dexterity = mount ? mount->AIDexterity : 0.0f;
    game::Item* gun = turret->GetCurrentItem();
    const float bearing = WrapAngle360(std::atan2(roriduAt.y, roriduAt.x) * 180.0f / Pi);
    // The gun approaches the AI's aim by dt / dexterity of the gap a frame,
    // never past it (the aim, taken from the gun's muzzle, which stands off
    // the turret's centre, moves a little as the gun turns); once it bears
    // the cannon fires for three more seconds, and the shells in flight
    // then fly on until they end.
    constexpr int kFireFrames = 60;
    int frames = 0;
    int bearsAt = -1;
    int firstShotAt = -1;
    bool overshot = false;
    float gap = 360.0f;
    float side = 0.0f;
    while (frames < 400 && (bearsAt < 0 || frames < bearsAt + kFireFrames)) {
        Tick(world, clock);
        RunAI(*ai);
        turret->EOnFrame(nullptr, 0);
        RunShell::FlyAll();
        game.deferred.Execute();
        ++frames;
        if (!RunShell::Fired().empty() && firstShotAt < 0)
            firstShotAt = frames;
        // Past the aim: the view crossed to its other side by more than the
        // aim's own drift.
        const float toAim = AngleDifference(turret->GetAimYaw(), turret->GetViewHeading());
        if (std::fabs(toAim) > 0.05f) {
            overshot = overshot || (side != 0.0f && (toAim > 0.0f) != (side > 0.0f));
            side = toAim;
        }
        gap = std::fabs(AngleDifference(turret->GetViewHeading(), bearing));
        if (gap < 0.5f && bearsAt < 0)
            bearsAt = frames;
    }
    // The aim is the bearing of the hull from the muzzle.
    const auto* cannon = dynamic_cast<const game::Weapon*>(gun);
    const qlr::Vector3 sight = hull->GetOrigin() - (cannon ? cannon->GetMuzzlePoint() : turret->GetOrigin());
    const float aimBearing = WrapAngle360(std::atan2(sight.y, sight.x) * 180.0f / Pi);
    if (bearsAt < 0 || overshot || turret->GetYawBoneAngle() != turret->GetViewHeading() ||
        std::fabs(AngleDifference(turret->GetAimYaw(), aimBearing)) > 0.05f) {
        std::printf("defence run: the turret did not turn onto the Roridu (heading %.2f, aim %.2f)\n",
                    double(turret->GetViewHeading()), double(turret->GetAimYaw()));
        return 1;
    }
    std::printf("defence run: turret style %d with item %d turned onto the Roridu at %.1f degrees in %d frames at "
                "dexterity %.2f\n",
                kTurretStyle, gun->GetTemplateId(), double(bearing), bearsAt, double(dexterity));
    for (int f = 0; f < 100 && RunShell::FlyAll() > 0; ++f)
        Tick(world, clock);
    const int shots = int(RunShell::Fired().size());
    const int hits = RunShell::Hits();
    RunShell::DeleteAll();
    const float healthAfter = roridu->GetHealth();
    if (shots < 1 || hits != shots || !(healthAfter < healthBefore)) {
        std::printf("defence run: the turret did not fire onto the Roridu (%d shots, %d hits, health %.2f)\n", shots,
                    hits, double(healthAfter));
        return 1;
    }
    std::printf("defence run: turret fired %d shots from frame %d, %d hits on the Roridu's hull, health %.2f -> "
                "%.2f\n",
                shots, firstShotAt, hits, double(healthBefore), double(healthAfter));
    turret->BeforeDelete();
    turret.reset();

    // The Barque: its record's map centre moves 0.1 map units a frame to
    // the north-east, its map heading along with it.
    std::unique_ptr<RunBarque> barque = Spawn<RunBarque>(world, 10931, kBarqueStyle, game.mapOrigin, 0.0f);
    game::EntityBasic* record = barque->GetOwner();
    const CNavalVehicleTemplate* naval = barque->GetNavalRow();
    if (!record || !naval) {
        std::printf("defence run: the Barque of style %d has no record or no naval row\n", kBarqueStyle);
        return 1;
    }
    barque->ApplyModel(nullptr, 0);
    game::StandInStrategyMapObject placed;
    record->HoldMapObject(&placed);
    const qlr::Vector3 start = qlr::Vector3(20.0f, 30.0f, 0.0f);
    float worst = 0.0f;
    for (int frame = 0; frame < 100; ++frame) {
        Tick(world, clock);
        record->m_center = start + qlr::Vector3(0.1f, 0.1f, 0.0f) * float(frame);
        record->m_mapHeading = 45.0f;
        barque->EOnFrame(nullptr, 0);
        const qlr::Vector3 expect = (record->m_center - game.mapOrigin) * game.mapToWorld;
        const qlr::Vector3 at = barque->GetOrigin();
        worst = std::fmax(worst, std::fmax(std::fabs(at.x - expect.x), std::fabs(at.y - expect.y)));
        worst = std::fmax(worst, std::fabs(at.z - naval->Elevation));
    }
    const qlr::Vector3 from = (start - game.mapOrigin) * game.mapToWorld;
    const qlr::Vector3 to = barque->GetOrigin();
    if (worst > 0.05f || std::fabs(AngleDifference(barque->GetHeading(), 45.0f)) > 0.01f) {
        std::printf("defence run: the Barque did not follow its record (off by %.3f, heading %.2f)\n", double(worst),
                    double(barque->GetHeading()));
        return 1;
    }
    std::printf("defence run: Barque style %d followed its record 100 frames from %.0f %.0f to %.0f %.0f at height "
                "%.0f, heading %.0f\n",
                kBarqueStyle, double(from.x), double(from.y), double(to.x), double(to.y), double(to.z),
                double(barque->GetHeading()));
    record->ForgetMapObject();
    barque->BeforeDelete();
    barque.reset();

    // A hundred turrets on a ring, each turning after the Roridu as it
    // circles them once the AI orders it onto the Roridu within the
    // cannon's reach.
    std::vector<std::unique_ptr<RunTurret>> ring;
    for (int i = 0; i < kTurrets; ++i) {
        const float a = 2.0f * Pi * float(i) / float(kTurrets);
        ring.push_back(
            ArmedTurret(world, game.own, qlr::Vector3(std::cos(a) * 2000.0f, std::sin(a) * 2000.0f, 0.0f),
                        float(i) * 3.6f, false));
        if (!ring.back()) {
            std::printf("defence run: turret %d was not made\n", i);
            return 1;
        }
    }
    double slowest = 0.0;
    Clock::duration total{};
    for (int f = 0; f < kTurretFrames; ++f) {
        const float a = 2.0f * Pi * float(f) / float(kTurretFrames);
        roridu->Teleport(qlr::Vector3(std::cos(a) * 600.0f, std::sin(a) * 600.0f, 0.0f), 0.0f);
        hull->SetOrigin(roridu->GetOrigin() + hullOffset);
        Tick(world, clock);
        RunAI(*ai);
        const Clock::time_point t0 = Clock::now();
        for (auto& t : ring)
            t->EOnFrame(nullptr, 0);
        const Clock::duration took = Clock::now() - t0;
        game.deferred.Execute();
        total += took;
        slowest = std::fmax(slowest, Milliseconds(took));
    }
    for (auto& t : ring)
        t->BeforeDelete();
    ring.clear();
    roridu->BeforeDelete();
    roridu.reset();
    hull->BeforeDelete();
    hull.reset();
    game::EntityTemplateDescriptor::ForgetAll();
    ShutdownFramework();
    std::printf("turret frame: %d turrets, %d frames, mean %.3f ms, slowest %.3f ms\n", kTurrets, kTurretFrames,
                Milliseconds(total) / kTurretFrames, slowest);
    return 0;
}
