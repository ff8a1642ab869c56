// The scripts' free natives of the application shell and the designer
// methods of the game object, called from a script as the game's scripts
// call them.
#include <gtest/gtest.h>

#include "ZeveDed/Shell/AIManager.h"
#include "ZeveDed/Shell/CreditsScreen.h"
#include "ZeveDed/Shell/ShellNatives.h"
#include "ZeveDed/Shell/SplashScreens.h"
#include "bridge_fixture.h"
#include "ZeveDed/AI/GameAIManager.h"
#include "support/instance_identity.h"

using namespace bridge_test;

namespace {

const char* const kShellNativesScript = R"(
proto native CGame GetGame();
proto native void BeginProfile(string name);
proto native void EndProfile(string name);
proto native void AddSplashScreen(string layout, float holdTime, float fadeInTime, float fadeOutTime, int skippable);
proto native void AddSplashVideo(string video, string cutscene, float holdTime, float fadeInTime, float fadeOutTime, int skippable);
proto native void AddCreditsTextLine(string text, int font, int colour);
proto native void AddCreditsImageLine(string image, int width, int height);
proto native void AddCreditsSpaceLine(int height);
proto native int TestFunc(int first, int second);

string tested;
int testCalls;
int testResult;
CGame found;
int m0;
int m1;
int m2;
int m3;
int m4;
int m5;

int AITestFunc(string name)
{
    tested = name;
    testCalls = testCalls + 1;
    return 1;
}
void AddSplashes()
{
    BeginProfile("splashes");
    AddSplashScreen("gui/layouts/logo.layout", 300, 50, 25, 1);
    AddSplashVideo("videos/intro.wmv", "", 0, 0, 0, 0);
    AddSplashVideo("videos/outro.wmv", "cutscenes/outro.cut", 100, 10, 20, 1);
    EndProfile("splashes");
}
void AddCredits()
{
    AddCreditsTextLine("Crew", 0, -1);
    AddCreditsImageLine("gui/logo.tga", 64, 32);
    AddCreditsSpaceLine(40);
    AddCreditsSpaceLine(8);
}
void RunTest()
{
    testResult = TestFunc(1, 2);
}
void FindGame()
{
    found = GetGame();
}
void UseDesigner(CGame g)
{
    m0 = g.CreateCampaignMenu();
    m1 = g.AddDesignerMenu("Islands", "OnIslands");
    m2 = g.AddDesignerCheat("Money", "OnMoney");
    m3 = g.IsDesignerCheat("Money");
    m4 = g.CreateCampaignMenu();
    m5 = g.AddDesignerMenu("Units", "OnUnits");
    g.SetSpawnLayer(3);
}
void DropMenu(CGame g)
{
    g.RemoveCampaignMenu();
}
)";

// The application with splash entries the scripts add to.
class SplashApplication : public TestApplication {
public:
    SplashScreens* GetSplashScreens() override { return &splashes; }
    SplashScreens splashes{nullptr};
};

class ShellNatives : public BridgeTest {
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        ASSERT_TRUE(LoadAndBind(kShellNativesScript)) << LogText();
        SetGameApplication(&application);
    }
    void TearDown() override
    {
        SetAIManager(nullptr);
        SetGameApplication(nullptr);
        BridgeTest::TearDown();
    }
    int Menu(int index) const { return context->GetVariable(("m" + std::to_string(index)).c_str())->value.i; }

    SplashApplication application;
};

} // namespace

TEST_F(ShellNatives, SplashEntriesKeepTheScriptsOrderAndTimes)
{
    ASSERT_NE(context->CallFunction("AddSplashes"), nullptr) << LogText();
    const std::vector<SplashEntry>& entries = application.splashes.GetEntries();
    ASSERT_EQ(entries.size(), 3u);
    struct Row {
        const char* name;
        const char* cutscene;
        float hold, fadeIn, fadeOut;
        bool skippable, video;
    };
    // A video without its own cutscene plays through the empty one.
    const Row rows[] = {{"gui/layouts/logo.layout", "", 300.0f, 50.0f, 25.0f, true, false},
                        {"videos/intro.wmv", "cutscenes/empty.cut", 0.0f, 0.0f, 0.0f, false, true},
                        {"videos/outro.wmv", "cutscenes/outro.cut", 100.0f, 10.0f, 20.0f, true, true}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(entries[i].name, rows[i].name);
        EXPECT_EQ(entries[i].cutscene, rows[i].cutscene);
        EXPECT_FLOAT_EQ(entries[i].holdTime, rows[i].hold);
        EXPECT_FLOAT_EQ(entries[i].fadeInTime, rows[i].fadeIn);
        EXPECT_FLOAT_EQ(entries[i].fadeOutTime, rows[i].fadeOut);
        EXPECT_EQ(entries[i].skippable, rows[i].skippable);
        EXPECT_EQ(entries[i].isVideo, rows[i].video);
    }
    // Without an application the entries have nowhere to go.
    SetGameApplication(nullptr);
    ASSERT_NE(context->CallFunction("AddSplashes"), nullptr) << LogText();
    EXPECT_EQ(application.splashes.GetCount(), 3u);
}

