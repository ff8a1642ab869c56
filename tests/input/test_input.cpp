#include "input/qlr_wininputdevice.h"

#include "common/qlr_staticbuffer.h"
#include "core/qlr_timer.h"
#include "files/qlr_xml.h"
#include "plat_input.h"
#include "plat_shell.h"
#include "plat_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qlr;

namespace {

// Records the events it is handed, as text.
class Recorder : public EventHandler {
public:
    int HandleEvent(const Event& e) override
    {
        char text[64];
        if (auto* k = KeyPressEvent::SafeCast(&e))
            snprintf(text, sizeof(text), "down %u", k->m_iKey);
        else if (auto* r = KeyReleaseEvent::SafeCast(&e))
            snprintf(text, sizeof(text), "up %u", r->m_iKey);
        else if (auto* a = ActionPressEvent::SafeCast(&e))
            snprintf(text, sizeof(text), "action %u", a->m_iAction);
        else if (auto* ar = ActionReleaseEvent::SafeCast(&e))
            snprintf(text, sizeof(text), "action up %u", ar->m_iAction);
        else if (auto* c = CharEvent::SafeCast(&e))
            snprintf(text, sizeof(text), "char %u", c->m_iChar);
        else if (auto* w = MouseWheelEvent::SafeCast(&e))
            snprintf(text, sizeof(text), "wheel %g", double(w->m_fWheel));
        else if (auto* m = MouseMoveEvent::SafeCast(&e))
            snprintf(text, sizeof(text), "move %d %d", m->m_iDX, m->m_iDY);
        else if (auto* p = MousePositionEvent::SafeCast(&e))
            snprintf(text, sizeof(text), "at %d %d", p->m_iX, p->m_iY);
        else if (auto* b = MouseButtonPressEvent::SafeCast(&e))
            snprintf(text, sizeof(text), "button %u", b->m_iButton);
        else if (auto* br = MouseButtonReleaseEvent::SafeCast(&e))
            snprintf(text, sizeof(text), "button up %u", br->m_iButton);
        else
            snprintf(text, sizeof(text), "?");
        events.push_back(text);
        return 0;
    }
    std::vector<std::string> events;
};

class Listener : public KeyboardListener {
public:
    bool OnKey(uint key, uint) override
    {
        keys.push_back(key);
        return true;
    }
    bool OnChar(uint c) override
    {
        chars += char(c);
        return takeChars;
    }
    std::vector<uint> keys;
    std::string chars;
    bool takeChars = true;
};

// A device whose clock the test sets, in milliseconds.
class TestDevice : public WinInputDevice {
public:
    uint64 GetTicks() override { return Timer::GetFrequency() * now / 1000; }
    uint64 now = 100000;
    using InputDevice::NewEvent;
};

class InputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_pSavedPool = g_pStatic;
        m_pPool = new IStaticBuffer(1 << 16, true);
        g_pStatic = m_pPool;
        m_pWindow = plat::Window::Create("input", plat::WS_FULLSCREEN, 640, 480, nullptr, nullptr);
        m_Source.AttachWindow(m_pWindow);
        plat::SetInputSource(&m_Source);
        m_pDevice = new TestDevice;
        ASSERT_TRUE(m_pDevice->Init(m_pWindow));
        m_pDevice->AddEventHandler(&m_Events);
    }
    void TearDown() override
    {
        delete m_pDevice;
        plat::SetInputSource(nullptr);
        m_pWindow->Destroy();
        g_pStatic = m_pSavedPool;
        delete m_pPool;
    }
    // Delivers the window's messages to the device, then updates it.
    void Frame(uint devices = 7)
    {
        plat::Message message;
        while (m_pWindow->PeekMessage(&message))
            m_pDevice->Message(m_pWindow, message.message, message.wParam, message.lParam);
        m_pDevice->Update(devices);
    }
    std::vector<std::string> TakeEvents()
    {
        std::vector<std::string> events;
        events.swap(m_Events.events);
        return events;
    }

    StaticBuffer* m_pSavedPool = nullptr;
    IStaticBuffer* m_pPool = nullptr;
    plat::Window* m_pWindow = nullptr;
    plat::ScriptedInputSource m_Source;
    TestDevice* m_pDevice = nullptr;
    Recorder m_Events;
};

