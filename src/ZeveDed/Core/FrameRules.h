// The main loop's decisions: what a quit request does, and whether the
// player pressed anything (the press-a-key screen).
#pragma once

#include <cstdint>

enum class QuitAction {
    End,    // leave the loop
    Cancel, // refuse the quit and go on (a mission is being played)
    Ask,    // refuse it and ask in the main menu
};

// Without a game object the loop ends; during a mission the quit is
// refused; with the main menu open the player is asked; otherwise (a
// loading screen, say) the loop ends.
QuitAction DecideQuit(bool hasGame, bool worldActive, bool mainMenuOpen);

// What the press-a-key test reads.
class InputView {
public:
    virtual ~InputView() = default;
    virtual int GetPreferredJoystick() = 0;                  // -1: none
    virtual unsigned GetJoyButtons(int joystick, uint8_t* out, unsigned count) = 0;
    virtual bool KeyDown(unsigned code) = 0;
    virtual unsigned GetMouseButton(unsigned button) = 0;   // top bit: down
};

// Any joystick button of the first eight, a key of scan codes 1 to 88 but
// Tab, the brackets, left Alt, Caps Lock, Num Lock and Scroll Lock, the
// cursor keys, numpad Enter and slash, or a mouse button (the left one only
// when not ignored). The first key found is stored in `pressedKey`.
bool IsAnyInputPressed(InputView& input, bool ignoreLeftButton, int* pressedKey);

// One pass of the press-a-key states: 3 waits for a press (or a profile
// change), 4 for the release; answers the next state.
int StepPressKeyState(int state, InputView& input, bool profileChange);
