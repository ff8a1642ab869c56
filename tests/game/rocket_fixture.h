// What the rocket tests share: a world whose traces meet a flat ground, a
// water plane (only traces that stop at water see it) and spheres standing
// for entities, and that notes every trace it was asked; a game that knows
// three sides and answers what rockets ask of it (the command centre, the
// hammerhead and strike target, the carriers' repair zones); a rocket that
// notes its impacts before it goes; entities that take warnings and hits;
// and the Projectile rows of every rocket kind. Everything steps at a fixed
// 1/60 s with the game's generator seeded.
#pragma once

#include <cmath>

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Bridge/GameEntityClass.h"
#include "ZeveDed/Bridge/ProjectileClassOf.h"
#include "ZeveDed/Core/Helpers.h"
#include "ZeveDed/Entities/HitInfo.h"
#include "ZeveDed/Entities/Projectiles/MissileWarned.h"
#include "ZeveDed/Entities/Projectiles/ProjectileRocket.h"
#include "ZeveDed/Entities/Projectiles/RocketServices.h"
#include "ZeveDed/Impacts/ImpactManager.h"
#include "ZeveDed/Shell/Framework.h"
#include "impact_effects_bench.h"
#include "interactive_bench.h"
#include "projectile_fixture.h"
#include "scriptapi/scriptapi_fixture.h"
#include "support/part_fixture.h"
#include "world/plain_world.h"
#include "world/qlr_brush.h"

namespace rocket_test {

constexpr float kRocketDt = 1.0f / 60.0f;

// Each component within the tolerance.
inline void RocketNear(const qlr::Vector3& got, const qlr::Vector3& want, float tolerance, const char* what)
{
    EXPECT_NEAR(got.x, want.x, tolerance) << what;
    EXPECT_NEAR(got.y, want.y, tolerance) << what;
    EXPECT_NEAR(got.z, want.z, tolerance) << what;
}

using projectile_test::SerialOf;
using projectile_test::Shooter;

// Ground at groundHeight (surface 1) that every trace sees, the water plane
// at waterHeight (surface 5) seen only by traces that stop at water
// (0x100), and spheres seen only by traces of entities (0x10).
class RocketWorld : public qlr::PlainWorld {
public:
    struct Sphere {
        qlr::Entity* entity;
        qlr::Vector3 centre;
        float radius;
    };
    struct Asked {
        qlr::Vector3 from;
        qlr::Vector3 to;
        unsigned flags;
        unsigned layer;
        unsigned option;
        const qlr::Entity* ignored;
    };

    bool TraceMove(qlr::_WNode*, const qlr::Vector3& from, const qlr::Vector3& to, qlr::MTrace* trace) override
    {
        asked.push_back({from, to, trace->flags, trace->entityMask, trace->value, trace->entity});
        float best = 1.0f;
        qlr::Entity* met = nullptr;
        int surface = 0;
        qlr::Vector3 normal(0.0f, 0.0f, 0.0f);
        auto plane = [&](float height, int kind) {
            if (from.z == to.z || (from.z - height) * (to.z - height) > 0.0f)
                return;
            const float f = (height - from.z) / (to.z - from.z);
            if (f < best) {
                best = f;
                met = nullptr;
                surface = kind;
                normal = qlr::Vector3(0.0f, 0.0f, 1.0f);
            }
        };
        if (hasGround)
            plane(groundHeight, 1);
        if (trace->flags & qlr::TRACE_WATER)
            plane(waterHeight, 5);
        const qlr::Vector3 d = to - from;
        for (const Sphere& s : spheres) {
            if (!(trace->flags & qlr::TRACE_ENTS))
                break;
            if (s.entity && (s.entity == trace->entity || !trace->Filter(s.entity)))
                continue;
            // The first point of the segment inside the sphere.
            const qlr::Vector3 m = from - s.centre;
            const float a = d.LengthSquared();
            const float b = qlr::Vector3::Dot(m, d);
            const float c = m.LengthSquared() - s.radius * s.radius;
            const float disc = b * b - a * c;
            if (a <= 0.0f || disc < 0.0f)
                continue;
            float f = (-b - std::sqrt(disc)) / a;
            if (c <= 0.0f)
                f = 0.0f;
            if (f >= 0.0f && f < best) {
                best = f;
                met = s.entity;
                surface = 3;
                normal = (from + d * f - s.centre).Normalized();
            }
        }
        if (!(best < 1.0f))
            return false;
        trace->fraction = best;
        trace->end = from + d * best;
        trace->hitEntity = met;
        trace->surfaceFlags = static_cast<unsigned>(surface) << 24;
        trace->plane.normal = normal;
        return true;
    }