using Strings = std::vector<std::string>;
constexpr int PADS = WinInputDevice::X360_SELECTOR;

TEST(InputEvents, TypesNamesAndSize)
{
    struct Case {
        const Event* event;
        uint id;
        uint base;
        const char* name;
    };
    KeyPressEvent press(1);
    KeyReleaseEvent release(1);
    MouseWheelEvent wheel(1.0f);
    MouseButtonReleaseEvent button(2);
    ActionPressEvent action(3);
    MousePositionEvent position(1, 2);
    const Case cases[] = {
        {&press, 20009, 20008, "KeyPressEvent"},     {&release, 20010, 20008, "KeyReleaseEvent"},
        {&wheel, 20016, 20001, "MouseWheelEvent"},   {&button, 20015, 20013, "MouseButtonReleaseEvent"},
        {&action, 20019, 20018, "ActionPressEvent"}, {&position, 20012, 20001, "MousePositionEvent"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.id, c.event->GetTypeID());
        EXPECT_STREQ(c.name, c.event->GetTypeName());
        EXPECT_TRUE(c.event->HasType(c.id) && c.event->HasType(c.base) && c.event->HasType(20001));
        for (uint other = 20002; other <= 20020; ++other) {
            if (other != c.id && other != c.base) {
                EXPECT_FALSE(c.event->HasType(other)) << c.name << " " << other;
            }
        }
    }
    static_assert(sizeof(KeyPressEvent) <= sizeof(InputEventPlaceholder));
    static_assert(sizeof(MouseMoveEvent) <= sizeof(InputEventPlaceholder));
    static_assert(sizeof(MouseWheelEvent) <= sizeof(InputEventPlaceholder));
    static_assert(sizeof(InputEventPlaceholder) == 16);

    // Allocated singly, events come from the small-block allocator.
    Event* made = new CharEvent('x');
    ASSERT_NE(nullptr, made);
    EXPECT_EQ('x', CharEvent::SafeCast(made)->m_iChar);
    delete made;

    InputDevice device;
    EXPECT_TRUE(device.HasType(100009) && device.HasType(100000) && device.HasType(0));
    EXPECT_STREQ("InputDevice", device.GetTypeName());
    WinInputDevice win;
    EXPECT_TRUE(win.HasType(100010) && win.HasType(100009) && win.HasType(100000));
    EXPECT_STREQ("WinInputDevice", win.GetTypeName());
}

TEST_F(InputTest, ActionsRebindWithoutRegardToCase)
{
    int jump = m_pDevice->SetAction("Jump", 57, 0);
    int fire = m_pDevice->SetAction("Fire", 29, 57);
    EXPECT_EQ(jump, m_pDevice->SetAction("JUMP", 28, 0));
    EXPECT_EQ(jump, m_pDevice->FindAction("jump"));
    EXPECT_EQ(fire, m_pDevice->FindAction("fIRE"));
    EXPECT_EQ(-1, m_pDevice->FindAction("Crouch"));
    EXPECT_STREQ("Jump", m_pDevice->ActionName(uint(jump)));

    // Space (57) now only fires; Enter (28) jumps.
    m_Source.KeyDown(plat::VK_SPACE);
    Frame();
    EXPECT_EQ(Strings({"down 32", "action " + std::to_string(fire)}), TakeEvents());
    m_Source.KeyDown(plat::VK_RETURN);
    Frame();
    EXPECT_EQ(Strings({"down 28", "action " + std::to_string(jump)}), TakeEvents());
    EXPECT_TRUE(m_pDevice->ActionState(uint(jump), true));
    EXPECT_FALSE(m_pDevice->ActionState(uint(jump), false)); // cleared until released
    m_Source.KeyUp(plat::VK_RETURN);
    Frame();
    EXPECT_EQ(Strings({"up 28", "action up " + std::to_string(jump)}), TakeEvents());
}

TEST_F(InputTest, QueueHoldsAtMost63Events)
{
    TestDevice device;
    device.Init(m_pWindow);
    EXPECT_EQ(nullptr, device.NewEvent()); // nobody listens: nothing queued
    Recorder recorder;
    device.AddEventHandler(&recorder);
    device.AddEventHandler(&recorder);
    for (uint i = 0; i < 64; ++i)
        new (device.NewEvent()->m_Data) CharEvent(i);
    device.Update(0);
    ASSERT_EQ(63u, recorder.events.size());
    EXPECT_EQ("char 1", recorder.events.front()); // the oldest was dropped
    EXPECT_EQ("char 63", recorder.events.back());
}

