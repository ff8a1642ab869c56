// Keys, mouse buttons and pointer moves played from a text file: what a
// file may say, and how they reach the platform's input source (and its
// window) frame by frame.
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "ZeveDed/Core/ScriptedInput.h"
#include "plat_input.h"
#include "plat_window.h"
#include "support/fs_fixture.h"

namespace {

// The scan codes down on the source, as the input device reads them.
std::string KeysDown(plat::ScriptedInputSource& source)
{
    uint8_t state[256] = {};
    source.AcquireKeyboard(true);
    source.ReadKeyboard(state);
    std::string down;
    for (int key = 0; key < 256; ++key)
        if (state[key] & 0x80)
            down += (down.empty() ? "" : " ") + std::to_string(key);
    return down;
}

} // namespace

TEST(ScriptedInput, ReadsTimesActionsKeysButtonsAndPointerMoves)
{
    ScriptedInput input;
    ASSERT_TRUE(input.Parse("# skip the splash, then open the first menu\n"
                            "\n"
                            "0.5 press Return\n"
                            "  2 down down\n"
                            "2.25 up 40\n"
                            "3 press escape\n"
                            "3 press M\n"
                            "3.5 move 640 360\n"
                            "3.5 down lbutton\n"
                            "4 up LButton\n"
                            "4 press rbutton\n"
                            "4.5 press mbutton\n"
                            "5 move 0 32767\n"))
        << input.GetError();
    using Kind = ScriptedInput::Kind;
    struct Row {
        float time;
        Kind kind;
        int key, button, x, y;
        bool down, press;
    } rows[] = {{0.5f, Kind::Key, plat::VK_RETURN, 0, 0, 0, true, true},
                {2.0f, Kind::Key, plat::VK_DOWN, 0, 0, 0, true, false},
                {2.25f, Kind::Key, plat::VK_DOWN, 0, 0, 0, false, false},
                {3.0f, Kind::Key, plat::VK_ESCAPE, 0, 0, 0, true, true},
                {3.0f, Kind::Key, 'M', 0, 0, 0, true, true},
                {3.5f, Kind::Move, 0, 0, 640, 360, false, false},
                {3.5f, Kind::Button, 0, 0, 0, 0, true, false},
                {4.0f, Kind::Button, 0, 0, 0, 0, false, false},
                {4.0f, Kind::Button, 0, 2, 0, 0, true, true},
                {4.5f, Kind::Button, 0, 1, 0, 0, true, true},
                {5.0f, Kind::Move, 0, 0, 0, 32767, false, false}};
    const auto& events = input.GetEvents();
    ASSERT_EQ(events.size(), std::size(rows));
    for (size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(events[i].time, rows[i].time);
        EXPECT_EQ(events[i].kind, rows[i].kind);
        EXPECT_EQ(events[i].virtualKey, rows[i].key);
        EXPECT_EQ(events[i].button, rows[i].button);
        EXPECT_EQ(events[i].x, rows[i].x);
        EXPECT_EQ(events[i].y, rows[i].y);
        EXPECT_EQ(events[i].down, rows[i].down);
        EXPECT_EQ(events[i].press, rows[i].press);
    }
}

TEST(ScriptedInput, AFaultyLineIsNamedAndKeepsNothing)
{
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"1 press return\nsoon press return\n", "line 2: \"soon\" is no time in seconds"},
        {"-1 press return\n", "line 1: \"-1\" is no time in seconds"},
        {"nan press return\n", "line 1: \"nan\" is no time in seconds"},
        {"2 press return\n1 press return\n", "line 2: the time goes back"},
        {"1 press\n", "line 1: a time, \"down\", \"up\", \"press\" or \"move\" and a key, button or position are expected"},
        {"1\n", "line 1: a time, \"down\", \"up\", \"press\" or \"move\" and a key, button or position are expected"},
        {"1 hold return\n", "line 1: \"hold\" is not \"down\", \"up\", \"press\" or \"move\""},
        {"1 press enter\n", "line 1: \"enter\" names no key or button"},
        {"1 press 255\n", "line 1: \"255\" names no key or button"},
        {"1 press 0\n", "line 1: \"0\" names no key or button"},
        {"1 press mm\n", "line 1: \"mm\" names no key or button"},
        {"1 press lbuttons\n", "line 1: \"lbuttons\" names no key or button"},
        {"1 press return twice\n", "line 1: \"twice\" follows the key"},
        {"1 move 10\n", "line 1: \"move\" takes a position x y"},
        {"1 move\n", "line 1: \"move\" takes a position x y"},
        {"1 move -1 5\n", "line 1: \"-1 5\" is no position from 0 0 to 32767 32767"},
        {"1 move +1 5\n", "line 1: \"+1 5\" is no position from 0 0 to 32767 32767"},
        {"1 move 5 32768\n", "line 1: \"5 32768\" is no position from 0 0 to 32767 32767"},
        {"1 move 5.5 6\n", "line 1: \"5.5 6\" is no position from 0 0 to 32767 32767"},
        {"1 move 5 6 7\n", "line 1: \"7\" follows the position"},
        {"1 move lbutton 6\n", "line 1: \"lbutton 6\" is no position from 0 0 to 32767 32767"},
        {"1 press return\n2 move 5 5\n0.5 press lbutton\n", "line 3: the time goes back"},
    };
    for (const Case& c : cases) {
        ScriptedInput input;
        ASSERT_TRUE(input.Parse("0 press space\n"));
        EXPECT_FALSE(input.Parse(c.text)) << c.text;
        EXPECT_EQ(input.GetError(), c.error);
        EXPECT_TRUE(input.GetEvents().empty()) << c.text;
    }
}

