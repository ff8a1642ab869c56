// Pointer and controller input: enter and leave, the capture, double
// clicks on a stepped clock, focus before the press, the modal widget's
// confinement, the controller's code table played on a scripted pad, and
// the hardware cursor made from an image-set image.
#include "input/qlr_wininputdevice.h"

#include "common/qlr_staticbuffer.h"
#include "core/qlr_timer.h"
#include "input_fixture.h"
#include "plat_input.h"
#include "plat_window.h"
#include "ui_resource_fixture.h"
#include "support/identity.h"

namespace inputtest {

namespace {

using Log = std::vector<std::string>;

} // namespace

TEST_F(InputFixture, EnterLeaveAndMoveFollowThePointer)
{
    Widget* a = Add(nullptr, "a", 0, 0, 100, 100);
    Widget* b = Add(nullptr, "b", 200, 0, 100, 100);
    Widget* over = Add(nullptr, "over", 50, 50, 20, 20); // later sibling: on top of a
    for (Widget* w : {a, b, over})
        Record(w);
    int x = 0, y = 0;
    manager.GetLastMousePos(&x, &y);
    EXPECT_EQ(x, -1);
    EXPECT_EQ(y, -1);
    manager.GetLastMousePos(nullptr, &y);

    struct Step {
        int x, y;
        bool left;
        Log events;
    } steps[] = {
        {10, 10, false, {"a:Enter", "a:Move"}},
        {20, 10, false, {"a:Move"}},
        {60, 60, false, {"a:Leave(over)", "over:Enter", "over:Move"}},
        // Same place: buttons change, no move.
        {60, 60, true, {"over:Down0"}},
        {60, 60, false, {"over:Up0"}},
        {150, 10, false, {"over:Leave(null)"}},
        {160, 10, false, {}},
        {250, 10, false, {"b:Enter", "b:Move"}},
        // On the edge counts as inside.
        {300, 100, false, {"b:Move"}},
    };
    for (const Step& s : steps) {
        Mouse(s.x, s.y, s.left);
        EXPECT_EQ(Take(), s.events) << s.x << "," << s.y;
    }
    manager.GetLastMousePos(&x, &y);
    EXPECT_EQ(x, 300);
    EXPECT_EQ(y, 100);
    EXPECT_EQ(identity::SerialOf(manager.GetWidgetUnderCursor()), identity::SerialOf(b));
}

TEST_F(InputFixture, PointerSearchHonoursVisibilityClipWorkspacesAndThePointerWidget)
{
    Widget* parent = Add(nullptr, "parent", 0, 0, 100, 100);
    Widget* child = Add(parent, "child", 50, 50, 100, 100); // reaches past its parent
    Widget* pointer = Add(nullptr, "pointer", 0, 0, 300, 300);
    manager.SetMousePointer(pointer);
    EXPECT_EQ(identity::SerialOf(manager.PointerQuery(120, 120, nullptr)), identity::SerialOf(child));
    parent->SetFlags(WF_CLIPCHILDREN, true);
    EXPECT_EQ(manager.PointerQuery(120, 120, nullptr), nullptr); // clipped away; the pointer widget is never hit
    EXPECT_EQ(identity::SerialOf(manager.PointerQuery(60, 60, nullptr)), identity::SerialOf(child));
    child->Show(false);
    EXPECT_EQ(identity::SerialOf(manager.PointerQuery(60, 60, nullptr)), identity::SerialOf(parent));
    EXPECT_EQ(manager.PointerQuery(700, 60, nullptr), nullptr); // off the screen
    EXPECT_EQ(manager.PointerQuery(60, 60, child), nullptr);    // a root that is hidden
}

TEST_F(InputFixture, DoubleClicksWithinTwoPixelsAndUnderHalfASecond)
{
    Widget* a = Add(nullptr, "a", 0, 0, 200, 200);
    Record(a);
    struct Case {
        int dx, dy;
        uint64 ms;
        bool twice;
    } cases[] = {
        {0, 0, 0, true},    {2, 0, 400, true},   {0, 2, 400, true}, {-2, -2, 499, true},
        {3, 0, 400, false}, {0, -3, 400, false}, {0, 0, 500, false}, {1, 1, 900, false},
    };
    for (const Case& c : cases) {
        IWidgetManager::ResetClickTracking();
        Mouse(100, 100, true);
        Mouse(100, 100, false);
        clock.ticks += c.ms;
        Mouse(100 + c.dx, 100 + c.dy, true);
        Mouse(100 + c.dx, 100 + c.dy, false);
        const Log expected = c.twice ? Log{"a:Down0", "a:Down0", "a:Double0"} : Log{"a:Down0", "a:Down0"};
        EXPECT_EQ(Only(Take(), {"Down", "Double"}), expected) << c.dx << "," << c.dy << " " << c.ms;
    }
    // A third quick press gives a second double click; the right button
    // keeps its own track.
    IWidgetManager::ResetClickTracking();
    for (int i = 0; i < 3; ++i) {
        Mouse(100, 100, true);
        Mouse(100, 100, false);
        clock.ticks += 100;
    }
    Mouse(100, 100, false, true);
    EXPECT_EQ(Only(Take(), {"Down", "Double"}),
              (Log{"a:Down0", "a:Down0", "a:Double0", "a:Down0", "a:Double0", "a:Down2"}));
}

TEST_F(InputFixture, DoubleClickNeedsTheSameWidgetAndAGoneWidgetIsForgotten)
{
    Widget* a = Add(nullptr, "a", 0, 0, 100, 100);
    Widget* b = Add(nullptr, "b", 101, 0, 100, 100);
    Record(a);
    Record(b);
    Mouse(100, 10, true);
    Mouse(100, 10, false);
    Mouse(102, 10, true); // 2 px on, but on another widget
    Mouse(102, 10, false);
    EXPECT_EQ(Only(Take(), {"Down", "Double"}), (Log{"a:Down0", "b:Down0"}));
    b->Destroy();
    Widget* again = Add(nullptr, "again", 101, 0, 100, 100);
    Record(again);
    Mouse(102, 10, true);
    EXPECT_EQ(Only(Take(), {"Down", "Double"}), (Log{"again:Down0"}));
}

TEST_F(InputFixture, TheCaptureTakesEveryEventUntilTheLeftButtonGoesUp)
{
    Widget* a = Add(nullptr, "a", 0, 0, 100, 100);
    Widget* b = Add(nullptr, "b", 200, 0, 100, 100);
    Record(a);
    Record(b);
    Mouse(10, 10, true);
    manager.SetCaptureMouse(a);
    Take();
    struct Step {
        int x;
        bool left;
        int wheel;
        Log events;
    } steps[] = {
        {250, true, 0, {"a:Move"}},
        {250, true, 120, {"a:Wheel120"}},
        // The release still reaches the capture, which then ends.
        {260, false, 0, {"a:Move", "a:Up0"}},
        {270, false, 0, {"a:Leave(b)", "b:Enter", "b:Move"}},
    };
    for (const Step& s : steps) {
        Mouse(s.x, 10, s.left, false, s.wheel);
        EXPECT_EQ(Take(), s.events) << s.x;
    }
    EXPECT_EQ(manager.GetCaptureMouse(), nullptr);
}

// Removing widgets while events are dispatched: the widget goes out of the
// dispatch at once and is freed only when the report ends; no event names
// or reaches it afterwards.
TEST_F(InputFixture, WidgetsDestroyedDuringTheReportGetNoFurtherEvents)
{
    Widget* a = Add(nullptr, "a", 0, 0, 100, 100);
    Widget* b = Add(nullptr, "b", 200, 0, 100, 100);
    EventLog* onA = Record(a);
    Record(b);
    Mouse(10, 10);
    Take();
    onA->onEvent = [&](const WidgetEvent& e) {
        if (e.GetTypeID() == WidgetEventMouseLeave::TYPE_ID)
            b->Destroy();
    };
    Mouse(250, 10);
    EXPECT_EQ(Take(), (Log{"a:Leave(b)"})); // no enter, no move for the widget gone
    EXPECT_EQ(manager.GetWidgetUnderCursor(), nullptr);
    onA->onEvent = nullptr;
    Mouse(260, 10);
    EXPECT_EQ(Take(), (Log{}));

    // The widget under the pointer destroys itself as it hears the press:
    // nothing more reaches it, and the next move finds it gone.
    Widget* c = Add(nullptr, "c", 400, 0, 100, 100);
    EventLog* onC = Record(c);
    onC->onEvent = [&](const WidgetEvent& e) {
        if (e.GetTypeID() == WidgetEventMouseButtonDown::TYPE_ID)
            c->Destroy();
    };
    Mouse(450, 10);
    Mouse(450, 10, true, false, 120);
    EXPECT_EQ(Take(), (Log{"c:Enter", "c:Move", "c:Down0"}));
    Mouse(460, 10, false);
    EXPECT_EQ(Take(), (Log{}));
    EXPECT_EQ(manager.GetWidgetOnMouseDown(0), nullptr);
}

TEST_F(InputFixture, APressFocusesTheControlBeforeItsButtonDown)
{
    auto* first = Add<InputControl>(nullptr, "first", 0, 0, 100, 100);
    auto* second = Add<InputControl>(nullptr, "second", 200, 0, 100, 100);
    Widget* plain = Add(nullptr, "plain", 400, 0, 100, 100);
    for (Widget* w : {static_cast<Widget*>(first), static_cast<Widget*>(second), plain})
        Record(w);
    manager.SetFocus(first, false);
    Take();
    Mouse(250, 10, true);
    EXPECT_EQ(Only(Take(), {"Focus", "Down"}),
              (Log{"first:FocusLost(second)", "second:Focus(first)", "second:Down0"}));
    Mouse(250, 10, false);
    // A plain widget or another button takes no focus.
    Mouse(450, 10, false, true);
    Mouse(450, 10, true);
    EXPECT_EQ(Only(Take(), {"Focus", "Down"}), (Log{"plain:Down2", "plain:Down0"}));
    EXPECT_EQ(identity::SerialOf(manager.GetFocus()), identity::SerialOf(second));
}

TEST_F(InputFixture, AModalWidgetConfinesThePointerAndBecomesTheActiveWindow)
{
    Widget* outside = Add(nullptr, "outside", 0, 0, 100, 100);
    auto* modal = Add<InputWindow>(nullptr, "modal", 200, 200, 200, 200);
    auto* ok = Add<InputControl>(modal, "ok", 20, 20, 50, 20);
    Record(outside);
    Record(modal);
    Record(ok);
    EXPECT_EQ(manager.SetModal(modal), nullptr);
    EXPECT_EQ(identity::SerialOf(manager.GetActiveWindow()), identity::SerialOf(modal));
    EXPECT_EQ(identity::SerialOf(manager.GetFocus()), identity::SerialOf(ok));
    Take();
    Mouse(10, 10, true);
    Mouse(10, 10, false);
    EXPECT_EQ(Take(), (Log{}));
    Mouse(230, 230, true);
    Mouse(230, 230, false);
    EXPECT_EQ(Only(Take(), {"Down"}), (Log{"ok:Down0"}));
    EXPECT_EQ(identity::SerialOf(manager.SetModal(nullptr)), identity::SerialOf(modal));
    Mouse(10, 10, true);
    EXPECT_EQ(Only(Take(), {"Down"}), (Log{"outside:Down0"}));
}

// --- the controller, through the input device over the scripted source

struct ControllerInput : InputFixture {
    void SetUp() override
    {
        savedPool = g_pStatic;
        pool = new IStaticBuffer(1 << 16, true);
        g_pStatic = pool;
        window = plat::Window::Create("input", plat::WS_FULLSCREEN, 640, 480, nullptr, nullptr);
        source.AttachWindow(window);
        plat::SetInputSource(&source);
        device = new WinInputDevice;
        ASSERT_TRUE(device->Init(window));
    }
    void TearDown() override
    {
        delete device;
        plat::SetInputSource(nullptr);
        window->Destroy();
        g_pStatic = savedPool;
        delete pool;
    }
    void Pad(const plat::PadState& state)
    {
        source.SetPad(0, state);
        plat::Message message;
        while (window->PeekMessage(&message))
            device->Message(window, message.message, message.wParam, message.lParam);
        device->Update(WinInputDevice::DEVICE_PADS);
    }