TEST_F(InputTest, HandlerRemovedDuringDispatchHearsNoMore)
{
    struct Remover : EventHandler {
        int HandleEvent(const Event&) override
        {
            device->RemoveEventHandler(victim);
            return 0;
        }
        InputDevice* device;
        EventHandler* victim;
    };
    Recorder a, b;
    Remover remover;
    remover.device = m_pDevice;
    m_pDevice->RemoveEventHandler(&m_Events);
    m_pDevice->AddEventHandler(&a);
    m_pDevice->AddEventHandler(&b);
    m_pDevice->AddEventHandler(&remover);
    // The handler set is ordered by address: remove whichever of a and b
    // comes after the remover, or else the one before it after its first event.
    remover.victim = (&b > static_cast<EventHandler*>(&remover)) ? static_cast<EventHandler*>(&b) : &a;
    Recorder* victim = static_cast<Recorder*>(remover.victim);
    m_Source.Char('x');
    m_Source.Char('y');
    Frame();
    bool victimAfter = static_cast<EventHandler*>(victim) > static_cast<EventHandler*>(&remover);
    EXPECT_EQ(victimAfter ? 0u : 1u, victim->events.size());
    Recorder* other = victim == &a ? &b : &a;
    EXPECT_EQ(2u, other->events.size());
}

TEST_F(InputTest, MouseSpeedSettings)
{
    struct Case {
        const char* xml;
        float horizontal, vertical;
    } cases[] = {
        {"<config/>", 100, 100},
        {"<config><controls><mousespeed horizontal=\"0\" vertical=\"55.5\"/></controls></config>", 100, 55.5f},
        {"<config><controls><mousespeed vertical=\"20\"/></controls></config>", 100, 20},
    };
    for (const Case& c : cases) {
        TiXmlDocument document;
        document.Parse(c.xml);
        TiXmlElement* root = document.RootElement();
        ASSERT_NE(nullptr, root);
        EXPECT_TRUE(m_pDevice->OnChangeSettings(root));
        EXPECT_EQ(c.horizontal, m_pDevice->GetMouseSpeedX()) << c.xml;
        EXPECT_EQ(c.vertical, m_pDevice->GetMouseSpeedY()) << c.xml;
        TiXmlElement* speed = root->FirstChildElement("controls")->FirstChildElement("mousespeed");
        ASSERT_NE(nullptr, speed);
        EXPECT_NE(nullptr, speed->Attribute("horizontal", static_cast<const char*>(nullptr)).cstr());
        EXPECT_NE(nullptr, speed->Attribute("vertical", static_cast<const char*>(nullptr)).cstr());
    }
    TiXmlDocument document;
    document.Parse("<config/>");
    m_pDevice->OnChangeSettings(document.RootElement());
    EXPECT_STREQ("100", document.RootElement()
                            ->FirstChildElement("controls")
                            ->FirstChildElement("mousespeed")
                            ->Attribute("horizontal", static_cast<const char*>(nullptr))
                            .cstr());
}

