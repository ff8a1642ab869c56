// What the decoy tests share: the interactive bench (the bound classes,
// players with sides of their own, a store the test writes) with the
// framework's impact manager over decoy rows, a physics world that records
// the bodies it makes, a world whose trace follows the engine's contract
// (it meets the entity the test names, else it ends at its far point on the
// world entity), and entities that record the hits they take.
#pragma once

#include <cmath>
#include <memory>
#include <vector>

#include "ZeveDed/Core/Helpers.h"
#include "ZeveDed/Entities/HitInfo.h"
#include "ZeveDed/Entities/Projectiles/ProjectileDecoy.h"
#include "ZeveDed/Impacts/ImpactManager.h"
#include "ZeveDed/Shell/Framework.h"
#include "interactive_bench.h"
#include "projectile_fixture.h"
#include "support/impact_rows.h"
#include "support/part_fixture.h"
#include "world/qlr_brush.h"

namespace decoy_test {

// An entity that records the hits its damage entry takes; it may stand for
// a part of another entity (its owner entity).
class HitTaker : public projectile_test::Shooter {
public:
    explicit HitTaker(qlr::Instance* side = nullptr) : Shooter(side, true) {}
    void Hurt(const game::HitInfo& hit, float) override { hits.push_back(hit); }
    game::GameEntity* GetOwnerEntity() override { return ownerEntity ? ownerEntity : this; }

    game::GameEntity* ownerEntity = nullptr;
    std::vector<game::HitInfo> hits;
};

// One trace the world was asked for.
struct TraceAsked {
    qlr::Vector3 from;
    qlr::Vector3 to;
    qlr::uint flags;
    qlr::uint layer;
    qlr::uint option;
    const qlr::Entity* ignored;
};

// A headless world whose trace meets `hit` half-way (with the surface kind
// given) and otherwise ends at its far point on `worldEntity`, as the
// engine's trace reports a miss.
class DecoyWorld : public BenchWorld {
public:
    bool TraceMove(qlr::_WNode*, const qlr::Vector3& from, const qlr::Vector3& to, qlr::MTrace* trace) override
    {
        traces.push_back({from, to, trace->flags, trace->entityMask, trace->value, trace->entity});
        qlr::Vector3 direction = to - from;
        direction.Normalize();
        trace->direction = direction;
        if (hit && trace->Filter(hit)) {
            trace->fraction = 0.5f;
            trace->end = from + (to - from) * 0.5f;
            trace->hitEntity = hit;
            trace->plane.normal = qlr::Vector3(0.0f, 0.0f, 1.0f);
            trace->surfaceFlags = surface << 24;
            return true;
        }
        trace->fraction = 1.0f;
        trace->end = to;
        trace->plane.normal = qlr::Vector3(0.0f, 0.0f, 0.0f);
        trace->hitEntity = worldEntity;
        trace->surfaceFlags = 0;
        return false;
    }

