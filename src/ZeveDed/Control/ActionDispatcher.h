// Turns the press and release events the controller queues each frame into
// the game's effects, last-queued first: the unit and assembly selection,
// the announced target, the map switch, the map zoom or the free camera's
// speed, the right shoulder's tap (the map) and hold (the context menu),
// and god mode (the pad's Y with both sticks clicked). While a cutscene plays
// or a screen handler holds the input only "cancel", "dbg_skipcutscene" and
// "btnstart" pass. The view target is the entity the actions act on: the
// controlled player's current unit, or the game's directly controlled
// entity when there is none or the control mode is 1.
#pragma once

#include <cstdint>

namespace qlr {
class Entity;
}

class VHPlayer;

namespace control {

class DispatchServices;
class PlayerController;

class ActionDispatcher {
public:
    enum Action : int32_t {
        ActionBtnX = 3,
        ActionBtnY = 4,
        ActionPadUp = 15,
        ActionBtnRight = 18,
        ActionBtnStart = 19,
        ActionCancel = 25,
        ActionLock = 28,
        MapAction = 29,
        ActionUnitPrev = 30,
        ActionUnitNext = 31,
        NextAction = 37,
        PrevAction = 38,
        ActionSelect1 = 43,
        ActionSelect0 = 52,
        ActionMultiselect2 = 53,
        ActionMultiselect9 = 60,
        ActionSkipCutscene = 86,
        ActionGodMode = 91,
    };
    // The longest right-shoulder press that still counts as a tap.
    static constexpr float ShoulderTap = 0.33f;

    void SetServices(DispatchServices* services) { m_services = services; }
    DispatchServices* GetServices() const { return m_services; }

    // Handles the controller's pending events, the last one first.
    void Update(PlayerController& controller, float dt = 0.0f);
    void Execute(PlayerController& controller, VHPlayer* player, int32_t action, bool pressed);
    // The mouse buttons' word (bit 2 button 0, bit 4 button 2, bit 8
    // button 1) of the controller's last poll.
    void SetMouseButtons(uint32_t word) { m_mouseButtons = word; }
    uint32_t GetMouseButtons() const { return m_mouseButtons; }

    // The view target for the control mode.
    void SetViewTarget(int mode);
    qlr::Entity* GetViewTarget() const { return m_viewTarget; }
    int GetControlMode() const { return m_controlMode; }
    void ForgetEntity(const qlr::Entity* entity);

    bool IsShoulderHeld() const { return m_shoulderHeld; }
    float GetShoulderTime() const { return m_shoulderTime; }

private:
    bool Passes(const PlayerController& controller, int32_t action) const;
    void RecomputeViewTarget();
    void NextOrPrevious(PlayerController& controller, bool next);
    void PadButton(PlayerController& controller, VHPlayer* player, int32_t action, bool pressed);
    void ToggleGodMode(VHPlayer* player);

    DispatchServices* m_services = nullptr;
    qlr::Entity* m_viewTarget = nullptr;
    int m_controlMode = 0;
    uint32_t m_mouseButtons = 0;
    bool m_shoulderHeld = false;
    float m_shoulderTime = 0.0f;
};

} // namespace control