TEST(PadScaling, SticksTriggersAndHats)
{
    struct Stick {
        int value, deadZone, scaled;
    } sticks[] = {
        {7848, 7849, 0},     {7849, 7849, 0},       {32767, 7849, 1000}, {-32768, 7849, -1000},
        {-7849, 7849, 0},    {-7850, 7849, 0},      {20308, 7849, 500},  {8689, 8689, 0},
        {32767, 8689, 1000}, {-32768, 8689, -1000}, {0, 7849, 0},
    };
    for (const Stick& s : sticks)
        EXPECT_EQ(s.scaled, WinInputDevice::ScaleStick(s.value, s.deadZone)) << s.value;
    EXPECT_EQ(1000, WinInputDevice::ScaleTrigger(255));
    EXPECT_EQ(501, WinInputDevice::ScaleTrigger(128));
    EXPECT_EQ(0, WinInputDevice::ScaleTrigger(0));

    using namespace plat;
    struct Hat {
        uint buttons;
        int hat;
    } hats[] = {
        {0, -1},
        {PAD_DPAD_UP, 0},
        {PAD_DPAD_UP | PAD_DPAD_RIGHT, 4500},
        {PAD_DPAD_RIGHT, 9000},
        {PAD_DPAD_DOWN | PAD_DPAD_RIGHT, 13500},
        {PAD_DPAD_DOWN, 18000},
        {PAD_DPAD_DOWN | PAD_DPAD_LEFT, 22500},
        {PAD_DPAD_LEFT, 27000},
        {PAD_DPAD_UP | PAD_DPAD_LEFT, 31500},
        {PAD_DPAD_UP | PAD_DPAD_DOWN, -1},
        {PAD_DPAD_LEFT | PAD_DPAD_RIGHT, -1},
        {PAD_DPAD_UP | PAD_DPAD_DOWN | PAD_DPAD_RIGHT, -1},
    };
    for (const Hat& h : hats)
        EXPECT_EQ(h.hat, WinInputDevice::DPadToHat(h.buttons)) << h.buttons;
}

TEST_F(InputTest, PadsAreDecodedPerPacket)
{
    plat::PadState state = {};
    state.packet = 1;
    state.thumbLX = 7849;
    state.thumbLY = 32767;
    state.thumbRX = -32768;
    state.leftTrigger = 128;
    state.rightTrigger = 255;
    state.buttons = plat::PAD_A | plat::PAD_RIGHT_SHOULDER | plat::PAD_DPAD_UP | plat::PAD_DPAD_DOWN;
    m_Source.SetPad(1, state);
    Frame(WinInputDevice::DEVICE_PADS);

    EXPECT_TRUE(m_pDevice->IsJoystickConnected(PADS | 1));
    EXPECT_FALSE(m_pDevice->IsJoystickConnected(PADS | 0));
    EXPECT_EQ(PADS | 2, m_pDevice->GetConnectedJoystics());
    float axes[3] = {9, 9, 9};
    EXPECT_EQ(2u, m_pDevice->GetJoyLAxis(PADS | 3, axes, 3));
    EXPECT_EQ(0.0f, axes[0]);
    EXPECT_EQ(1000.0f, axes[1]);
    EXPECT_EQ(2u, m_pDevice->GetJoyRAxis(PADS | 2, axes, 2));
    EXPECT_EQ(-1000.0f, axes[0]);
    EXPECT_EQ(2u, m_pDevice->GetJoySliders(PADS | 2, axes, 2));
    EXPECT_EQ(501.0f, axes[0]);
    EXPECT_EQ(1000.0f, axes[1]);
    int hat = 0;
    EXPECT_EQ(1u, m_pDevice->GetJoyPOVs(PADS | 2, &hat, 4));
    EXPECT_EQ(-1, hat); // up and down together
    uchar buttons[20] = {};
    EXPECT_EQ(16u, m_pDevice->GetJoyButtons(PADS | 15, buttons, 20));
    EXPECT_EQ(0xFF, buttons[0]);
    EXPECT_EQ(0xFF, buttons[9]);
    EXPECT_EQ(0, buttons[1]);
    EXPECT_EQ(PADS | 2, m_pDevice->GetPreferredJoystick());
    m_pDevice->SetPlayerMask(1);
    EXPECT_EQ(-1, m_pDevice->GetPreferredJoystick());
    char name[plat::MAX_PATH_LENGTH], product[plat::MAX_PATH_LENGTH];
    EXPECT_TRUE(m_pDevice->GetJoystickInfo(PADS | 1, name, product));
    EXPECT_STREQ("Controller (XBOX 360 For Windows)", name);

    // The same packet number: the values stay as they were.
    state.thumbLY = 0;
    m_Source.SetPad(1, state);
    Frame(WinInputDevice::DEVICE_PADS);
    m_pDevice->GetJoyLAxis(PADS | 2, axes, 2);
    EXPECT_EQ(1000.0f, axes[1]);
    state.packet = 2;
    m_Source.SetPad(1, state);
    Frame(WinInputDevice::DEVICE_PADS);
    m_pDevice->GetJoyLAxis(PADS | 2, axes, 2);
    EXPECT_EQ(0.0f, axes[1]);
}

