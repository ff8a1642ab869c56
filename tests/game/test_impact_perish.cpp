// Perish, expiry and water-entry effects over a Perish row: the explosion
// particle and its area damage, the water decal, the debris (its count
// with a range of 0, 1 and 3, the order of the generator's draws, where
// each piece starts and how long it lives), the sounds, the decal only
// below the water level, and the small effects at a point.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Core/Helpers.h"
#include "ZeveDed/Entities/Impacts/PerishEffects.h"
#include "ZeveDed/Entities/Parts/CPart.h"
#include "ZeveDed/Impacts/ImpactEffects.h"
#include "ZeveDed/Impacts/ImpactManager.h"
#include "ZeveDed/Shell/RunTimeTables.h"
#include "ZeveDed/Shell/SessionTables.h"
#include "impact_effects_bench.h"
#include "interactive_bench.h"
#include "standins/StandInImpactEffects.h"
#include "support/impact_rows.h"
#include "support/identity.h"
#include "support/part_fixture.h"

using namespace interactive_test;
using impact_rows::Perish;

namespace {

// The entities the impact manager made, in order.
std::vector<qlr::EntityRef>& MadeEntities()
{
    static std::vector<qlr::EntityRef> made;
    return made;
}
qlr::Entity* RecordingMaker(ImpactEntity kind)
{
    qlr::Entity* entity = MakeImpactEntity(kind);
    if (entity)
        MadeEntities().emplace_back(entity);
    return entity;
}

// A dying entity made in code: its Perish row and sound set as the test
// sets them, and the shakes it is given.
class Dying : public game::GameEntity {
public:
    Dying() : GameEntity(nullptr, nullptr) {}
    const CPerishTemplate* GetPerish() const override { return perish; }
    void* GetSoundSet() override { return set; }
    void ApplyShake(const CShakeTemplate* row, float strength) override
    {
        shakes.push_back({row ? row->ID : -1, strength});
    }
    const CPerishTemplate* perish = nullptr;
    qlr::XSoundset* set = nullptr;
    std::vector<std::pair<int, float>> shakes;
};

// Rows: debris type 40 with the variants 9101 (weight 5) and 9102
// (weight 7); Perish rows 1 to 6; particles 301 to 304; water decal 601
// (sizes 1 and 2 metres, 5 s, drift 0.5); Impact 9301 with a metal
// surface of particle 304; the small shake 7001.
constexpr int kType = 40;
constexpr float kLevel = 100.0f;

class PerishTest : public InteractiveTest {
protected:
    void SetUp() override
    {
        InteractiveTest::SetUp();
        if (HasFatalFailure())
            return;
        Store({{"ObjectType", {{kType, {}}}},
               {"Component", {{9101, {{"Weigth", 5}}}, {9102, {{"Weigth", 7}}}}},
               {"Particles", {{301, {}}, {302, {}}, {303, {}}, {304, {}}}},
               {"Decal", {{601, {{"MinSize", 1.0f}, {"MaxSize", 2.0f}, {"Time", 5.0f}, {"Speed", 0.5f},
                                 {"IsWaterDecal", 1.0f}}}}},
               {"ImpactDamage", {{3, {{"RangeA", 8.0f}, {"ValueC", 60.0f}, {"SphereDamage", 1.0f},
                                      {"WindRange", 2.0f}, {"WindStrength", 3.0f}, {"WindTime", 0.5f}}}}},
               {"Material", {{2, {}}}},
               {"Impact", {{9301, {}}}},
               {"ImpactSurface", {{9311, impact_rows::Surface(9301, 2, 304)}}},
               {"Shake", {{7001, {}}}},
               {"Perish",
                {{1, Perish({{"PExplode", 301}, {"WDecal", 601}, {"DebrisType", kType}, {"DebrisMin", 2},
                             {"DebrisMax", 2}, {"ImpactDamage", 3}, {"PExpire", 302}, {"PWater", 303}})},
                 {2, Perish({{"WDecal", 601}, {"DebrisType", kType}, {"DebrisMin", 2}, {"DebrisMax", 2},
                             {"ImpactDamage", 3}})},
                 {3, Perish({{"DebrisType", kType}, {"DebrisMin", 1}, {"DebrisMax", 2}})},
                 {4, Perish({{"DebrisType", kType}, {"DebrisMin", 2}, {"DebrisMax", 5}})},
                 {5, Perish({{"DebrisType", kType}, {"DebrisMin", 3}, {"DebrisMax", 3}})},
                 {6, Perish({{"WDecal", 601}})}}}});
        tables = std::make_unique<RunTimeTables>();
        SetRunTimeTables(tables.get());
        tables->LoadGameConstants();
        GetSessionTables().SetDebris(1, DebrisInfo{kType, 9101, 4.0f});
        GetSessionTables().SetDebris(2, DebrisInfo{kType, 9102, 8.0f});
        world->SetPhysics(&physics);
        water = new impact_bench::RecordingWater();
        water->SetWaterLevel(kLevel);
        water->speed = qlr::Vector3(2.0f, -4.0f, 0.0f);
        world->SetWaterSurfaceRenderer(water);
        previousEffects = ImpactEffects::Get();
        ImpactEffects::Choose(&effects);
        impacts = std::make_unique<ImpactManager>(RecordingMaker);
        impacts->Init(*store, nullptr);
        impacts->SetView(&listener);
        world->SetCurrent();
        impacts->CreateWorldPools();
        MadeEntities().clear();

        sounds = new impact_bench::RecordingSounds();
        sounds->SetCurrent();
        fsfix::Write(folder.File("data/sounds/perish.xml"),
                     "<definitions><setdef name=\"part\"><sound id=\"death\"/><sound id=\"deathfar\"/>"
                     "<sound id=\"expire\"/><sound id=\"liquid\"/></setdef></definitions>");
        ASSERT_TRUE(sounds->LoadSoundsetDefinitions("sounds/perish.xml"));
        sounds->MakeShaders({"bang", "bang_far", "fizz", "splash"});
        fsfix::Write(folder.File("data/sets/part.sset"),
                     "<soundset def=\"part\"><sound id=\"death\" shader=\"bang\"><range distance=\"10\"/></sound>"
                     "<sound id=\"deathfar\" shader=\"bang_far\"/><sound id=\"expire\" shader=\"fizz\"/>"
                     "<sound id=\"liquid\" shader=\"splash\"/></soundset>");
        set = sounds->GetSoundset(qlr::CStr("sets/part.sset"));
        ASSERT_NE(set, nullptr);
        dying = MakeDying();
        listener.controlled = true;
        listener.position = dying->GetOrigin();
    }
    void TearDown() override
    {
        dying.reset();
        for (const qlr::EntityRef& made : MadeEntities())
            if (qlr::Entity* entity = made.Get())
                entity->Delete();
        MadeEntities().clear();
        if (impacts)
            impacts->ReleaseWorldPools();
        impacts.reset();
        game.deferred.FlushAllCalls();
        if (set)
            set->Release();
        delete sounds;
        ImpactEffects::Choose(previousEffects);
        GetSessionTables().FreeSessionPreloads();
        SetRunTimeTables(nullptr);
        tables.reset();
        if (world) {
            world->SetWaterSurfaceRenderer(nullptr);
            world->SetPhysics(nullptr);
        }
        InteractiveTest::TearDown();
    }
    // A dying entity under the water at (100, 200, 50), with the sound set.
    std::unique_ptr<Dying> MakeDying(int perish = -1)
    {
        qlr::BaseWorld::MakeCurrent(nullptr);
        auto entity = std::make_unique<Dying>();
        world->SetCurrent();
        entity->SetOrigin(qlr::Vector3(100.0f, 200.0f, 50.0f));
        entity->UpdateBBox();
        entity->set = set;
        entity->perish = perish == -1 ? nullptr : store->GetPerishList()->Get(perish);
        return entity;
    }
    const CPerishTemplate* Row(int id) const { return store->GetPerishList()->Get(id); }
    // The debris parts made since the last clear, in order.
    std::vector<game::CPart*> Pieces() const
    {
        std::vector<game::CPart*> pieces;
        for (const qlr::EntityRef& made : MadeEntities())
            if (auto* part = dynamic_cast<game::CPart*>(made.Get()))
                pieces.push_back(part);
        return pieces;
    }
    // The particle rows started since the last clear, in order.
    std::vector<int> Particles() const
    {
        std::vector<int> rows;
        for (const std::string& line : effects.log)
            if (line.rfind("particle ", 0) == 0)
                rows.push_back(std::stoi(line.substr(9)));
        return rows;
    }
    bool Blew() const
    {
        for (const std::string& line : effects.log)
            if (line.rfind("wind ", 0) == 0)
                return true;
        return false;
    }
    void Clear()
    {
        MadeEntities().clear();
        effects.log.clear();
        effects.effects.clear();
        water->decals.clear();
        water->lifetimes.clear();
        sounds->plays.clear();
    }