    StaticBuffer* savedPool = nullptr;
    IStaticBuffer* pool = nullptr;
    plat::Window* window = nullptr;
    plat::ScriptedInputSource source;
    WinInputDevice* device = nullptr;
};

TEST_F(ControllerInput, CodesFollowTheTableAndOverlap)
{
    Widget* target = Add(nullptr, "t", 0, 0, 10, 10);
    Record(target);
    // No focus and no active window: nothing is read or sent.
    plat::PadState state = {};
    state.packet = 1;
    state.buttons = plat::PAD_A;
    Pad(state);
    manager.ReportControls(0x10, device);
    EXPECT_EQ(Take(), (Log{}));
    EXPECT_EQ(manager.GetControlButton(0), 0u);
    EXPECT_EQ(manager.GetControlCtrlButtons(), 0u);

    manager.SetFocus(target, false);
    Take();
    struct Step {
        uint16_t buttons;
        uint8_t leftTrigger;
        int16_t thumbLX;
        uint ctrl;
        Log events;
    } steps[] = {
        // The first report: button A is down; the hat reads -1 (centred).
        {plat::PAD_A, 0, 0, 0, {"t:Ctrl1=800000FF", "t:Ctrl15=FFFFFFFF"}},
        {plat::PAD_A, 0, 0, 0, {}},
        {0, 0, 0, 0, {"t:Ctrl1=00000000"}},
        // Button 6 and slider 0 both give code 7; the value tells them apart.
        {plat::PAD_LEFT_THUMB, 128, 0, 0, {"t:Ctrl7=800000FF", "t:Ctrl7=800001F5"}},
        {0, 0, 32767, 0, {"t:Ctrl7=00000000", "t:Ctrl11=000003E8", "t:Ctrl7=80000000"}},
        {0, 0, 0, 0, {"t:Ctrl11=00000000"}},
        {plat::PAD_DPAD_RIGHT, 0, 0, 0, {"t:Ctrl15=00002328"}},
        // Navigation bits: a press is 0x800000FF (negative); a release sends nothing.
        {plat::PAD_DPAD_RIGHT, 0, 0, 0x11, {"t:Ctrl16=800000FF", "t:Ctrl20=800000FF"}},
        {plat::PAD_DPAD_RIGHT, 0, 0, 0x01, {}},
        {plat::PAD_DPAD_RIGHT, 0, 0, 0x21, {"t:Ctrl21=800000FF"}},
    };
    int row = 0;
    for (const Step& s : steps) {
        state.buttons = s.buttons;
        state.leftTrigger = s.leftTrigger;
        state.thumbLX = s.thumbLX;
        ++state.packet;
        Pad(state);
        manager.ReportControls(s.ctrl, device);
        EXPECT_EQ(Take(), s.events) << "row " << row;
        ++row;
    }
    EXPECT_EQ(manager.GetControlPOV(), 9000);
    EXPECT_EQ(manager.GetControlCtrlButtons(), 0x21u);
    manager.ResetControls();
    EXPECT_EQ(manager.GetControlPOV(), 0);
    EXPECT_EQ(manager.GetControlCtrlButtons(), 0u);

    // Without a joystick only the navigation bits count; the active window
    // hears them when nothing has the focus.
    auto* window = Add<InputWindow>(nullptr, "w", 0, 0, 100, 100);
    Record(window);
    manager.SetActiveWindow(window, false);
    Take();
    device->SetPlayerMask(0);
    manager.ReportControls(0x04, nullptr);
    manager.ReportControls(0x08, device);
    EXPECT_EQ(Take(), (Log{"w:Ctrl18=800000FF", "w:Ctrl19=800000FF"}));
    EXPECT_EQ(manager.GetControlButton(0), 0u);
}

// --- the hardware cursor

struct CursorTest : uitest::UIResourceFixture {};

TEST_F(CursorTest, CursorImagesComeFromImageSetImages)
{
    WriteTexture("ui/skin.tga", 64, 32);
    WriteData("ui/skin.xml", std::string(R"(<Imageset Imagefile="skin.tga" Name="Skin">
  <Image Name="Arrow" XPos="0" YPos="0" Width="16" Height="8" XOffset="3.7" YOffset="-4.2"/>
  <Image Name="Hand" XPos="16" YPos="8" Width="4" Height="4"/>
</Imageset>)"));
    ASSERT_TRUE(manager->LoadImageSet(CStr("ui/skin.xml")));
    EXPECT_EQ(manager->LoadCursorImage(CStr("set:Skin image:Nothing")), 0u);
    EXPECT_EQ(manager->LoadCursorImage(CStr("Skin Arrow")), 0u);
    const uint arrow = manager->LoadCursorImage(CStr("set:Skin image:Arrow"));
    const uint hand = manager->LoadCursorImage(CStr("set:Skin image:Hand"));
    ASSERT_EQ(arrow, 1u);
    ASSERT_EQ(hand, 2u);
    struct Case {
        uint cursor;
        RRect rect;
        int hotX, hotY;
    } cases[] = {{arrow, {0, 0, 16, 8}, 3, -4}, {hand, {16, 8, 20, 12}, 0, 0}};
    for (const Case& c : cases) {
        const Renderer::CursorImage* image = renderer->GetCursorImage(c.cursor);
        ASSERT_NE(image, nullptr) << c.cursor;
        EXPECT_EQ(image->rect.left, c.rect.left) << c.cursor;
        EXPECT_EQ(image->rect.top, c.rect.top) << c.cursor;
        EXPECT_EQ(image->rect.right, c.rect.right) << c.cursor;
        EXPECT_EQ(image->rect.bottom, c.rect.bottom) << c.cursor;
        EXPECT_EQ(image->hotX, c.hotX) << c.cursor;
        EXPECT_EQ(image->hotY, c.hotY) << c.cursor;
    }
    EXPECT_EQ(manager->SetCursor(hand), 0u);
    EXPECT_EQ(manager->SetCursor(arrow), hand);
    EXPECT_EQ(renderer->GetCurrentCursor(), arrow);

    // The cursor follows the reports and shows with the pointer widget.
    const uint none[3] = {};
    manager->ReportMouse(33, 44, none, 0, nullptr);
    EXPECT_EQ(renderer->GetCursorX(), 33);
    EXPECT_EQ(renderer->GetCursorY(), 44);
    EXPECT_FALSE(manager->ShowCursor(true));
    EXPECT_TRUE(renderer->IsCursorVisible());
    EXPECT_TRUE(manager->ShowCursor(false));
    EXPECT_FALSE(renderer->IsCursorVisible());
}

} // namespace inputtest
