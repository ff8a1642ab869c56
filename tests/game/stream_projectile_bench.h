// The bench of the bullet and laser tests: the item bench's framework,
// scripts and impact manager over the item rows and a few Projectile rows of
// their own, a material system that holds the streak and beam materials, and
// a world whose traces meet obstacles the test sets along the x axis. An
// entity obstacle counts as hit with the world's trace rules: never the
// tracing entity, never one the trace filters or one left out of the next
// trace, a water obstacle only for traces that stop at water. Every trace is
// noted with what it was given.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Bridge/BoundClasses.h"
#include "ZeveDed/Entities/HitInfo.h"
#include "ZeveDed/Entities/Projectiles/Projectile.h"
#include "ZeveDed/Entities/Projectiles/ProjectileClass.h"
#include "item_bench.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialsystem.h"
#include "models/qlr_meshlod.h"
#include "models/qlr_meshobject.h"
#include "projectile_fixture.h"
#include "scriptapi/qlr_quellarscript.h"
#include "world/qlr_brush.h"

namespace stream_test {

// A world whose traces run along the obstacles the test places.
class ObstacleWorld : public BenchWorld {
public:
    struct Obstacle {
        float x;
        qlr::Entity* entity; // null: the water plane or the ground
        int surface;
        bool water;          // met only by traces that stop at water
        int bone = -1;
        qlr::Vector3 normal = qlr::Vector3(-1.0f, 0.0f, 0.0f);
    };
    struct Trace {
        qlr::Vector3 from;
        qlr::Vector3 to;
        qlr::uint flags;
        qlr::uint mask;
        qlr::uint value;
        unsigned ignored; // serial of the tracing entity, 0 for none
    };

    // The nearest obstacle at or beyond the start (along x, either way)
    // and before the end.
    bool TraceMove(qlr::_WNode*, const qlr::Vector3& from, const qlr::Vector3& to, qlr::MTrace* trace) override
    {
        traces.push_back({from, to, trace->flags, trace->entityMask, trace->value, identity::SerialOf(trace->entity)});
        const qlr::uint stamp = GetNextTraceCount();
        const qlr::Vector3 delta = to - from;
        trace->start = from;
        trace->length = delta.Length();
        trace->direction = delta.Normalized();
        trace->fraction = 1.0f;
        trace->end = to;
        trace->hitEntity = GetWorldEntity();
        trace->surfaceFlags = 0;
        trace->bone = -1;
        trace->plane = qlr::MPlane();
        const Obstacle* nearest = nullptr;
        float best = 1.0f;
        for (const Obstacle& o : obstacles) {
            if (delta.x == 0.0f)
                break;
            const float f = (o.x - from.x) / delta.x;
            if (f < 0.0f || f >= 1.0f || f >= best)
                continue;
            if (o.water && !(trace->flags & qlr::TRACE_WATER))
                continue;
            if (o.entity && (o.entity == trace->entity || !trace->Filter(o.entity) || !o.entity->SetTraceCount(stamp)))
                continue;
            nearest = &o;
            best = f;
        }
        if (!nearest)
            return false;
        trace->fraction = best;
        trace->end = from + delta * best;
        trace->hitEntity = nearest->entity;
        trace->surfaceFlags = static_cast<qlr::uint>(nearest->surface) << 24;
        trace->bone = nearest->bone;
        trace->plane.normal = nearest->normal;
        return true;
    }

