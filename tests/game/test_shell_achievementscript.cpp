// The achievements as the scripts meet them: the natives of the class
// "VHAchievements" answered by the achievements object, and the mission
// statistics raised into the script object (kills, road kills and the
// mined resources of the classic campaign).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Shell/GameManager.h"
#include "ZeveDed/Shell/VHAchievements.h"
#include "script/qlr_scriptclass.h"
#include "scriptapi/scriptapi_fixture.h"
#include "support/bench_game.h"

namespace {

const char* const kAchievementScript =
    "class VHAchievements\n{\n"
    "    proto native int Achieve(int id);\n"
    "    proto native int IsAchieved(int id);\n"
    "    proto native int IsHidden(int id);\n"
    "    proto native string GetAchievementTitle(int id);\n"
    "    proto native string GetAchievementDesc(int id);\n}\n"
    "class Stats extends VHAchievements\n{\n"
    "    int kills;\n    int victim;\n    int killer;\n    int flag;\n    int carrier;\n"
    "    int roadKills;\n    float mined;\n"
    "    void OnEnemyKill(int v, int k, int f, int c)\n    {\n"
    "        kills = kills + 1;\n        victim = v;\n        killer = k;\n"
    "        flag = f;\n        carrier = c;\n    }\n"
    "    void OnCharacterRoadKill()\n    {\n        roadKills = roadKills + 1;\n    }\n"
    "    void OnMinedResources(float amount)\n    {\n        mined = mined + amount;\n    }\n}\n"
    "Stats stats;\nint earned;\nint again;\nint achieved;\nint hidden;\n"
    "string title;\nstring desc;\nstring none;\n"
    "void Make()\n{\n    stats = new Stats;\n}\n"
    "void Earn(int id)\n{\n    earned = stats.Achieve(id);\n    again = stats.Achieve(id);\n"
    "    achieved = stats.IsAchieved(id);\n    hidden = stats.IsHidden(id);\n"
    "    title = stats.GetAchievementTitle(id);\n    desc = stats.GetAchievementDesc(id);\n"
    "    none = stats.GetAchievementTitle(999);\n}\n"
    "int Kills()\n{\n    return stats.kills;\n}\n";

// A game whose controlled player mined what the test says.
class MiningGame : public BenchGame {
public:
    float TakeMinedResources() override
    {
        const float taken = mined;
        mined = 0.0f;
        return taken;
    }
    float mined = 0.0f;
};

class AchievementScript : public qlr_test::ScriptAPITest {
protected:
    void SetUp() override
    {
        ScriptAPITest::SetUp();
        auto* native = new qlr::Class(context, "VHAchievements", 16, nullptr);
        ASSERT_TRUE(context->AddClass(native, qlr::CF_OPEN));
        ASSERT_TRUE(Load(kAchievementScript, false)) << LogText();
        VHAchievements::LinkNatives(context);
        ASSERT_TRUE(Run("Make"));
        stats = static_cast<qlr::Instance*>(Global("stats")->value.GetPtr());
        ASSERT_NE(stats, nullptr);
        achievements.LoadDefinitions({{10, "ACH_FIRST", "#first", "#first_desc", "", 1, true, 1}},
                                     [](const AchievementDefinition&) { return true; });
        achievements.SetScriptObject(stats);
        SetAchievements(&achievements);
        SetGameManager(&manager);
    }
    void TearDown() override
    {
        SetGameManager(nullptr);
        SetAchievements(nullptr);
        ScriptAPITest::TearDown();
    }
    int Member(const char* name) { return stats->GetIVariable(name)->GetInt(); }

    VHAchievements achievements;
    CGameManager manager;
    MiningGame game;
    qlr::Instance* stats = nullptr;
};

TEST_F(AchievementScript, TheNativesAnswerForTheAchievementsObject)
{
    ASSERT_NE(context->CallFunction("Earn", 10), nullptr);
    EXPECT_EQ(IntOf("earned"), 1);
    EXPECT_EQ(IntOf("again"), 0);
    EXPECT_EQ(IntOf("achieved"), 1);
    EXPECT_EQ(IntOf("hidden"), 0);
    EXPECT_EQ(TextOf("title"), "#first");
    EXPECT_EQ(TextOf("desc"), "#first_desc");
    EXPECT_TRUE(TextOf("none") == "<null>" || TextOf("none").empty());
    EXPECT_EQ(achievements.GetPending(), std::vector<int32_t>{10});

    // Without an achievements object nothing is earned.
    SetAchievements(nullptr);
    ASSERT_NE(context->CallFunction("Earn", 10), nullptr);
    EXPECT_EQ(IntOf("earned"), 0);
    EXPECT_EQ(IntOf("achieved"), 0);
}

TEST_F(AchievementScript, KillsAndRoadKillsReachTheScriptObject)
{
    achievements.RaiseEnemyKill(2, 1, true, false);
    achievements.RaiseEnemyKill(0, 1, false, false); // no kind: not counted
    achievements.RaiseEnemyKill(3, 0, false, true);
    EXPECT_EQ(Member("kills"), 1);
    EXPECT_EQ(Member("victim"), 2);
    EXPECT_EQ(Member("killer"), 1);
    EXPECT_EQ(Member("flag"), 1);
    EXPECT_EQ(Member("carrier"), 0);
    achievements.RaiseCharacterRoadKill();
    achievements.RaiseCharacterRoadKill();
    EXPECT_EQ(Member("roadKills"), 2);
}

TEST_F(AchievementScript, MinedResourcesCountOnlyInTheClassicCampaignAndAreTakenEachFrame)
{
    game.mined = 4.0f;
    achievements.Update(0.1f);
    EXPECT_FLOAT_EQ(stats->GetIVariable("mined")->GetFloat(), 0.0f);
    EXPECT_FLOAT_EQ(game.mined, 0.0f) << "the counter starts again outside the campaign too";

    manager.Request(CGameManager::FLAG_CLASSIC);
    manager.ApplyFlagChanges();
    game.mined = 2.5f;
    achievements.Update(0.1f);
    achievements.Update(0.1f);
    EXPECT_FLOAT_EQ(stats->GetIVariable("mined")->GetFloat(), 2.5f);
}

} // namespace
