// The lip-sync player on a face mesh with morph targets (no "m") and
// definitions made in memory: binding and the phoneme map, the weights of
// the keys covering a time with the cursors walking both ways, keys that
// end at their start or are not finite, a definition still loading, and
// advancing to the end of a line.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ZeveDed/Entities/Interactive/Units/Characters/LipsyncPlayer.h"
#include "character_fixture.h"
#include "lipsync_fixture.h"

namespace {

using game::LipsyncPlayer;
using lipsync_form::Key;
using lipsync_test::Channel;

class LipsyncTest : public character_test::CharacterTest {
protected:
    void SetUp() override
    {
        CharacterTest::SetUp();
        face = Spawn(LoadModel(Soldier({"aa", "ao", "eh", "l", "n", "r", "w", "y", "x", "blink"}), "models/face.xob"));
        ASSERT_NE(Shown(face), nullptr);
    }
    void TearDown() override
    {
        player.Reset();
        for (qlr::LipsyncDef* def : definitions)
            def->Release(true);
        CharacterTest::TearDown();
    }
    // A definition of the channels entered into the manager under the name.
    qlr::LipsyncDef* Define(const char* name, const std::vector<Channel>& channels)
    {
        qlr::LipsyncDef* def = lipsync_test::Define(Manager(), name, channels);
        definitions.push_back(def);
        return def;
    }
    float Weight(const char* morph) const
    {
        const auto* mesh = dynamic_cast<const qlr::MeshObject*>(Shown(face)->GetVObject());
        return Shown(face)->GetMorphWeight(static_cast<qlr::uint>(mesh->FindMorphDef(morph)));
    }

