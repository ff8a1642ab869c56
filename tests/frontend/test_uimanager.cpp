#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "support/identity.h"
#include "ZeveDed/FrontEnd/HostInfoScreen.h"
#include "ZeveDed/FrontEnd/InputActionTagHandler.h"
#include "ZeveDed/FrontEnd/MainMenu.h"
#include "ZeveDed/FrontEnd/ModalDialog.h"
#include "ZeveDed/Interface/PointerCursorHost.h"
#include "ZeveDed/HUD/RadialMenu.h"
#include "ZeveDed/HUD/ScoreTable.h"
#include "ZeveDed/Shell/HudPanels.h"
#include "ZeveDed/Shell/GameApplication.h"
#include "ZeveDed/Shell/LoadingScreen.h"
#include "ZeveDed/Shell/ScreenHandler.h"
#include "ZeveDed/Shell/GameSession.h"
#include "ZeveDed/Shell/TimeWarpController.h"
#include "frontend_fixture.h"
#include "standins/GameStandIns.h"
#include "support/bench_game.h"
#include "support/scripted_input.h"
#include "widgets/qlr_buttonwidget.h"
#include "files/qlr_stringtable.h"
#include "widgets/qlr_textwidget.h"

namespace fronttest {

// The version text shows the table's title before the build number.
TEST_F(FrontEnd, TheVersionTextShowsTheTitleAndTheBuildNumber)
{
    qlr::StringTable* strings = qlr::CreateStringTable(false);
    ASSERT_NE(strings, nullptr);
    const int container = strings->AddContainer("root", -1);
    const std::u16string title = u"Version";
    ASSERT_GE(strings->AddString(container, "system_version_title", reinterpret_cast<const qlr::wchar*>(title.c_str()),
                                 nullptr),
              0);
    {
        qlr::IWidgetManager shown(strings, 1280, 720);
        qlr::RegisterUIWidgets(&shown);
        auto* text = qlr::TextWidget::SafeCast(
            shown.CreateWidget(qlr::WIDGETTYPE_TEXTWIDGET, nullptr, qlr::Rect2D{0.0f, 0.0f, 200.0f, 20.0f}, 0, 0, 0));
        ASSERT_NE(text, nullptr);
        ui->SetVersionText(text);
        const qlr::WString& value = text->GetText();
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(value.cstr()), value.Length()), u"Version 1.5.0026");
        EXPECT_TRUE(text->IsVisible());
    }
    strings->Release();
}

namespace {

// A game whose time warp counts the times its texts are written again.
class WarpTextsGame : public IdleGame {
public:
    struct Warp : TimeWarpController {
        float GetFactor() const override { return 1.0f; }
        bool StartOrStop(bool, bool) override { return true; }
        void Advance(float) override {}
        void RefreshTexts() override { ++refreshes; }
        int refreshes = 0;
    } warp;
    TimeWarpController* GetTimeWarpController() const override { return const_cast<Warp*>(&warp); }
};

} // namespace

// A change of language rewrites the screens' texts, the time warp's among
// them; without a game nothing is asked.
TEST_F(FrontEnd, RefreshingTheScreensRewritesTheTimeWarpsTexts)
{
    GameSession* previous = GetGame();
    SetGame(nullptr);
    ui->RefreshScreens();
    WarpTextsGame game;
    SetGame(&game);
    ui->RefreshScreens();
    EXPECT_EQ(game.warp.refreshes, 1);
    ui->RefreshControlHintsWithBusyScreen();
    EXPECT_EQ(game.warp.refreshes, 2) << "a new controller preset too";
    SetGame(previous);
}