TEST_F(InputTest, AbsentPadsAreRetriedEvery500Ms)
{
    Frame(WinInputDevice::DEVICE_PADS); // all four tried at once
    for (uint p = 0; p < 4; ++p)
        EXPECT_EQ(1u, m_Source.GetPadReads(p));
    struct Step {
        uint64 at;
        uint reads[4];
    } steps[] = {
        // Pad p retries 500 ms after its last try plus 10 ms times p.
        {100499, {1, 1, 1, 1}}, {100500, {2, 1, 1, 1}}, {100510, {2, 2, 1, 1}},
        {100525, {2, 2, 2, 1}}, {100530, {2, 2, 2, 2}}, {100600, {2, 2, 2, 2}},
    };
    for (const Step& s : steps) {
        m_pDevice->now = s.at;
        Frame(WinInputDevice::DEVICE_PADS);
        for (uint p = 0; p < 4; ++p)
            EXPECT_EQ(s.reads[p], m_Source.GetPadReads(p)) << s.at << " pad " << p;
    }
    // A connected pad is read at every update; once gone, it waits again.
    plat::PadState state = {};
    state.packet = 5;
    m_Source.SetPad(0, state);
    m_pDevice->now = 101001;
    Frame(WinInputDevice::DEVICE_PADS);
    Frame(WinInputDevice::DEVICE_PADS);
    EXPECT_EQ(4u, m_Source.GetPadReads(0));
    m_Source.DisconnectPad(0);
    Frame(WinInputDevice::DEVICE_PADS); // read fails: dropped
    Frame(WinInputDevice::DEVICE_PADS);
    EXPECT_EQ(5u, m_Source.GetPadReads(0));
    EXPECT_EQ(PADS, m_pDevice->GetConnectedJoystics());
}

TEST_F(InputTest, OtherControllers)
{
    TestDevice device;
    m_Source.AddJoystick("Controller (XBOX 360 For Windows)", "XBOX 360 pad");
    for (int i = 0; i < 5; ++i)
        m_Source.AddJoystick(("Stick " + std::to_string(i)).c_str(), "Flight stick");
    ASSERT_TRUE(device.Init(m_pWindow));
    EXPECT_EQ(4u, device.GetNumJoysticks()); // the Xbox pad skipped, at most four
    char name[plat::MAX_PATH_LENGTH], product[plat::MAX_PATH_LENGTH];
    ASSERT_TRUE(device.GetJoystickInfo(0, name, product));
    EXPECT_STREQ("Stick 0", name);
    EXPECT_STREQ("Flight stick", product);
    EXPECT_FALSE(device.GetJoystickInfo(4, name, product));

    plat::JoystickState state = {};
    state.x = -1000;
    state.rz = 700;
    state.slider[1] = 5;
    state.velocitySlider = 6;
    state.accelerationX = 7;
    state.pov[0] = 0xFFFFFFFF;
    state.pov[1] = 9000;
    state.buttons[31] = 0x80;
    m_Source.SetJoystick(1, state); // the second source controller is device 0
    m_Source.LoseJoystick(1);       // lost: polling fails, acquiring brings it back
    device.Update(WinInputDevice::DEVICE_PADS);
    float values[4];
    EXPECT_EQ(3u, device.GetJoyLAxis(0, values, 8));
    EXPECT_EQ(-1000.0f, values[0]);
    EXPECT_EQ(3u, device.GetJoyRAxis(0, values, 3));
    EXPECT_EQ(700.0f, values[2]);
    EXPECT_EQ(4u, device.GetJoySliders(0, values, 4));
    EXPECT_EQ(5.0f, values[1]);
    EXPECT_EQ(6.0f, values[2]);
    EXPECT_EQ(7.0f, values[3]);
    int povs[4];
    EXPECT_EQ(4u, device.GetJoyPOVs(0, povs, 4));
    EXPECT_EQ(-1, povs[0]);
    EXPECT_EQ(9000, povs[1]);
    uchar buttons[40];
    EXPECT_EQ(32u, device.GetJoyButtons(0, buttons, 40));
    EXPECT_EQ(0x80, buttons[31]);
    EXPECT_EQ(0u, device.GetJoyLAxis(7, values, 3));
}

