// The controls module as the framework drives it: the local player's
// control state and the controller list, advanced once a frame by the time
// slice of the game's world. The framework's set-up makes it and its
// teardown deletes it.
#pragma once

class InputManager {
public:
    virtual ~InputManager() = default;
    virtual void Update(float timeSlice) = 0;
    // Whether the player plays with a joypad now.
    virtual bool IsJoypadInUse() const { return false; }
};

// The controls module; null while none exists.
InputManager* GetInputManager();
void SetInputManager(InputManager* manager);