TEST_F(FrontEnd, TwoDialogsInOneFrameShowOneAtATimeAndAnswerTheirRequesters)
{
    Requester first, second;
    first.name = "first";
    second.name = "second";
    // The requester a dialog holds, by its name.
    const auto held = [](const ModalDialog* shown) {
        const auto* requester = dynamic_cast<const Requester*>(shown->GetRequester());
        return requester ? requester->name : std::string("none");
    };
    ui->ShowDialog("#a_caption", "#a_text", nullptr, 1, 10, &first);
    ui->ShowDialog("#b_caption", "#b_text", nullptr, 0, 20, &second);
    ModalDialog* dialog = ui->GetDialog();
    ASSERT_TRUE(dialog->IsShown());
    EXPECT_EQ(held(dialog), "first");
    EXPECT_EQ(ui->GetDialogQueueLength(), 2u);
    EXPECT_EQ(identity::SerialOf(widgets->GetModal()), identity::SerialOf(dialog->GetRoot()));
    // The first is answered No by its button; only then the second shows.
    qlr::Widget* no = FindIn(dialog->GetRoot(), "bNo");
    EXPECT_TRUE(Click(dialog, no));
    EXPECT_EQ(first.answers, std::vector<std::string>{"10:3"});
    ASSERT_TRUE(dialog->IsShown());
    EXPECT_EQ(held(dialog), "second");
    EXPECT_EQ(dialog->GetKind(), 0);
    EXPECT_TRUE(Click(dialog, FindIn(dialog->GetRoot(), "bOK")));
    EXPECT_EQ(second.answers, std::vector<std::string>{"20:1"});
    EXPECT_FALSE(dialog->IsShown());
    EXPECT_EQ(ui->GetDialogQueueLength(), 0u);
    EXPECT_EQ(widgets->GetModal(), nullptr);
}

TEST_F(FrontEnd, AManagerSetUpBeforeItIsPublishedStillShowsItsDialog)
{
    // The game's set-up initialises its manager before it publishes it.
    SetUIManager(nullptr);
    frontend::UIManagerImpl early;
    early.Init(widgets, &input);
    EXPECT_EQ(early.GetDialog()->GetRoot(), nullptr);
    SetUIManager(&early);
    Requester requester;
    early.ShowDialog("#caption", "#text", nullptr, 1, 5, &requester);
    ASSERT_TRUE(early.GetDialog()->IsShown());
    EXPECT_EQ(identity::SerialOf(widgets->GetFocus()),
              identity::SerialOf(FindIn(early.GetDialog()->GetRoot(), "bYes")));
    // The arrows move between the buttons and Return answers.
    widgets->ReportControls(0x02, nullptr);
    widgets->ReportControls(0x00, nullptr);
    EXPECT_EQ(identity::SerialOf(widgets->GetFocus()),
              identity::SerialOf(FindIn(early.GetDialog()->GetRoot(), "bNo")));
    widgets->ReportControls(0x10, nullptr);
    widgets->ReportControls(0x00, nullptr);
    EXPECT_EQ(requester.answers, std::vector<std::string>{"5:3"});
    SetUIManager(ui);
}

TEST_F(FrontEnd, DialogButtonsAreLaidOutByKind)
{
    struct Case {
        int kind;
        std::vector<std::pair<const char*, float>> shown;
        float width;
    } const cases[] = {
        {0, {{"bOK", 166.0f}}, 200.0f},
        {1, {{"bYes", 48.0f}, {"bNo", 284.0f}}, 200.0f},
        // 520 wide: W = 508, gap 7.
        {2, {{"bYes", 19.0f}, {"bNo", 186.0f}, {"bCancel", 353.0f}}, 160.0f},
    };
    Requester requester;
    for (const Case& c : cases) {
        ui->ShowDialog("c", "t", nullptr, c.kind, 5, &requester);
        qlr::Widget* root = ui->GetDialog()->GetRoot();
        int visible = 0;
        for (const char* name : {"bYes", "bNo", "bOK", "bCancel"})
            visible += FindIn(root, name)->IsVisible() ? 1 : 0;
        EXPECT_EQ(visible, static_cast<int>(c.shown.size())) << c.kind;
        for (const auto& [name, x] : c.shown) {
            qlr::Widget* button = FindIn(root, name);
            EXPECT_TRUE(button->IsVisible()) << c.kind << name;
            EXPECT_FLOAT_EQ(button->GetPos().x, x) << c.kind << name;
            EXPECT_FLOAT_EQ(button->GetPos().y, 150.0f) << c.kind << name;
            EXPECT_FLOAT_EQ(button->GetSize().x, c.width) << c.kind << name;
        }
        ui->CancelDialog();
    }
    EXPECT_EQ(requester.answers, (std::vector<std::string>{"5:1", "5:3", "5:4"}));
}

