// The hit processing: what a hit shows, plays on the lens and deals by its
// surface entry's flags, its depth in a chain of explosions, whether it is
// in view and whether the machine is a network client; the direct damage
// that replaces the caller's; the hit moved onto a shield that is up; the
// decal's size and projection depth; and the pools the effects come from.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Entities/GameEntity.h"
#include "ZeveDed/Entities/HitInfo.h"
#include "ZeveDed/Entities/Impacts/HitProcessing.h"
#include "ZeveDed/Entities/Impacts/ImpactNoiseListener.h"
#include "ZeveDed/Entities/Impacts/ImpactTarget.h"
#include "ZeveDed/Impacts/ImpactManager.h"
#include "ZeveDed/Impacts/ImpactView.h"
#include "ZeveDed/Core/Helpers.h"
#include "bridge_fixture.h"
#include "impact_effects_bench.h"
#include "datalib/generated/TemplateRecords.h"
#include "standins/StandInImpactEffects.h"
#include "standins/StandInImpactLens.h"
#include "support/bench_game.h"
#include "support/identity.h"
#include "world/qlr_camera.h"

namespace {

using game::HitInfo;

// An entity that takes hits: the damage and depth of each, its shakes, and a
// shield it may hold up (centre and radius).
class HitTarget : public game::GameEntity, public game::ImpactTarget, public game::ImpactNoiseListener {
public:
    HitTarget() : GameEntity(nullptr, nullptr) {}
    bool IsInteractive() override { return interactive; }
    void Hurt(const HitInfo& hit, float factor) override
    {
        hurts.push_back({hit.damage * factor, int(hit.indirectDepth)});
    }
    void ApplyShake(const CShakeTemplate*, float strength) override { shakes.push_back(strength); }
    bool MoveHitOntoShield(HitInfo& hit) override
    {
        if (!shieldUp)
            return false;
        hit.position = shieldCentre - hit.direction * shieldRadius;
        hit.surface = 17;
        hit.normal = qlr::Vector3(0.0f, 0.0f, 0.0f) - hit.direction;
        return true;
    }
    bool GetAimItemPosition(const qlr::Vector3&, qlr::Vector3&) override { return false; }
    void NotifyImpactNoise(const qlr::Vector3& position) override { noises.push_back(position); }

    bool interactive = false;
    bool shieldUp = false;
    qlr::Vector3 shieldCentre = qlr::Vector3(0.0f, 0.0f, 0.0f);
    float shieldRadius = 0.0f;
    std::vector<std::pair<float, int>> hurts;
    std::vector<float> shakes;
    std::vector<qlr::Vector3> noises;
};

// A source that names a shake row.
class HitShakingSource : public ImpactSource {
public:
    HitShakingSource(const CImpactDamageTemplate* damage, const CShakeTemplate* shake)
        : ImpactSource(damage, nullptr), m_shake(shake)
    {
    }
    const CShakeTemplate* GetShake() const override { return m_shake; }

private:
    const CShakeTemplate* m_shake;
};

// The player's camera: at the origin looking along x, 60 degrees, 1000 deep.
class HitOriginView : public ImpactView {
public:
    HitOriginView()
    {
        camera.m_Type = qlr::PROJ_PERSPECTIVE;
        camera.m_fFOV = 60.0f;
        camera.m_fNearPlane = 1.0f;
        camera.m_fFarPlane = 1000.0f;
        camera.UpdateViewMatrix();
    }
    bool GetViewCamera(qlr::CameraParams& out) const override
    {
        out = camera;
        return true;
    }
    qlr::CameraParams camera;
};

class ImpactHits : public bridge_test::BridgeTest {
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        ASSERT_TRUE(LoadAndBind(""));
        world = std::make_unique<qlr::PlainWorld>();
        world->SetCurrent();
        game = std::make_unique<BenchGame>();
        game->world = world.get();
        target = std::make_unique<HitTarget>();
        impacts.CreateWorldPools();
        impacts.SetView(&view);
        ImpactEffects::Choose(&effects);
        ImpactLens::Choose(&lens);
        lens.camera = qlr::Vector3(0.0f, 0.0f, 0.0f);
        damageRow.ID = 70;
        damageRow.ValueC = 40.0f;
        damageRow.RangeA = 10.0f;
    }
    void TearDown() override
    {
        ImpactEffects::Choose(nullptr);
        ImpactLens::Choose(nullptr);
        impacts.ReleaseWorldPools();
        target.reset();
        game.reset();
        qlr::BaseWorld::MakeCurrent(nullptr);
        world.reset();
        BridgeTest::TearDown();
    }
    // An entry on surface kind `kind` of the table with the flags and the
    // surface row's drop ranges of 10 metres.
    void Entry(int kind, std::uint32_t flags, int particle = 5)
    {
        auto row = std::make_unique<CImpactSurfaceTemplate>();
        row->DropWater = (flags & ImpactSurfaceEntry::DROP_WATER) ? 10.0f : 0.0f;
        row->DropDirt = (flags & ImpactSurfaceEntry::DROP_DIRT) ? 10.0f : 0.0f;
        ImpactSurfaceEntry entry;
        entry.surfaceRow = row.get();
        entry.particleId = particle;
        entry.flags = flags;
        table.Set(kind, entry);
        rows.push_back(std::move(row));
    }
    HitInfo Hit(const qlr::Vector3& at, const ImpactSource* source)
    {
        return HitInfo(target.get(), nullptr, nullptr, source, at, qlr::Vector3(1.0f, 0.0f, 0.0f),
                       qlr::Vector3(-1.0f, 0.0f, 0.0f), 999.0f, &table, 2, nullptr, false, false, -1);
    }
    unsigned Count(const std::string& prefix) const
    {
        unsigned n = 0;
        for (const std::string& line : effects.log)
            n += line.rfind(prefix, 0) == 0 ? 1u : 0u;
        return n;
    }