TEST_F(InputTest, MouseButtonsCountTransitions)
{
    for (int i = 0; i < 2; ++i) {
        m_Source.MouseButton(0, true);
        m_Source.MouseButton(0, false);
    }
    m_Source.MouseButton(2, true);
    m_Source.MouseButton(3, true);
    m_Source.MouseButton(4, true);
    m_Source.MouseButton(3, false);
    Frame(0);
    EXPECT_EQ(4u, m_pDevice->GetMouseButton(0));
    EXPECT_EQ(0x80000001u, m_pDevice->GetMouseButton(2));
    EXPECT_EQ(3u, m_pDevice->GetMouseButton(3));
    // The second extra button's message also reported the first as held.
    EXPECT_EQ(0x80000001u, m_pDevice->GetMouseButton(4));
    EXPECT_EQ(0u, m_pDevice->GetMouseButton(5));
    EXPECT_EQ(Strings({"button 0", "button up 0", "button 0", "button up 0", "button 2", "button 3", "button 3",
                       "button 4", "button up 3"}),
              TakeEvents());
    m_pDevice->Message(m_pWindow, plat::WM_SETFOCUS, 0, 0);
    EXPECT_EQ(0u, m_pDevice->GetMouseButton(0));
}

TEST_F(InputTest, WheelAccumulatesAcrossAFrame)
{
    float wheel = 9;
    m_Source.Wheel(120);
    m_Source.Wheel(-60);
    Frame();
    m_pDevice->GetMouseState(nullptr, nullptr, &wheel);
    EXPECT_EQ(0.0f, wheel); // 0.5 does not exceed 0.5
    EXPECT_EQ(Strings({"wheel 1", "wheel 0.5"}), TakeEvents());
    m_Source.Wheel(120);
    Frame();
    EXPECT_EQ(1.5f, m_pDevice->GetMouseWheel());
    Frame();
    EXPECT_EQ(0.0f, m_pDevice->GetMouseWheel());
}

TEST_F(InputTest, AltTabGivesNoTabAction)
{
    int tab = m_pDevice->SetAction("Next", plat::DIK_TAB, 0);
    m_Source.KeyDown(plat::VK_LMENU);
    m_Source.KeyDown(plat::VK_TAB);
    Frame();
    EXPECT_FALSE(m_pDevice->KeyState(plat::DIK_TAB, false));
    EXPECT_FALSE(m_pDevice->ActionState(uint(tab), false));
    EXPECT_EQ(Strings{}, TakeEvents()); // system keys carry no key events either
    m_Source.KeyUp(plat::VK_LMENU);
    Frame();
    EXPECT_TRUE(m_pDevice->KeyState(plat::DIK_TAB, false));
    EXPECT_EQ(Strings({"action " + std::to_string(tab)}), TakeEvents());
}

// A paste hands over characters, never negative bytes: valid UTF-8 is
// decoded (past U+FFFF into surrogates), anything else goes byte by byte.
TEST_F(InputTest, PastedBytesAboveAsciiAreCharacters)
{
    class Codes : public KeyboardListener {
    public:
        bool OnKey(uint, uint) override { return true; }
        bool OnChar(uint c) override
        {
            codes.push_back(c);
            return true;
        }
        std::vector<uint> codes;
    } listener;
    m_pDevice->SetKeyboardListener(&listener);
    struct Case {
        const char* clipboard;
        std::vector<uint> codes;
    } cases[] = {
        {"Caf\xC3\xA9", {'C', 'a', 'f', 0xE9}},
        {"\xE2\x82\xAC" "1", {0x20AC, '1'}},
        {"\xF0\x9F\x98\x80", {0xD83D, 0xDE00}},
        // Not UTF-8: each byte is the character of its code.
        {"\xE9t\xE9", {0xE9, 't', 0xE9}},
        {"\xC0\xAF", {0xC0, 0xAF}},        // an overlong "/"
        {"\xED\xA0\x80", {0xED, 0xA0, 0x80}}, // a surrogate
        {"ok\xC3", {'o', 'k', 0xC3}},        // cut short
    };
    for (const Case& c : cases) {
        listener.codes.clear();
        plat::SetClipboardText(c.clipboard);
        m_Source.KeyDown(plat::VK_LCONTROL);
        m_Source.KeyDown('V');
        Frame(0);
        m_Source.KeyUp('V');
        m_Source.KeyUp(plat::VK_LCONTROL);
        Frame(0);
        EXPECT_EQ(listener.codes, c.codes) << c.clipboard;
    }
    m_pDevice->SetKeyboardListener(nullptr);
}