TEST_F(FrontEnd, WithTheControllerBAnswersNoAndYAnswersCancelWithoutACancelButton)
{
    game.controller = true;
    Requester requester;
    struct Case {
        int kind;
        unsigned button;
        const char* answer;
    } const cases[] = {{1, 2, "7:3"}, {1, 4, "7:4"}, {1, 1, "7:2"}, {0, 1, "7:1"}, {2, 4, "7:4"}};
    for (const Case& c : cases) {
        ui->ShowDialog("c", "t", nullptr, c.kind, 7, &requester);
        ModalDialog* dialog = ui->GetDialog();
        EXPECT_FALSE(FindIn(dialog->GetRoot(), "bCancel")->IsVisible() && c.kind == 1);
        EXPECT_TRUE(FindIn(dialog->GetRoot(), "bYes")->IsFlagSet(qlr::WF_NOFOCUS) || c.kind == 0);
        // A release does nothing; the press answers.
        EXPECT_FALSE(dialog->OnEvent(qlr::WidgetEventController(dialog->GetRoot(), c.button, 1)));
        EXPECT_TRUE(dialog->IsShown());
        EXPECT_TRUE(dialog->OnEvent(qlr::WidgetEventController(dialog->GetRoot(), c.button, -1)));
        ASSERT_FALSE(requester.answers.empty());
        EXPECT_EQ(requester.answers.back(), c.answer) << c.kind << " " << c.button;
        EXPECT_FALSE(dialog->IsShown());
    }
    // Without the controller preferred the buttons answer only by click.
    game.controller = false;
    ui->ShowDialog("c", "t", nullptr, 1, 8, &requester);
    EXPECT_FALSE(ui->GetDialog()->OnEvent(qlr::WidgetEventController(nullptr, 2, -1)));
    EXPECT_TRUE(ui->GetDialog()->IsShown());
    EXPECT_EQ(identity::SerialOf(widgets->GetFocus()),
              identity::SerialOf(FindIn(ui->GetDialog()->GetRoot(), "bYes")));
}

TEST_F(FrontEnd, ARightClickOnADialogButtonDoesNothing)
{
    Requester requester;
    ui->ShowDialog("c", "t", nullptr, 1, 3, &requester);
    ModalDialog* dialog = ui->GetDialog();
    EXPECT_FALSE(Click(dialog, FindIn(dialog->GetRoot(), "bYes"), 1));
    EXPECT_TRUE(dialog->IsShown());
    EXPECT_TRUE(requester.answers.empty());
    // A click on what is no button neither.
    EXPECT_FALSE(Click(dialog, FindIn(dialog->GetRoot(), "Caption")));
    EXPECT_TRUE(Click(dialog, FindIn(dialog->GetRoot(), "bYes")));
    EXPECT_EQ(requester.answers, std::vector<std::string>{"3:2"});
}