    std::unique_ptr<BenchGame> game;
    std::unique_ptr<qlr::PlainWorld> world;
    ImpactManager impacts{MakeImpactEntity};
    HitOriginView view;
    gamestandins::StandInImpactEffects effects;
    gamestandins::StandInImpactLens lens;
    CImpactDamageTemplate damageRow;
    SurfaceTable table;
    std::vector<std::unique_ptr<CImpactSurfaceTemplate>> rows;
    std::unique_ptr<HitTarget> target;
};

TEST_F(ImpactHits, FlagsViewDepthAndClientDecideEffectsLensAndDamage)
{
    using E = ImpactSurfaceEntry;
    const std::uint32_t both = E::DROP_WATER | E::DROP_DIRT;
    struct Case {
        const char* name;
        std::uint32_t flags;
        bool inView;
        unsigned depth;
        bool client;
        unsigned particles;
        unsigned water;
        unsigned dirt;
        float damage; // -1: none dealt
    };
    const Case cases[] = {
        {"particle in view", E::PARTICLE, true, 0, false, 1, 0, 0, 40.0f},
        {"particle out of view", E::PARTICLE, false, 0, false, 0, 0, 0, 40.0f},
        {"particle at depth 1: no effects, the caller's damage", E::PARTICLE, true, 1, false, 0, 0, 0, 999.0f},
        {"particle on a client: shown, no damage", E::PARTICLE, true, 0, true, 1, 0, 0, -1.0f},
        {"water drops", E::DROP_WATER, true, 0, false, 0, 1, 0, 40.0f},
        {"dirt", E::DROP_DIRT, true, 0, false, 0, 0, 1, 40.0f},
        {"both drop flags: water only", both, true, 0, false, 0, 1, 0, 40.0f},
        {"both drop flags at depth 1", both, true, 1, false, 0, 0, 0, 999.0f},
        {"no flags", 0, true, 0, false, 0, 0, 0, 40.0f},
        {"everything on a client out of view", E::PARTICLE | both, false, 0, true, 0, 0, 0, -1.0f},
    };
    const ImpactSource source(&damageRow, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Entry(2, c.flags);
        effects.log.clear();
        lens.water.clear();
        lens.dirt.clear();
        target->hurts.clear();
        game->client = c.client;
        HitInfo hit = Hit(qlr::Vector3(c.inView ? 200.0f : -2000.0f, 0.0f, 0.0f), &source);
        hit.indirectDepth = c.depth;
        game::HitProcessing(impacts).ProcessHit(hit);
        EXPECT_EQ(Count("particle"), c.particles);
        EXPECT_EQ(lens.water.size(), c.water);
        EXPECT_EQ(lens.dirt.size(), c.dirt);
        if (c.damage < 0.0f) {
            EXPECT_TRUE(target->hurts.empty());
        } else {
            ASSERT_EQ(target->hurts.size(), 1u);
            EXPECT_FLOAT_EQ(target->hurts[0].first, c.damage);
            EXPECT_EQ(hit.damage, c.damage);
        }
    }
    // The lens strength falls off with the distance, 200 of 320 units.
    Entry(2, E::DROP_WATER);
    lens.water.clear();
    game->client = false;
    HitInfo hit = Hit(qlr::Vector3(200.0f, 0.0f, 0.0f), &source);
    game::HitProcessing(impacts).ProcessHit(hit);
    ASSERT_EQ(lens.water.size(), 1u);
    EXPECT_NEAR(lens.water[0].first, 1.0f - 200.0f / 320.0f, 1e-5f);
    EXPECT_TRUE(lens.water[0].second);
}