    bool hasGround = false;
    float groundHeight = 0.0f;
    float waterHeight = 0.0f;
    std::vector<Sphere> spheres;
    std::vector<Asked> asked;
};

// A side whose carrier entity the test sets.
class RocketSide : public interactive_test::FakePlayer {
public:
    explicit RocketSide(unsigned id) : FakePlayer(id) {}
    qlr::Entity* GetCarrierEntity() const override { return carrierEntity; }
    qlr::Entity* carrierEntity = nullptr;
};

// The game of the rocket tests: three sides (0 neutral, 1 controlled, 2
// the enemy) and what rockets ask of the game, noted.
class RocketGame : public interactive_test::InteractiveGame, public game::RocketServices {
public:
    game::GameEntity* GetCommandCenter() override { return commandCenter; }
    bool IsCommandCenterInFirstStates(game::GameEntity*) override { return centreInFirstStates; }
    float GetCommandCenterHitPoints(game::GameEntity*) override { return centreHitPoints; }
    void RegisterHammerhead(qlr::Instance* player, game::Projectile* rocket) override
    {
        hammerheads.push_back({player, SerialOf(rocket), true});
    }
    void UnregisterHammerhead(qlr::Instance* player, game::Projectile* rocket) override
    {
        hammerheads.push_back({player, SerialOf(rocket), false});
    }
    void StrikeMarkedTarget(qlr::Instance* player, const qlr::Vector3& position) override
    {
        strikes.push_back({player, position});
    }
    bool GetLaunchAimPoint(game::GameEntity*, game::GameEntity*, qlr::Vector3& point) override
    {
        point = aimPoint;
        return hasAimPoint;
    }
    bool GetRepairZonePoint(qlr::Entity* carrier, int zone, const qlr::Vector3&, qlr::Vector3& point) override
    {
        zonesAsked.push_back({SerialOf(carrier), zone});
        point = zonePoint;
        return hasZone;
    }

    struct Registration {
        qlr::Instance* player;
        unsigned rocket;
        bool registered;
    };
    game::GameEntity* commandCenter = nullptr;
    bool centreInFirstStates = false;
    float centreHitPoints = 0.0f;
    std::vector<Registration> hammerheads;
    std::vector<std::pair<qlr::Instance*, qlr::Vector3>> strikes;
    qlr::Vector3 aimPoint = qlr::Vector3(0.0f, 0.0f, 0.0f);
    bool hasAimPoint = false;
    qlr::Vector3 zonePoint = qlr::Vector3(0.0f, 0.0f, 0.0f);
    bool hasZone = false;
    std::vector<std::pair<unsigned, int>> zonesAsked;
};

// An entity that is hit and warned: interactive or not, owned by a side,
// belonging to another entity (its owner entity) or to itself.
class RocketTarget : public Shooter, public game::MissileWarned {
public:
    explicit RocketTarget(qlr::Instance* side = nullptr, bool interactive = true)
        : Shooter(side, true), interactive(interactive)
    {
    }
    bool IsInteractive() override { return interactive; }
    game::GameEntity* GetOwnerEntity() override { return ownerEntity ? ownerEntity : this; }
    void WarnOfMissile(game::Projectile& missile) override { warnings.push_back(SerialOf(&missile)); }
    void Hurt(const game::HitInfo& hit, float factor) override { hurts.push_back({hit, factor}); }