TEST_F(FrontEnd, ShowMenuReplacesTheCurrentManagementScreen)
{
    gamestandins::StepLog().clear();
    ScreenHandler* stats = ui->ShowMenu(4);
    ASSERT_NE(stats, nullptr);
    EXPECT_EQ(ui->GetCurrentMenuId(), 4);
    EXPECT_TRUE(ui->IsCurrentMenuStatistics());
    ScreenHandler* production = ui->ShowMenu(2);
    ASSERT_NE(production, nullptr);
    EXPECT_EQ(ui->GetScreen(4), nullptr);
    // The slot holds the screen made for the menu (the only one of its kind
    // made, as the steps show): its root is the one the shown menu has.
    ASSERT_NE(ui->GetScreen(2), nullptr);
    EXPECT_EQ(ui->GetScreen(2)->GetKind(), 2);
    EXPECT_EQ(identity::SerialOf(ui->GetScreen(2)->GetRoot()), identity::SerialOf(production->GetRoot()));
    EXPECT_EQ(ui->GetCurrentMenuId(), 2);
    EXPECT_TRUE(production->IsVisibleState());
    EXPECT_EQ(gamestandins::StepLog(),
              (std::vector<std::string>{"Screen 4 created", "Screen 4 shown", "Screen 4 hidden", "Screen 4 deleted",
                                        "Screen 2 created", "Screen 2 shown"}));
    ui->CloseMenu(false, false);
    EXPECT_EQ(ui->GetCurrentMenuId(), -1);
    EXPECT_EQ(ui->GetScreen(2), nullptr);
    // Kinds that are not made on demand are not made; kinds 6 and 7 have
    // no slot.
    EXPECT_EQ(ui->ShowMenu(8), nullptr);
    EXPECT_EQ(ui->GetCurrentMenuId(), -1);
    EXPECT_EQ(ui->GetScreen(6), nullptr);
    EXPECT_EQ(ui->GetScreen(7), nullptr);
    ScreenHandler* dialog = ui->GetScreen(18);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetKind(), 18);
    ASSERT_NE(dialog->GetRoot(), nullptr);
    EXPECT_EQ(identity::SerialOf(dialog->GetRoot()), identity::SerialOf(ui->GetDialog()->GetRoot()));
}

TEST_F(FrontEnd, WithoutAMakerForTheirKindsNoScreensAreMadeOrShown)
{
    GameParts parts = GetGameParts();
    parts.createScreen = nullptr;
    SetGameParts(parts);
    EXPECT_EQ(ui->ShowMenu(4), nullptr);
    EXPECT_EQ(ui->GetCurrentMenuId(), -1);
    ui->CreateHUDScreens();
    EXPECT_EQ(ui->GetScreen(8), nullptr);
}

TEST_F(FrontEnd, HeldDirectionsRepeatAfterTheDelayThenAtTheInterval)
{
    // Frames of 1/128 s (exact sums): the first step at once, the next on
    // the first frame at or past 0.35 s, then one each 0.09 s after it.
    input.keys[208] = true;
    std::vector<double> steps;
    for (int frame = 0; frame <= 60; ++frame) {
        ui->Update(1.0f / 128.0f);
        if (ui->GetLastControlWord() & 0x08)
            steps.push_back(frame / 128.0);
    }
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[0], 0.0);
    EXPECT_EQ(steps[1], 45 / 128.0); // 0.352
    EXPECT_EQ(steps[2], 57 / 128.0); // 0.445
    // Letting go resets it: the next press steps at once.
    input.keys[208] = false;
    ui->Update(0.01f);
    EXPECT_EQ(ui->GetLastControlWord() & 0x08, 0u);
    input.keys[208] = true;
    ui->Update(0.01f);
    EXPECT_EQ(ui->GetLastControlWord() & 0x08, 0x08u);
}

TEST_F(FrontEnd, ReturnIsReadWithClearAndDirectionKeysWithout)
{
    input.keys[28] = true;
    ui->Update(0.01f);
    EXPECT_EQ(ui->GetLastControlWord() & 0x10, 0x10u);
    const std::vector<std::string> expected{"203", "205", "200", "208", "28c"};
    EXPECT_EQ(input.reads, expected);
    // The controller's A and B too, and the stick past half way.
    input.keys[28] = false;
    input.buttonB = true;
    input.stickX = -0.6f;
    ui->Update(0.01f);
    EXPECT_EQ(ui->GetLastControlWord(), 0x20u | 0x01u);
}

TEST_F(FrontEnd, TheHatSwitchSetsDirectionsOnlyForItsEightValuesAndNone)
{
    input.joystick = true;
    struct Case {
        int pov;
        bool up, right, down, left;
    } const cases[] = {{4500, true, true, false, false},   {4501, true, true, false, false},
                       {27000, false, false, false, true}, {31500, true, false, false, true},
                       {18000, false, false, true, false}, {-1, false, false, false, false},
                       {12345, false, false, false, false}};
    for (const Case& c : cases) {
        input.pov = c.pov;
        ui->Update(0.01f);
        EXPECT_EQ(ui->PadUp(), c.up) << c.pov;
        EXPECT_EQ(ui->PadRight(), c.right) << c.pov;
        EXPECT_EQ(ui->PadDown(), c.down) << c.pov;
        EXPECT_EQ(ui->PadLeft(), c.left) << c.pov;
    }
}