TEST_F(ImpactHits, DamageGoesToTheOwnerWithItsShakeAndNeedsADamageFalloff)
{
    Entry(2, 0);
    CShakeTemplate shake;
    const HitShakingSource source(&damageRow, &shake);
    HitInfo hit = Hit(qlr::Vector3(200.0f, 0.0f, 0.0f), &source);
    game::HitProcessing(impacts).ProcessHit(hit);
    ASSERT_EQ(target->hurts.size(), 1u);
    EXPECT_EQ(target->shakes, std::vector<float>{1.0f});

    // A source without a damage falloff deals nothing; nor does a hit
    // without a source.
    target->hurts.clear();
    const ImpactSource harmless(nullptr, nullptr);
    HitInfo soft = Hit(qlr::Vector3(200.0f, 0.0f, 0.0f), &harmless);
    game::HitProcessing(impacts).ProcessHit(soft);
    EXPECT_EQ(soft.damage, 999.0f);
    HitInfo bare(5.0f, false);
    bare.entity = target.get();
    game::HitProcessing(impacts).ProcessHit(bare);
    EXPECT_TRUE(target->hurts.empty());
}

TEST_F(ImpactHits, AShieldThatIsUpTakesTheHitOnItsBubble)
{
    // The target's own surface shows particle 5, the forcefield 9.
    Entry(2, ImpactSurfaceEntry::PARTICLE, 5);
    Entry(17, ImpactSurfaceEntry::PARTICLE, 9);
    const ImpactSource source(&damageRow, nullptr);
    target->interactive = true;
    target->shieldUp = true;
    target->shieldCentre = qlr::Vector3(300.0f, 0.0f, 0.0f);
    target->shieldRadius = 50.0f;
    HitInfo hit = Hit(qlr::Vector3(280.0f, 5.0f, 0.0f), &source);
    game::HitProcessing(impacts).ProcessHit(hit);
    EXPECT_EQ(hit.surface, 17);
    EXPECT_NEAR(hit.position.x, 250.0f, 1e-4f) << "on the side the shot came from";
    EXPECT_NEAR(hit.position.y, 0.0f, 1e-4f);
    EXPECT_NEAR(hit.normal.x, -1.0f, 1e-6f);
    EXPECT_EQ(effects.log, (std::vector<std::string>{"reset", "particle 9", "repeat 0"}));
    ASSERT_EQ(effects.effects.size(), 1u);
    EXPECT_NEAR(effects.effects.begin()->second.placement.m[3].x, 250.0f, 1e-4f);

    // Down, or on an entity that is not interactive, the hit stays.
    for (bool interactive : {true, false}) {
        target->interactive = interactive;
        target->shieldUp = !interactive;
        HitInfo plain = Hit(qlr::Vector3(280.0f, 5.0f, 0.0f), &source);
        game::HitProcessing(impacts).ProcessHit(plain);
        EXPECT_EQ(plain.surface, 2);
        EXPECT_EQ(plain.position.x, 280.0f);
    }
}