    std::vector<Obstacle> obstacles;
    std::vector<Trace> traces;
};

// An entity that notes the hits it takes.
class Struck : public projectile_test::Shooter {
public:
    explicit Struck(qlr::Instance* side = nullptr) : Shooter(side, true) {}
    void Hurt(const game::HitInfo& hit, float) override { hits.push_back(hit); }
    std::vector<game::HitInfo> hits;
};

// Projectile rows: 320 a bullet (Type 16, no class: Speed 100, Length 2,
// Width 0.25, i.e. 3200 units a second, 64 long, 8 wide); lasers 321 (Type
// 2, kind 7, tracer set-up 60 that stops at hits, Width 0.5), 322 (Type
// 10311, kind 8, set-up 61 that traces through) and 323 (kind 7 through
// set-up 61). Every row deals direct damage (ImpactDamage 71). The set-ups'
// material is "laser_red" (MaterialSource 50).
inline std::map<std::string, Rows> StreamRows()
{
    std::map<std::string, Rows> rows = item_test::ItemRows();
    rows["ProjectileType"][2] = {};
    rows["ProjectileType"][16] = {};
    rows["ImpactDamage"][71] = {{"ValueC", 5.0f}};
    rows["MaterialSource"][50] = {};
    rows["ProjectileTrace"][60] = {{"Material", 50}};
    rows["ProjectileTrace"][61] = {{"Material", 50}, {"TraceThrough", 1.0f}};
    rows["Projectile"][320] = {{"Type", 16}, {"Speed", 100.0f}, {"Length", 2.0f}, {"Width", 0.25f},
                               {"ImpactDamage", 71}};
    rows["Projectile"][321] = {{"Type", 2}, {"TracerSetup", 60}, {"Width", 0.5f}, {"ImpactDamage", 71}};
    rows["Projectile"][322] = {{"Type", 10311}, {"TracerSetup", 61}, {"Width", 0.5f}, {"ImpactDamage", 71}};
    rows["Projectile"][323] = {{"Type", 2}, {"TracerSetup", 61}, {"Width", 0.5f}, {"ImpactDamage", 71}};
    return rows;
}

class StreamTest : public item_test::ItemTest {
protected:
    void SetUp() override
    {
        ItemTest::SetUp();
        if (HasFatalFailure())
            return;
        Store(StreamRows(), {{"Item", {{901, {{"Title", "Gun"}}}}}, {"MaterialSource", {{50, {{"Material", "laser_red"}}}}}});
        GetImpactManager()->Init(*store, static_cast<qlr::ScriptModule*>(qlr::g_pScript));
        // The projectiles and everything they meet live in the obstacle
        // world, which is also the game's (made before the materials: it
        // holds none of them).
        delete world;
        world = traces = new ObstacleWorld();
        game.world = world;
        materials = qlr::CreateMaterialSystem(nullptr, nullptr, false);
        ASSERT_NE(materials, nullptr);
        auto* system = static_cast<qlr::IMaterialSystem*>(materials);
        ASSERT_NE(system->FindOrCreateMaterial(qlr::HashedMaterialName(qlr::CStr("streak_b"))), nullptr);
        ASSERT_NE(system->FindOrCreateMaterial(qlr::HashedMaterialName(qlr::CStr("laser_red"))), nullptr);
        owner = std::make_unique<Struck>(&ownSide);
        target = std::make_unique<Struck>(&otherSide);
        launcher = std::make_unique<projectile_test::Launcher>();
    }
    void TearDown() override
    {
        for (game::Projectile* p : projectiles)
            p->Delete();
        projectiles.clear();
        launcher.reset();
        target.reset();
        owner.reset();
        extras.clear();
        // The meshes gave their materials back with their projectiles.
        delete materials;
        materials = nullptr;
        ItemTest::TearDown();
    }
    const ProjectileImpactInfo* Info(int row) const { return GetImpactManager()->GetProjectileInfo(row); }
    // Through the class object of the bound class, as a weapon's spawn
    // reaches it; kept to be deleted at the end.
    game::Projectile* Spawn(qlr::Class* cls, int row, const game::LaunchRecord& launch,
                            game::GameEntity* weapon = nullptr)
    {
        auto* spawner = dynamic_cast<game::ProjectileClass*>(cls);
        if (!spawner)
            return nullptr;
        game::Projectile* made = spawner->Spawn(owner.get(), weapon ? weapon : launcher.get(), target.get(), launch,
                                                Info(row));
        if (made)
            projectiles.push_back(made);
        return made;
    }
    static game::LaunchRecord Shot(const qlr::Vector3& from, const qlr::Vector3& to, float damage = 1.5f)
    {
        game::LaunchRecord launch;
        launch.Origin = from;
        launch.EndPoint = to;
        launch.Direction = qlr::Vector3(1.0f, 0.0f, 0.0f);
        launch.DamageValue = damage;
        return launch;
    }
    // A further entity that notes its hits, kept to the end.
    Struck* Extra()
    {
        extras.push_back(std::make_unique<Struck>());
        return extras.back().get();
    }
    // The name of the material of the projectile's mesh; empty without one.
    static std::string MaterialOf(qlr::MeshObject* mesh)
    {
        const qlr::VObjectSkin* skin = mesh && mesh->GetNumSkins() ? mesh->GetSkin(0) : nullptr;
        const qlr::Material* material = skin ? qlr::AsMaterial(skin->GetMaterial(0)) : nullptr;
        return material && material->GetName() ? material->GetName() : "";
    }

    qlr::MaterialSystem* materials = nullptr;
    ObstacleWorld* traces = nullptr;
    item_test::FakeAIObject ownSide, otherSide;
    std::unique_ptr<Struck> owner;
    std::unique_ptr<Struck> target;
    std::unique_ptr<projectile_test::Launcher> launcher;
    std::vector<std::unique_ptr<Struck>> extras;
    std::vector<game::Projectile*> projectiles;
};

// The entity's engine flags (a projectile's own flag byte has the name too).
inline qlr::uint EntityFlags(const qlr::Entity* entity)
{
    return entity->GetFlags();
}

// Near equality of two points, component by component.
inline ::testing::AssertionResult Near(const qlr::Vector3& a, const qlr::Vector3& b, float tolerance = 1e-3f)
{
    if (std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", "
                                         << b.y << ", " << b.z << ")";
}

} // namespace stream_test