    qlr::Entity* face = nullptr;
    LipsyncPlayer player;
    std::vector<qlr::LipsyncDef*> definitions;
};

TEST_F(LipsyncTest, BindingMapsThePhonemesOntoTheFacesMorphTargets)
{
    EXPECT_FALSE(player.Bind(nullptr));
    EXPECT_FALSE(player.Bind(Spawn(nullptr))) << "no animated mesh";
    EXPECT_FALSE(player.Bind(Spawn(LoadModel(Soldier(), "models/plain.xob")))) << "no morph targets";
    EXPECT_FALSE(player.IsBound());
    EXPECT_FALSE(player.Play("sounds/line.anno", true, true, true)) << "nothing bound";

    ASSERT_TRUE(player.Bind(face));
    EXPECT_TRUE(player.IsBound());
    EXPECT_EQ(player.GetNumMorphs(), 10u);
    EXPECT_STREQ(player.GetMorphName(0), "aa") << "in name order";
    const int aa = player.FindMorph("aa");
    const struct {
        const char* phoneme;
        int entry;
    } cases[] = {
        {"AA", aa}, {"AH", aa}, {"ah", aa}, {"h", aa}, {"OY", player.FindMorph("ao")}, {"k", player.FindMorph("n")},
        {"m", -1},  {"f", -1},  {"p", -1},  {"blink", -1},                            {"", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(player.FindPhoneme(c.phoneme), c.entry) << c.phoneme;
    EXPECT_TRUE(player.IsMorphDriven(static_cast<unsigned>(aa)));
    EXPECT_FALSE(player.IsMorphDriven(static_cast<unsigned>(player.FindMorph("blink"))));
    EXPECT_EQ(player.FindMorph("AA"), -1) << "morph names keep their case";

    // A face with "m" gives the labials their entry.
    LipsyncPlayer labial;
    ASSERT_TRUE(labial.Bind(Spawn(LoadModel(Soldier({"m", "aa"}), "models/lips.xob"))));
    for (const char* phoneme : {"f", "v", "m", "b", "p"})
        EXPECT_EQ(labial.FindPhoneme(phoneme), labial.FindMorph("m")) << phoneme;
}

TEST_F(LipsyncTest, AMeshWithMoreMorphTargetsThanThePlayerHoldsKeepsTheFirstAndSaysSoOnce)
{
    std::vector<std::string> names;
    for (int i = 0; i < 70; ++i)
        names.push_back("m" + std::to_string(100 + i));
    ASSERT_TRUE(player.Bind(Spawn(LoadModel(Soldier(names), "models/crowd.xob"))));
    EXPECT_EQ(player.GetNumMorphs(), LipsyncPlayer::MAX_MORPHS);
    EXPECT_GE(player.FindMorph("m163"), 0);
    EXPECT_EQ(player.FindMorph("m164"), -1);
    const std::string log = LogText();
    size_t lines = 0;
    for (size_t at = log.find("morph targets"); at != std::string::npos; at = log.find("morph targets", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << log;
}

TEST_F(LipsyncTest, EvaluateWeighsTheKeysCoveringEachTime)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Define("sounds/line.anno", {
                                   {"AH", {{100, 200, 0.4f}}},
                                   {"AA", {{100, 200, 0.8f}}},
                                   {"blink", {{0, 1000, 1.0f}}},
                                   {"m", {{0, 1000, 1.0f}}},
                                   {"b", {{0, 1000, 1.0f}}},
                                   {"n", {{0, 100, 1.0f}, {300, 400, 0.6f}}},
                                   {"eh", {{500, 500, 0.9f}}},
                                   {"r", {{0, 1000, nan}}},
                                   {"y", {{0, 1000, 5.0f}}},
                               });
    ASSERT_TRUE(player.Bind(face));
    ASSERT_TRUE(player.Play("sounds/line.anno", false, true, true));
    EXPECT_TRUE(player.IsPlaying());
    EXPECT_STREQ(player.GetDefinitionName(), "sounds/line.anno");
    EXPECT_FLOAT_EQ(player.GetLength(), static_cast<float>(definitions[0]->GetTimeLength()) * 0.1f);

    // In order: the cursors walk forward, into a gap and back again.
    const struct {
        float time;
        float aa, blink, n, eh, r, y;
    } cases[] = {
        {150, 0.3f, 0.15f, 0.0f, 0.0f, 0.0f, 0.75f}, // "AH" and "AA" averaged
        {500, 0.0f, 0.5f, 0.0f, 0.9f, 0.0f, 1.0f},   // a key ending at its start; clamped
        {501, 0.0f, 0.501f, 0.0f, 0.0f, 0.0f, 1.0f}, // ... gives nothing after it
        {200, 0.6f, 0.2f, 0.0f, 0.0f, 0.0f, 1.0f},   // "n" in its gap
        {350, 0.0f, 0.35f, 0.8f, 0.0f, 0.0f, 1.0f},  // from the first key's weight to the second's
        {50, 0.0f, 0.05f, 0.5f, 0.0f, 0.0f, 0.25f},  // scrubbed back to the first key
    };
    for (const auto& c : cases) {
        player.Evaluate(c.time);
        EXPECT_NEAR(Weight("aa"), c.aa, 1e-5f) << c.time;
        EXPECT_NEAR(Weight("blink"), c.blink, 1e-5f) << c.time;
        EXPECT_NEAR(Weight("n"), c.n, 1e-5f) << c.time;
        EXPECT_NEAR(Weight("eh"), c.eh, 1e-5f) << c.time;
        EXPECT_EQ(Weight("r"), c.r) << c.time;
        EXPECT_NEAR(Weight("y"), c.y, 1e-5f) << c.time;
        EXPECT_EQ(Weight("ao"), 0.0f) << "untouched morph targets are 0";
    }
}

TEST_F(LipsyncTest, NothingChangesWhileTheDefinitionLoadsAndTheFirstEvaluationAfterRewinds)
{
    qlr::LipsyncDef* def = Define("sounds/late.anno", {{"AA", {{0, 1000, 1.0f}}}});
    auto* pending = new qlr::LoadLipsyncDefResource(def);
    def->SetPendingRequest(pending);
    ASSERT_TRUE(player.Bind(face));
    ASSERT_TRUE(player.Play("sounds/late.anno", true, false, false));
    EXPECT_EQ(player.GetLength(), 0.0f);
    Shown(face)->SetMorphState(0u, 0.25f);
    player.Evaluate(500.0f);
    player.Advance(0.1f);
    EXPECT_EQ(Weight("aa"), 0.25f) << "no change while loading";
    EXPECT_TRUE(player.IsPlaying()) << "the player waits";
    delete pending; // the load finished
    player.Evaluate(500.0f);
    EXPECT_GT(player.GetLength(), 0.0f) << "rewound";
    EXPECT_NEAR(Weight("aa"), 0.5f, 1e-5f);
}

TEST_F(LipsyncTest, ALineAdvancesToItsEndAndANewOneClearsTheMouthFirst)
{
    Define("sounds/one.anno", {{"AA", {{0, 400, 1.0f}}}, {"blink", {{0, 400, 1.0f}}}});
    Define("sounds/two.anno", {{"EH", {{0, 400, 1.0f}}}});
    ASSERT_TRUE(player.Bind(face));
    EXPECT_FALSE(player.Play("", true, true, true));
    EXPECT_FALSE(player.Play("sounds/none.anno", true, false, true)) << "no such definition";
    EXPECT_EQ(LogText().find("sounds/none.anno"), std::string::npos) << "not reported when asked not to";

    ASSERT_TRUE(player.Play("sounds/one.anno", true, true, true));
    EXPECT_TRUE(player.IsAutoAdvance());
    player.Advance(0.1f);
    player.Advance(0.1f); // evaluates 100 ms
    EXPECT_NEAR(Weight("aa"), 0.25f, 1e-5f);
    ASSERT_TRUE(player.Play("sounds/two.anno", false, true, true));
    EXPECT_EQ(Weight("aa"), 0.0f) << "the old line's mouth is cleared";
    EXPECT_FALSE(player.IsAutoAdvance());
    player.Evaluate(200.0f);
    EXPECT_NEAR(Weight("eh"), 0.5f, 1e-5f);

    int ticks = 0;
    while (player.IsPlaying() && ticks < 1000) {
        player.Advance(0.05f);
        ++ticks;
    }
    EXPECT_FALSE(player.IsPlaying()) << "stopped at the line's end";
    EXPECT_EQ(Weight("eh"), 0.0f);
    EXPECT_STREQ(player.GetDefinitionName(), "");
    EXPECT_EQ(player.GetLength(), 0.0f);

    player.Reset();
    EXPECT_FALSE(player.IsBound());
    EXPECT_EQ(player.GetNumMorphs(), 0u);
}

} // namespace