TEST_F(InputTest, KeyMessagesListenerAndPaste)
{
    Listener listener;
    m_pDevice->SetKeyboardListener(&listener);
    plat::SetClipboardText("Hi!");
    m_Source.KeyDown(plat::VK_LCONTROL);
    m_Source.KeyDown('V');
    Frame(0); // Control is asked for while the message is handled
    m_Source.KeyUp('V');
    m_Source.KeyUp(plat::VK_LCONTROL);
    m_Source.KeyDown('V');
    Frame(0);
    EXPECT_EQ("Hi!", listener.chars);
    EXPECT_EQ(std::vector<uint>({162, 'V'}), listener.keys);
    EXPECT_EQ(Strings({"down 162", "up 86", "up 162", "down 86"}), TakeEvents());

    // Characters the listener takes raise no event; the rest do.
    m_Source.Char('a');
    Frame(0);
    listener.takeChars = false;
    m_Source.Char('b');
    Frame(0);
    EXPECT_EQ(Strings({"char 98"}), TakeEvents());

    // Twelve keys arrive as scan codes.
    m_pDevice->SetKeyboardListener(nullptr);
    const int keys[] = {plat::VK_BACK, plat::VK_RETURN, plat::VK_ESCAPE, plat::VK_END,
                        plat::VK_HOME, plat::VK_LEFT,   plat::VK_UP,     plat::VK_RIGHT,
                        plat::VK_DOWN, plat::VK_DELETE, plat::VK_LSHIFT, plat::VK_RSHIFT,
                        'A',           plat::VK_SPACE};
    const uint codes[] = {14, 28, 1, 207, 199, 203, 200, 205, 208, 211, 42, 54, 65, 32};
    for (int key : keys)
        m_Source.KeyDown(key);
    Frame(0);
    Strings events = TakeEvents();
    ASSERT_EQ(14u, events.size());
    for (uint i = 0; i < 14; ++i)
        EXPECT_EQ("down " + std::to_string(codes[i]), events[i]);
}

TEST_F(InputTest, KeyStates)
{
    m_Source.KeyDown('A');
    Frame(WinInputDevice::DEVICE_KEYBOARD);
    uint a = uint(plat::VirtualKeyToScanCode('A'));
    EXPECT_TRUE(m_pDevice->KeyState(a, true));
    EXPECT_FALSE(m_pDevice->KeyState(a, false)); // cleared: ignored until released
    EXPECT_EQ(2u, m_pDevice->KeySet(a, true));   // a cleared key stays cleared
    Frame(WinInputDevice::DEVICE_KEYBOARD);
    EXPECT_FALSE(m_pDevice->KeyState(a, false));
    m_Source.KeyUp('A');
    Frame(WinInputDevice::DEVICE_KEYBOARD);
    EXPECT_EQ(0u, m_pDevice->KeySet(a, true));
    EXPECT_TRUE(m_pDevice->KeyState(a, false));
    m_pDevice->Reset(WinInputDevice::DEVICE_KEYBOARD);
    EXPECT_FALSE(m_pDevice->KeyState(a, false));

    // A lost keyboard is acquired again and read on the next update.
    m_Source.KeyDown('B');
    m_Source.LoseKeyboard();
    Frame(WinInputDevice::DEVICE_KEYBOARD);
    uint b = uint(plat::VirtualKeyToScanCode('B'));
    EXPECT_FALSE(m_pDevice->KeyState(b, false));
    Frame(WinInputDevice::DEVICE_KEYBOARD);
    EXPECT_TRUE(m_pDevice->KeyState(b, false));
}

// The punctuation keys reach the device under the scan codes the game's
// key names use (semicolon 39, apostrophe 40, grave 41, comma 51, ...).
TEST(VirtualKeys, PunctuationKeysHaveTheirScanCodes)
{
    const struct {
        int vk, scan;
    } cases[] = {{plat::VK_OEM_1, 0x27},      {plat::VK_OEM_7, 0x28},     {plat::VK_OEM_3, 0x29},
                 {plat::VK_OEM_COMMA, 0x33},  {plat::VK_OEM_PERIOD, 0x34}, {plat::VK_OEM_2, 0x35},
                 {plat::VK_OEM_MINUS, 0x0C},  {plat::VK_OEM_PLUS, 0x0D},  {plat::VK_OEM_4, 0x1A},
                 {plat::VK_OEM_6, 0x1B},      {plat::VK_OEM_5, 0x2B}};
    for (const auto& c : cases)
        EXPECT_EQ(plat::VirtualKeyToScanCode(c.vk), c.scan) << c.vk;
}

