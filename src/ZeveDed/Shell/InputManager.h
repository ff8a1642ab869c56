// The controls module as the framework drives it: the local player's
// control state and the controller list, advanced once a frame by the time
// slice of the game's world. The framework's set-up makes it and its
// teardown deletes it.
#pragma once

#include <string>
#include <vector>

namespace qlr {
class Module;
class TiXmlElement;
} // namespace qlr

// A key binding as the interface shows it: the key's text, its modifier
// flags and the controller image's name.
struct KeyBindingText {
    std::string key;
    bool control = false, alt = false, shift = false;
    std::string image;
};

// A key bound to an action: the key (code 0 none; KEY_HELD marks a key
// still held during a capture), its name, and the modifiers. Equal
// bindings have the same key and modifiers.
struct KeyBinding {
    static constexpr unsigned KEY_HELD = 0x20000000;
    unsigned code = 0;
    std::string name;
    bool ctrl = false, alt = false, shift = false;
    bool operator==(const KeyBinding& other) const
    {
        return code == other.code && ctrl == other.ctrl && alt == other.alt && shift == other.shift;
    }
};

// One action of the controls module: its name, its group ("general",
// "action", "shortcut" or "debug"), its current bindings and its flags.
struct InputAction {
    enum : unsigned {
        HIDDEN = 1,    // not listed in the options menu
        SHARED = 4,    // its keys may also be bound to other actions
        UNRESERVED = 16, // hidden, and its keys are not reserved
    };
    std::string name;
    std::string group;
    std::vector<KeyBinding> bindings;
    unsigned flags = 0;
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

    // The actions in their fixed order.
    virtual std::vector<InputAction>& GetActions() = 0;
    InputAction* FindAction(const std::string& name);
    // The key of that code (an empty binding when unknown), and the key of
    // that name whose flags meet the mask (the menus use KEY_HELD).
    virtual KeyBinding FindKey(unsigned code) const = 0;
    virtual KeyBinding FindKey(const std::string& name, unsigned mask) const = 0;
    // Polls the keyboard into the record (modifiers, then the first other
    // key); true once a key has been captured.
    virtual bool CaptureKey(KeyBinding& record) = 0;
    // The first hidden action holding a binding equal to the key; null
    // when none or when the key has no code.
    InputAction* FindHiddenActionByKey(const KeyBinding& key);
    // Takes the bindings of the "key" elements under the settings'
    // "controls" element.
    virtual void ReadSettings(const qlr::TiXmlElement* controls) = 0;
    // The engine module the controls are, when they are one: the
    // framework inserts it and the engine hands it the settings.
    virtual qlr::Module* GetModule() { return nullptr; }
    // What the strategic map asks: the modifier held (a click adds to a
    // route or a selection), the pointer flag, and the local input state's
    // three pointer switches (0 to 2).
    virtual bool IsModifierHeld() const { return false; }
    virtual bool GetPointerFlag() const { return true; }
    virtual bool GetPointerSwitch(int) const { return false; }
    // The local player's movement actions held: "left" 1, "right" 2,
    // "forward" 4, "backward" 8.
    virtual unsigned GetMovementBits() const { return 0; }
    // The control scheme the local player's controls drive: the one of the
    // unit the player took control of last (4 for a ship).
    virtual void SetControlScheme(int scheme) = 0;
    virtual int GetControlScheme() const = 0;
};

// The controls module; null while none exists.
InputManager* GetInputManager();
void SetInputManager(InputManager* manager);