TEST_F(ImpactHits, AFullPoolReusesTheOldestEffectAndTheFifthDistortionStartsNothing)
{
    // Every hit effect busy: the oldest one is taken again and reset.
    qlr::Entity* first = impacts.AcquireHitEffect(false);
    for (int i = 1; i < 32; ++i)
        impacts.AcquireHitEffect(false);
    ASSERT_EQ(impacts.FreeHitEffects().Count(), 0u);
    effects.log.clear();
    EXPECT_EQ(identity::SerialOf(impacts.AcquireHitEffect(false)), first->GetSerial());
    EXPECT_EQ(effects.log, std::vector<std::string>{"reset"});
    EXPECT_EQ(identity::SerialOf(impacts.ActiveHitEffects()[31]), first->GetSerial());
    // A standalone effect is no pool's and is not reset.
    qlr::Entity* loose = impacts.AcquireHitEffect(true);
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(impacts.ActiveHitEffects().Count(), 32u);
    loose->Delete();

    CHitDistortTemplate row;
    row.MaxTime = 2.0f;
    row.MaxSize = 3.0f;
    row.MaxRefraction = 0.5f;
    row.Sprite = "heat";
    effects.log.clear();
    std::vector<unsigned> started;
    for (int i = 0; i < 4; ++i) {
        qlr::Entity* d = impacts.StartDistortion(&row, qlr::Vector3(float(i), 0.0f, 0.0f));
        ASSERT_NE(d, nullptr);
        started.push_back(d->GetSerial());
    }
    EXPECT_EQ(effects.log.front(), "distort 2 3 0.5 heat");
    EXPECT_EQ(effects.log.size(), 8u);
    EXPECT_EQ(impacts.StartDistortion(&row, qlr::Vector3(9.0f, 0.0f, 0.0f)), nullptr);
    EXPECT_EQ(effects.log.size(), 8u) << "the fifth starts nothing";
    // The oldest moved to the end and runs on where it started.
    EXPECT_EQ(identity::SerialOf(impacts.ActiveHitDistorts()[3]), started[0]);
    EXPECT_EQ(effects.effects[started[0]].started.x, 0.0f);
    EXPECT_EQ(effects.effects[started[0]].starts, 1u);
    // Without a world's pools nothing is handed out.
    impacts.ReleaseWorldPools();
    EXPECT_EQ(impacts.AcquireHitEffect(false), nullptr);
    EXPECT_EQ(impacts.StartDistortion(&row, qlr::Vector3(0.0f, 0.0f, 0.0f)), nullptr);
}

TEST_F(ImpactHits, DecalSizesAndDepths)
{
    qlr::Entity* character = static_cast<qlr::Entity*>(context->New("Character", true, nullptr));
    ASSERT_NE(character, nullptr);
    auto* onCharacter = dynamic_cast<game::GameEntity*>(character);
    ASSERT_NE(onCharacter, nullptr);
    struct Case {
        const char* name;
        game::GameEntity* entity;
        float size, minimum, maximum;
        float wantSize;  // with the generator seeded 0 (r = 38 / 32768)
        float wantDepth;
    };
    const float r = 38.0f / 32768.0f;
    const Case cases[] = {
        {"small: depth 16 at least", target.get(), 1.0f, 4.0f, 4.0f, 4.0f, 16.0f},
        {"large: depth the size", target.get(), 2.0f, 20.0f, 20.0f, 40.0f, 40.0f},
        {"a share between the sizes", target.get(), 1.0f, 10.0f, 42.0f, 10.0f + r * 32.0f, 16.0f},
        {"on a character: 8 at most", onCharacter, 2.0f, 20.0f, 20.0f, 40.0f, 8.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetRandomSeed(0);
        const auto shape = game::HitProcessing::ShapeHitDecal(*c.entity, c.size, c.minimum, c.maximum,
                                                              qlr::Vector3(1.0f, 0.0f, 0.0f),
                                                              qlr::Vector3(-1.0f, 0.0f, 0.0f));
        EXPECT_NEAR(shape.size, c.wantSize, 1e-4f);
        EXPECT_FLOAT_EQ(shape.depth, c.wantDepth);
        // Along normalize(direction - normal), as long as the depth.
        EXPECT_NEAR(shape.projection.x, c.wantDepth, 1e-4f);
        EXPECT_NEAR(shape.projection.y, 0.0f, 1e-6f);
    }
    // A projection with direction equal to the normal has no NaN.
    const auto flat = game::HitProcessing::ShapeHitDecal(*target, 1.0f, 4.0f, 4.0f, qlr::Vector3(0.0f, 0.0f, 1.0f),
                                                         qlr::Vector3(0.0f, 0.0f, 1.0f));
    EXPECT_TRUE(std::isfinite(flat.projection.z));

    CImpactSurfaceTemplate row;
    row.DecalSize = 3.0f;
    row.DecalSizeUnit = 7.0f;
    ImpactSurfaceEntry entry;
    EXPECT_EQ(game::HitProcessing::GetDecalSize(entry, true), 0.0f);
    entry.surfaceRow = &row;
    EXPECT_EQ(game::HitProcessing::GetDecalSize(entry, true), 7.0f);
    EXPECT_EQ(game::HitProcessing::GetDecalSize(entry, false), 3.0f);
    character->Delete();
}

const char* kHitSoundDefinitions = R"(<?xml version="1.0"?>
<definitions><setdef name="impact"><sound id="default"/><sound id="metal"/><sound id="iron"/></setdef></definitions>
)";

