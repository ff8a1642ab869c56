// Stand-in: the controls module counts its steps and keeps the last time
// slice. It holds the actions with the default bindings, the keyboard's key
// names, the key capture over a key-state source (the engine's input device
// unless one is set), and reads the bindings of the settings. Of the
// actions' effects it carries out only the map control: a key of the "map"
// action newly down asks the game to switch between the map and the action
// view; and it answers which movement actions' keys are held.
#pragma once

#include <functional>

#include "ZeveDed/Shell/InputManager.h"

namespace gamestandins {

class StandInInputManager : public InputManager {
public:
    // The most bindings the settings give the actions together.
    static constexpr size_t MAX_BINDINGS = 128;

    StandInInputManager();
    void Update(float timeSlice) override;
    unsigned GetSteps() const { return m_steps; }
    float GetLastSlice() const { return m_lastSlice; }
    bool IsJoypadInUse() const override { return m_joypad; }
    bool m_joypad = false;
    // The map's modifier, the pointer flag and the three pointer switches,
    // as a test sets them.
    bool IsModifierHeld() const override { return m_modifier; }
    bool GetPointerFlag() const override { return m_pointerFlag; }
    bool GetPointerSwitch(int index) const override { return index >= 0 && index < 3 && m_pointerSwitches[index]; }
    bool m_modifier = false;
    bool m_pointerFlag = true;
    bool m_pointerSwitches[3] = {false, false, false};
    unsigned GetMovementBits() const override;
    // The scheme is kept for the controls the game has yet to build.
    void SetControlScheme(int scheme) override { m_scheme = scheme; }
    int GetControlScheme() const override { return m_scheme; }

    std::vector<InputAction>& GetActions() override { return m_actions; }
    KeyBinding FindKey(unsigned code) const override;
    KeyBinding FindKey(const std::string& name, unsigned mask) const override;
    bool CaptureKey(KeyBinding& record) override;
    void ReadSettings(const qlr::TiXmlElement* controls) override;
    // Where the capture reads whether a key is down.
    void SetKeySource(std::function<bool(unsigned)> keyDown) { m_keyDown = std::move(keyDown); }
    // Every action's bindings from the default table.
    void SetDefaultBindings();

private:
    bool KeyDown(unsigned code) const;
    // Whether a key of the named action is down.
    bool IsActionKeyDown(const char* name) const;
    bool IsMapKeyDown() const { return IsActionKeyDown("map"); }

    unsigned m_steps = 0;
    float m_lastSlice = 0.0f;
    std::vector<InputAction> m_actions;
    std::function<bool(unsigned)> m_keyDown;
    bool m_mapKeyDown = false;
    int m_scheme = 0;
};

} // namespace gamestandins