// The controls module with "fire" on shift+f and the pad's X, noting what
// the tag asks; a test may change the answer to one the settings cannot
// give (both modifiers, no image).
class BindingControls : public scriptedinput::ScriptedControls {
public:
    BindingControls()
        : ScriptedControls("<settings><controls><action><key code=\"f\" action=\"fire\" also=\"shift\"/>"
                           "</action><tutorial><pad code=\"x\" action=\"fire\" preset=\"pri\"/></tutorial></controls></settings>")
    {
    }
    bool FindBinding(const char* action, bool controller, unsigned deviceMask, unsigned unitMask,
                     KeyBindingText& out) const override
    {
        asked = std::string(action) + (controller ? " pad " : " keys ") + std::to_string(deviceMask) + " " +
                std::to_string(unitMask);
        if (!ScriptedControls::FindBinding(action, controller, deviceMask, unitMask, out))
            return false;
        if (adjust)
            adjust(out);
        return true;
    }
    std::function<void(KeyBindingText&)> adjust;
    mutable std::string asked;
};

TEST_F(FrontEnd, TheInputActionTagBecomesAnImageOrOrangeText)
{
    BindingControls controls;
    SetInputManager(&controls);
    InputActionTagHandler tags;
    auto expand = [&](const char* tag, qlr::Array<qlr::RichTextWidget::RichTextAttribute>& attributes,
                      qlr::SString<64>& name) {
        name.Set("");
        attributes.Clear();
        EXPECT_TRUE(qlr::RichTextWidget::ParseTag(tag, name, attributes));
        return tags.Translate(name, attributes);
    };
    qlr::Array<qlr::RichTextWidget::RichTextAttribute> attributes;
    qlr::SString<64> name;
    // Keyboard and mouse: orange text with the modifier.
    ASSERT_TRUE(expand("inputaction id=\"fire\"", attributes, name));
    EXPECT_STREQ(name.cstr(), "text");
    ASSERT_EQ(attributes.Count(), 2u);
    EXPECT_STREQ(attributes[0].name.cstr(), "value");
    EXPECT_STREQ(attributes[0].value.cstr(), "#in_key_shift + #in_key_f");
    EXPECT_STREQ(attributes[1].name.cstr(), "color");
    EXPECT_STREQ(attributes[1].value.cstr(), "255,172,9,255");
    EXPECT_EQ(controls.asked, "fire keys 1610612736 0");
    // The controller preferred: its image.
    game.controller = true;
    ASSERT_TRUE(expand("inputaction id=\"fire\"", attributes, name));
    EXPECT_STREQ(name.cstr(), "image");
    ASSERT_EQ(attributes.Count(), 1u);
    EXPECT_STREQ(attributes[0].name.cstr(), "id");
    EXPECT_STREQ(attributes[0].value.cstr(), "set:vhgui_quellar image:PadX");
    EXPECT_EQ(controls.asked, "fire pad 2147483648 0");
    // No image on the binding: text again; control wins over shift.
    controls.adjust = [](KeyBindingText& text) {
        text.image.clear();
        text.control = text.shift = true;
    };
    ASSERT_TRUE(expand("inputaction id=\"fire\"", attributes, name));
    EXPECT_STREQ(attributes[0].value.cstr(), "#in_key_control + #in_pad_x");
    // Other tags, no id, no such action: left alone.
    EXPECT_FALSE(expand("image id=\"fire\"", attributes, name));
    EXPECT_FALSE(expand("inputaction name=\"fire\"", attributes, name));
    EXPECT_FALSE(expand("inputaction id=\"jump\"", attributes, name));
    SetInputManager(nullptr);
}