// The hit's sounds through the impact manager's ring, with a sound system
// that records what it plays.
class ImpactHitSounds : public soundtest::SoundTest {
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        delete system;
        sounds = new impact_bench::RecordingSounds();
        system = sounds;
        sounds->SetCurrent();
        WriteData("sounds/defs.xml", kHitSoundDefinitions);
        ASSERT_TRUE(system->LoadSoundsetDefinitions("sounds/defs.xml"));
        sounds->MakeShaders({"clang", "thud"});
        WriteData("sets/hit.sset",
                  R"(<soundset def="impact"><sound id="metal" shader="clang"/><sound id="iron" shader="thud"/></soundset>)");
        set = system->GetSoundset(qlr::CStr("sets/hit.sset"));
        impacts.CreateWorldPools();
        damageRow.ValueC = 25.0f;
    }
    void TearDown() override
    {
        impacts.ReleaseWorldPools();
        if (set)
            set->Release();
        SoundTest::TearDown();
    }

    impact_bench::RecordingSounds* sounds = nullptr;
    qlr::XSoundset* set = nullptr;
    ImpactManager impacts;
    CImpactDamageTemplate damageRow;
};

TEST_F(ImpactHitSounds, EveryDepthAndEveryMachinePlaysTheSurfaceSoundAndTellsTheWeapon)
{
    ASSERT_NE(set, nullptr);
    qlr::BaseWorld::MakeCurrent(nullptr);
    BenchGame game;
    HitTarget target;
    HitTarget weapon;
    SurfaceTable table;
    ImpactSurfaceEntry entry;
    table.Set(2, entry);
    const ImpactSource source(&damageRow, nullptr);
    struct Case {
        const char* name;
        unsigned depth;
        bool client;
        bool withSet;
        std::vector<std::string> played;
        unsigned noises;
        float damage; // -1: none
    };
    const Case cases[] = {
        {"a direct hit", 0, false, true, {"thud"}, 1, 25.0f},
        {"at depth 1: the sound and the caller's damage", 1, false, true, {"thud"}, 1, 7.0f},
        {"on a client: the sound, no damage", 0, true, true, {"thud"}, 1, -1.0f},
        {"no sound set: nothing heard", 0, false, false, {}, 0, 25.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sounds->plays.clear();
        weapon.noises.clear();
        target.hurts.clear();
        game.client = c.client;
        HitInfo hit(&target, nullptr, &weapon, &source, qlr::Vector3(64.0f, 0.0f, 0.0f), qlr::Vector3(1.0f, 0.0f, 0.0f),
                    qlr::Vector3(-1.0f, 0.0f, 0.0f), 7.0f, &table, 2, c.withSet ? set : nullptr, false, false, -1);
        hit.indirectDepth = c.depth;
        game::HitProcessing(impacts).ProcessHit(hit);
        EXPECT_EQ(sounds->Shaders(), c.played);
        if (!c.played.empty()) {
            EXPECT_EQ(sounds->plays[0].at, qlr::Vector3(64.0f, 0.0f, 0.0f));
        }
        ASSERT_EQ(weapon.noises.size(), c.noises);
        if (c.noises) {
            EXPECT_EQ(weapon.noises[0], qlr::Vector3(64.0f, 0.0f, 0.0f));
        }
        if (c.damage < 0.0f) {
            EXPECT_TRUE(target.hurts.empty());
        } else {
            ASSERT_EQ(target.hurts.size(), 1u);
            EXPECT_FLOAT_EQ(target.hurts[0].first, c.damage);
        }
    }
}

TEST_F(ImpactHits, NoNumberReachesTheHealth)
{
    Entry(2, ImpactSurfaceEntry::PARTICLE);
    const ImpactSource source(&damageRow, nullptr);
    HitInfo lost = Hit(qlr::Vector3(NAN, 0.0f, 0.0f), &source);
    game::HitProcessing(impacts).ProcessHit(lost);
    EXPECT_TRUE(target->hurts.empty());
    EXPECT_TRUE(effects.log.empty());
    HitInfo deep = Hit(qlr::Vector3(200.0f, 0.0f, 0.0f), &source);
    deep.indirectDepth = 1;
    deep.damage = INFINITY;
    game::HitProcessing(impacts).ProcessHit(deep);
    EXPECT_TRUE(target->hurts.empty());
}

} // namespace