    qlr::Entity* hit = nullptr;
    qlr::uint surface = 0;
    qlr::Entity* worldEntity = nullptr;
    std::vector<TraceAsked> traces;
};

// Rows: 401 a decoy (ProjectileType 5206) of Speed 10 (320 units a second),
// Spread 2 with Impulse 50 (the scatter draws in [0, 2)), TimeLimit 0.51,
// Homing 0.5 and the damage row 9321 (60 at the centre); 402 the same
// decoy with Spread 0; 403 a guided rocket (ProjectileType 3) of Speed 20
// (640 units a second), TimeLimit 6 and Homing 0.5.
constexpr int kDecoyRow = 401;
constexpr int kStraightRow = 402;
constexpr int kRocketRow = 403;
constexpr float kDt = 1.0f / 60.0f;

class DecoyTest : public interactive_test::SidedInteractiveTest {
protected:
    void SetUp() override
    {
        SidedInteractiveTest::SetUp();
        if (HasFatalFailure())
            return;
        delete world;
        world = new DecoyWorld();
        game.world = world;
        traced = static_cast<DecoyWorld*>(world);
        traced->worldEntity = &ground;
        impact_rows::ImpactTables set;
        impact_rows::EmptyDummyTexts(set);
        set["ProjectileType"][5206] = {};
        set["ImpactDamage"][9321] = {{"RangeA", 8.0f}, {"ValueC", 60.0f}};
        const Columns decoy = {{"Type", 5206},    {"Speed", 10},       {"Spread", 2},
                                            {"Impulse", 50},   {"TimeLimit", 0.51f}, {"Homing", 0.5f},
                                            {"ImpactDamage", 9321}};
        set["Projectile"][kDecoyRow] = impact_rows::Projectile(decoy);
        Columns straight = decoy;
        straight["Spread"] = 0;
        set["Projectile"][kStraightRow] = impact_rows::Projectile(straight);
        set["ProjectileType"][3] = {};
        set["Projectile"][kRocketRow] =
            impact_rows::Projectile({{"Type", 3}, {"Speed", 20}, {"TimeLimit", 6}, {"Homing", 0.5f}});
        Store(set.tables, set.texts);
        ASSERT_EQ(GetImpactManager(), framework.m_impactManager);
        framework.m_impactManager->Init(*store, context);
        world->SetPhysics(&physics);
        world->SetCurrent();
        Tick();
    }
    void TearDown() override
    {
        for (qlr::EntityRef& made : spawned)
            if (qlr::Entity* entity = made.Get())
                entity->Delete();
        spawned.clear();
        if (world)
            world->SetPhysics(nullptr);
        framework.m_impactManager->Shutdown();
        SidedInteractiveTest::TearDown();
    }

    // The script object of a player's side.
    qlr::Instance* Side(int player) { return game.players[std::size_t(player)]->object; }
    // A decoy of the row fired by the owner at the target from the origin
    // along +x, aimed 1000 units ahead.
    game::ProjectileDecoy* Fire(game::GameEntity* owner, game::GameEntity* target = nullptr, int row = kDecoyRow,
                                const qlr::Vector3& origin = qlr::Vector3(100.0f, 200.0f, 300.0f))
    {
        game::LaunchRecord launch;
        launch.Origin = origin;
        launch.EndPoint = origin + qlr::Vector3(1000.0f, 0.0f, 0.0f);
        launch.Direction = qlr::Vector3(1.0f, 0.0f, 0.0f);
        launch.DamageValue = 0.75f;
        game::Projectile* made = game::Projectile::SpawnProjectile(owner, &weapon, target, row, launch);
        spawned.emplace_back(made);
        return dynamic_cast<game::ProjectileDecoy*>(made);
    }
    // The world's clock one frame on, at 60 frames a second.
    void Tick()
    {
        clock += kDt;
        world->UpdateTimer(kDt, clock * 1000.0);
    }
    // A frame of the decoy; false once it is gone.
    static bool Frame(const qlr::EntityRef& decoy)
    {
        if (qlr::Entity* entity = decoy.Get())
            entity->EOnFrame(nullptr, 0);
        return decoy.Get() && !decoy.Get()->IsDeleted();
    }
    static part_test::RecordedBody* Body(const game::ProjectileDecoy& decoy)
    {
        return dynamic_cast<part_test::RecordedBody*>(decoy.GetPhysics());
    }
    // The scatter impulse a body is thrown with when the generator stands
    // where it does now (two draws).
    static qlr::Vector3 NextScatter(float spread, float impulse)
    {
        const float r1 = spread * static_cast<float>(RandomValue()) / 32768.0f;
        const float r2 = spread * static_cast<float>(RandomValue()) / 32768.0f;
        return qlr::Vector3((r1 - spread / 2.0f) * impulse, (r2 - spread / 2.0f) * impulse, impulse);
    }

    Framework framework{nullptr};
    part_test::RecordingPhysics physics;
    DecoyWorld* traced = nullptr;
    HitTaker ground;
    projectile_test::Launcher weapon;
    std::vector<qlr::EntityRef> spawned;
    double clock = 0.0;
};

} // namespace decoy_test
