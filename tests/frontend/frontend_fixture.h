// The front end under test: a data folder of small layouts, a widget
// manager with the built widget kinds, an input the test sets, a game, a
// save manager and a game manager the menus ask, and the UI manager over
// them, published for the run of each test.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "ZeveDed/FrontEnd/UIInput.h"
#include "ZeveDed/FrontEnd/UIManagerImpl.h"
#include "ZeveDed/Interface/PointerCursor.h"
#include "ZeveDed/Shell/Framework.h"
#include "ZeveDed/Shell/GameManager.h"
#include "ZeveDed/Shell/GameParts.h"
#include "ZeveDed/Shell/SaveManager.h"
#include "core/qlr_timer.h"
#include "files/qlr_filesystem.h"
#include "files/qlr_ifilesystem.h"
#include "standins/GameStandIns.h"
#include "support/bench_game.h"
#include "ZeveDed/FrontEnd/MenuScreen.h"
#include "support/fs_fixture.h"
#include "support/identity.h"
#include "support/temp_folder.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_registeruiwidgets.h"
#include "widgets/qlr_widget.h"
#include "widgets/qlr_widgetevent.h"

namespace fronttest {

class FakeInput : public UIInput {
public:
    bool KeyState(unsigned key, bool clear) override
    {
        const bool down = keys[key];
        reads.push_back(std::to_string(key) + (clear ? "c" : ""));
        return down;
    }
    unsigned GetMouseButton(unsigned button) override { return button < 3 ? mouse[button] : 0; }
    bool GetCursorPosition(int* x, int* y) override
    {
        ++cursorReads;
        *x = cursorX;
        *y = cursorY;
        return true;
    }
    void SetCursorPosition(int x, int y) override
    {
        cursorX = x;
        cursorY = y;
    }
    void CaptureCursor(bool capture) override { captures.push_back(capture); }
    float GetWheel() override { return 0.0f; }
    bool IsJoystickConnected(unsigned) override { return joystick; }
    int GetPreferredJoystick() override { return joystick ? 0 : -1; }
    bool GetPOV(int, int* value) override
    {
        *value = pov;
        return true;
    }
    void SetPlayerMask(int mask) override { playerMask = mask; }
    void GetStick(float* x, float* y) override
    {
        *x = stickX;
        *y = stickY;
    }
    bool IsButtonPressed(int button) override { return button == 1 ? buttonA : buttonB; }
    void MarkButtonConsumed(int) override {}

    std::map<unsigned, bool> keys;
    std::vector<std::string> reads;
    unsigned mouse[3] = {};
    int cursorX = 0, cursorY = 0;
    int cursorReads = 0;
    // Each time the pointer was held (true) or let go (false).
    std::vector<bool> captures;
    bool joystick = false;
    int pov = -1;
    int playerMask = 0;
    float stickX = 0.0f, stickY = 0.0f;
    bool buttonA = false, buttonB = false;
};

class FrontGame : public BenchGame {
public:
    bool PrefersController() const override { return controller; }
    bool IsSessionOver() const override { return over; }
    void EndSessionOver() override { over = false; }
    const char* GetSessionOverText() const override { return "#game_over_lost"; }
    bool CanSkipCurrentCutscene() const override { return canSkip; }
    bool CanSaveNow() const override { return canSave; }
    bool HasActionWorld() override { return actionWorld; }
    void ToggleInGameMenu() override { calls.push_back("ToggleInGameMenu"); }
    void CloseInGameMenu() override { calls.push_back("CloseInGameMenu"); }
    bool HostGame(const char* world) override
    {
        calls.push_back(std::string("HostGame ") + world);
        return true;
    }
    bool JoinGame() override
    {
        calls.push_back("JoinGame");
        return true;
    }
    bool IsJoinPending() const override { return join; }
    bool IsWorldActive() override { return worldActive; }
    const char* GetMessageCaption() const override { return caption.c_str(); }
    const char* GetMessageText() const override { return text.c_str(); }

