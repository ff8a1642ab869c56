#include "ZeveDed/Core/FrameRules.h"

#include <initializer_list>

QuitAction DecideQuit(bool hasGame, bool worldActive, bool mainMenuOpen)
{
    if (!hasGame)
        return QuitAction::End;
    if (worldActive)
        return QuitAction::Cancel;
    if (mainMenuOpen)
        return QuitAction::Ask;
    return QuitAction::End;
}

bool IsAnyInputPressed(InputView& input, bool ignoreLeftButton, int* pressedKey)
{
    const int joystick = input.GetPreferredJoystick();
    if (joystick != -1) {
        uint8_t buttons[8] = {};
        const unsigned count = input.GetJoyButtons(joystick, buttons, 8);
        for (unsigned i = 0; i < count && i < 8; ++i) {
            if (buttons[i])
                return true;
        }
    }
    for (unsigned code = 1; code <= 88; ++code) {
        if (code == 15 || code == 26 || code == 27 || code == 56 || code == 58 || code == 69 || code == 70)
            continue;
        if (input.KeyDown(code)) {
            if (pressedKey)
                *pressedKey = static_cast<int>(code);
            return true;
        }
    }
    for (unsigned code : {200u, 208u, 203u, 205u, 156u, 181u}) {
        if (input.KeyDown(code))
            return true;
    }
    for (unsigned button = ignoreLeftButton ? 1u : 0u; button < 3; ++button) {
        if (input.GetMouseButton(button) & 0x80u)
            return true;
    }
    return false;
}

int StepPressKeyState(int state, InputView& input, bool profileChange)
{
    if (state == 3)
        return IsAnyInputPressed(input, false, nullptr) || profileChange ? 4 : 3;
    if (state == 4)
        return !IsAnyInputPressed(input, false, nullptr) || profileChange ? 5 : 4;
    return state;
}
