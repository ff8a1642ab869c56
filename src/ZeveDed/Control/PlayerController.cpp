#include "ZeveDed/Control/PlayerController.h"

#include <algorithm>
#include <cmath>

#include "ZeveDed/Control/ActionCamera.h"
#include "ZeveDed/Control/ActionDispatcher.h"
#include "ZeveDed/Control/ControllerContext.h"
#include "ZeveDed/Core/CurrentWorldScope.h"
#include "ZeveDed/Shell/Framework.h"
#include "core/qlr_logseam.h"
#include "input/qlr_inputdevice.h"
#include "math/qlr_matrix.h"
#include "net/qlr_nethost.h"
#include "net/qlr_packetserializeinputadapter.h"
#include "net/qlr_packetserializeoutputadapter.h"
#include "script/qlr_scriptmodule.h"
#include "scriptapi/qlr_quellarscript.h"
#include "world/qlr_baseworld.h"

namespace control {

namespace {

constexpr float Pi = 3.14159265358979f;
constexpr uint32_t ScanLeftCtrl = 29;
constexpr uint32_t ScanLeftAlt = 56;
constexpr uint32_t ScanLeftShift = 42;
constexpr unsigned GameRpcInput = 6;

const ControllerContext& NoContext()
{
    static const ControllerContext none;
    return none;
}

float Wrap360(float degrees)
{
    degrees = std::fmod(degrees, 360.0f);
    return degrees < 0.0f ? degrees + 360.0f : degrees;
}

// The radial menu's sector of a vector: 0 up, running clockwise in 45
// degree steps (y grows downwards on the screen).
int RadialSector(float x, float y)
{
    const float angle = Wrap360(std::atan2(y, x) * 180.0f / Pi);
    const int sector = int(std::floor(Wrap360(360.0f - angle - 90.0f + 22.5f) / 45.0f));
    return std::clamp(sector, 0, 7);
}

float Lerp(float from, float to, float t)
{
    return from + (to - from) * std::clamp(t, 0.0f, 1.0f);
}

// The movement slot of an action's keyboard binding, 0 for none.
unsigned MovementSlotOf(int action)
{
    switch (action) {
    case 64: return PlayerController::MoveForward;
    case 65: return PlayerController::MoveBackward;
    case 66: return PlayerController::MoveLeft;
    case 67: return PlayerController::MoveRight;
    case 68: return PlayerController::MoveUp;
    case 69: return PlayerController::MoveDown;
    case 70: return PlayerController::FunctionKey;
    case 71: return PlayerController::MultiselectKey;
    case 72: return PlayerController::FreeLookKey;
    case 75: return PlayerController::SprintKey;
    default: return 0;
    }
}

// The direction bit a movement action drives, 0 for none.
uint32_t DirectionBitOf(int action)
{
    switch (action) {
    case 66: return 1;
    case 67: return 2;
    case 64: return 4;
    case 65: return 8;
    case 68: return 16;
    case 69: return 32;
    default: return 0;
    }
}

} // namespace

PlayerController::PlayerController()
{
    SelectSlot(0);
    ClearBindings(true);
}

PlayerController::~PlayerController() = default;

qlr::InputDevice* PlayerController::Device() const
{
    return m_device ? m_device : qlr::InputDevice::GetCurrent();
}

bool PlayerController::HasPad() const
{
    qlr::InputDevice* device = Device();
    return device && device->GetPreferredJoystick() != -1;
}

bool PlayerController::KeyDown(uint32_t scan) const
{
    qlr::InputDevice* device = Device();
    return device && scan != 0 && device->KeyState(scan, false);
}

bool PlayerController::AddBinding(const RuntimeBinding& binding)
{
    const unsigned index = m_bindings.Count();
    if (!m_bindings.Add(binding))
        return false;
    if (binding.IsKeyboard()) {
        if (const unsigned slot = MovementSlotOf(binding.action))
            m_movement[slot] = binding.Control();
    } else if (binding.IsPad() && binding.Control() < PadControls) {
        ButtonState& control = m_pad[binding.Control()];
        control.m_ids[0] = int32_t(index);
        control.m_reportMask = 3;
    }
    return true;
}

void PlayerController::ClearBindings(bool full)
{
    if (full) {
        m_bindings.Clear();
        std::fill(m_movement, m_movement + MovementSlots, 0u);
        for (ButtonState& control : m_pad)
            control.m_ids[0] = -1;
    }
    for (ButtonState& button : m_mouse)
        button.m_reportMask = 0;
    for (unsigned i = 17; i <= 20; ++i)
        m_pad[i].m_reportMask = 3;
}

void PlayerController::SelectSlot(unsigned slot)
{
    if (slot >= Slots)
        return;
    m_slot = slot;
    InputRecordSets::Set* set = m_records.Get(slot);
    m_localState = &set->common;
    m_localFlight = &set->control;
    m_localLook = &set->analog;
}

InputRecordSets::Set* PlayerController::GetRecordsOfPlayer(int player)
{
    return m_records.Get(player < 0 ? m_slot : static_cast<unsigned>(player));
}

void PlayerController::Reset(bool withKeys)
{
    if (m_needReset) {
        m_localState->Reset();
        for (unsigned i = 0; i < 7; ++i)
            m_localFlight->Set(i, 0.0f);
        m_localLook->Clear();
    }
    m_map.Clear();
    m_zoom.Clear();
    if (withKeys) {
        for (unsigned i = 0; i < m_bindings.Count(); ++i)
            if (m_bindings[i].IsKeyboard())
                m_bindings[i].edge |= RuntimeBinding::Suppressed;
        for (unsigned i = 1; i <= 10; ++i)
            m_pad[i].Suppress();
    }
    m_frozen = true;
    m_mapModifier = m_freeLook = m_multiselectHeld = m_functionHeld = false;
}

void PlayerController::SetAircraftMode(bool on)
{
    m_aircraftMode = on;
    Reset(false);
}

void PlayerController::SetMapMode(bool on)
{
    m_mapMode = on;
    Reset(false);
}

void PlayerController::ReapplyDirections()
{
    for (uint32_t bit : {4u, 8u, 1u, 2u, 16u, 32u})
        if (m_localState->IsButtonSet(bit))
            SetDirection(bit, true, true);
    m_needReset = false;
}

void PlayerController::SetDirection(uint32_t bit, bool down, bool setAxis)
{
    m_localState->SetButton(bit, down, setAxis);
}

void PlayerController::QueueEvent(const RuntimeBinding& binding)
{
    if (m_events.FindAction(binding.action))
        return;
    m_events.Add(binding);
}

const RuntimeBinding* PlayerController::LastEvent() const
{
    return m_events.Count() ? &m_events[m_events.Count() - 1] : nullptr;
}

bool PlayerController::PopEvent(RuntimeBinding& out)
{
    if (!m_events.Count())
        return false;
    out = m_events[0];
    m_events.RemoveFirst();
    return true;
}

bool PlayerController::PopLastEvent(RuntimeBinding& out)
{
    const unsigned count = m_events.Count();
    if (!count)
        return false;
    out = m_events[count - 1];
    m_events.RemoveLast();
    return true;
}

void PlayerController::SetViewTarget(int mode)
{
    // The records reset as the mode changes (ChooseMode asks for it).
    m_aircraftMode = mode == ModeFlying;
    ClearBindings(false);
    if (m_dispatcher)
        m_dispatcher->SetViewTarget(mode);
    m_viewTarget = mode;
    m_events.Clear();
}

void PlayerController::ClearTarget()
{
    m_viewTarget = ModeNone;
}

namespace {

// The camera's start matrix at the position: looking west (along -x), 45
// degrees down. The rows are the camera's axes with their z negated.
qlr::Matrix43 StartCameraMatrix(const qlr::Vector3& position)
{
    const float c = 0.70710678f;
    qlr::Matrix43 camera;
    camera.m[0] = qlr::Vector3(-c, 0.0f, c);
    camera.m[1] = qlr::Vector3(0.0f, -1.0f, 0.0f);
    camera.m[2] = qlr::Vector3(c, 0.0f, c);
    camera.m[3] = position;
    return camera;
}

qlr::ScriptModule* GameModule()
{
    Framework* framework = GetFramework();
    return framework && framework->m_gameModule ? framework->m_gameModule
                                                : static_cast<qlr::ScriptModule*>(qlr::g_pScript);
}

} // namespace

qlr::Entity* PlayerController::CreateStartCamera(qlr::BaseWorld* world, const qlr::Vector3& position,
                                                 qlr::Entity* follow)
{
    if (!world)
        return nullptr;
    const qlr::Matrix43 start = StartCameraMatrix(position);
    world->SetCamera(0, start);
    qlr::ScriptModule* module = GameModule();
    if (!module || !module->FindClass("ActionCamera"))
        return nullptr;
    game::ActionCamera* camera = nullptr;
    {
        CurrentWorldScope scope(world);
        qlr::Instance* made = module->New("ActionCamera", false, nullptr);
        camera = dynamic_cast<game::ActionCamera*>(made);
        if (!camera && made)
            made->Delete();
    }
    if (!camera)
        return nullptr;
    camera->SetCameraMatrix(start);
    camera->TakeControl();
    if (auto* unit = dynamic_cast<game::GameEntity*>(follow))
        camera->SetSubject(unit, dynamic_cast<game::InteractiveEntity*>(unit), true);
    return camera;
}

void PlayerController::ActivateCamera(qlr::Entity* entity)
{
    game::ActionCamera* camera = game::ActionCamera::GetCurrent();
    if (!camera)
        return;
    if (!entity || entity == camera) {
        camera->TakeControl();
        return;
    }
    if (auto* unit = dynamic_cast<game::GameEntity*>(entity))
        camera->SetSubject(unit, dynamic_cast<game::InteractiveEntity*>(unit), true);
}

void PlayerController::StepZoom(float step)
{
    m_zoom.StepBy(step);
    m_zoom.StepBy(0.0f);
}

void PlayerController::Update(float dt)
{
    const ControllerContext& context = m_context ? *m_context : NoContext();
    ChooseMode();
    const bool cutscene = context.IsCutscenePlaying();
    const bool mainMenu = context.IsMainMenuOpen();
    if (cutscene != m_inCutscene)
        Reset(false);
    if (mainMenu != m_mainMenu)
        Reset(true);
    m_inCutscene = cutscene;
    m_mainMenu = mainMenu;
    m_inputDisabled = cutscene || mainMenu || context.IsOverlayActive();
    m_events.Clear();
    qlr::InputDevice* device = Device();
    if (device && device->GetPreferredJoystick() != -1 && !m_frozen)
        PollPad(dt);
    if (!m_inputDisabled)
        PollMouse(dt);
    if (!m_frozen)
        PollKeyboard();
    m_zoom.Settle();
    const int sector = m_padSector != NoSector ? m_padSector : m_mouseSector;
    if (context.IsRadialMenuSteerable())
        m_context->SteerRadialMenu(sector);
    if (context.GetClientHost() && context.IsActionViewShown())
        SendInput();
    m_frozen = false;
}

void PlayerController::ChooseMode()
{
    const ControllerContext& context = m_context ? *m_context : NoContext();
    int mode = ModeGround;
    if (context.IsCutscenePlaying() || context.IsMainMenuOpen() || context.IsOverlayActive() ||
        context.IsMenuShown())
        mode = ModeNone;
    else if (context.IsMapShown())
        mode = ModeMap;
    else if (context.HasControlledUnit())
        mode = context.IsCommandBarOpen() ? int(ModeNone) : context.GetControlKind();
    if (mode == m_mode)
        return;
    switch (mode) {
    case ModeFlying: m_activeRecord = Record::Flight; break;
    case ModeMap: m_activeRecord = Record::Map; break;
    case 1:
    case ModeGround:
    case ModeNaval: m_activeRecord = Record::Look; break;
    default: m_activeRecord = Record::None; break;
    }
    m_mode = mode;
    SetViewTarget(mode);
    m_active = mode != ModeNone;
    m_mapMode = mode == ModeMap;
    m_needReset = true;
}

void PlayerController::Report(RuntimeBinding& binding, bool down)
{
    binding.UpdateEdge(down);
    if (binding.HasReportedEdge())
        QueueEvent(binding);
}

void PlayerController::MovementKey(int action, bool down)
{
    if (m_active && m_activeRecord == Record::Map) {
        switch (action) {
        case 66: m_map.headingX = down ? -1.0f : 0.0f; m_map.keys[0] = down; break;
        case 67: m_map.headingX = down ? 1.0f : 0.0f; m_map.keys[1] = down; break;
        case 64: m_map.headingY = down ? 1.0f : 0.0f; m_map.keys[2] = down; break;
        case 65: m_map.headingY = down ? -1.0f : 0.0f; m_map.keys[3] = down; break;
        default: break;
        }
        return;
    }
    if (const uint32_t bit = DirectionBitOf(action))
        SetDirection(bit, down, m_active);
}

void PlayerController::PollKeyboard()
{
    const uint32_t held = (KeyDown(ScanLeftCtrl) ? RuntimeBinding::NeedCtrl : 0u) |
                          (KeyDown(ScanLeftAlt) ? RuntimeBinding::NeedAlt : 0u) |
                          (KeyDown(ScanLeftShift) ? RuntimeBinding::NeedShift : 0u);
    for (unsigned i = 0; i < m_bindings.Count(); ++i) {
        RuntimeBinding& binding = m_bindings[i];
        if (!binding.IsKeyboard())
            continue;
        const uint32_t scan = binding.Control();
        bool down = KeyDown(scan);
        if (scan == m_movement[FreeLookKey])
            m_freeLook = down;
        if (scan == m_movement[FunctionKey])
            m_functionHeld = down;
        if (scan == m_movement[MultiselectKey])
            m_multiselectHeld = down;
        const uint32_t directionSlots[4] = {MoveLeft, MoveRight, MoveForward, MoveBackward};
        for (unsigned d = 0; d < 4; ++d)
            if (scan == m_movement[directionSlots[d]])
                m_directions = uint8_t(down ? m_directions | (1u << d) : m_directions & ~(1u << d));
        if (scan == m_movement[SprintKey])
            m_sprint = down;
        if (m_inputDisabled && binding.action != ActionCancel && binding.action != ActionSkipCutscene)
            continue;
        const uint32_t required = binding.mask & RuntimeBinding::ModifierMask;
        const bool ruleSkipped = (binding.mask & RuntimeBinding::KindMovement) && required == 0;
        if (!ruleSkipped) {
            const bool allowed = (required != 0 && (required & held) != 0) || (required == 0 && held == 0) ||
                                 (binding.mask & RuntimeBinding::KeyIsModifier);
            down = down && allowed;
        }
        const uint8_t before = binding.state;
        const bool wasSuppressed = binding.edge & RuntimeBinding::Suppressed;
        Report(binding, down);
        if (!wasSuppressed && binding.state != before && DirectionBitOf(binding.action))
            MovementKey(binding.action, down);
    }
    if (m_active && m_activeRecord != Record::Map)
        m_localState->SetExtraKey(m_sprint);
}

void PlayerController::FlightStep(float stick, float limit, float dt)
{
    FlightInput& flight = *m_localFlight;
    if (flight.Get(4) != 0.0f) {
        flight.Set(0, 0.0f);
        flight.Set(2, 0.0f);
        stick = 0.0f;
    } else if (stick != 0.0f) {
        flight.Set(6, 0.66f);
    } else {
        flight.Set(6, std::max(0.0f, flight.Get(6) - dt));
    }
    float value = std::clamp(flight.Get(0) + stick, -limit, limit);
    flight.Set(2, Lerp(flight.Get(2), limit != 0.0f ? value / limit : 0.0f, dt * 10.0f));
    if (flight.Get(6) <= 0.0f)
        value = Lerp(value, 0.0f, dt);
    if (std::fabs(value) < 0.01f)
        value = 0.0f;
    flight.Set(0, value);
}

void PlayerController::PollMouse(float dt)
{
    qlr::InputDevice* device = Device();
    if (!device)
        return;
    ControllerContext* context = m_context;
    const ControllerContext& ask = context ? *context : NoContext();
    float rawX = 0.0f, rawY = 0.0f, wheel = 0.0f;
    device->GetMouseState(&rawX, &rawY, &wheel);
    bool buttons[5];
    for (unsigned i = 0; i < 5; ++i)
        buttons[i] = (device->GetMouseButton(i) & 0x80000000u) != 0;
    const float x = -rawX * 0.01f;
    const float y = MouseVertical() * 0.01f * -rawY;
    const uint32_t word = (buttons[0] ? 2u : 0u) | (buttons[2] ? 4u : 0u) | (buttons[1] ? 8u : 0u);
    if (m_dispatcher)
        m_dispatcher->MouseButtons(*this, word);
    for (unsigned i = 0; i < 5; ++i)
        m_mouse[i + 1].Update(buttons[i], dt);
    m_mouse[9].Update(wheel < 0.0f, dt);
    m_mouse[8].Update(wheel > 0.0f, dt);

    if (ask.IsRadialMenuSteerable()) {
        if (m_padRadial.x != 0.0f || m_padRadial.y != 0.0f) {
            m_mouseSector = NoSector;
            m_radialPointer = qlr::Vector2(0.0f, 0.0f);
            return;
        }
        float px = std::clamp(m_radialPointer.x - 0.0022f * rawX, -100.0f, 100.0f);
        float py = std::clamp(m_radialPointer.y + 0.0022f * rawY, -100.0f, 100.0f);
        const float length = std::sqrt(px * px + py * py);
        float kept = length;
        if (length >= 80.0f)
            kept = 80.0f;
        else if (length < 50.0f)
            kept = length - length * dt * 0.1f;
        if (length > 0.0f) {
            px *= kept / length;
            py *= kept / length;
        }
        m_radialPointer = qlr::Vector2(px, py);
        m_mouseSector = kept < 50.0f ? NoSector : RadialSector(px, py);
        return;
    }
    m_mouseSector = NoSector;
    m_radialPointer = qlr::Vector2(0.0f, 0.0f);

    if (!m_inputDisabled && m_active && m_activeRecord == Record::Map) {
        const bool dragging = buttons[2];
        if (!dragging && !ask.IsPointerDragging()) {
            float width = 0.0f, height = 0.0f, px = 0.0f, py = 0.0f;
            ask.GetScreenSize(width, height);
            ask.GetPointer(px, py);
            const float bandX = width * 0.04f, bandY = height * 0.025f;
            float fx = 0.0f, fy = 0.0f;
            if (bandX > 0.0f) {
                if (px < bandX)
                    fx = (bandX - px) / bandX;
                else if (px > width - bandX)
                    fx = (width - bandX - px) / bandX;
            }
            if (bandY > 0.0f) {
                if (py < bandY)
                    fy = (bandY - py) / bandY;
                else if (py > height - bandY)
                    fy = (height - bandY - py) / bandY;
            }
            fx = std::clamp(fx, -1.0f, 1.0f);
            fy = std::clamp(fy, -1.0f, 1.0f);
            m_map.scrollX += -fx * m_mouseFactorX * 3.0f;
            m_map.scrollY += fy * m_mouseFactorY * 3.0f;
            m_map.edgeHeading = Wrap360(std::atan2(fy, -fx) * 180.0f / Pi) + 270.0f;
            m_map.verticalEdge = fy != 0.0f;
            m_map.horizontalEdge = fx != 0.0f;
        }
        m_map.dragging = dragging;
    }

    if (!m_inputDisabled) {
        if (m_active && m_activeRecord == Record::Flight) {
            FlightStep(x * m_mouseFactorX * 4.0f, GetAircraftSensitivity(), dt);
            m_localFlight->Nudge(AircraftVertical() * y * m_mouseFactorY * 5.0f);
        }
        if ((m_freeLook || (m_active && m_activeRecord != Record::Flight)) && m_activeRecord != Record::Map) {
            m_localLook->AddFirst(x * m_mouseFactorX);
            m_localLook->AddSecond(y * m_mouseFactorY);
        }
    }

    for (unsigned i = 0; i < m_bindings.Count(); ++i) {
        RuntimeBinding& binding = m_bindings[i];
        if (!binding.IsMouse())
            continue;
        const uint32_t button = binding.Control();
        Report(binding, button < MouseButtons && m_mouse[button].IsDown());
    }
}

void PlayerController::PollPad(float dt)
{
    qlr::InputDevice* device = Device();
    const ControllerContext& ask = m_context ? *m_context : NoContext();
    const int pad = device->GetPreferredJoystick();
    float triggers[2] = {0.0f, 0.0f}, left[2] = {0.0f, 0.0f}, right[2] = {0.0f, 0.0f};
    unsigned char buttons[10] = {};
    int pov = -1;
    device->GetJoySliders(pad, triggers, 2);
    device->GetJoyLAxis(pad, left, 2);
    device->GetJoyRAxis(pad, right, 2);
    device->GetJoyButtons(pad, buttons, 10);
    device->GetJoyPOVs(pad, &pov, 1);

    for (auto [trigger, value] : {std::pair{&m_leftTrigger, triggers[0]}, std::pair{&m_rightTrigger, triggers[1]}}) {
        trigger->previous = trigger->current;
        trigger->current = value != 0.0f ? 1.0f : 0.0f;
        trigger->wasZero = trigger->previous == 0.0f;
    }
    m_leftStick[0] = left[0] * 0.001f;
    m_leftStick[1] = left[1] * 0.001f;
    m_rightStick[0] = right[0] * 0.001f;
    m_rightStick[1] = right[1] * 0.001f;
    const float lx = m_leftStick[0], ly = m_leftStick[1], rx = m_rightStick[0], ry = m_rightStick[1];
    const float horizontalGain = GetPadHorizontalSensitivity() * 0.065f;
    const float verticalGain = GetPadVerticalSensitivity() * 0.065f;

    bool level[PadControls] = {};
    for (unsigned i = 0; i < 10; ++i)
        level[i + 1] = buttons[i] != 0;
    const float hat = pov < 0 ? -1.0f : float(pov) / 100.0f;
    level[11] = hat == 0.0f;
    level[12] = hat == 90.0f;
    level[13] = hat == 180.0f;
    level[14] = hat == 270.0f;
    level[15] = triggers[0] != 0.0f;
    level[16] = triggers[1] != 0.0f;
    level[17] = ly > 0.0f;
    level[18] = ly < 0.0f;
    level[19] = lx < 0.0f;
    level[20] = lx > 0.0f;
    level[21] = ry > 0.0f;
    level[22] = ry < 0.0f;
    level[23] = rx < 0.0f;
    level[24] = rx > 0.0f;
    bool changed[PadControls] = {};
    for (unsigned i = 1; i < PadControls; ++i) {
        const bool before = m_pad[i].IsDown();
        m_pad[i].Update(level[i], dt);
        changed[i] = m_pad[i].IsDown() != before;
    }

    bool steered = false;
    if (ask.IsRadialMenuSteerable()) {
        m_padRadial = qlr::Vector2(-right[0], -right[1]);
        m_padSector = (m_padRadial.x == 0.0f && m_padRadial.y == 0.0f) ? NoSector
                                                                        : RadialSector(m_padRadial.x, m_padRadial.y);
        steered = true;
    } else {
        m_padSector = NoSector;
        m_padRadial = qlr::Vector2(0.0f, 0.0f);
    }

    const bool usable = !m_inCutscene && !m_inputDisabled && m_active;
    const bool lookUsable = !m_inCutscene && !m_inputDisabled && (m_active || m_freeLook);
    if (m_activeRecord == Record::Map && usable && !steered) {
        const bool menu = ask.IsMenuShown();
        if ((lx != 0.0f || ly != 0.0f || rx != 0.0f || ry != 0.0f) && !menu && m_context) {
            float width = 0.0f, height = 0.0f, px = 0.0f, py = 0.0f;
            ask.GetScreenSize(width, height);
            ask.GetPointer(px, py);
            m_context->SetPointer(Lerp(px, width * 0.5f, 3.0f * dt), Lerp(py, height * 0.5f, 3.0f * dt));
        }
        if (!menu) {
            m_map.scrollX += lx * GetPadMapSensitivity();
            m_map.scrollY += ly * GetPadMapSensitivity();
        }
        if (GetPadPreset() == 2)
            m_zoom.StepBy(m_leftTrigger.current - m_rightTrigger.current);
        else
            m_zoom.StepBy((right[0] - right[1]) * 0.001f);
    }
    if (m_activeRecord == Record::Flight && usable && !steered) {
        m_localFlight->Set(4, -rx * horizontalGain * 0.035f);
        m_localFlight->Set(5, AircraftVertical() * ry * verticalGain * 0.035f);
    }
    if (lookUsable && !steered && m_activeRecord != Record::Flight && m_activeRecord != Record::Map) {
        m_localLook->AddFirst(-rx * horizontalGain * 3.0f * dt);
        m_localLook->AddSecond(MouseVertical() * ry * verticalGain * 3.0f * dt);
    }
    if (m_active && !m_inputDisabled && m_activeRecord != Record::Map && usable) {
        const bool lifting = m_activeRecord == Record::Flight && m_leftTrigger.current != 0.0f;
        const float keep = lifting ? 0.0f : 1.0f;
        m_localState->SetAnalog(0, lx * horizontalGain * dt * keep);
        auto follow = [&](unsigned control, uint32_t bit) {
            if (changed[control])
                SetDirection(bit, m_pad[control].IsDown(), true);
        };
        if (GetPadPreset() == 2) {
            m_localState->SetAnalog(1, m_rightTrigger.current - m_leftTrigger.current);
            follow(17, 16);
            follow(18, 32);
            follow(16, 4);
            follow(15, 8);
        } else {
            m_localState->SetAnalog(1, ly * verticalGain * dt * keep);
            follow(17, lifting ? 16 : 4);
            follow(18, lifting ? 32 : 8);
        }
        follow(19, 1);
        follow(20, 2);
    }
    if (changed[16])
        SetDirection(0x10000, m_pad[16].IsDown(), m_active);

    const int radialAction = GetPadPreset() == 2 ? 24 : 17;
    for (unsigned i = 1; i < PadControls; ++i) {
        const int32_t index = m_pad[i].m_ids[0];
        if (index < 0 || unsigned(index) >= m_bindings.Count())
            continue;
        RuntimeBinding& binding = m_bindings[unsigned(index)];
        if (m_inputDisabled && binding.action != ActionCancel && binding.action != ActionSkipCutscene &&
            binding.action != ActionPadStart)
            continue;
        if (steered && binding.action != radialAction)
            continue;
        Report(binding, m_pad[i].IsDown());
    }
    m_bothSticks = m_pad[7].IsDown() && m_pad[8].IsDown();
    if (!m_inputDisabled && m_mode != ModeMap && !m_inCutscene)
        m_localState->SetStickInUse(lx != 0.0f || ly != 0.0f);
}

void PlayerController::WriteInput(qlr::PacketSerializeOutputAdapter& writer)
{
    const ControllerContext& ask = m_context ? *m_context : NoContext();
    writer.WriteUByte(static_cast<unsigned char>(ask.GetControlledPlayerId()));
    if (!ask.HasControlledUnit()) {
        writer.WriteUByte(InputRecordSets::KindNone);
        return;
    }
    if (m_activeRecord == Record::Flight) {
        writer.WriteUByte(InputRecordSets::KindControl);
        m_localState->Write(writer);
        m_localFlight->Write(writer);
    } else if (m_activeRecord == Record::Look) {
        writer.WriteUByte(InputRecordSets::KindAnalog);
        m_localState->Write(writer);
        m_localLook->Write(writer);
    } else {
        writer.WriteUByte(InputRecordSets::KindNone);
    }
}

void PlayerController::SendInput()
{
    const ControllerContext& ask = m_context ? *m_context : NoContext();
    qlr::NetHost* host = ask.GetClientHost();
    if (!host)
        return;
    if (qlr::PacketSerializeOutputAdapter* writer = host->RPCall(GameRpcInput, qlr::NetHost::ALL_PEERS))
        WriteInput(*writer);
}

bool PlayerController::ReceiveInput(qlr::PacketSerializeInputAdapter& reader, unsigned boundPlayer, const char* peer)
{
    if (m_records.Read(reader, boundPlayer))
        return true;
    qlr::LogSeamF(3, "!!! Input of peer '%s' dropped: malformed or for no player slot", peer ? peer : "?");
    return false;
}

} // namespace control