// The API module as the pointer choice sees it.
class FrameApplication : public GameApplication {
public:
    FrameApplication() { SetGameApplication(this); }
    ~FrameApplication() override { SetGameApplication(nullptr); }
    void RequestQuit() override {}
    void BeginLoadingState() override {}
    void OnActivate(bool) override {}
    const char* GetGameMode() const override { return "full"; }
    int GetFrameState() const override { return state; }
    int GetSplashPointer() const override { return splash; }
    int state = 0;
    int splash = 18;
};

TEST_F(FrontEnd, ThePointerFollowsTheFrameStateTheMenusAndTheCredits)
{
    FrameApplication application;
    ui->SetMenuPointerShape(0);
    ui->Update(0.01f);
    EXPECT_EQ(ui->GetPointerShape(), 18);
    // The last quit splash shows the arrow.
    application.state = 6;
    application.splash = 0;
    ui->Update(0.01f);
    EXPECT_EQ(ui->GetPointerShape(), 0);
    application.state = 5;
    ui->Update(0.01f);
    EXPECT_EQ(ui->GetPointerShape(), 18);
    // A dialog brings the menu pointer.
    Requester requester;
    ui->ShowDialog("c", "t", nullptr, 0, 1, &requester);
    ui->Update(0.01f);
    EXPECT_EQ(ui->GetPointerShape(), 0);
    // Loading (state 2) hides it.
    application.state = 2;
    ui->Update(0.01f);
    EXPECT_EQ(ui->GetPointerShape(), 18);
    ui->CancelDialog();
}

TEST_F(FrontEnd, TheHardwarePointerIsHeldOnlyWhileNoPointerIsShown)
{
    FrameApplication application;
    application.state = 5;
    ui->SetMenuPointerShape(0);
    ASSERT_NE(ui->GetPointerController(), nullptr);
    // No game: no pointer, and the mouse only steers.
    ui->Update(0.01f);
    ui->Update(0.01f);
    EXPECT_EQ(ui->GetPointerController()->GetShape(), 18);
    EXPECT_EQ(input.captures, std::vector<bool>{true}) << "told once, not every frame";
    // A dialog shows the arrow: the pointer is let go and stays where it
    // is moved.
    Requester requester;
    ui->ShowDialog("c", "t", nullptr, 0, 1, &requester);
    ui->Update(0.01f);
    EXPECT_EQ(ui->GetPointerController()->GetShape(), 0);
    EXPECT_TRUE(ui->IsCursorMode());
    EXPECT_EQ(input.captures, (std::vector<bool>{true, false}));
    input.cursorX = 940;
    input.cursorY = 360;
    ui->Update(0.01f);
    int x = 0, y = 0;
    widgets->GetLastMousePos(&x, &y);
    EXPECT_EQ(x, 940);
    EXPECT_EQ(y, 360);
    ui->CancelDialog();
    ui->Update(0.01f);
    EXPECT_EQ(input.captures, (std::vector<bool>{true, false, true}));
}

// The pointer's target test runs before the frame's mouse is reported, so
// that a click of this frame is judged at the point the test saw.
TEST_F(FrontEnd, ThePointersTargetTestRunsBeforeTheMouseIsReported)
{
    struct ReadingHost : PointerCursorHost {
        const FakeInput* input = nullptr;
        std::vector<int> readsSeen;
        qlr::Vector3 GetPointerPoint() override { return qlr::Vector3(0.0f, 0.0f, 0.0f); }
        bool GetStrategyCameraFlag() override
        {
            readsSeen.push_back(input->cursorReads);
            return false;
        }
        VHPlayer* GetControlledPlayer() override { return nullptr; }
        game::InteractiveEntity* GetCurrentUnit() override { return nullptr; }
        qlr::Vector3 Strategy2Action(const qlr::Vector3& map) override { return map; }
        game::InteractiveEntity* GetPointedEntity() override { return nullptr; }
        float GetEdgeScrollHeading() override { return 0.0f; }
        const AIManager* GetAI() override { return nullptr; }
        bool GiveDragOrder(const qlr::Vector3&, const qlr::Vector3&) override { return false; }
    } host;
    host.input = &input;
    struct Uninstall {
        ~Uninstall() { PointerCursorHost::Install(nullptr); }
    } uninstall;
    PointerCursorHost::Install(&host);
    Requester requester;
    ui->ShowDialog("c", "t", nullptr, 0, 1, &requester);
    ui->Update(0.01f);
    ASSERT_TRUE(ui->IsCursorMode());
    const int before = input.cursorReads;
    ui->Update(0.01f);
    ASSERT_GT(input.cursorReads, before) << "the frame reported the mouse";
    ASSERT_FALSE(host.readsSeen.empty());
    EXPECT_EQ(host.readsSeen.back(), before) << "the test ran before the mouse was read";
    ui->CancelDialog();
}