    bool interactive;
    game::GameEntity* ownerEntity = nullptr;
    std::vector<unsigned> warnings;
    std::vector<std::pair<game::HitInfo, float>> hurts;
};

// A rocket that notes each impact (what it was handed, and whether a
// frame step still runs) before the rocket's own impact takes it.
class NotedRocket : public game::ProjectileRocket {
public:
    NotedRocket(const qlr::Class* cls, const qlr::EntitySource* source) : ProjectileRocket(cls, source) {}
    struct Impacted {
        unsigned entity;
        qlr::Vector3 position;
        qlr::Vector3 direction;
        qlr::Vector3 normal;
        int surface;
    };
    void Impact(game::GameEntity* hit, qlr::Vector3 position, qlr::Vector3 direction, qlr::Vector3 normal,
                int surface) override
    {
        s_impacts.push_back({SerialOf(hit), position, direction, normal, surface});
        ProjectileRocket::Impact(hit, position, direction, normal, surface);
    }
    static inline std::vector<Impacted> s_impacts;
};

using NotedRocketClass = ProjectileClassOf<NotedRocket, GameEntityClass>;

// Rows of every rocket kind (ProjectileType -> kind: 3 -> 1, 4 -> 9, 5005
// -> 5, 7407 -> 4, 7408 -> 2, 9509 -> 11, 9510 -> 12, 13112 -> 3, 13313 ->
// 14). Speeds in metres a second (x 32 world units).
enum RocketRow {
    GUIDED = 601,      // kind 1, Speed 20 (640 u/s), Homing 0.5, NotifyTime 0.5, TimeLimit 30
    UNGUIDED = 602,    // kind 1, Homing 0
    LOCKED = 603,      // kind 1, Homing 1
    GUIDED_9 = 604,    // kind 9, Homing 0
    HAMMERHEAD = 605,  // kind 2, Speed 60 (1920 u/s), elevations 10 and 20 m
    ORB = 606,         // kind 3, as the hammerhead
    SHELL = 607,       // kind 4, Impulse 10, Weight 2
    FREE = 608,        // kind 5, Weight 3, OnContact
    FREE_SOFT = 609,   // kind 5 without OnContact
    MINE = 610,        // kind 11, TimeLimit 2
    TORPEDO = 611,     // kind 12, Speed 15 (480 u/s), Weight 4, Homing 0, OnContact
    ORBITER = 612,     // kind 14, Speed 20
    HOMING_TORPEDO = 613, // kind 12, Homing 0.5
};

inline impact_rows::ImpactTables RocketRows()
{
    impact_rows::ImpactTables set;
    impact_rows::EmptyDummyTexts(set);
    for (int type : {3, 4, 5005, 7407, 7408, 9509, 9510, 13112, 13313})
        set["ProjectileType"][type] = {};
    auto row = [&](int id, int type, Columns more) {
        more["Type"] = static_cast<float>(type);
        more["Wave"] = -1.0f;
        if (!more.count("TimeLimit"))
            more["TimeLimit"] = 30.0f;
        set["Projectile"][id] = impact_rows::Projectile(more);
    };
    row(GUIDED, 3, {{"Speed", 20}, {"Homing", 0.5f}, {"NotifyTime", 0.5f}});
    row(UNGUIDED, 3, {{"Speed", 20}, {"Homing", 0.0f}, {"NotifyTime", 0.5f}});
    row(LOCKED, 3, {{"Speed", 20}, {"Homing", 1.0f}});
    row(GUIDED_9, 4, {{"Speed", 20}, {"Homing", 0.0f}});
    row(HAMMERHEAD, 7408, {{"Speed", 60}, {"MinElevation", 10}, {"MaxElevation", 20}});
    row(ORB, 13112, {{"Speed", 60}, {"MinElevation", 10}, {"MaxElevation", 20}});
    row(SHELL, 7407, {{"Impulse", 10}, {"Weight", 2}});
    row(FREE, 5005, {{"Weight", 3}, {"OnContact", 1}});
    row(FREE_SOFT, 5005, {{"Weight", 3}, {"OnContact", 0}});
    row(MINE, 9509, {{"TimeLimit", 2}});
    row(TORPEDO, 9510, {{"Speed", 15}, {"Weight", 4}, {"Homing", 0.0f}, {"OnContact", 1}});
    row(ORBITER, 13313, {{"Speed", 20}});
    row(HOMING_TORPEDO, 9510, {{"Speed", 15}, {"Weight", 4}, {"Homing", 0.5f}});
    return set;
}

// The framework's impact manager over the rocket rows, whose class is the
// noting rocket; the rocket world with a recording physics world and water
// at height 0; the game with its three sides (the controlled side 1 plays
// with the object sideA, the enemy side 2 with sideB).
class RocketTest : public qlr_test::ScriptAPITest {
protected:
    void SetUp() override
    {
        ScriptAPITest::SetUp();
        rocketClass = new NotedRocketClass(context, "ProjectileRocket", NotedRocketClass::NATIVE_SIZE, nullptr);
        ASSERT_TRUE(context->AddClass(rocketClass, 0));
        store = projectile_test::StoreOf(RocketRows(), "rocket-rows");
        ASSERT_EQ(store->Result, DataTemplateStore::RESULT_LOADED);
        framework.m_impactManager->Init(*store, context);
        world = std::make_unique<RocketWorld>();
        world->SetPhysics(&physics);
        water = new impact_bench::RecordingWater();
        world->SetWaterSurfaceRenderer(water);
        world->SetCurrent();
        game = std::make_unique<RocketGame>();
        game->world = world.get();
        for (unsigned id = 0; id < 3; ++id)
            game->players.push_back(std::make_unique<RocketSide>(id * 10));
        game->players[1]->object = &sideA;
        game->players[2]->object = &sideB;
        game->controlled = game->players[1].get();
        game->enemy = game->players[2].get();
        NotedRocket::s_impacts.clear();
        SetRandomSeed(1234);
    }
    void TearDown() override
    {
        for (qlr::EntityRef& made : spawned)
            if (qlr::Entity* entity = made.Get(); entity && !entity->IsDeleted())
                entity->Delete();
        spawned.clear();
        game->deferred.FlushAllCalls();
        game.reset();
        world->SetWaterSurfaceRenderer(nullptr);
        world->SetPhysics(nullptr);
        qlr::BaseWorld::MakeCurrent(nullptr);
        world.reset();
        framework.m_impactManager->Shutdown();
        ScriptAPITest::TearDown();
    }

