// The framework's set-up gaps: a failed load's way back through the UI
// manager, the game mode word without case, the script event handler the
// game scripts hand over, and the framework's own string table with its
// fall-back to English.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZeveDed/Shell/Framework.h"
#include "ZeveDed/Shell/GameApplication.h"
#include "ZeveDed/Shell/GameManager.h"
#include "files/qlr_stringtable.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "bridge_fixture.h"
#include "support/recording_ui.h"

using namespace bridge_test;

namespace {

// Records what a failed load asks of it.
class RecordingUI : public RecordingUIManager {
public:
    bool IsLoadingScreenVisible() const override { return visible; }
    void SetLoadingScreenWaitForKey(bool wait) override { calls.push_back(wait ? "Wait" : "NoWait"); }
    void HideLoadingScreen() override { calls.push_back("Hide"); }
    void ShowDialog(const char* caption, const char* text, int kind, int userId) override
    {
        calls.push_back(std::string("Dialog ") + caption + "|" + text + " " + std::to_string(kind) + " " +
                        std::to_string(userId));
    }
    void SetMainMenuInGame(bool inGame) override { calls.push_back(inGame ? "InGame" : "NotInGame"); }
    void RequestGameMessage() override { calls.push_back("GameMessage"); }
    bool visible = true;
    std::vector<std::string> calls;
};

class MessageGame : public StateGame {
public:
    bool IsWorldActive() override { return active; }
    void CloseInGameMenu() override { closed = true; }
    const char* GetMessageCaption() const override { return "Load"; }
    const char* GetMessageText() const override { return "Damaged"; }
    bool active = false;
    bool closed = false;
};

TEST(ShellSetUp, FailedLoadShowsTheMessageOrReturnsToTheMenu)
{
    for (bool active : {true, false}) {
        RecordingUI ui;
        SetUIManager(&ui);
        MessageGame game;
        game.active = active;
        CGameManager manager;
        manager.SetSession(&game);
        manager.AfterLoad(false);
        if (active) {
            EXPECT_EQ(ui.calls, (std::vector<std::string>{"NoWait", "Hide", "Dialog Load|Damaged 0 -1"}));
            EXPECT_TRUE(game.closed);
            EXPECT_FALSE(manager.HasFlagChange());
        } else {
            EXPECT_EQ(ui.calls, (std::vector<std::string>{"NoWait", "Hide", "NotInGame", "GameMessage"}));
            EXPECT_FALSE(game.closed);
            EXPECT_TRUE(manager.HasFlagChange()); // the main menu is requested
        }
        SetUIManager(nullptr);
    }
}

TEST(ShellSetUp, GameModeIgnoresCase)
{
    TestApplication application;
    SetGameApplication(&application);
    EXPECT_TRUE(IsGameMode("FULL"));
    EXPECT_TRUE(IsGameMode("full"));
    EXPECT_FALSE(IsGameMode("beta"));
    EXPECT_FALSE(IsGameMode(nullptr));
    SetGameApplication(nullptr);
    EXPECT_FALSE(IsGameMode("full"));
}

TEST(ShellSetUp, ScriptEventHandlerGoesToTheUIManager)
{
    RecordingUIManager ui;
    int token = 0x4A; // the handler, only kept, never used: told by what it holds
    qlr::Instance* handler = reinterpret_cast<qlr::Instance*>(&token);
    EXPECT_EQ(SetUIEventHandler(handler), 1);
    SetUIManager(&ui);
    EXPECT_EQ(SetUIEventHandler(handler), 1);
    ASSERT_NE(ui.GetScriptEventHandler(), nullptr);
    EXPECT_EQ(*reinterpret_cast<const int*>(ui.GetScriptEventHandler()), 0x4A);
    SetUIManager(nullptr);
}

class Strings : public BridgeTest {};

TEST_F(Strings, MissingLanguageFallsBackToEnglish)
{
    fsfix::Write(folder.File("data/scripts/strings_English.xml"), ReadDataRoot("scripts/strings_English.xml"));
    Framework framework{nullptr};
    ASSERT_NE(framework.GetStringTable(), nullptr);
    EXPECT_TRUE(framework.LoadLanguage("English"));
    EXPECT_NE(framework.GetStringTable()->FindString("Menu_Start"), -1);
    EXPECT_FALSE(framework.LoadLanguage("German"));
    bool logged = false;
    for (const std::string& line : Logged(4))
        logged = logged || line == "Cannot load localized file scripts/strings_German.xml, using default one (English)";
    EXPECT_TRUE(logged);
    EXPECT_NE(framework.GetStringTable()->FindString("Menu_Start"), -1);
}

TEST_F(Strings, TheWidgetsShowTheLoadedLanguage)
{
    fsfix::Write(folder.File("data/scripts/strings_English.xml"), ReadDataRoot("scripts/strings_English.xml"));
    qlr::WidgetManager* widgets = qlr::CreateWidgetManager(nullptr, 1280, 720);
    ASSERT_NE(widgets, nullptr);
    {
        Framework framework{nullptr};
        EXPECT_TRUE(framework.LoadLanguage("English"));
        // The widgets use the framework's table: the same keys at the same places.
        ASSERT_NE(widgets->GetStringTable(), nullptr);
        ASSERT_NE(framework.GetStringTable(), nullptr);
        EXPECT_NE(widgets->GetStringTable()->FindString("Menu_Start"), -1);
        EXPECT_EQ(widgets->GetStringTable()->FindString("Menu_Start"),
                  framework.GetStringTable()->FindString("Menu_Start"));
        qlr::WString text;
        widgets->TranslateString(text, "#Menu_Start", nullptr);
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(text.cstr()), text.Length()), u"Start game");
    }
    // The framework takes its table back as it goes.
    EXPECT_EQ(widgets->GetStringTable(), nullptr);
    delete widgets;
}

} // namespace