TEST_F(FrontEnd, DeferredCallsRunAtTheEndOfTheFrameAndGoWithTheirScreen)
{
    std::vector<std::string> ran;
    int keyA = 0, keyB = 0;
    ui->PostDeferredCall([&] { ran.push_back("a1"); }, &keyA, false);
    ui->PostDeferredCall([&] { ran.push_back("b"); }, &keyB, false);
    ui->PostDeferredCall([&] { ran.push_back("a2"); }, &keyA, true);
    EXPECT_TRUE(ran.empty());
    ui->Update(0.01f);
    EXPECT_EQ(ran, (std::vector<std::string>{"b", "a2"}));
    // A call that drops another key's waiting calls (its screen went).
    ran.clear();
    ui->PostDeferredCall([&] { ran.push_back("first"), ui->DropDeferredCalls(&keyB); }, &keyA, false);
    ui->PostDeferredCall([&] { ran.push_back("gone"); }, &keyB, false);
    ui->Update(0.01f);
    EXPECT_EQ(ran, std::vector<std::string>{"first"});
    EXPECT_EQ(ui->GetDeferredCallCount(), 0u);
}

TEST_F(FrontEnd, TheFaderCountsHundredthsOfASecond)
{
    ui->SetFade(1.0f);
    EXPECT_FLOAT_EQ(ui->GetFade(), 1.0f);
    ui->FadeIn(200.0f);
    ui->Update(1.0f);
    EXPECT_NEAR(ui->GetFade(), 0.5f, 1e-5);
    ui->Update(1.0f);
    EXPECT_FLOAT_EQ(ui->GetFade(), 0.0f);
    ui->FadeOut(0.0f);
    EXPECT_FLOAT_EQ(ui->GetFade(), 1.0f);
}

} // namespace fronttest

namespace fronttest {

TEST_F(FrontEnd, TheScriptsQuestionIsAnsweredByTheDialogItself)
{
    EXPECT_EQ(ui->ShowScriptDialog(31, "#text", "#caption", 1, 0, 0, 0), 1);
    ModalDialog* dialog = ui->GetDialog();
    ASSERT_TRUE(dialog->IsShown());
    // The dialog is its own requester.
    const auto* requester = dynamic_cast<const ModalDialog*>(dialog->GetRequester());
    ASSERT_NE(requester, nullptr);
    EXPECT_EQ(identity::SerialOf(requester->GetRoot()), identity::SerialOf(dialog->GetRoot()));
    EXPECT_EQ(dialog->GetRoot()->GetUserID(), 31u);
    EXPECT_TRUE(Click(dialog, FindIn(dialog->GetRoot(), "bNo")));
    EXPECT_FALSE(dialog->IsShown());
    EXPECT_EQ(ui->GetDialogQueueLength(), 0u);
}

} // namespace fronttest

