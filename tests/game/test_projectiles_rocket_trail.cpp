// What a rocket carries along its flight: the smoke trail started at launch
// that takes the rocket's place every frame and is let go to burn out at
// detonation, and the looping sounds on the rocket's own sound source:
// "flight" from launch, for a torpedo "sail" once it is in the water, each
// following the rocket and ended when it detonates.
#include <gtest/gtest.h>

#include <string>

#include "ZeveDed/Bridge/EntityClassOf.h"
#include "ZeveDed/Entities/StandIns/StandInEntities.h"
#include "ZeveDed/Impacts/ImpactEffects.h"
#include "ZeveDed/Shell/GameParts.h"
#include "impact_effects_bench.h"
#include "rocket_fixture.h"
#include "sound/qlr_xsound.h"
#include "standins/StandInImpactEffects.h"

using namespace rocket_test;

namespace {

// The Particles row of the trail and the sound set of the two rows that
// carry them.
constexpr int kTrail = 70;
constexpr int kSoundSet = 50;

// The trails: particle effect entities of the test's class.
using TrailClass = EntityClassOf<game::ParticleEffect, GameEntityClass>;
qlr::ScriptModule* g_trailModule = nullptr;
TrailClass* g_trailClass = nullptr;
qlr::Entity* MakeTrail(ImpactEntity kind)
{
    if (kind != ImpactEntity::PARTICLE_EFFECT || !g_trailModule || !g_trailClass)
        return nullptr;
    return dynamic_cast<qlr::Entity*>(g_trailModule->New(g_trailClass, true, nullptr));
}

class RocketCarries : public RocketTest {
protected:
    void SetUp() override
    {
        RocketTest::SetUp();
        if (HasFatalFailure())
            return;
        previousEffects = ImpactEffects::Get();
        ImpactEffects::Choose(&effects);
        g_trailClass = new TrailClass(context, "ParticleEffect", TrailClass::NATIVE_SIZE, nullptr);
        ASSERT_TRUE(context->AddClass(g_trailClass, 0));
        g_trailModule = context;
        savedParts = GetGameParts();
        GameParts parts = savedParts;
        parts.createImpactEntity = MakeTrail;
        SetGameParts(parts);
        sounds = new impact_bench::RecordingSounds();
        sounds->SetCurrent();
        fsfix::Write(folder.File("data/sounds/rocket.xml"),
                     "<definitions><setdef name=\"rocket\"><sound id=\"flight\"/><sound id=\"sail\"/>"
                     "</setdef></definitions>");
        ASSERT_TRUE(sounds->LoadSoundsetDefinitions("sounds/rocket.xml"));
        sounds->MakeShaders({"rocket_flight", "rocket_sail"});
        fsfix::Write(folder.File("data/sets/rocket.sset"),
                     "<soundset def=\"rocket\"><sound id=\"flight\" shader=\"rocket_flight\"/>"
                     "<sound id=\"sail\" shader=\"rocket_sail\"/></soundset>");
        // The rows again, the guided rocket and the torpedo with the trail
        // and the sound set; the sound set loads with the tables.
        impact_rows::ImpactTables rows = RocketRows();
        rows["Particles"][kTrail] = {};
        rows["SoundSet"][kSoundSet] = {};
        rows.texts["SoundSet"][kSoundSet] = {{"SetName", "sets/rocket.sset"}};
        for (int id : {GUIDED, TORPEDO}) {
            rows["Projectile"][id]["Trace"] = float(kTrail);
            rows["Projectile"][id]["SoundSet"] = float(kSoundSet);
        }
        framework.m_impactManager->Shutdown();
        store = projectile_test::StoreOf(rows, "rocket-carry-rows");
        ASSERT_EQ(store->Result, DataTemplateStore::RESULT_LOADED);
        framework.m_impactManager->Init(*store, context);
    }
    void TearDown() override
    {
        RocketTest::TearDown();
        SetGameParts(savedParts);
        g_trailModule = nullptr;
        g_trailClass = nullptr;
        ImpactEffects::Choose(previousEffects);
        delete sounds;
    }