TEST_F(ShellNatives, CreditLinesGoToTheCreditsScreenThatExists)
{
    // No credits screen: the lines are dropped.
    ASSERT_EQ(GetCreditsScreen(), nullptr);
    ASSERT_NE(context->CallFunction("AddCredits"), nullptr) << LogText();
    {
        // Without a widget manager the screen has no fonts: a text line is
        // not added, the space lines add their height.
        CreditsScreen credits(nullptr, nullptr);
        // The lines added reach this screen (its height below).
        ASSERT_NE(GetCreditsScreen(), nullptr);
        ASSERT_NE(context->CallFunction("AddCredits"), nullptr) << LogText();
        EXPECT_EQ(credits.GetTotalHeight(), 48 + 32);
        EXPECT_EQ(credits.GetLines().size(), 1u);
    }
    EXPECT_EQ(GetCreditsScreen(), nullptr);
}

TEST_F(ShellNatives, TestFuncOffersTheFirstTestNameToTheScript)
{
    game::GameAIManager ai;
    SetAIManager(&ai);
    ASSERT_NE(context->CallFunction("RunTest"), nullptr) << LogText();
    EXPECT_EQ(context->GetVariable("testCalls")->value.i, 0);
    ai.AddTestName("patrol");
    ai.AddTestName("ambush");
    context->GetVariable("testResult")->value.i = 7;
    ASSERT_NE(context->CallFunction("RunTest"), nullptr) << LogText();
    EXPECT_EQ(context->GetVariable("testCalls")->value.i, 1);
    EXPECT_EQ(TextOf("tested"), "patrol");
    EXPECT_EQ(context->GetVariable("testResult")->value.i, 0);
}

TEST_F(ShellNatives, GetGameAnswersTheSessionObject)
{
    ASSERT_NE(context->CallFunction("FindGame"), nullptr) << LogText();
    EXPECT_EQ(context->GetVariable("found")->value.p, nullptr);
    auto* game = New<CGame>("CGame");
    ASSERT_NE(game, nullptr);
    SetGame(game);
    ASSERT_NE(context->CallFunction("FindGame"), nullptr) << LogText();
    ASSERT_NE(identity::InstanceSerialOf(game), 0u);
    EXPECT_EQ(identity::InstanceSerialOf(static_cast<qlr::Instance*>(context->GetVariable("found")->value.p)),
              identity::InstanceSerialOf(game));
    SetGame(nullptr);
    context->GetVariable("found")->value.p = nullptr;
    game->Delete();
}

TEST_F(ShellNatives, DesignerMenusCountFrom280AndCheatsNeverHold)
{
    auto* game = New<CGame>("CGame");
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->GetCampaignMenuId(), -1);
    ASSERT_NE(context->CallFunction("UseDesigner", static_cast<qlr::Instance*>(game)), nullptr) << LogText();
    // The campaign menu answers its identifier + 1; each designer entry
    // takes the next identifier; a second campaign menu replaces the first
    // with the identifier the counter has reached.
    const int expected[] = {281, 280, 281, 0, 283, 282};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Menu(i), expected[i]) << i;
    EXPECT_EQ(game->GetCampaignMenuId(), 282);
    EXPECT_EQ(game->GetDesignerCounter(), 3);
    EXPECT_EQ(game->GetSpawnLayer(), 3);
    ASSERT_NE(context->CallFunction("DropMenu", static_cast<qlr::Instance*>(game)), nullptr) << LogText();
    EXPECT_EQ(game->GetCampaignMenuId(), -1);
    game->Delete();
}