namespace fronttest {

namespace {

std::string TextOf(qlr::Widget* widget)
{
    std::string out;
    if (auto* text = qlr::TextWidget::SafeCast(widget))
        for (const qlr::wchar* c = text->GetText().cstr(); c && *c; ++c)
            out += static_cast<char>(*c);
    return out;
}

} // namespace

TEST_F(FrontEnd, TheHostInformationShowsTheRoleAndPlayerUntilHidden)
{
    WriteLayout("mp_netinfo", Widget("WindowWidget", "NetInfo",
                                     Widget("TextWidget", "HostType") + Widget("TextWidget", "HostName")));
    auto* info = dynamic_cast<HostInfoScreen*>(ui->GetScreen(19));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->GetRoot(), nullptr);
    ui->ShowNetInfo("CLIENT", "Deckhand");
    qlr::Widget* root = info->GetRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->IsVisible());
    EXPECT_EQ(TextOf(FindIn(root, "HostType")), "CLIENT");
    EXPECT_EQ(TextOf(FindIn(root, "HostName")), "Deckhand");
    ui->HideNetInfo();
    EXPECT_FALSE(root->IsVisible());
    EXPECT_FALSE(info->IsVisibleState());
    // Shown again, the same widgets take the new texts.
    ui->ShowNetInfo("SERVER", "*UNNAMED*");
    EXPECT_EQ(identity::SerialOf(info->GetRoot()), identity::SerialOf(root));
    EXPECT_TRUE(root->IsVisible());
    EXPECT_EQ(TextOf(FindIn(root, "HostType")), "SERVER");
    EXPECT_EQ(TextOf(FindIn(root, "HostName")), "*UNNAMED*");
}

TEST_F(FrontEnd, WithoutItsLayoutTheHostInformationKeepsOnlyItsTexts)
{
    auto* info = dynamic_cast<HostInfoScreen*>(ui->GetScreen(19));
    ASSERT_NE(info, nullptr);
    ui->ShowNetInfo("SERVER", "Host");
    EXPECT_EQ(info->GetRoot(), nullptr);
    EXPECT_TRUE(info->IsVisibleState());
    EXPECT_EQ(info->GetHostType(), "SERVER");
    EXPECT_EQ(info->GetPlayerName(), "Host");
    ui->HideNetInfo();
    EXPECT_FALSE(info->IsVisibleState());
}

} // namespace fronttest

namespace fronttest {

// The heads-up screens over the shipped layouts: the radial menu (kind 15)
// is the menu itself, opened, steered and closed through the panels the
// session reaches; the score table (kind 16) of a game with no players
// shows no rows.
TEST_F(FrontEnd, TheRadialMenuAndTheScoreTableAreTheHudsOwnScreens)
{
    for (const char* name : {"radialmenu", "mp_netstats"}) {
        const std::filesystem::path shipped =
            std::filesystem::path(TIDEGAME_DATA_DIR) / "gui/layouts" / (std::string(name) + ".layout");
        std::ifstream in(shipped, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        fsfix::Write(root / ("data/gui/layouts/" + std::string(name) + ".layout"), text.str());
    }
    ui->CreateHUDScreens();
    auto* menu = dynamic_cast<RadialMenu*>(ui->GetScreen(RadialMenu::KIND));
    ASSERT_NE(menu, nullptr) << "no stand-in screen for the radial menu";
    HudPanels* panels = ui->GetHudPanels();
    ASSERT_TRUE(panels->HasRadialMenu());
    EXPECT_FALSE(panels->IsRadialMenuSteerable());
    panels->ShowRadialMenu(true);
    EXPECT_TRUE(panels->IsRadialMenuSteerable());
    panels->SteerRadialMenu(4);
    EXPECT_EQ(menu->GetSelected(), 4);
    // No game: the bottom sector is disabled, gives no order and fades.
    panels->ShowRadialMenu(false);
    EXPECT_FALSE(panels->IsRadialMenuSteerable());
    EXPECT_TRUE(menu->IsClosing());
    menu->Update(0.6f);
    EXPECT_FALSE(menu->IsVisibleState());

    auto* table = dynamic_cast<ScoreTable*>(ui->GetScreen(ScoreTable::KIND));
    ASSERT_NE(table, nullptr);
    panels->ShowScoreTable(true);
    EXPECT_TRUE(table->IsVisibleState());
    for (int i = 0; i < table->GetRowCount(); ++i)
        EXPECT_FALSE(table->GetRow(i).frame && table->GetRow(i).frame->IsVisible()) << "row " << i;
    panels->ShowScoreTable(false);
    EXPECT_FALSE(table->IsVisibleState());
}

} // namespace fronttest
