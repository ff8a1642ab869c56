#include <gtest/gtest.h>

#include <set>

#include "ZeveDed/Core/FrameRules.h"

namespace {
class FakeInput : public InputView {
public:
    std::set<unsigned> keys;
    unsigned mouse[3] = {0, 0, 0};
    int joystick = -1;
    uint8_t buttons[8] = {};
    int GetPreferredJoystick() override { return joystick; }
    unsigned GetJoyButtons(int, uint8_t* out, unsigned count)
        override
    {
        for (unsigned i = 0; i < count && i < 8; ++i)
            out[i] = buttons[i];
        return count < 8 ? count : 8;
    }
    bool KeyDown(unsigned code) override { return keys.count(code) != 0; }
    unsigned GetMouseButton(unsigned button) override { return button < 3 ? mouse[button] : 0; }
};
} // namespace

TEST(FrameRules, QuitEndsInTheMenuLessStatesAndIsRefusedInAMission)
{
    EXPECT_EQ(DecideQuit(false, false, false), QuitAction::End);
    EXPECT_EQ(DecideQuit(true, true, true), QuitAction::Cancel);   // mission
    EXPECT_EQ(DecideQuit(true, false, true), QuitAction::Ask);     // main menu
    EXPECT_EQ(DecideQuit(true, false, false), QuitAction::End);    // loading
}

TEST(FrameRules, PressKeyIgnoresTabCapsLockAndAlt)
{
    FakeInput input;
    for (unsigned ignored : {15u, 26u, 27u, 56u, 58u, 69u, 70u}) {
        input.keys = {ignored};
        EXPECT_FALSE(IsAnyInputPressed(input, false, nullptr)) << ignored;
    }
    input.keys = {57};
    int key = 0;
    EXPECT_TRUE(IsAnyInputPressed(input, false, &key));
    EXPECT_EQ(key, 57);
    input.keys = {200};
    EXPECT_TRUE(IsAnyInputPressed(input, false, nullptr));
    input.keys = {89};
    EXPECT_FALSE(IsAnyInputPressed(input, false, nullptr));
    input.keys.clear();
    input.mouse[0] = 0x80;
    EXPECT_TRUE(IsAnyInputPressed(input, false, nullptr));
    EXPECT_FALSE(IsAnyInputPressed(input, true, nullptr));
    input.mouse[0] = 0;
    input.buttons[7] = 1;
    EXPECT_FALSE(IsAnyInputPressed(input, false, nullptr)); // no joystick preferred
    input.joystick = 0;
    EXPECT_TRUE(IsAnyInputPressed(input, false, nullptr));
}

TEST(FrameRules, PressKeyStatesRunThreeFourFive)
{
    FakeInput input;
    int state = 3;
    input.keys = {15, 58, 56}; // Tab, Caps Lock, Alt
    state = StepPressKeyState(state, input, false);
    EXPECT_EQ(state, 3);
    input.keys = {28};
    state = StepPressKeyState(state, input, false);
    EXPECT_EQ(state, 4);
    state = StepPressKeyState(state, input, false);
    EXPECT_EQ(state, 4); // still held
    input.keys.clear();
    state = StepPressKeyState(state, input, false);
    EXPECT_EQ(state, 5);
    EXPECT_EQ(StepPressKeyState(3, input, true), 4);
    input.keys = {28};
    EXPECT_EQ(StepPressKeyState(4, input, true), 5);
}
