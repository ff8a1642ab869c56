// Impact sounds: the ring of 32 sources (the cursor moves on only after a
// sound started), the far sound by the "distance" of its element against
// the controlled entity, no fall-back to the "default" sound, an entity's
// near or far sound at its range, and sources that end their sounds when
// the world's pools go.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ZeveDed/Entities/GameEntity.h"
#include "ZeveDed/Entities/Impacts/PerishEffects.h"
#include "ZeveDed/Impacts/ImpactManager.h"
#include "impact_effects_bench.h"
#include "world/qlr_baseworld.h"

namespace {

using impact_bench::Listener;
using impact_bench::RecordingSounds;

const char* kDefinitions = R"(<?xml version="1.0"?>
<definitions>
  <setdef name="impact">
    <sound id="default"/><sound id="metal"/><sound id="iron"/><sound id="far"/>
    <sound id="death"/><sound id="deathfar"/><sound id="expire"/>
  </setdef>
</definitions>
)";

class ImpactSounds : public soundtest::SoundTest {
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        delete system;
        sounds = new RecordingSounds();
        system = sounds;
        sounds->SetCurrent();
        WriteData("sounds/defs.xml", kDefinitions);
        ASSERT_TRUE(system->LoadSoundsetDefinitions("sounds/defs.xml"));
        sounds->MakeShaders({"thud", "clang", "boom_far", "bang", "bang_far"});
        impacts.SetView(&listener);
    }
    void TearDown() override
    {
        // The sources end what still plays from them as they go.
        impacts.ReleaseWorldPools();
        for (qlr::XSoundset* set : sets)
            set->Release();
        SoundTest::TearDown();
    }
    // A set of the "impact" definition with these "sound" elements.
    qlr::XSoundset* Set(const std::string& name, const std::string& sounds)
    {
        WriteData("sets/" + name + ".sset", "<soundset def=\"impact\">" + sounds + "</soundset>");
        qlr::XSoundset* set = system->GetSoundset(qlr::CStr(("sets/" + name + ".sset").c_str()));
        if (set)
            sets.push_back(set);
        return set;
    }
    void ListenAt(float x)
    {
        listener.controlled = true;
        listener.position = qlr::Vector3(x, 0.0f, 0.0f);
    }

    RecordingSounds* sounds = nullptr;
    Listener listener;
    ImpactManager impacts;
    std::vector<qlr::XSoundset*> sets;
};

TEST_F(ImpactSounds, TheFarSoundPlaysOutOfItsRangeAndNoKindFallsBackToDefault)
{
    qlr::XSoundset* ranged = Set("ranged", R"(<sound id="far" shader="boom_far"><range distance="10"/></sound>
        <sound id="metal" shader="clang"/><sound id="default" shader="thud"/>)");
    qlr::XSoundset* bare = Set("bare", R"(<sound id="far" shader="boom_far"/><sound id="metal" shader="clang"/>)");
    qlr::XSoundset* noDistance =
        Set("nodistance", R"(<sound id="far" shader="boom_far"><range/></sound><sound id="metal" shader="clang"/>)");
    qlr::XSoundset* nearOnly = Set("near", R"(<sound id="metal" shader="clang"/>)");
    ASSERT_TRUE(ranged && bare && noDistance && nearOnly);
    impacts.CreateWorldPools();
    const float none = std::numeric_limits<float>::quiet_NaN(); // no controlled entity
    struct Case {
        const char* what;
        qlr::XSoundset* set;
        float listener;
        int kind;
        std::vector<std::string> played;
    };
    const Case cases[] = {
        // "distance" 10 metres: 320 units.
        {"beyond the range", ranged, 400.0f, 1, {"boom_far"}},
        {"inside the range", ranged, 300.0f, 1, {"clang"}},
        {"at the range", ranged, 320.0f, 1, {"boom_far"}},
        {"no controlled entity", ranged, none, 1, {"boom_far"}},
        {"a kind the set lacks, near", ranged, 0.0f, 2, {}},
        {"default itself", ranged, 0.0f, 0, {"thud"}},
        {"a kind outside the table", ranged, 0.0f, 18, {}},
        {"a negative kind", ranged, 0.0f, -1, {}},
        // A far sound without an element has no limit; one without
        // "distance" has none to be inside of.
        {"far without an element", bare, 1.0e6f, 1, {"clang"}},
        {"far without a distance", noDistance, 0.0f, 1, {"boom_far"}},
        {"no far sound, far away", nearOnly, 1.0e6f, 1, {"clang"}},
        {"no far sound and no kind sound", nearOnly, 0.0f, 0, {}},
    };
    for (const Case& c : cases) {
        sounds->plays.clear();
        listener.controlled = !std::isnan(c.listener);
        listener.position = qlr::Vector3(c.listener, 0.0f, 0.0f);
        impacts.PlayImpactSound(c.set, c.kind, qlr::Vector3(0.0f, 0.0f, 0.0f), 1.0f);
        EXPECT_EQ(sounds->Shaders(), c.played) << c.what;
    }
    sounds->plays.clear();
    impacts.PlayImpactSound(nullptr, 1, qlr::Vector3(0.0f, 0.0f, 0.0f), 1.0f);
    EXPECT_FALSE(impacts.PlayNamedSound(nearOnly, "iron", qlr::Vector3(0.0f, 0.0f, 0.0f)));
    EXPECT_FALSE(impacts.PlayNamedSound(nearOnly, nullptr, qlr::Vector3(0.0f, 0.0f, 0.0f)));
    EXPECT_TRUE(sounds->plays.empty());
}

