// The controls module's catalogue: actions and key names in their
// registration order, found by name without case and by device.
#include <gtest/gtest.h>

#include <string>

#include "ZeveDed/Control/CInputManager.h"

using control::CInputManager;
using control::InputBinding;

namespace {

constexpr std::uint32_t kKeyboardCode = InputBinding::KEYBOARD;
constexpr std::uint32_t kMouseCode = InputBinding::MOUSE;
constexpr std::uint32_t kPadCode = InputBinding::PAD;

} // namespace

TEST(ControlsCatalogue, ActionsInRegistrationOrderWithTheirRows)
{
    CInputManager controls;
    const auto& actions = controls.GetActionList();
    ASSERT_EQ(actions.size(), 81u);
    // The order of numbers, not of the table: pad buttons, the d-pad, the
    // sticks, then the movement keys, and so on.
    const int firstNumbers[] = {1, 2, 3, 4, 13, 14, 15, 16, 5, 6};
    for (size_t i = 0; i < std::size(firstNumbers); ++i)
        EXPECT_EQ(actions[i]->code, firstNumbers[i]) << i;
    EXPECT_EQ(actions[24]->code, 64);
    EXPECT_EQ(actions[35]->code, 32);
    EXPECT_EQ(actions.back()->code, 86);

    struct Row {
        const char* name;
        int number;
        const char* label;
        const char* group;
        std::uint32_t kind, flags;
    };
    const Row rows[] = {
        {"left", 66, "#in_action_left", "shortcut", 0x106, 0},
        {"func_function", 70, "#in_action_function_functionkey", "shortcut", 6, 4},
        {"func_multiselect", 71, "#in_action_function_multiselectkey", "shortcut", 6, 4},
        {"func_freelook", 72, "#in_action_freelook", "shortcut", 6, 4},
        {"rjoyleft", 9, "#in_pad_rjoyleft", "general", 2, 1},
        {"padup", 15, "#in_action_padup", "general", 6, 17},
        {"cancel", 25, "#in_action_cancel", "action", 2, 2},
        {"focusauto", 35, "#in_action_focusauto", "action", 0x106, 0},
        {"select0", 52, "#in_action_select0", "shortcut", 2, 0},
        {"multiselect9", 60, "#in_action_multiselect9", "shortcut", 2, 0},
        {"dbg_skipcutscene", 86, "#in_action_dbg_skipcutscene", "shortcut", 2, 0},
    };
    for (const Row& row : rows) {
        const control::InputAction* action = controls.FindAction(row.name);
        ASSERT_NE(action, nullptr) << row.name;
        EXPECT_EQ(action->code, row.number) << row.name;
        EXPECT_EQ(action->label, row.label) << row.name;
        EXPECT_EQ(action->group, row.group) << row.name;
        EXPECT_EQ(action->kind, row.kind) << row.name;
        EXPECT_EQ(action->flags, row.flags) << row.name;
    }
    EXPECT_EQ(controls.FindActionId("UNIT_NEXT"), 31);
    EXPECT_EQ(controls.FindActionId("jump"), 0) << "not an action of the catalogue";
    EXPECT_EQ(controls.FindAction(nullptr), nullptr);
}

TEST(ControlsCatalogue, KeyNamesRepeatAcrossDevicesAndTheMaskDecides)
{
    CInputManager controls;
    struct Case {
        const char* name;
        std::uint32_t mask;
        std::uint32_t code;
    };
    const Case cases[] = {
        {"left", kMouseCode, 0x40000001}, {"left", kKeyboardCode, 0x200000CB}, {"left", kPadCode, 0x80000007},
        {"left", 0, 0x80000007},      {"a", kKeyboardCode, kKeyboardCode | 30},     {"a", kPadCode, kPadCode | 1},
        {"[", kKeyboardCode, kKeyboardCode | 26},       {"]", kKeyboardCode, kKeyboardCode | 27},     {"wheeldown", kMouseCode, kMouseCode | 9},
        {"rjoyright", kPadCode, kPadCode | 24}, {"dpadleft", kPadCode, kPadCode | 14}, {"rmenu", kKeyboardCode, kKeyboardCode | 184},
        {"backslash", kKeyboardCode, kKeyboardCode | 43}, {"ESC", kKeyboardCode, kKeyboardCode | 1},   {"wheelup", kKeyboardCode, 0},
        {"nokey", 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(controls.FindKeyCode(c.name, c.mask), c.code) << c.name << " " << std::hex << c.mask;

    const InputBinding pad = controls.FindKey("left", kPadCode);
    EXPECT_EQ(pad.label, "#in_pad_left");
    EXPECT_EQ(pad.image, "set:vhgui_quellar image:PadLS");
    EXPECT_EQ(controls.FindKey("left", kMouseCode).label, "#in_mouse_left");
    EXPECT_EQ(controls.FindKey("[", kKeyboardCode).label, "#in_key_lbracket");
    EXPECT_EQ(controls.FindKey("]", kKeyboardCode).label, "#in_key_rbracket");
    // Keyboard or mouse: the first match in registration order is the mouse.
    EXPECT_EQ(controls.FindKey("left", kKeyboardCode | kMouseCode).Code(), 0x40000001u);
    EXPECT_FALSE(controls.FindKey("left", 0).IsValid());
    EXPECT_EQ(controls.FindKeyByScanCode(203).name, "left");
    EXPECT_EQ(controls.FindKeyByScanCode(203).Code(), 0x200000CBu);
    EXPECT_FALSE(controls.FindKeyByScanCode(250).IsValid());

    // Pad first, then mouse, then keyboard, each in its own order.
    const auto& keys = controls.GetKeys();
    ASSERT_EQ(keys.size(), 24u + 7u + 101u);
    EXPECT_EQ(keys[10]->Code(), kPadCode | 15);
    EXPECT_EQ(keys[23]->Code(), kPadCode | 14);
    EXPECT_EQ(keys[24]->Code(), kMouseCode | 1);
    EXPECT_EQ(keys[31]->Code(), kKeyboardCode | 30);
    EXPECT_EQ(keys.back()->name, "backslash");
}

TEST(ControlsCatalogue, BindingsCompareCodesAndModifiersOnly)
{
    InputBinding a(static_cast<std::int32_t>(kKeyboardCode | 30), InputBinding::CTRL);
    InputBinding b = a;
    b.name = "other";
    EXPECT_TRUE(a == b);
    b.modifiers = InputBinding::ALT;
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a.NeedsFewerThanTwoModifiers());
    a.modifiers = InputBinding::CTRL | InputBinding::SHIFT;
    EXPECT_FALSE(a.NeedsFewerThanTwoModifiers());
    a.modifiers |= InputBinding::MODE_NAVAL;
    a.flags = 5;
    a.Clear();
    EXPECT_EQ(a.code, 0);
    EXPECT_EQ(a.flags, 0u);
    EXPECT_EQ(a.modifiers, 0u);
    EXPECT_FALSE(InputBinding(static_cast<std::int32_t>(kPadCode), 0).IsValid()) << "a device class alone is no control";
}