    bool worldActive = false, controller = false, over = false, canSkip = false, canSave = false, actionWorld = false, join = false;
    std::string caption, text;
    std::vector<std::string> calls;
};

class FakeSaves : public SaveManager {
public:
    void MarkListDirty() override {}
    bool HasSaves() const override { return saves; }
    int GetLatestSaveId() const override { return latest; }
    bool LoadLatestSave() override
    {
        ++loads;
        return true;
    }
    void DeleteAllSaves() override { ++deletes; }
    bool SaveMain() override
    {
        ++mainSaves;
        return true;
    }
    int mainSaves = 0;
    bool saves = false;
    int latest = -1;
    int loads = 0, deletes = 0;
};

inline std::string Prop(const char* name, const char* value)
{
    return std::string("<property name=\"") + name + "\" value=\"" + value + "\"/>";
}

inline std::string Widget(const char* cls, const char* name, const std::string& body = "")
{
    return std::string("<widget class=\"") + cls + "\" name=\"" + name + "\">" + body + "</widget>";
}

struct FrontEnd : ::testing::Test {
    TempFolder root;
    qlr::FileSystem* fs = nullptr;
    qlr::IWidgetManager* widgets = nullptr;
    FakeInput input;
    FrontGame game;
    FakeSaves saves;
    CGameManager* manager = nullptr;
    frontend::UIManagerImpl* ui = nullptr;
    GameParts savedParts;

    void SetUp() override
    {
        // The pointer cursor, screen fader, advisor panel and screens
        // the game's set-up chooses.
        savedParts = GetGameParts();
        GameParts parts = savedParts;
        parts.createPointerController = []() -> PointerController* { return new PointerCursor(); };
        parts.createScreenFader = gamestandins::MakeScreenFader;
        parts.createStrategicAdvisorPanel = gamestandins::MakeStrategicAdvisorPanel;
        parts.createScreen = gamestandins::MakeScreen;
        SetGameParts(parts);
        qlr::Timer::Init();
        fs = qlr::CreateFileSystem((root / "profile").c_str(), false);
        ASSERT_TRUE(fs);
        std::filesystem::create_directories(root / "data");
        ASSERT_TRUE(static_cast<qlr::IFileSystem*>(fs)->Add((root / "data").c_str(), 0, "data", 0));
        WriteLayout("dialog", Widget("WindowWidget", "Dialog",
                                     Prop("size", "520 200") + Widget("TextWidget", "Caption") +
                                         Widget("MultilineTextWidget", "Text") +
                                         Widget("ButtonWidget", "bYes", Prop("position", "0 150")) +
                                         Widget("ButtonWidget", "bNo", Prop("position", "0 150")) +
                                         Widget("ButtonWidget", "bOK", Prop("position", "0 150")) +
                                         Widget("ButtonWidget", "bCancel", Prop("position", "0 150"))));
        widgets = new qlr::IWidgetManager(nullptr, 1280, 720);
        qlr::RegisterUIWidgets(widgets);
        manager = new CGameManager();
        SetGameManager(manager);
        SetSaveManager(&saves);
        ui = new frontend::UIManagerImpl();
        SetUIManager(ui);
        ui->Init(widgets, &input);
    }
    void TearDown() override
    {
        SetUIManager(nullptr);
        delete ui;
        SetSaveManager(nullptr);
        SetGameManager(nullptr);
        delete manager;
        delete widgets;
        delete fs;
        SetGameParts(savedParts);
    }
    void WriteLayout(const std::string& name, const std::string& body)
    {
        fsfix::Write(root / ("data/gui/layouts/" + name + ".layout"),
                     "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<layout>" + body + "</layout>\n");
    }
    qlr::Widget* FindIn(qlr::Widget* root, const char* name)
    {
        return root ? root->FindAnyWidget(qlr::CStr(name)) : nullptr;
    }
    // A click of the button on the widget, through its handler.
    static bool Click(qlr::WidgetEventHandler* handler, qlr::Widget* widget, int button = 0)
    {
        return handler->OnEvent(qlr::WidgetEventClick(widget, 0, 0, button));
    }
};

// Records the modal results it receives as "user:answer".
class Requester : public qlr::WidgetEventHandler {
public:
    bool OnModalResult(const qlr::WidgetEventModalResult& event) override
    {
        answers.push_back(std::to_string(static_cast<int>(event.m_Words[0])) + ":" +
                          std::to_string(static_cast<int>(event.m_Words[1])));
        return true;
    }
    std::vector<std::string> answers;
    std::string name; // which requester a dialog holds
};

// Which screen a test sees, told by the serial of its root widget; 0 for none.
inline unsigned ScreenSerial(const MenuScreen* screen)
{
    return screen ? identity::SerialOf(screen->GetRoot()) : 0u;
}

} // namespace fronttest