TEST_F(ImpactSounds, TheRingMovesOnOnlyAfterASoundStarted)
{
    qlr::XSoundset* set = Set("ring", R"(<sound id="metal" shader="clang"/>)");
    ASSERT_TRUE(set);
    // Without sources (no world filled them) nothing plays.
    impacts.PlayNamedSound(set, "metal", qlr::Vector3(1.0f, 0.0f, 0.0f));
    EXPECT_TRUE(sounds->plays.empty());

    impacts.CreateWorldPools();
    ASSERT_EQ(impacts.GetSoundCount(), 32u);
    auto at = [](int i) { return qlr::Vector3(float(i), 10.0f, 0.0f); };
    impacts.PlayNamedSound(set, "metal", at(0));
    ASSERT_EQ(impacts.GetSoundCursor(), 1u);
    // Refused plays, whichever invalid handle they answer, leave the
    // cursor; the next sound starts on the same source.
    for (qlr::uint refusal : {qlr::SOUND_NOT_PLAYING, qlr::SOUND_NO_SHADER}) {
        sounds->refusal = refusal;
        sounds->refusals = 1;
        EXPECT_FALSE(impacts.PlayNamedSound(set, "metal", at(100))) << refusal;
        EXPECT_EQ(impacts.GetSoundCursor(), 1u) << refusal;
    }
    EXPECT_TRUE(impacts.PlayNamedSound(set, "metal", at(1)));
    EXPECT_EQ(impacts.GetSoundCursor(), 2u);
    EXPECT_EQ(impacts.GetSound(1)->GetSoundCenter(), at(1));
    for (int i = 2; i < 32; ++i)
        impacts.PlayNamedSound(set, "metal", at(i));
    EXPECT_EQ(impacts.GetSoundCursor(), 0u) << "the cursor wraps at the sources' count";
    // The 33rd sound starts on the first source, which moves to it.
    impacts.PlayNamedSound(set, "metal", at(32));
    EXPECT_EQ(impacts.GetSoundCursor(), 1u);
    EXPECT_EQ(impacts.GetSound(0)->GetSoundCenter(), at(32));
    EXPECT_EQ(impacts.GetSound(2)->GetSoundCenter(), at(2));
    ASSERT_EQ(sounds->plays.size(), 35u);
    for (const impact_bench::Played& p : sounds->plays)
        EXPECT_EQ(p.flags, 0x190000u);
    EXPECT_EQ(sounds->plays.back().at, at(32)) << "the source stands at the sound's point as it starts";
}