TEST(ScriptedInput, LoadReadsAFileAndNamesOneItCannotRead)
{
    TempFolder folder;
    fsfix::Write(folder.File("keys.txt"), "1 press tab\n");
    ScriptedInput input;
    ASSERT_TRUE(input.Load(folder.File("keys.txt"))) << input.GetError();
    ASSERT_EQ(input.GetEvents().size(), 1u);
    EXPECT_EQ(input.GetEvents()[0].virtualKey, plat::VK_TAB);
    EXPECT_FALSE(input.Load(folder.File("missing.txt")));
    EXPECT_EQ(input.GetError(), "cannot be read");
}

TEST(ScriptedInput, PressesHoldTheirKeyForOneFrameOfTheirOwn)
{
    ScriptedInput input;
    ASSERT_TRUE(input.Parse("0.5 press return\n"
                            "0.5 press down\n"
                            "1.5 down escape\n"
                            "1.75 up escape\n"));
    plat::ScriptedInputSource source;
    // Each frame's keys after the step, frames of 0.25 s (scan codes:
    // Return 28, Down 208, Escape 1): the second press waits a frame.
    const char* const frames[] = {"", "", "28", "208", "", "", "1", ""};
    for (size_t frame = 0; frame < sizeof frames / sizeof frames[0]; ++frame) {
        input.Advance(frame == 0 ? 0.0f : 0.25f, source);
        EXPECT_EQ(KeysDown(source), frames[frame]) << "frame " << frame;
    }
    EXPECT_TRUE(input.IsFinished());
    // The keys also went to the window as virtual keys.
    EXPECT_FALSE(source.IsVirtualKeyDown(plat::VK_RETURN));
}

TEST(ScriptedInput, PointerMovesAndButtonPressesReachTheWindowFrameByFrame)
{
    ScriptedInput input;
    ASSERT_TRUE(input.Parse("0.25 move 300 200\n"
                            "0.25 press lbutton\n"
                            "0.25 move 40 50\n"
                            "0.5 down rbutton\n"
                            "0.75 up rbutton\n"));
    plat::Window* window = plat::Window::Create("scripted", plat::WS_FULLSCREEN, 640, 480, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    plat::ScriptedInputSource source;
    source.AttachWindow(window);
    // Each frame's window messages (frames of 0.25 s): the press ends its
    // frame; its release and the events it held back come in the next one,
    // each button message where the pointer is.
    const char* const frames[] = {"", "move 300 200, ldown 300 200", "lup 300 200, move 40 50, rdown 40 50",
                                  "rup 40 50", ""};
    for (size_t frame = 0; frame < std::size(frames); ++frame) {
        input.Advance(frame == 0 ? 0.0f : 0.25f, source);
        std::string seen;
        plat::Message message;
        while (window->PeekMessage(&message)) {
            const char* name = message.message == plat::WM_MOUSEMOVE     ? "move"
                               : message.message == plat::WM_LBUTTONDOWN ? "ldown"
                               : message.message == plat::WM_LBUTTONUP   ? "lup"
                               : message.message == plat::WM_RBUTTONDOWN ? "rdown"
                               : message.message == plat::WM_RBUTTONUP   ? "rup"
                                                                         : "other";
            seen += (seen.empty() ? "" : ", ") + std::string(name) + " " +
                    std::to_string(plat::LowWord(uintptr_t(message.lParam))) + " " +
                    std::to_string(plat::HighWord(uintptr_t(message.lParam)));
        }
        EXPECT_EQ(seen, frames[frame]) << "frame " << frame;
    }
    EXPECT_TRUE(input.IsFinished());
    int x = 0, y = 0;
    plat::GetCursorPos(&x, &y);
    window->ScreenToClient(&x, &y);
    EXPECT_EQ(x, 40);
    EXPECT_EQ(y, 50);
    window->Destroy();
}