    part_test::RecordingPhysics physics;
    impact_bench::RecordingWater* water = nullptr;
    impact_bench::RecordingSounds* sounds = nullptr;
    impact_bench::Listener listener;
    gamestandins::StandInImpactEffects effects;
    ImpactEffects* previousEffects = nullptr;
    std::unique_ptr<RunTimeTables> tables;
    std::unique_ptr<ImpactManager> impacts;
    qlr::XSoundset* set = nullptr;
    std::unique_ptr<Dying> dying;
};

TEST_F(PerishTest, DeathEffectsByPerishRow)
{
    const qlr::Vector3 near = qlr::Vector3(100.0f, 200.0f, 50.0f);
    const qlr::Vector3 far = qlr::Vector3(100.0f, 900.0f, 50.0f);
    struct Case {
        const char* what;
        int perish; // -1: none; -2: the dummy row
        bool withSound;
        qlr::Vector3 listener;
        std::vector<int> particles;
        bool explosion;
        std::size_t decals;
        std::size_t pieces;
        std::vector<std::string> played;
    };
    const Case cases[] = {
        {"everything", 1, true, near, {301}, true, 1, 2, {"bang"}},
        {"heard from afar", 1, true, far, {301}, true, 1, 2, {"bang_far"}},
        {"no sound asked", 1, false, near, {301}, true, 1, 2, {}},
        // PExplode -1: no particle and no explosion, but the water decal
        // and the debris still.
        {"no explosion particle", 2, true, near, {}, false, 1, 2, {"bang"}},
        {"a water decal only", 6, true, near, {}, false, 1, 0, {"bang"}},
        // No row at all: nothing, not even the sound asked for.
        {"no Perish row", -1, true, near, {}, false, 0, 0, {}},
        {"the dummy row", -2, true, near, {}, false, 0, 0, {}},
    };
    for (const Case& c : cases) {
        Clear();
        dying->perish = c.perish == -2 ? Row(-1) : c.perish == -1 ? nullptr : Row(c.perish);
        listener.position = c.listener;
        SetRandomSeed(7);
        game::PerishEffects::Perish(dying.get(), c.withSound, impacts.get());
        EXPECT_EQ(Particles(), c.particles) << c.what;
        EXPECT_EQ(Blew(), c.explosion) << c.what << ": the explosion blows its wind on the particle";
        EXPECT_EQ(water->decals.size(), c.decals) << c.what;
        EXPECT_EQ(Pieces().size(), c.pieces) << c.what;
        EXPECT_EQ(sounds->Shaders(), c.played) << c.what;
    }
}

TEST_F(PerishTest, TheExplosionParticleStopsAtOnceAtTheCentreOfTheBox)
{
    qlr::Matrix43 turned(true);
    turned.m[0] = qlr::Vector3(0.0f, 1.0f, 0.0f);
    turned.m[1] = qlr::Vector3(-1.0f, 0.0f, 0.0f);
    turned.m[3] = qlr::Vector3(100.0f, 200.0f, 50.0f);
    dying->SetMatrix(turned);
    dying->UpdateBBox();
    dying->perish = Row(1);
    Clear();
    game::PerishEffects::Perish(dying.get(), false, impacts.get());
    ASSERT_EQ(effects.effects.size(), 1u);
    const gamestandins::StandInImpactEffects::Effect& particle = effects.effects.begin()->second;
    EXPECT_EQ(particle.particle, 301);
    EXPECT_TRUE(particle.playing);
    EXPECT_FALSE(particle.repeat) << "a one-shot effect stops emitting at once";
    EXPECT_EQ(particle.placement.m[0], turned.m[0]) << "oriented like the entity";
    const qlr::AAB box = dying->GetBBox();
    EXPECT_EQ(particle.placement.m[3], (box.min + box.max) * 0.5f);
    // Without chosen effects no particle entity is made.
    ImpactEffects::Choose(nullptr);
    Clear();
    game::PerishEffects::Perish(dying.get(), false, impacts.get());
    EXPECT_TRUE(MadeEntities().size() == Pieces().size()) << "only the debris";
}

TEST_F(PerishTest, DebrisCountsAndTheOrderOfTheDraws)
{
    struct Case {
        int perish;
        unsigned seed;
    };
    // Range 0 (2 to 2), 1 (1 to 2) and 3 (2 to 5), the exact 3 to 3, each
    // under two seeds.
    const Case cases[] = {{1, 0}, {1, 99}, {3, 0}, {3, 99}, {4, 0}, {4, 99}, {4, 12345}, {5, 0}, {5, 3}};
    for (const Case& c : cases) {
        const CPerishTemplate* row = Row(c.perish);
        const int range = row->DebrisMax - row->DebrisMin;
        // The generator's values from the seed, as the game draws them.
        SetRandomSeed(c.seed);
        std::vector<int> draws;
        for (int i = 0; i < 64; ++i)
            draws.push_back(RandomValue());
        std::size_t next = 0;
        int count = row->DebrisMin;
        if (range > 0)
            count += range * draws[next++] / 32768;
        ASSERT_GE(count, row->DebrisMin);
        ASSERT_LT(count, range > 0 ? row->DebrisMax : row->DebrisMax + 1) << "the maximum is never reached";

        Clear();
        dying->perish = row;
        SetRandomSeed(c.seed);
        EXPECT_EQ(game::PerishEffects::SpawnDebris(dying.get(), impacts.get()), count) << c.perish;
        const std::vector<game::CPart*> pieces = Pieces();
        ASSERT_EQ(pieces.size(), std::size_t(count)) << c.perish << " seed " << c.seed;
        for (int i = 0; i < count; ++i) {
            const float a = 0.5f + 0.5f * float(draws[next++]) / 32768.0f;
            const float b = 0.5f + 0.5f * float(draws[next++]) / 32768.0f;
            // Two variants of the type: the draw picks one in row order.
            const bool second = 2 * draws[next++] / 32768 == 1;
            game::CPart* piece = pieces[std::size_t(i)];
            ASSERT_NE(piece->GetComponentStyle(), nullptr);
            EXPECT_EQ(piece->GetComponentStyle()->ID, second ? 9102 : 9101) << c.perish << " piece " << i;
            EXPECT_FLOAT_EQ(piece->GetExpireTime(), (second ? 8.0f : 4.0f) * (1.0f - b)) << c.perish << " " << i;
            // A fan one radius out and one radius up, spread by the jitter.
            const float angle = float(i) * 360.0f * a / float(count) * 3.14159265358979f / 180.0f;
            const qlr::Vector3 offset = piece->GetOrigin() - dying->GetOrigin();
            EXPECT_NEAR(offset.x, std::sin(angle) * 32.0f, 1e-3f) << c.perish << " " << i;
            EXPECT_NEAR(offset.y, std::cos(angle) * 32.0f, 1e-3f) << c.perish << " " << i;
            EXPECT_FLOAT_EQ(offset.z, 32.0f);
            EXPECT_EQ(piece->GetBodyLayer(), 0x400u);
            EXPECT_TRUE(piece->IsFlagSet(qlr::TFL_VISIBLE) && piece->IsFlagSet(qlr::TFL_SOLID));
            EXPECT_EQ(piece->GetOwnerEntity(), nullptr) << "no owner: the piece takes its own hurts";
        }
        EXPECT_EQ(RandomValue(), draws[next]) << c.perish << ": no draw beyond the count's, two jitters and a pick each";
    }
}

TEST_F(PerishTest, ARangeOfZeroOrLessGivesTheMinimumWithoutADraw)
{
    struct Case {
        int minimum;
        int range;
        int count;
    };
    const Case cases[] = {{2, 0, 2}, {5, -3, 5}, {0, 0, 0}, {-1, 0, 0}, {0, 1, 0}};
    for (const Case& c : cases) {
        Clear();
        SetRandomSeed(21);
        const int first = RandomValue();
        SetRandomSeed(21);
        EXPECT_EQ(game::PerishEffects::LaunchDebris(qlr::Vector3(0.0f, 0.0f, 0.0f), qlr::Vector3(0.0f, 0.0f, 0.0f),
                                                    kType, 32.0f, c.minimum, c.range, impacts.get()),
                  c.count)
            << c.minimum << " + [0, " << c.range << ")";
        if (c.range <= 0 && c.count == 0) {
            EXPECT_EQ(RandomValue(), first) << "nothing drawn";
        }
    }
    // A type without preloaded variants makes no pieces.
    Clear();
    EXPECT_EQ(game::PerishEffects::LaunchDebris(qlr::Vector3(0.0f, 0.0f, 0.0f), qlr::Vector3(0.0f, 0.0f, 1.0f), 41,
                                                32.0f, 3, 0, impacts.get()),
              0);
    EXPECT_TRUE(MadeEntities().empty());
}

TEST_F(PerishTest, AWaterDecalLiesAboveAPointUnderTheWaterOnly)
{
    struct Case {
        const char* what;
        int decal;
        float z;
        bool laid;
    };
    const Case cases[] = {
        {"below the level", 601, kLevel - 1.0f, true},
        {"exactly at the level", 601, kLevel, false},
        {"above it", 601, kLevel + 1.0f, false},
        {"no decal", -1, 0.0f, false},
        {"a decal not preloaded", 602, 0.0f, false},
    };
    for (const Case& c : cases) {
        Clear();
        EXPECT_EQ(game::PerishEffects::AddWaterDecalById(c.decal, qlr::Vector3(10.0f, 20.0f, c.z)), c.laid) << c.what;
        ASSERT_EQ(water->decals.size(), c.laid ? 1u : 0u) << c.what;
        if (!c.laid)
            continue;
        const qlr::WaterDecalDesc& decal = water->decals[0];
        EXPECT_EQ(decal.position, qlr::Vector3(10.0f, 20.0f, kLevel + 7.5f));
        EXPECT_EQ(decal.currentPosition, decal.position);
        EXPECT_FLOAT_EQ(decal.velocity.x, 1.0f) << "the water's drift times the decal's speed";
        EXPECT_FLOAT_EQ(decal.velocity.y, -2.0f);
        EXPECT_FLOAT_EQ(decal.size, 32.0f);
        EXPECT_FLOAT_EQ(decal.sizeGrowth, 32.0f);
        EXPECT_FLOAT_EQ(decal.angle, 0.0f);
        EXPECT_TRUE(decal.direction.x == 1.0f && decal.direction.y == 0.0f);
        EXPECT_TRUE(decal.animation.x == 0.0f && decal.animation.y == 0.0f);
        EXPECT_FLOAT_EQ(water->lifetimes[0], 5.0f);
    }
    // A world without water lays none.
    Clear();
    world->SetWaterSurfaceRenderer(nullptr);
    water = nullptr;
    EXPECT_FALSE(game::PerishEffects::AddWaterDecalById(601, qlr::Vector3(0.0f, 0.0f, -100.0f)));
}

TEST_F(PerishTest, WaterEntryAndExpiry)
{
    const qlr::Vector3 entry(30.0f, 40.0f, kLevel - 10.0f);
    struct Case {
        const char* what;
        int perish;
        bool effect;
        std::vector<int> particles;
        std::vector<std::string> played;
        std::size_t decals;
    };
    const Case cases[] = {
        {"with the effect", 1, true, {303}, {"splash"}, 1},
        // Switched off, the water decal still comes.
        {"without the effect", 1, false, {}, {}, 1},
        {"no water particle", 6, true, {}, {}, 1},
        {"no Perish row", -1, true, {}, {}, 0},
    };
    for (const Case& c : cases) {
        Clear();
        dying->perish = c.perish == -1 ? nullptr : Row(c.perish);
        game::PerishEffects::EnterWater(dying.get(), entry, c.effect, impacts.get());
        EXPECT_EQ(Particles(), c.particles) << c.what;
        EXPECT_EQ(sounds->Shaders(), c.played) << c.what;
        EXPECT_EQ(water->decals.size(), c.decals) << c.what;
        if (!c.played.empty()) {
            EXPECT_EQ(sounds->plays[0].at, entry) << c.what;
        }
        if (!c.particles.empty()) {
            EXPECT_EQ(effects.effects.begin()->second.placement.m[3], entry) << c.what;
        }
    }
    // Expiry: the PExpire particle at the entity's matrix and "expire",
    // which has no far sound.
    Clear();
    dying->perish = Row(1);
    listener.position = qlr::Vector3(0.0f, 50000.0f, 0.0f);
    game::PerishEffects::Expire(dying.get(), true, impacts.get());
    EXPECT_EQ(Particles(), std::vector<int>{302});
    EXPECT_EQ(effects.effects.begin()->second.placement.m[3], dying->GetOrigin());
    EXPECT_EQ(sounds->Shaders(), std::vector<std::string>{"fizz"});
    Clear();
    game::PerishEffects::Expire(dying.get(), false, impacts.get());
    EXPECT_EQ(Particles(), std::vector<int>{302});
    EXPECT_TRUE(sounds->plays.empty());
    Clear();
    dying->perish = nullptr;
    game::PerishEffects::Expire(dying.get(), true, impacts.get());
    EXPECT_TRUE(Particles().empty());
    EXPECT_TRUE(sounds->plays.empty());
}

TEST_F(PerishTest, SurfaceEffectsAndThePlayersShake)
{
    const qlr::Vector3 at(5.0f, 6.0f, 7.0f);
    struct Case {
        int impact;
        int kind;
        std::vector<int> particles;
    };
    // An Impact id without a table, and a kind without a particle, show
    // nothing.
    const Case cases[] = {{9301, 1, {304}}, {9301, 0, {}}, {9999, 1, {}}, {9301, 18, {}}};
    for (const Case& c : cases) {
        Clear();
        game::PerishEffects::SpawnSurfaceEffect(dying.get(), c.impact, c.kind, at, impacts.get());
        EXPECT_EQ(Particles(), c.particles) << c.impact << " kind " << c.kind;
    }
    // A point effect with a water decal below the level.
    Clear();
    game::PerishEffects::SpawnEffectAt(dying.get(), 301, 601, qlr::Vector3(0.0f, 0.0f, 0.0f), impacts.get());
    EXPECT_EQ(Particles(), std::vector<int>{301});
    EXPECT_EQ(water->decals.size(), 1u);

    // The local player's unit shakes at full strength; nothing without a
    // unit or for an unknown row.
    game::PerishEffects::ShakePlayerUnit(7001);
    game.localUnit = dying.get();
    game::PerishEffects::ShakePlayerUnit(7001);
    game::PerishEffects::ShakePlayerUnit(7002);
    game.localUnit = nullptr;
    EXPECT_EQ(dying->shakes, (std::vector<std::pair<int, float>>{{7001, 1.0f}}));
}

} // namespace