TEST_F(ImpactSounds, AVolumeBelowOneIsSetOnTheSound)
{
    qlr::XSoundset* set = Set("volume", R"(<sound id="metal" shader="clang"/>)");
    ASSERT_TRUE(set);
    impacts.CreateWorldPools();
    impacts.PlayImpactSound(set, 1, qlr::Vector3(0.0f, 0.0f, 0.0f), 1.0f);
    impacts.PlayImpactSound(set, 1, qlr::Vector3(0.0f, 0.0f, 0.0f), 0.25f);
    sounds->refusals = 1;
    impacts.PlayImpactSound(set, 1, qlr::Vector3(0.0f, 0.0f, 0.0f), 0.5f);
    EXPECT_EQ(sounds->volumes, std::vector<float>{0.25f}) << "none for full volume nor for a refused play";
    EXPECT_EQ(sounds->plays.size(), 3u);
}

// A game entity made in code with a sound set, outside any world.
class SoundingEntity : public game::GameEntity {
public:
    SoundingEntity() : GameEntity(nullptr, nullptr) {}
    void* GetSoundSet() override { return set; }
    qlr::XSoundset* set = nullptr;
};

TEST_F(ImpactSounds, AnEntitysNearSoundWithinItsRangeAndTheFarOneFromItOn)
{
    qlr::XSoundset* set = Set("entity", R"(<sound id="death" shader="bang"><range distance="10"/></sound>
        <sound id="deathfar" shader="bang_far"/><sound id="expire" shader="thud"/>)");
    ASSERT_TRUE(set);
    impacts.CreateWorldPools();
    qlr::BaseWorld::MakeCurrent(nullptr);
    SoundingEntity entity;
    entity.set = set;
    entity.SetOrigin(qlr::Vector3(1000.0f, 0.0f, 0.0f));
    const float none = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        const char* nearName;
        const char* farName;
        float listener; // x of the controlled entity
        std::vector<std::string> played;
    };
    const Case cases[] = {
        {"exactly at the range", "death", "deathfar", 1320.0f, {"bang_far"}},
        {"just inside", "death", "deathfar", 1319.0f, {"bang"}},
        {"on the other side, beyond", "death", "deathfar", 600.0f, {"bang_far"}},
        {"no far name", "death", nullptr, 5000.0f, {"bang"}},
        // A near sound without an element has no range to leave.
        {"near without an element", "expire", "deathfar", 9000.0f, {"thud"}},
        {"no controlled entity", "death", "deathfar", none, {}},
    };
    for (const Case& c : cases) {
        sounds->plays.clear();
        listener.controlled = !std::isnan(c.listener);
        listener.position = qlr::Vector3(c.listener, 0.0f, 0.0f);
        const char* name = game::PerishEffects::PlayEntitySound(&entity, c.nearName, c.farName, &impacts);
        EXPECT_EQ(sounds->Shaders(), c.played) << c.what;
        // The name of the sound that started, for the death's log line.
        EXPECT_EQ(name != nullptr, !c.played.empty()) << c.what;
        if (!c.played.empty()) {
            EXPECT_EQ(sounds->plays[0].at, entity.GetOrigin()) << c.what;
        }
    }
    // Without a sound set nothing plays.
    sounds->plays.clear();
    ListenAt(1000.0f);
    entity.set = nullptr;
    game::PerishEffects::PlayEntitySound(&entity, "death", "deathfar", &impacts);
    EXPECT_TRUE(sounds->plays.empty());
}

TEST_F(ImpactSounds, SourcesEndTheirSoundsWhenThePoolsGo)
{
    qlr::XSoundset* set = Set("ending", R"(<sound id="metal" shader="clang"/>)");
    ASSERT_TRUE(set);
    impacts.CreateWorldPools();
    for (int i = 0; i < 3; ++i)
        impacts.PlayNamedSound(set, "metal", qlr::Vector3(0.0f, 0.0f, 0.0f));
    ASSERT_EQ(impacts.GetSound(0)->GetNumSoundRefs(), 1u);
    impacts.ReleaseWorldPools();
    EXPECT_EQ(sounds->endedBySource, 3) << "no sound is left referring to a source that went";
    for (const qlr::XSoundList& scene : sounds->scenes)
        EXPECT_EQ(scene.head, nullptr);
}

} // namespace
