// Key presses played from a text file: what a file may say, and how the
// presses reach the platform's input source frame by frame.
#include <gtest/gtest.h>

#include <string>

#include "ZeveDed/Core/ScriptedInput.h"
#include "plat_input.h"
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

TEST(ScriptedInput, ReadsTimesActionsAndKeys)
{
    ScriptedInput input;
    ASSERT_TRUE(input.Parse("# skip the splash, then open the first menu\n"
                            "\n"
                            "0.5 press Return\n"
                            "  2 down down\n"
                            "2.25 up 40\n"
                            "3 press escape\n"))
        << input.GetError();
    const auto& events = input.GetEvents();
    ASSERT_EQ(events.size(), 4u);
    struct Row {
        float time;
        int key;
        bool down, press;
    } rows[] = {{0.5f, plat::VK_RETURN, true, true},
                {2.0f, plat::VK_DOWN, true, false},
                {2.25f, plat::VK_DOWN, false, false},
                {3.0f, plat::VK_ESCAPE, true, true}};
    for (size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(events[i].time, rows[i].time);
        EXPECT_EQ(events[i].virtualKey, rows[i].key);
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
        {"1 press\n", "line 1: a time, \"down\", \"up\" or \"press\" and a key are expected"},
        {"1 hold return\n", "line 1: \"hold\" is not \"down\", \"up\" or \"press\""},
        {"1 press enter\n", "line 1: \"enter\" names no key"},
        {"1 press 255\n", "line 1: \"255\" names no key"},
        {"1 press 0\n", "line 1: \"0\" names no key"},
        {"1 press return twice\n", "line 1: \"twice\" follows the key"},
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