    RocketSide& Side(int number) { return static_cast<RocketSide&>(*game->players[std::size_t(number)]); }

    // A rocket of the row fired from origin toward endPoint (facing along
    // direction, x by default) with the launch record's extra.
    NotedRocket* Fire(int row, const qlr::Vector3& origin, const qlr::Vector3& endPoint,
                      game::GameEntity* target = nullptr, game::GameEntity* weapon = nullptr,
                      const qlr::Vector3& direction = qlr::Vector3(1.0f, 0.0f, 0.0f),
                      const qlr::Vector3& extra = qlr::Vector3(0.0f, 0.0f, 0.0f))
    {
        game::LaunchRecord launch;
        launch.Origin = origin;
        launch.EndPoint = endPoint;
        launch.Direction = direction;
        launch.Extra = extra;
        launch.DamageValue = 0.75f;
        game::Projectile* made = game::Projectile::SpawnProjectile(&owner, weapon, target, row, launch);
        spawned.emplace_back(made);
        return dynamic_cast<NotedRocket*>(made);
    }
    // Frame steps until the rocket ends or n steps ran; the steps run.
    int Run(NotedRocket* rocket, int n)
    {
        for (int i = 0; i < n; ++i)
            if (!rocket->Step(kRocketDt))
                return i + 1;
        return n;
    }
    // A fresh rocket of the class, not launched (a save's reader).
    NotedRocket* Blank()
    {
        auto* made = dynamic_cast<NotedRocket*>(context->New(rocketClass, false, nullptr));
        spawned.emplace_back(made);
        return made;
    }

    Framework framework{nullptr};
    std::unique_ptr<DataTemplateStore> store;
    NotedRocketClass* rocketClass = nullptr;
    std::unique_ptr<RocketWorld> world;
    part_test::RecordingPhysics physics;
    impact_bench::RecordingWater* water = nullptr;
    std::unique_ptr<RocketGame> game;
    std::vector<qlr::EntityRef> spawned;
    // The sides' script objects; the owner fires for side A.
    Shooter sideA{nullptr, false};
    Shooter sideB{nullptr, false};
    Shooter owner{&sideA};
};

} // namespace rocket_test
