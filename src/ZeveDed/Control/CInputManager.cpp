#include "ZeveDed/Control/CInputManager.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "ZeveDed/Shell/Framework.h"
#include "common/qlr_strings.h"
#include "core/qlr_logseam.h"
#include "core/qlr_services.h"
#include "files/qlr_xml.h"
#include "input/qlr_inputdevice.h"
#include "shell/qlr_engine.h"

namespace control {

CInputManager* CInputManager::s_instance = nullptr;

namespace {

constexpr std::uint32_t kKeyboard = InputBinding::KEYBOARD;

bool SameName(const std::string& name, const char* text)
{
    return text && qlr::CStr(name.c_str()).cmpi(qlr::CStr(text)) == 0;
}

bool Contains(qlr::CStr text, const char* word)
{
    return text.cstr() && text.strstr(qlr::CStr(word)) != nullptr;
}

float Clamp(float value, float low, float high)
{
    return value < low ? low : (value > high ? high : value);
}

// A number of the text, false when the text holds none (or not a finite one).
bool ParseNumber(qlr::CStr text, double& value)
{
    if (!text.cstr())
        return false;
    char* end = nullptr;
    value = std::strtod(text.cstr(), &end);
    return end != text.cstr() && std::isfinite(value);
}

std::string FormatNumber(double value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%g", value);
    return text;
}

// The value of a numeric attribute within [low, high]: a value outside is
// clamped and the clamped value written back; a text that is no number
// reads as the fallback. False when the text was no number.
bool ReadClamped(qlr::TiXmlElement* element, const char* name, const char* defaultValue, double low, double high,
                 double& value)
{
    const qlr::CStr text = CInputManager::FindOrCreateAttribute(element, name, defaultValue);
    if (!ParseNumber(text, value))
        return false;
    if (value < low || value > high) {
        value = value < low ? low : high;
        element->SetAttribute(name, FormatNumber(value).c_str());
    }
    return true;
}

KeyBinding ToFace(const InputBinding& binding)
{
    KeyBinding key;
    key.code = binding.Control();
    key.name = binding.name;
    key.ctrl = binding.modifiers & InputBinding::CTRL;
    key.alt = binding.modifiers & InputBinding::ALT;
    key.shift = binding.modifiers & InputBinding::SHIFT;
    return key;
}

InputBinding FromFace(const KeyBinding& key)
{
    InputBinding binding;
    if (key.code & 0xFFFF)
        binding.code = static_cast<std::int32_t>(kKeyboard | (key.code & 0xFFFF));
    binding.name = key.name;
    binding.modifiers = (key.ctrl ? InputBinding::CTRL : 0) | (key.alt ? InputBinding::ALT : 0) |
                        (key.shift ? InputBinding::SHIFT : 0);
    return binding;
}

} // namespace

CInputManager::CInputManager()
{
    auto controller = std::make_unique<PlayerController>();
    m_controller = controller.get();
    m_controller->SetDispatcher(&m_dispatcher);
    m_controls = std::move(controller);
    if (!s_instance) {
        RegisterCatalogue();
        s_instance = this;
    }
    RefreshFaceActions();
}

CInputManager::~CInputManager()
{
    m_controls.reset();
    for (InputAction* action : m_actions) {
        action->Clear();
        delete action;
    }
    for (InputKey* key : m_keys)
        delete key;
    if (s_instance == this)
        s_instance = nullptr;
}

void CInputManager::RegisterAction(std::uint32_t kind, const char* group, const char* name, const char* label,
                                   int number, std::uint32_t flags)
{
    m_actions.push_back(new InputAction(kind, group, name, label, number, flags));
}

void CInputManager::RegisterKey(const char* name, const char* label, const char* picture, std::uint32_t code)
{
    m_keys.push_back(new InputKey(name, label, picture, code));
}

bool CInputManager::IsControlsEvent(const qlr::Event& event)
{
    return event.GetTypeID() == 20031;
}

void CInputManager::OnInsert(qlr::SettingsElement* root)
{
    OnChangeSettings(root);
}

bool CInputManager::OnChangeSettings(qlr::SettingsElement* root)
{
    ReadControls(qlr::TiXmlElement::From(root));
    return true;
}

int CInputManager::FindActionId(const char* name) const
{
    const InputAction* action = FindAction(name);
    return action ? action->code : 0;
}

InputAction* CInputManager::FindAction(const char* name)
{
    for (InputAction* action : m_actions)
        if (SameName(action->name, name))
            return action;
    return nullptr;
}

const InputAction* CInputManager::FindAction(const char* name) const
{
    return const_cast<CInputManager*>(this)->FindAction(name);
}

std::uint32_t CInputManager::FindKeyCode(const char* name, std::uint32_t deviceMask) const
{
    for (const InputKey* key : m_keys)
        if (SameName(key->name, name) && (deviceMask == 0 || key->Device() == deviceMask))
            return key->Code();
    return 0;
}

InputBinding CInputManager::FindKey(const char* name, std::uint32_t deviceMask) const
{
    for (const InputKey* key : m_keys)
        if (SameName(key->name, name) && (key->Code() & deviceMask) != 0)
            return *key;
    return InputBinding();
}

InputBinding CInputManager::FindKeyByScanCode(std::uint32_t scanCode) const
{
    for (const InputKey* key : m_keys)
        if (key->Device() == kKeyboard && key->Control() == scanCode)
            return *key;
    return InputBinding();
}

InputAction* CInputManager::FindActionUsingBinding(const InputBinding& binding, bool reservedOnly)
{
    for (InputAction* action : m_actions) {
        if (reservedOnly && !(action->flags & InputAction::FIXED))
            continue;
        for (const InputBinding& held : action->defaults)
            if (held.Device() == kKeyboard && held == binding)
                return action;
    }
    return nullptr;
}

const InputBinding* CInputManager::FindBindingForAction(InputAction& action, bool usePreset, std::uint32_t deviceMask,
                                                        std::uint32_t modeFlags)
{
    // The pad's preset list is searched in the default list's place; the
    // default list itself stays as the settings gave it.
    const std::vector<InputBinding>* list = &action.defaults;
    if (usePreset) {
        const int preset = m_controls->GetPadPreset();
        if (preset == 1)
            list = &action.primary;
        else if (preset == 2)
            list = &action.secondary;
    }
    const InputBinding* found = nullptr;
    for (const InputBinding& binding : *list)
        if (binding.Code() & deviceMask) {
            found = &binding;
            break;
        }
    if (modeFlags != 0)
        for (const InputBinding& binding : *list)
            if ((binding.Code() & deviceMask) && (binding.modifiers & modeFlags))
                found = &binding;
    return found;
}

bool CInputManager::KeyDown(unsigned scanCode) const
{
    if (m_keySource)
        return m_keySource(m_keyContext, scanCode);
    if (qlr::InputDevice* device = m_controller->GetInputDevice())
        return device->KeyState(scanCode, false);
    qlr::EngineService* engine = qlr::Module::GetEngine();
    if (!engine)
        engine = qlr::GetEngine();
    qlr::InputDeviceService* device = engine ? engine->GetInputDevice() : nullptr;
    return device && device->KeyState(scanCode, false);
}

bool CInputManager::CaptureKey(InputBinding& binding)
{
    constexpr std::uint32_t esc = kKeyboard | 1;
    InputBinding held;
    held.modifiers = (KeyDown(29) ? InputBinding::CTRL : 0) | (KeyDown(56) ? InputBinding::ALT : 0) |
                     (KeyDown(42) ? InputBinding::SHIFT : 0);
    for (const InputKey* key : m_keys) {
        if (key->Device() != kKeyboard)
            continue;
        const std::uint32_t scan = key->Control();
        if (scan == 29 || scan == 56 || scan == 42 || !KeyDown(scan))
            continue;
        held.code = key->code;
        held.name = key->name;
        held.label = key->label;
        break;
    }
    if (held.Code() == esc && binding.Code() != esc) {
        binding = held;
        return true;
    }
    if (binding.IsValid() && binding.NeedsFewerThanTwoModifiers() && binding.Code() != esc)
        return !held.IsValid();
    if ((binding.modifiers & InputBinding::MODIFIERS) && binding.NeedsFewerThanTwoModifiers() && !held.IsValid() &&
        !(held.modifiers & InputBinding::MODIFIERS)) {
        const std::uint32_t scan = (binding.modifiers & InputBinding::CTRL)  ? 29
                                   : (binding.modifiers & InputBinding::ALT) ? 56
                                                                             : 42;
        binding = FindKeyByScanCode(scan);
        binding.modifiers = 0;
        return true;
    }
    binding = held;
    return false;
}

qlr::CStr CInputManager::FindOrCreateAttribute(qlr::TiXmlElement* element, const char* name, const char* defaultValue)
{
    return element ? element->FindOrCreateAttribute(name, defaultValue) : qlr::CStr(defaultValue);
}

void CInputManager::ReadControls(qlr::TiXmlElement* root)
{
    qlr::TiXmlElement* controls = root ? root->FindOrCreateChildElement("controls") : nullptr;
    if (!controls) {
        qlr::LogSeamF(4, "!!! Cannot load <controls> section from vhsettings.xml");
        return;
    }
    m_controls->ClearBindings(true);
    m_tableFullLogged = false;
    m_padClashLogged = false;

    const int invert = FindOrCreateAttribute(controls, "invert", "0").ToInt();
    const int aircraft = FindOrCreateAttribute(controls, "aircraft", "0").ToInt();
    m_controls->SetMouseInverted(invert != 0);
    m_controls->SetAircraftInverted(aircraft != 0);
    double autoAim = 0.0;
    if (!ReadClamped(controls, "autoaim", "0.0", 0.0, 1.0, autoAim))
        autoAim = 0.0;
    m_controls->SetAutoAim(static_cast<float>(autoAim));
    const qlr::CStr esc = FindOrCreateAttribute(controls, "esc", "");
    // The framework keeps its flag set from its making on: with one, Esc
    // never closes by itself.
    if (esc.cstr() && esc.cmpi(qlr::CStr("close")) == 0 && !GetFramework())
        m_controls->SetEscapeCloses(true);
    ReadSensitivity(controls);

    for (InputAction* action : m_actions)
        action->Clear();
    m_controls->SetPadPreset(controls->Attribute("preset", static_cast<const char*>(nullptr)).ToInt() != 0 ? 2 : 1);

    static const char* const groups[] = {"general", "action", "shortcut", "debug", "tutorial"};
    for (const char* name : groups)
        if (qlr::TiXmlElement* group = controls->FirstChildElement(name))
            ReadGroup(group, name == groups[4]);
    RefreshFaceActions();
    qlr::LogSeamF(0, "Controls: %u bindings", static_cast<unsigned>(m_controls->GetBindings().Count()));
}

void CInputManager::ReadSensitivity(qlr::TiXmlElement* controls)
{
    qlr::TiXmlElement* sensitivity = controls->FindOrCreateChildElement("sensitivity");
    if (!sensitivity)
        return;
    double aircraft = 0.0;
    if (!ReadClamped(sensitivity, "aircraft", "0", 0.0, 100.0, aircraft))
        aircraft = 0.0;
    const float share = Clamp(static_cast<float>(aircraft) * 0.01f, 0.0f, 1.0f);
    m_controls->SetAircraftSensitivity((share * 90.0f + 10.0f) * 0.01f * 320.0f);
    double horizontal = 50.0, vertical = 50.0, map = 50.0;
    const bool horizontalRead = ReadClamped(sensitivity, "padhorsens", "50", 0.0, 100.0, horizontal);
    const bool verticalRead = ReadClamped(sensitivity, "padversens", "50", 0.0, 100.0, vertical);
    if (!horizontalRead)
        horizontal = 50.0;
    if (!verticalRead)
        vertical = 50.0;
    if (!ReadClamped(sensitivity, "padmapsens", "0.5", 0.0, 100.0, map)) {
        // An unreadable map sensitivity puts all three at the middle.
        horizontal = vertical = map = 50.0;
        sensitivity->SetAttribute("padmapsens", "50");
    }
    const float padHorizontal = Clamp(static_cast<float>(horizontal) * 0.01f, 0.0f, 1.0f) * 1.95f + 0.05f;
    const float padVertical = Clamp(static_cast<float>(vertical) * 0.01f, 0.0f, 1.0f) * 1.95f + 0.05f;
    const float padMap = Clamp(static_cast<float>(map) * 0.01f * 0.07f, 0.0f, 1.0f) * 0.9999f + 0.0001f;
    m_controls->SetPadSensitivities(padVertical, padHorizontal, padMap);
}

void CInputManager::ReadGroup(qlr::TiXmlElement* group, bool tutorial)
{
    for (qlr::TiXmlElement* element = group->FirstChildElement(); element; element = element->NextSiblingElement()) {
        const qlr::CStr device(element->Value());
        std::uint32_t deviceMask = 0;
        if (device.cmpi(qlr::CStr("key")) == 0)
            deviceMask = InputBinding::KEYBOARD;
        else if (device.cmpi(qlr::CStr("pad")) == 0)
            deviceMask = InputBinding::PAD;
        else if (device.cmpi(qlr::CStr("mouse")) == 0)
            deviceMask = InputBinding::MOUSE;
        const qlr::CStr actionText = element->Attribute("action", "");
        const qlr::CStr codeText = element->Attribute("code", "");
        const qlr::CStr also = element->Attribute("also", "");
        int preset = 0;
        std::uint32_t mode = 0;
        if (tutorial) {
            const qlr::CStr presetText = element->Attribute("preset", "");
            preset = Contains(presetText, "pri") ? 1 : (Contains(presetText, "sec") ? 2 : 0);
            const qlr::CStr modeText = element->Attribute("mode", "");
            mode = Contains(modeText, "character") ? InputBinding::MODE_CHARACTER
                   : Contains(modeText, "ground")  ? InputBinding::MODE_GROUND
                   : Contains(modeText, "aircraft") ? InputBinding::MODE_AIRCRAFT
                   : Contains(modeText, "naval")   ? InputBinding::MODE_NAVAL
                                                   : 0;
        }
        const int actionId = FindActionId(actionText.cstr());
        const std::uint32_t keyCode = FindKeyCode(codeText.cstr(), deviceMask);
        std::uint32_t flags = Contains(also, "ctrl")    ? RuntimeBinding::NeedCtrl
                              : Contains(also, "alt")   ? RuntimeBinding::NeedAlt
                              : Contains(also, "shift") ? RuntimeBinding::NeedShift
                                                        : 0;
        if (Contains(codeText, "control") || Contains(codeText, "alt") || Contains(codeText, "shift"))
            flags |= RuntimeBinding::KeyIsModifier;

        if (InputAction* action = FindAction(actionText.cstr())) {
            flags |= action->kind;
            InputBinding key = FindKey(codeText.cstr(), deviceMask);
            if (key.IsValid()) {
                key.modifiers = ((flags & RuntimeBinding::NeedCtrl) ? InputBinding::CTRL : 0) |
                                ((flags & RuntimeBinding::NeedAlt) ? InputBinding::ALT : 0) |
                                ((flags & RuntimeBinding::NeedShift) ? InputBinding::SHIFT : 0);
                if (tutorial) {
                    key.modifiers |= mode;
                    if (preset == 1)
                        InputAction::AddUnique(action->primary, key);
                    else if (preset == 2)
                        InputAction::AddUnique(action->secondary, key);
                } else {
                    InputAction::AddUnique(action->defaults, key);
                }
            } else {
                qlr::LogSeamF(3, "!!! Bad record in vhsettings.xml. Unknown key code \"%s\"",
                              codeText.cstr() ? codeText.cstr() : "");
            }
        } else {
            qlr::LogSeamF(3, "!!! Bad record in vhsettings.xml. Unknown action \"%s\"",
                          actionText.cstr() ? actionText.cstr() : "");
        }

        if (tutorial || actionId == 0 || !(keyCode & deviceMask))
            continue;
        RuntimeBinding binding;
        binding.action = actionId;
        binding.code = keyCode;
        binding.mask = flags;
        // A pad control reports one action: the one bound last.
        bool clash = false;
        const BindingTable& table = m_controls->GetBindings();
        if (keyCode & InputBinding::PAD)
            for (unsigned i = 0; i < table.Count(); ++i)
                clash = clash || (table[i].code == keyCode && table[i].action != actionId);
        if (!m_controls->AddBinding(binding)) {
            if (!m_tableFullLogged)
                qlr::LogSeamF(3, "!!! vhsettings.xml: more than %u control bindings; the rest are ignored",
                              BindingTable::Capacity);
            m_tableFullLogged = true;
            continue;
        }
        if (clash && !m_padClashLogged) {
            qlr::LogSeamF(3, "!!! vhsettings.xml: pad control \"%s\" is bound to more than one action; \"%s\" keeps it",
                          codeText.cstr() ? codeText.cstr() : "", actionText.cstr() ? actionText.cstr() : "");
            m_padClashLogged = true;
        }
    }
}

void CInputManager::RefreshFaceActions()
{
    if (m_faceActions.empty()) {
        // Built once: the menus keep pointers to these records.
        m_faceActions.reserve(m_actions.size());
        for (const InputAction* action : m_actions) {
            ::InputAction face;
            face.name = action->name;
            face.group = action->group;
            face.flags = action->flags;
            m_faceActions.push_back(std::move(face));
        }
    }
    for (std::size_t i = 0; i < m_faceActions.size() && i < m_actions.size(); ++i) {
        m_faceActions[i].bindings.clear();
        for (const InputBinding& binding : m_actions[i]->defaults)
            if (binding.Device() == kKeyboard)
                m_faceActions[i].bindings.push_back(ToFace(binding));
    }
}

void CInputManager::Update(float timeSlice)
{
    // The controller's step is timed (it should stay well under 0.05 ms);
    // the figures are logged with the first "unit_next".
    const auto started = std::chrono::steady_clock::now();
    m_controller->Update(timeSlice);
    const int unitNext = FindActionId("unit_next");
    const RuntimeBinding* queued = unitNext > 0 ? m_controller->FindEvent(unitNext) : nullptr;
    const bool unitNextQueued = queued && (queued->edge & RuntimeBinding::Pressed);
    m_dispatcher.Update(*m_controller, timeSlice);
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - started;
    ++m_timedSteps;
    m_stepTotalMs += took.count();
    m_stepMaxMs = std::max(m_stepMaxMs, took.count());
    if (m_controller->GetPlayerInputState().GetButtons() != 0)
        ++m_movedFrames;
    if (!m_unitNextLogged && unitNextQueued) {
        m_unitNextLogged = true;
        qlr::LogSeamF(0, "Controls: input state moved %d frames, queued unit_next", m_movedFrames);
        qlr::LogSeamF(0, "Controls: controller step %.4f ms mean, %.4f ms max over %d frames",
                      m_stepTotalMs / m_timedSteps, m_stepMaxMs, m_timedSteps);
    }
}

bool CInputManager::FindBinding(const char* actionName, bool usePreset, unsigned deviceMask, unsigned modeFlags,
                                KeyBindingText& text) const
{
    auto* self = const_cast<CInputManager*>(this);
    InputAction* action = self->FindAction(actionName);
    const InputBinding* binding = action ? self->FindBindingForAction(*action, usePreset, deviceMask, modeFlags) : nullptr;
    if (!binding)
        return false;
    text.key = binding->label;
    text.control = binding->modifiers & InputBinding::CTRL;
    text.alt = binding->modifiers & InputBinding::ALT;
    text.shift = binding->modifiers & InputBinding::SHIFT;
    text.image = binding->image;
    return true;
}

KeyBinding CInputManager::FindKey(unsigned scanCode) const
{
    return ToFace(FindKeyByScanCode(scanCode & 0xFFFF));
}

KeyBinding CInputManager::FindKey(const std::string& name, unsigned mask) const
{
    // The menus name keyboard keys only.
    (void)mask;
    return ToFace(FindKey(name.c_str(), kKeyboard));
}

bool CInputManager::CaptureKey(KeyBinding& record)
{
    InputBinding binding = FromFace(record);
    const bool complete = CaptureKey(binding);
    record = ToFace(binding);
    return complete;
}

void CInputManager::ReadSettings(const qlr::TiXmlElement* controls)
{
    if (!controls) {
        qlr::LogSeamF(4, "!!! Cannot load <controls> section from vhsettings.xml");
        return;
    }
    // A scratch root takes the defaults the read writes back.
    qlr::TiXmlElement root("settings");
    root.InsertEndChild(*controls);
    ReadControls(&root);
}

unsigned CInputManager::GetMovementBits() const
{
    // On the map the direction keys steer the map's heading; elsewhere they
    // are the direction word's first four bits. Both in the order left,
    // right, forward, backward.
    if (m_controller->IsMapMode()) {
        const MapInput& map = m_controller->GetMapInput();
        unsigned bits = 0;
        for (unsigned i = 0; i < 4; ++i)
            if (map.keys[i])
                bits |= 1u << i;
        return bits;
    }
    return m_controller->GetPlayerInputState().GetButtons() & 0xFu;
}

bool CInputManager::IsJoypadInUse() const
{
    return m_controller->HasPad();
}

bool CInputManager::IsModifierHeld() const
{
    return m_controller->IsFunctionOrMapModifierHeld();
}

bool CInputManager::GetPointerSwitch(int index) const
{
    const InputState& state = m_controller->GetPlayerInputState();
    switch (index) {
    case 0:
        return state.GetActionFlag();
    case 1:
        return state.GetExtraKey();
    case 2:
        return state.GetStickInUse();
    default:
        return false;
    }
}

void CInputManager::SetControlScheme(int scheme)
{
    m_scheme = scheme;
}

int CInputManager::GetControlScheme() const
{
    return m_scheme;
}

// The catalogue in its registration order; lookups take the first match.
void CInputManager::RegisterCatalogue()
{
    RegisterAction(0x6, "general", "btna", "#in_action_btna", 1, 1);
    RegisterAction(0x6, "general", "btnb", "#in_action_btnb", 2, 1);
    RegisterAction(0x6, "general", "btnx", "#in_action_btnx", 3, 1);
    RegisterAction(0x6, "general", "btny", "#in_action_btny", 4, 1);
    RegisterAction(0x6, "general", "padleft", "#in_action_padleft", 13, 17);
    RegisterAction(0x6, "general", "padright", "#in_action_padright", 14, 17);
    RegisterAction(0x6, "general", "padup", "#in_action_padup", 15, 17);
    RegisterAction(0x6, "general", "paddown", "#in_action_paddown", 16, 17);
    RegisterAction(0x2, "general", "joyleft", "#in_action_ljoyleft", 5, 1);
    RegisterAction(0x2, "general", "joyright", "#in_action_ljoyright", 6, 1);
    RegisterAction(0x2, "general", "joyup", "#in_action_ljoyup", 7, 1);
    RegisterAction(0x2, "general", "joydown", "#in_action_ljoydown", 8, 1);
    RegisterAction(0x2, "general", "rjoyleft", "#in_pad_rjoyleft", 9, 1);
    RegisterAction(0x2, "general", "rjoyright", "#in_pad_rjoyright", 10, 1);
    RegisterAction(0x2, "general", "rjoyup", "#in_pad_rjoyup", 11, 1);
    RegisterAction(0x2, "general", "rjoydown", "#in_pad_rjoydown", 12, 1);
    RegisterAction(0x6, "general", "btnleft", "#in_action_btnleft", 17, 1);
    RegisterAction(0x6, "general", "btnright", "#in_action_btnright", 18, 1);
    RegisterAction(0x2, "general", "btnstart", "#in_action_btnstart", 19, 1);
    RegisterAction(0x2, "general", "btnback", "#in_action_btnback", 20, 1);
    RegisterAction(0x6, "general", "triggerleft", "#in_action_triggerleft", 21, 1);
    RegisterAction(0x6, "general", "triggerright", "#in_action_triggerright", 22, 1);
    RegisterAction(0x6, "general", "stickleft", "#in_action_stickleft", 23, 1);
    RegisterAction(0x6, "general", "stickright", "#in_action_stickright", 24, 1);
    RegisterAction(0x106, "shortcut", "forward", "#in_action_forward", 64, 0);
    RegisterAction(0x106, "shortcut", "backward", "#in_action_backward", 65, 0);
    RegisterAction(0x106, "shortcut", "left", "#in_action_left", 66, 0);
    RegisterAction(0x106, "shortcut", "right", "#in_action_right", 67, 0);
    RegisterAction(0x106, "shortcut", "elevate", "#in_action_elevate", 68, 0);
    RegisterAction(0x106, "shortcut", "relegate", "#in_action_relegate", 69, 0);
    RegisterAction(0x6, "shortcut", "func_function", "#in_action_function_functionkey", 70, 4);
    RegisterAction(0x6, "shortcut", "func_multiselect", "#in_action_function_multiselectkey", 71, 4);
    RegisterAction(0x6, "shortcut", "func_freelook", "#in_action_freelook", 72, 4);
    RegisterAction(0x6, "shortcut", "crouch", "#in_action_crouch", 74, 0);
    RegisterAction(0x6, "shortcut", "sprint", "#in_action_sprint", 75, 4);
    RegisterAction(0x2, "action", "use", "#in_action_use", 32, 0);
    RegisterAction(0x2, "action", "map", "#in_action_map", 29, 0);
    RegisterAction(0x6, "action", "fire", "#in_action_fire", 26, 0);
    RegisterAction(0x2, "action", "lock", "#in_action_lock", 28, 1);
    RegisterAction(0x2, "shortcut", "stop", "#in_action_stop", 33, 0);
    RegisterAction(0x2, "action", "focustoggle", "#in_action_focustoggle", 34, 0);
    RegisterAction(0x106, "action", "focusauto", "#in_action_focusauto", 35, 0);
    RegisterAction(0x2, "action", "camera", "#in_action_camera", 36, 0);
    RegisterAction(0x2, "action", "cancel", "#in_action_cancel", 25, 2);
    RegisterAction(0x2, "action", "next", "#in_action_next", 37, 0);
    RegisterAction(0x2, "action", "prev", "#in_action_prev", 38, 0);
    RegisterAction(0x2, "shortcut", "unit_prev", "#in_action_unit_prev", 30, 1);
    RegisterAction(0x2, "shortcut", "unit_next", "#in_action_unit_next", 31, 1);
    RegisterAction(0x2, "shortcut", "quicksave", "#in_action_quicksave", 39, 1);
    RegisterAction(0x2, "shortcut", "quickload", "#in_action_quickload", 40, 1);
    RegisterAction(0x6, "shortcut", "quadmenu", "#in_action_quadmenu", 42, 0);
    RegisterAction(0x2, "shortcut", "select1", "#in_action_select1", 43, 0);
    RegisterAction(0x2, "shortcut", "select2", "#in_action_select2", 44, 0);
    RegisterAction(0x2, "shortcut", "select3", "#in_action_select3", 45, 0);
    RegisterAction(0x2, "shortcut", "select4", "#in_action_select4", 46, 0);
    RegisterAction(0x2, "shortcut", "select5", "#in_action_select5", 47, 0);
    RegisterAction(0x2, "shortcut", "select6", "#in_action_select6", 48, 0);
    RegisterAction(0x2, "shortcut", "select7", "#in_action_select7", 49, 0);
    RegisterAction(0x2, "shortcut", "select8", "#in_action_select8", 50, 0);
    RegisterAction(0x2, "shortcut", "select9", "#in_action_select9", 51, 0);
    RegisterAction(0x2, "shortcut", "select0", "#in_action_select0", 52, 0);
    RegisterAction(0x2, "shortcut", "multiselect2", "#in_action_multiselect2", 53, 0);
    RegisterAction(0x2, "shortcut", "multiselect3", "#in_action_multiselect3", 54, 0);
    RegisterAction(0x2, "shortcut", "multiselect4", "#in_action_multiselect4", 55, 0);
    RegisterAction(0x2, "shortcut", "multiselect5", "#in_action_multiselect5", 56, 0);
    RegisterAction(0x2, "shortcut", "multiselect6", "#in_action_multiselect6", 57, 0);
    RegisterAction(0x2, "shortcut", "multiselect7", "#in_action_multiselect7", 58, 0);
    RegisterAction(0x2, "shortcut", "multiselect8", "#in_action_multiselect8", 59, 0);
    RegisterAction(0x2, "shortcut", "multiselect9", "#in_action_multiselect9", 60, 0);
    RegisterAction(0x2, "shortcut", "execsuspend", "#in_action_execsuspend", 61, 0);
    RegisterAction(0x2, "shortcut", "wingman_select", "#in_action_wingman_select", 76, 0);
    RegisterAction(0x2, "shortcut", "wingman_deselect", "#in_action_wingman_deselect", 77, 0);
    RegisterAction(0x2, "shortcut", "s_equip", "#in_action_s_equip", 78, 0);
    RegisterAction(0x2, "shortcut", "s_production", "#in_action_s_production", 79, 0);
    RegisterAction(0x2, "shortcut", "s_supplies", "#in_action_s_supplies", 80, 0);
    RegisterAction(0x2, "shortcut", "s_repair", "#in_action_s_repair", 81, 0);
    RegisterAction(0x2, "shortcut", "s_objectives", "#in_action_s_objectives", 82, 0);
    RegisterAction(0x2, "shortcut", "s_messages", "#in_action_s_messages", 83, 0);
    RegisterAction(0x2, "shortcut", "s_achievements", "#in_action_s_achievements", 84, 0);
    RegisterAction(0x2, "shortcut", "s_dock", "#in_action_s_dock", 85, 0);
    RegisterAction(0x2, "shortcut", "dbg_skipcutscene", "#in_action_dbg_skipcutscene", 86, 0);
    RegisterKey("a", "#in_pad_a", "set:vhgui_quellar image:PadA", InputBinding::PAD | 1);
    RegisterKey("b", "#in_pad_b", "set:vhgui_quellar image:PadB", InputBinding::PAD | 2);
    RegisterKey("x", "#in_pad_x", "set:vhgui_quellar image:PadX", InputBinding::PAD | 3);
    RegisterKey("y", "#in_pad_y", "set:vhgui_quellar image:PadY", InputBinding::PAD | 4);
    RegisterKey("start", "#in_pad_start", "set:vhgui_quellar image:PadStart", InputBinding::PAD | 5);
    RegisterKey("back", "#in_pad_back", "set:vhgui_quellar image:PadBack", InputBinding::PAD | 6);
    RegisterKey("left", "#in_pad_left", "set:vhgui_quellar image:PadLS", InputBinding::PAD | 7);
    RegisterKey("right", "#in_pad_right", "set:vhgui_quellar image:PadRS", InputBinding::PAD | 8);
    RegisterKey("lb", "#in_pad_lb", "set:vhgui_quellar image:PadLB", InputBinding::PAD | 9);
    RegisterKey("rb", "#in_pad_rb", "set:vhgui_quellar image:PadRB", InputBinding::PAD | 10);
    RegisterKey("lt", "#in_pad_lt", "set:vhgui_quellar image:PadLT", InputBinding::PAD | 15);
    RegisterKey("rt", "#in_pad_rt", "set:vhgui_quellar image:PadRT", InputBinding::PAD | 16);
    RegisterKey("ljoyup", "#in_pad_ljoyup", "set:vhgui_quellar image:PadLSUp", InputBinding::PAD | 17);
    RegisterKey("ljoyright", "#in_pad_ljoyright", "set:vhgui_quellar image:PadLSRight", InputBinding::PAD | 20);
    RegisterKey("ljoydown", "#in_pad_ljoydown", "set:vhgui_quellar image:PadLSDown", InputBinding::PAD | 18);
    RegisterKey("ljoyleft", "#in_pad_ljoyleft", "set:vhgui_quellar image:PadLSLeft", InputBinding::PAD | 19);
    RegisterKey("rjoyup", "#in_pad_rjoyup", "set:vhgui_quellar image:PadRSUp", InputBinding::PAD | 21);
    RegisterKey("rjoyright", "#in_pad_rjoyright", "set:vhgui_quellar image:PadRSRight", InputBinding::PAD | 24);
    RegisterKey("rjoydown", "#in_pad_rjoydown", "set:vhgui_quellar image:PadRSDown", InputBinding::PAD | 22);
    RegisterKey("rjoyleft", "#in_pad_rjoyleft", "set:vhgui_quellar image:PadRSLeft", InputBinding::PAD | 23);
    RegisterKey("dpadup", "#in_pad_dpadup", "set:vhgui_quellar image:PadDpadUp", InputBinding::PAD | 11);
    RegisterKey("dpadright", "#in_pad_dpadright", "set:vhgui_quellar image:PadDpadRight", InputBinding::PAD | 12);
    RegisterKey("dpaddown", "#in_pad_dpaddown", "set:vhgui_quellar image:PadDpadDown", InputBinding::PAD | 13);
    RegisterKey("dpadleft", "#in_pad_dpadleft", "set:vhgui_quellar image:PadDpadLeft", InputBinding::PAD | 14);
    RegisterKey("left", "#in_mouse_left", nullptr, InputBinding::MOUSE | 1);
    RegisterKey("middle", "#in_mouse_middle", nullptr, InputBinding::MOUSE | 2);
    RegisterKey("right", "#in_mouse_right", nullptr, InputBinding::MOUSE | 3);
    RegisterKey("4th", "#in_mouse_4th", nullptr, InputBinding::MOUSE | 4);
    RegisterKey("5th", "#in_mouse_5th", nullptr, InputBinding::MOUSE | 5);
    RegisterKey("wheelup", "#in_mouse_wheelup", nullptr, InputBinding::MOUSE | 8);
    RegisterKey("wheeldown", "#in_mouse_wheeldown", nullptr, InputBinding::MOUSE | 9);
    RegisterKey("a", "#in_key_a", nullptr, InputBinding::KEYBOARD | 30);
    RegisterKey("b", "#in_key_b", nullptr, InputBinding::KEYBOARD | 48);
    RegisterKey("c", "#in_key_c", nullptr, InputBinding::KEYBOARD | 46);
    RegisterKey("d", "#in_key_d", nullptr, InputBinding::KEYBOARD | 32);
    RegisterKey("e", "#in_key_e", nullptr, InputBinding::KEYBOARD | 18);
    RegisterKey("f", "#in_key_f", nullptr, InputBinding::KEYBOARD | 33);
    RegisterKey("g", "#in_key_g", nullptr, InputBinding::KEYBOARD | 34);
    RegisterKey("h", "#in_key_h", nullptr, InputBinding::KEYBOARD | 35);
    RegisterKey("i", "#in_key_i", nullptr, InputBinding::KEYBOARD | 23);
    RegisterKey("j", "#in_key_j", nullptr, InputBinding::KEYBOARD | 36);
    RegisterKey("k", "#in_key_k", nullptr, InputBinding::KEYBOARD | 37);
    RegisterKey("l", "#in_key_l", nullptr, InputBinding::KEYBOARD | 38);
    RegisterKey("m", "#in_key_m", nullptr, InputBinding::KEYBOARD | 50);
    RegisterKey("n", "#in_key_n", nullptr, InputBinding::KEYBOARD | 49);
    RegisterKey("o", "#in_key_o", nullptr, InputBinding::KEYBOARD | 24);
    RegisterKey("p", "#in_key_p", nullptr, InputBinding::KEYBOARD | 25);
    RegisterKey("q", "#in_key_q", nullptr, InputBinding::KEYBOARD | 16);
    RegisterKey("r", "#in_key_r", nullptr, InputBinding::KEYBOARD | 19);
    RegisterKey("s", "#in_key_s", nullptr, InputBinding::KEYBOARD | 31);
    RegisterKey("t", "#in_key_t", nullptr, InputBinding::KEYBOARD | 20);
    RegisterKey("u", "#in_key_u", nullptr, InputBinding::KEYBOARD | 22);
    RegisterKey("v", "#in_key_v", nullptr, InputBinding::KEYBOARD | 47);
    RegisterKey("w", "#in_key_w", nullptr, InputBinding::KEYBOARD | 17);
    RegisterKey("x", "#in_key_x", nullptr, InputBinding::KEYBOARD | 45);
    RegisterKey("y", "#in_key_y", nullptr, InputBinding::KEYBOARD | 21);
    RegisterKey("z", "#in_key_z", nullptr, InputBinding::KEYBOARD | 44);
    RegisterKey("0", "#in_key_0", nullptr, InputBinding::KEYBOARD | 11);
    RegisterKey("1", "#in_key_1", nullptr, InputBinding::KEYBOARD | 2);
    RegisterKey("2", "#in_key_2", nullptr, InputBinding::KEYBOARD | 3);
    RegisterKey("3", "#in_key_3", nullptr, InputBinding::KEYBOARD | 4);
    RegisterKey("4", "#in_key_4", nullptr, InputBinding::KEYBOARD | 5);
    RegisterKey("5", "#in_key_5", nullptr, InputBinding::KEYBOARD | 6);
    RegisterKey("6", "#in_key_6", nullptr, InputBinding::KEYBOARD | 7);
    RegisterKey("7", "#in_key_7", nullptr, InputBinding::KEYBOARD | 8);
    RegisterKey("8", "#in_key_8", nullptr, InputBinding::KEYBOARD | 9);
    RegisterKey("9", "#in_key_9", nullptr, InputBinding::KEYBOARD | 10);
    RegisterKey("tab", "#in_key_tab", nullptr, InputBinding::KEYBOARD | 15);
    RegisterKey("control", "#in_key_control", nullptr, InputBinding::KEYBOARD | 29);
    RegisterKey("rcontrol", "#in_key_rcontrol", nullptr, InputBinding::KEYBOARD | 157);
    RegisterKey("shift", "#in_key_shift", nullptr, InputBinding::KEYBOARD | 42);
    RegisterKey("rshift", "#in_key_rshift", nullptr, InputBinding::KEYBOARD | 54);
    RegisterKey("lmenu", "#in_key_lmenu", nullptr, InputBinding::KEYBOARD | 56);
    RegisterKey("rmenu", "#in_key_rmenu", nullptr, InputBinding::KEYBOARD | 184);
    RegisterKey("space", "#in_key_space", nullptr, InputBinding::KEYBOARD | 57);
    RegisterKey("backspace", "#in_key_backspace", nullptr, InputBinding::KEYBOARD | 14);
    RegisterKey("enter", "#in_key_enter", nullptr, InputBinding::KEYBOARD | 28);
    RegisterKey("esc", "#in_key_esc", nullptr, InputBinding::KEYBOARD | 1);
    RegisterKey("plus", "#in_key_plus", nullptr, InputBinding::KEYBOARD | 78);
    RegisterKey("minus", "#in_key_minus", nullptr, InputBinding::KEYBOARD | 74);
    RegisterKey("mul", "#in_key_mul", nullptr, InputBinding::KEYBOARD | 55);
    RegisterKey("div", "#in_key_div", nullptr, InputBinding::KEYBOARD | 181);
    RegisterKey("numpad0", "#in_key_numpad0", nullptr, InputBinding::KEYBOARD | 82);
    RegisterKey("numpad1", "#in_key_numpad1", nullptr, InputBinding::KEYBOARD | 79);
    RegisterKey("numpad2", "#in_key_numpad2", nullptr, InputBinding::KEYBOARD | 80);
    RegisterKey("numpad3", "#in_key_numpad3", nullptr, InputBinding::KEYBOARD | 81);
    RegisterKey("numpad4", "#in_key_numpad4", nullptr, InputBinding::KEYBOARD | 75);
    RegisterKey("numpad5", "#in_key_numpad5", nullptr, InputBinding::KEYBOARD | 76);
    RegisterKey("numpad6", "#in_key_numpad6", nullptr, InputBinding::KEYBOARD | 77);
    RegisterKey("numpad7", "#in_key_numpad7", nullptr, InputBinding::KEYBOARD | 71);
    RegisterKey("numpad8", "#in_key_numpad8", nullptr, InputBinding::KEYBOARD | 72);
    RegisterKey("numpad9", "#in_key_numpad9", nullptr, InputBinding::KEYBOARD | 73);
    RegisterKey("decimal", "#in_key_decimal", nullptr, InputBinding::KEYBOARD | 83);
    RegisterKey("numenter", "#in_key_numenter", nullptr, InputBinding::KEYBOARD | 156);
    RegisterKey("numlock", "#in_key_numlock", nullptr, InputBinding::KEYBOARD | 69);
    RegisterKey("caps", "#in_key_caps", nullptr, InputBinding::KEYBOARD | 58);
    RegisterKey("scroll", "#in_key_scroll", nullptr, InputBinding::KEYBOARD | 70);
    RegisterKey("pause", "#in_key_pause", nullptr, InputBinding::KEYBOARD | 197);
    RegisterKey("print", "#in_key_print", nullptr, InputBinding::KEYBOARD | 183);
    RegisterKey("home", "#in_key_home", nullptr, InputBinding::KEYBOARD | 199);
    RegisterKey("end", "#in_key_end", nullptr, InputBinding::KEYBOARD | 207);
    RegisterKey("pgup", "#in_key_pgup", nullptr, InputBinding::KEYBOARD | 201);
    RegisterKey("pgdown", "#in_key_pgdown", nullptr, InputBinding::KEYBOARD | 209);
    RegisterKey("insert", "#in_key_insert", nullptr, InputBinding::KEYBOARD | 210);
    RegisterKey("delete", "#in_key_delete", nullptr, InputBinding::KEYBOARD | 211);
    RegisterKey("up", "#in_key_up", nullptr, InputBinding::KEYBOARD | 200);
    RegisterKey("left", "#in_key_left", nullptr, InputBinding::KEYBOARD | 203);
    RegisterKey("down", "#in_key_down", nullptr, InputBinding::KEYBOARD | 208);
    RegisterKey("right", "#in_key_right", nullptr, InputBinding::KEYBOARD | 205);
    RegisterKey("f1", "#in_key_f1", nullptr, InputBinding::KEYBOARD | 59);
    RegisterKey("f2", "#in_key_f2", nullptr, InputBinding::KEYBOARD | 60);
    RegisterKey("f3", "#in_key_f3", nullptr, InputBinding::KEYBOARD | 61);
    RegisterKey("f4", "#in_key_f4", nullptr, InputBinding::KEYBOARD | 62);
    RegisterKey("f5", "#in_key_f5", nullptr, InputBinding::KEYBOARD | 63);
    RegisterKey("f6", "#in_key_f6", nullptr, InputBinding::KEYBOARD | 64);
    RegisterKey("f7", "#in_key_f7", nullptr, InputBinding::KEYBOARD | 65);
    RegisterKey("f8", "#in_key_f8", nullptr, InputBinding::KEYBOARD | 66);
    RegisterKey("f9", "#in_key_f9", nullptr, InputBinding::KEYBOARD | 67);
    RegisterKey("f10", "#in_key_f10", nullptr, InputBinding::KEYBOARD | 68);
    RegisterKey("f11", "#in_key_f11", nullptr, InputBinding::KEYBOARD | 87);
    RegisterKey("f12", "#in_key_f12", nullptr, InputBinding::KEYBOARD | 88);
    RegisterKey("[", "#in_key_lbracket", nullptr, InputBinding::KEYBOARD | 26);
    RegisterKey("]", "#in_key_rbracket", nullptr, InputBinding::KEYBOARD | 27);
    RegisterKey("kminus", "#in_key_kminus", nullptr, InputBinding::KEYBOARD | 12);
    RegisterKey("equal", "#in_key_equal", nullptr, InputBinding::KEYBOARD | 13);
    RegisterKey("semicolon", "#in_key_semicolon", nullptr, InputBinding::KEYBOARD | 39);
    RegisterKey("apostrophe", "#in_key_apostrophe", nullptr, InputBinding::KEYBOARD | 40);
    RegisterKey("grave", "#in_key_grave", nullptr, InputBinding::KEYBOARD | 41);
    RegisterKey("comma", "#in_key_comma", nullptr, InputBinding::KEYBOARD | 51);
    RegisterKey("period", "#in_key_period", nullptr, InputBinding::KEYBOARD | 52);
    RegisterKey("slash", "#in_key_slash", nullptr, InputBinding::KEYBOARD | 53);
    RegisterKey("backslash", "#in_key_backslash", nullptr, InputBinding::KEYBOARD | 43);
}

} // namespace control