    // The sounds playing now, on any source.
    int Playing() const
    {
        int count = 0;
        for (const qlr::XSoundList& list : sounds->scenes)
            for (const qlr::XSoundRef* ref = list.head; ref; ref = ref->next)
                ++count;
        return count;
    }
    // Where the sound system hears the sound of the handle: its source's
    // centre.
    qlr::Vector3 HeardAt(qlr::uint handle)
    {
        const qlr::XSoundRef* ref = sounds->ToSoundRef(handle);
        const qlr::XSoundSource* source = ref && ref->sound ? ref->sound->GetSource() : nullptr;
        EXPECT_NE(source, nullptr) << "the sound has the rocket's source";
        return source ? source->GetSoundCenter() : qlr::Vector3(0.0f, 0.0f, 0.0f);
    }

    gamestandins::StandInImpactEffects effects;
    ImpactEffects* previousEffects = nullptr;
    GameParts savedParts;
    impact_bench::RecordingSounds* sounds = nullptr;
};

TEST_F(RocketCarries, TheTrailStartsAtLaunchFollowsTheRocketAndBurnsOutAtDetonation)
{
    NotedRocket* rocket = Fire(GUIDED, qlr::Vector3(0.0f, 0.0f, 100.0f), qlr::Vector3(3000.0f, 0.0f, 100.0f));
    ASSERT_NE(rocket, nullptr);
    qlr::Entity* trail = rocket->GetTrail();
    ASSERT_NE(trail, nullptr) << "started at launch";
    spawned.emplace_back(trail);
    EXPECT_EQ(trail->GetParent(), static_cast<qlr::Entity*>(rocket));
    EXPECT_EQ(trail->GetEventMask() & qlr::EV_FRAME, 0u) << "the rocket drives the trail";
    const auto started = effects.effects.find(trail->GetSerial());
    ASSERT_NE(started, effects.effects.end());
    EXPECT_EQ(started->second.particle, kTrail);
    EXPECT_TRUE(started->second.playing);
    EXPECT_TRUE(started->second.repeat);

    // The rocket has no world pass to update it: its own frame brings the
    // trail along.
    for (int frame = 0; frame < 30; ++frame) {
        ASSERT_TRUE(rocket->Step(kRocketDt));
        RocketNear(trail->IGetTranslation(), rocket->IGetTranslation(), 1e-3f, "the trail at the rocket");
    }
    EXPECT_GT(rocket->IGetTranslation().x, 300.0f) << "the rocket flew on";
    EXPECT_EQ(rocket->GetTrail(), trail) << "one trail for the rocket's life";

    // Damage ends it at its next frame.
    rocket->Damage(1.0f, nullptr);
    EXPECT_FALSE(rocket->Step(kRocketDt));
    ASSERT_EQ(NotedRocket::s_impacts.size(), 1u);
    ASSERT_NE(spawned.back().Get(), nullptr) << "the trail outlives the rocket to burn out";
    EXPECT_EQ(trail->GetParent(), nullptr);
    EXPECT_FALSE(effects.effects[trail->GetSerial()].repeat) << "it emits no more";
    EXPECT_GT(trail->IGetTranslation().x, 300.0f) << "left where the rocket went";
}

TEST_F(RocketCarries, ARowWithoutATraceFliesWithoutATrail)
{
    NotedRocket* rocket = Fire(UNGUIDED, qlr::Vector3(0.0f, 0.0f, 100.0f), qlr::Vector3(3000.0f, 0.0f, 100.0f));
    ASSERT_NE(rocket, nullptr);
    EXPECT_EQ(rocket->GetTrail(), nullptr);
    EXPECT_TRUE(rocket->Step(kRocketDt));
    EXPECT_TRUE(effects.log.empty());
    EXPECT_FALSE(rocket->IsFlightSoundPlaying()) << "nor a sound without a sound set";
}

TEST_F(RocketCarries, TheFlightSoundPlaysFromLaunchFollowsTheRocketAndEndsWithIt)
{
    NotedRocket* rocket = Fire(GUIDED, qlr::Vector3(0.0f, 0.0f, 100.0f), qlr::Vector3(3000.0f, 0.0f, 100.0f));
    ASSERT_NE(rocket, nullptr);
    ASSERT_TRUE(rocket->IsFlightSoundPlaying());
    ASSERT_EQ(sounds->Shaders(), std::vector<std::string>{"rocket_flight"});
    EXPECT_EQ(sounds->plays[0].flags, 0x80000u) << "a loop";
    const qlr::uint flight = rocket->GetFlightSound();
    EXPECT_EQ(rocket->GetNumSoundRefs(), 1u) << "on the rocket's own source";
    for (int frame = 0; frame < 20; ++frame)
        ASSERT_TRUE(rocket->Step(kRocketDt));
    RocketNear(HeardAt(flight), rocket->IGetTranslation(), 1e-3f, "heard where the rocket flies");
    EXPECT_GT(HeardAt(flight).x, 200.0f);
    EXPECT_EQ(sounds->plays.size(), 1u) << "one loop for the flight";

    rocket->Damage(1.0f, nullptr);
    EXPECT_FALSE(rocket->Step(kRocketDt));
    EXPECT_EQ(sounds->endedBySource, 1);
    EXPECT_EQ(Playing(), 0) << "the detonation ended the loop";
}

TEST_F(RocketCarries, ATorpedoSwapsFlightForSailInTheWaterAndEndsSailing)
{
    // It falls as a body from 50 above the water (at 0).
    NotedRocket* torpedo = Fire(TORPEDO, qlr::Vector3(0.0f, 0.0f, 50.0f), qlr::Vector3(2000.0f, 0.0f, 0.0f), nullptr,
                                nullptr, qlr::Vector3(1.0f, 0.0f, 0.0f), qlr::Vector3(0.0f, 0.0f, -300.0f));
    ASSERT_NE(torpedo, nullptr);
    ASSERT_EQ(torpedo->GetKind(), 13);
    ASSERT_EQ(sounds->Shaders(), std::vector<std::string>{"rocket_flight"});
    ASSERT_TRUE(torpedo->Step(kRocketDt));
    EXPECT_TRUE(torpedo->IsFlightSoundPlaying()) << "still in the air";

    // At the water the flight sound stops, and the next frame starts the
    // run with its "sail".
    torpedo->SetOrigin(qlr::Vector3(10.0f, 0.0f, -1.0f));
    ASSERT_TRUE(torpedo->Step(kRocketDt));
    EXPECT_TRUE(torpedo->IsWaterEntryPending());
    EXPECT_FALSE(torpedo->IsFlightSoundPlaying());
    EXPECT_EQ(Playing(), 0);
    ASSERT_TRUE(torpedo->Step(kRocketDt));
    ASSERT_EQ(torpedo->GetKind(), 12);
    ASSERT_TRUE(torpedo->IsFlightSoundPlaying());
    EXPECT_EQ(sounds->Shaders(), (std::vector<std::string>{"rocket_flight", "rocket_sail"}));
    EXPECT_EQ(sounds->plays[1].flags, 0x80000u);
    const qlr::uint sail = torpedo->GetFlightSound();
    ASSERT_NE(torpedo->GetTrail(), nullptr) << "its trail runs with it";
    spawned.emplace_back(torpedo->GetTrail());

    // The dive, then the run on the surface.
    for (int frame = 0; frame < 200; ++frame)
        ASSERT_TRUE(torpedo->Step(kRocketDt));
    EXPECT_GT(torpedo->IGetTranslation().x, 20.0f) << "it runs";
    RocketNear(HeardAt(sail), torpedo->IGetTranslation(), 1e-3f, "heard where the torpedo runs");
    EXPECT_EQ(Playing(), 1);

    torpedo->Damage(1.0f, nullptr);
    EXPECT_FALSE(torpedo->Step(kRocketDt));
    EXPECT_EQ(Playing(), 0) << "the detonation ended the sail";
}

} // namespace
