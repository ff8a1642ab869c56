// The game's controls module: an engine module that owns the catalogue of
// input actions and key names, reads the "controls" element of the settings
// into the actions' bindings and the controller's runtime table, captures
// keys for the rebinding dialog, and answers the menus through the shell's
// InputManager face.
//
// The local player's controller takes the settings through its
// ControlBindings part; the face's Update steps the controller and its
// dispatcher, and the movement query answers from the controller's state.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ZeveDed/Control/ActionDispatcher.h"
#include "ZeveDed/Control/ControlBindings.h"
#include "ZeveDed/Control/InputAction.h"
#include "ZeveDed/Control/InputKey.h"
#include "ZeveDed/Control/PlayerController.h"
#include "ZeveDed/Shell/InputManager.h"
#include "core/qlr_module.h"

namespace qlr {
class TiXmlElement;
}

namespace control {

class CInputManager : public qlr::Module, public InputManager {
    QLR_TYPE_INFO(CInputManager, qlr::Module, 110002)
public:
    // Whether a key is down now (scan code); the engine's input device
    // unless a test sets another.
    using KeySource = bool (*)(void* context, unsigned scanCode);
    CInputManager();
    ~CInputManager() override;
    CInputManager(const CInputManager&) = delete;
    CInputManager& operator=(const CInputManager&) = delete;

    // Module: OnInsert reads the controls of the settings root at once;
    // OnChangeSettings re-reads them and answers true.
    void OnInsert(qlr::SettingsElement* root) override;
    bool OnChangeSettings(qlr::SettingsElement* root) override;
    // Whether the event is the controls' own (type 20031).
    static bool IsControlsEvent(const qlr::Event& event);

    // Catalogue lookups (names compare without case).
    int FindActionId(const char* name) const;
    InputAction* FindAction(const char* name);
    const InputAction* FindAction(const char* name) const;
    // The first key of that name whose device class equals the mask (any
    // device for mask 0); 0 when none.
    std::uint32_t FindKeyCode(const char* name, std::uint32_t deviceMask) const;
    using InputManager::FindKey;
    // A copy of the first key of that name whose code has a bit of the
    // mask; an empty binding when none.
    InputBinding FindKey(const char* name, std::uint32_t deviceMask) const;
    InputBinding FindKeyByScanCode(std::uint32_t scanCode) const;
    // The first action holding the keyboard binding among its defaults;
    // with reservedOnly, only fixed actions (flag 1) count.
    InputAction* FindActionUsingBinding(const InputBinding& binding, bool reservedOnly);
    // The binding to show for an action (see the options menu and the
    // "inputaction" tag); null when none matches.
    const InputBinding* FindBindingForAction(InputAction& action, bool usePreset, std::uint32_t deviceMask,
                                             std::uint32_t modeFlags);
    // One frame of a key capture; true when B holds the captured key.
    bool CaptureKey(InputBinding& binding);

    // The settings read, on the settings root.
    void ReadControls(qlr::TiXmlElement* root);
    // The attribute's value, written back with the default when missing.
    static qlr::CStr FindOrCreateAttribute(qlr::TiXmlElement* element, const char* name, const char* defaultValue);

    const std::vector<InputAction*>& GetActionList() const { return m_actions; }
    const std::vector<InputKey*>& GetKeys() const { return m_keys; }
    ControlBindings& GetControls() { return *m_controls; }
    const ControlBindings& GetControls() const { return *m_controls; }
    // The local player's controller (which holds the controls' bindings)
    // and the dispatcher of its actions; both polled by Update.
    PlayerController& GetPlayerController() { return *m_controller; }
    ActionDispatcher& GetDispatcher() { return m_dispatcher; }
    void SetKeySource(KeySource source, void* context)
    {
        m_keySource = source;
        m_keyContext = context;
    }

    // The shell's face.
    void Update(float timeSlice) override;
    bool FindBinding(const char* action, bool usePreset, unsigned deviceMask, unsigned modeFlags,
                     KeyBindingText& text) const override;
    std::vector<::InputAction>& GetActions() override { return m_faceActions; }
    KeyBinding FindKey(unsigned scanCode) const override;
    KeyBinding FindKey(const std::string& name, unsigned mask) const override;
    bool CaptureKey(KeyBinding& record) override;
    void ReadSettings(const qlr::TiXmlElement* controls) override;
    qlr::Module* GetModule() override { return this; }
    unsigned GetMovementBits() const override;
    // A pad is in use while the device names a preferred one; the modifier
    // is the function key or the map modifier held; the pointer switches
    // are the local input state's action flag, sprint key and stick in use.
    bool IsJoypadInUse() const override;
    bool IsModifierHeld() const override;
    bool GetPointerSwitch(int index) const override;
    void SetControlScheme(int scheme) override;
    int GetControlScheme() const override;

    // The one module; null while none exists.
    static CInputManager* Get() { return s_instance; }

private:
    void RegisterAction(std::uint32_t kind, const char* group, const char* name, const char* label, int number,
                        std::uint32_t flags);
    void RegisterKey(const char* name, const char* label, const char* picture, std::uint32_t code);
    void RegisterCatalogue();
    void ReadGroup(qlr::TiXmlElement* group, bool tutorial);
    void ReadSensitivity(qlr::TiXmlElement* controls);
    void RefreshFaceActions();
    bool KeyDown(unsigned scanCode) const;

    std::vector<InputAction*> m_actions;
    std::vector<InputKey*> m_keys;
    std::vector<::InputAction> m_faceActions;
    std::unique_ptr<ControlBindings> m_controls;
    PlayerController* m_controller = nullptr;
    ActionDispatcher m_dispatcher;
    // Frames in which the local input state held a direction, and whether
    // the first "unit_next" was reported.
    int m_movedFrames = 0;
    bool m_unitNextLogged = false;
    // The controller's steps timed so far: their count, total and longest.
    int m_timedSteps = 0;
    double m_stepTotalMs = 0.0;
    double m_stepMaxMs = 0.0;
    KeySource m_keySource = nullptr;
    void* m_keyContext = nullptr;
    int m_scheme = 0;
    // Per read: whether the "!!!" lines of a full table and of a pad
    // control bound twice were written.
    bool m_tableFullLogged = false;
    bool m_padClashLogged = false;

    static CInputManager* s_instance;
};

} // namespace control