TEST(MouseCurve, PointsSegmentsAndBeyond)
{
    EXPECT_EQ(0.0f, WinInputDevice::MouseCurve(0.0f));
    EXPECT_FLOAT_EQ(0.217498779296875f, WinInputDevice::MouseCurve(0.4300079345703125f));
    EXPECT_FLOAT_EQ(1.1999969482421875f, WinInputDevice::MouseCurve(1.25f));
    EXPECT_FLOAT_EQ(140.0f, WinInputDevice::MouseCurve(40.0f));
    EXPECT_FLOAT_EQ((0.217498779296875f + 1.1999969482421875f) / 2,
                    WinInputDevice::MouseCurve((0.4300079345703125f + 1.25f) / 2));
    // Past the last point the last segment goes on: faster never means slower.
    float slope = (140.0f - 5.9499969482421875f) / (40.0f - 3.8600006103515625f);
    EXPECT_NEAR(140.0f + 20.0f * slope, WinInputDevice::MouseCurve(60.0f), 1e-3);
    float previous = 0.0f;
    for (float s = 0.05f; s < 100.0f; s += 0.05f) {
        float value = WinInputDevice::MouseCurve(s);
        ASSERT_GE(value, previous) << s;
        previous = value;
    }
}

TEST_F(InputTest, MouseMovementFromCursorOrRawInput)
{
    m_pWindow->SetForeground();
    // The window is 640 x 480: its centre is (320, 240).
    m_Source.MouseMove(330, 240);
    Frame(WinInputDevice::DEVICE_MOUSE); // the first update reports no movement
    float x = 1, y = 1;
    m_pDevice->GetMouseState(&x, &y, nullptr);
    EXPECT_EQ(0.0f, x);
    int cx = 0, cy = 0;
    EXPECT_TRUE(m_pDevice->GetCursorPosition(&cx, &cy));
    EXPECT_EQ(320, cx); // captured: back in the middle
    EXPECT_EQ(240, cy);
    EXPECT_EQ(Strings({"at 330 240"}), TakeEvents());

    m_Source.MouseMove(330, 240);
    Frame(WinInputDevice::DEVICE_MOUSE);
    m_pDevice->GetMouseState(&x, &y, nullptr);
    // 10 counts: s = 1, factor = curve(1) / 1.
    EXPECT_FLOAT_EQ(WinInputDevice::MouseCurve(1.0f) * 10 * 100, x);
    EXPECT_EQ(0.0f, y);
    TakeEvents();

    // Raw input in mode 1.
    m_pDevice->SetMode(INPUTMODE_RAW);
    m_Source.RawMouseMove(3, 4);
    m_Source.RawMouseMove(3, 4);
    Frame(WinInputDevice::DEVICE_MOUSE);
    m_pDevice->GetMouseState(&x, &y, nullptr);
    float factor = WinInputDevice::MouseCurve(1.0f);
    EXPECT_FLOAT_EQ(factor * 6 * 100, x);
    EXPECT_FLOAT_EQ(factor * 8 * 100, y);
    EXPECT_EQ(Strings({"move 3 4", "move 3 4"}), TakeEvents());

    // Without capture the cursor stays; outside the window it is clamped.
    m_pDevice->CaptureCursor(false);
    m_pDevice->SetMode(INPUTMODE_DEFAULT);
    plat::SetCursorPos(700, -5);
    EXPECT_FALSE(m_pDevice->GetCursorPosition(&cx, &cy));
    EXPECT_EQ(640, cx);
    EXPECT_EQ(0, cy);
    m_pDevice->Reset(WinInputDevice::DEVICE_MOUSE);
    EXPECT_TRUE(m_pDevice->GetCursorPosition(&cx, &cy));
    EXPECT_EQ(320, cx);
}

} // namespace
