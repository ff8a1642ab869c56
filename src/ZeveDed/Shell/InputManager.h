// The controls module as the framework drives it: the local player's
// control state and the controller list, advanced once a frame by the time
// slice of the game's world. The framework's set-up makes it and its
// teardown deletes it.
#pragma once

#include <string>

// A key binding as the interface shows it: the key's text, its modifier
// flags and the controller image's name.
struct KeyBindingText {
    std::string key;
    bool control = false, alt = false, shift = false;
    std::string image;
};

class InputManager {
public:
    virtual ~InputManager() = default;
    virtual void Update(float timeSlice) = 0;
    // Whether the player plays with a joypad now.
    virtual bool IsJoypadInUse() const { return false; }
    // The binding of the named action for the device and unit masks (the
    // controller's binding preferred); false when the action or a binding
    // is missing.
    virtual bool FindBinding(const char*, bool, unsigned, unsigned, KeyBindingText&) const { return false; }
};

// The controls module; null while none exists.
InputManager* GetInputManager();
void SetInputManager(InputManager* manager);
