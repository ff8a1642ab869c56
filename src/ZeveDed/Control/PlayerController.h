// The local player's controller: the input state everybody who reads input
// asks for. Once a frame it chooses the control mode, polls the pad, the
// mouse and the keyboard through the engine's input device, turns the bound
// inputs into pending events for the action dispatcher, and the movement
// keys, sticks, triggers and mouse motion into the input records of the
// local player's network slot (16 slots, one set of records each). A client
// sends its local records to the server once a frame (call 6); the server
// reads them into the sender's slot.
#pragma once

#include <cstdint>

#include "ZeveDed/Control/BindingTable.h"
#include "ZeveDed/Control/ButtonTracker.h"
#include "ZeveDed/Control/ControlBindings.h"
#include "ZeveDed/Control/InputRecordSets.h"
#include "ZeveDed/Control/MapInput.h"
#include "ZeveDed/Control/ZoomInput.h"
#include "ZeveDed/Shell/PlayerController.h"
#include "math/qlr_vector.h"

namespace qlr {
class InputDevice;
class PacketSerializeInputAdapter;
class PacketSerializeOutputAdapter;
} // namespace qlr

using InputState = CommonInputState;
using FlightInput = ControlInputState;
using LookInput = AnalogInputState;
using ButtonState = ButtonTracker;
using DigitalAxis = AxisKeyPair;

namespace control {

class ActionDispatcher;
class ControllerContext;

// The settings read of the controls module reaches it as its ControlBindings.
class PlayerController : public ::PlayerController, public ControlBindings {
public:
    static constexpr unsigned Slots = InputRecordSets::Count;
    enum Mode : int { ModeNone = 0, ModeGround = 2, ModeFlying = 3, ModeNaval = 4, ModeMap = 5 };
    enum Movement : unsigned {
        MoveLeft = 1, MoveRight, MoveForward, MoveBackward, MoveUp, MoveDown,
        FunctionKey, MultiselectKey, FreeLookKey, SprintKey, MovementSlots
    };
    static constexpr unsigned MouseButtons = 10;
    static constexpr unsigned PadControls = 25;
    static constexpr int NoSector = 9;
    // Actions that pass while input is disabled.
    static constexpr int ActionCancel = 25;
    static constexpr int ActionSkipCutscene = 86;
    static constexpr int ActionPadStart = 19;

    struct Trigger {
        float current = 0.0f, previous = 0.0f;
        bool wasZero = true, locked = false;
    };

    PlayerController();
    ~PlayerController() override;

    // What the frame reads; the context defaults to a game with nothing
    // shown, the device to the engine's current one.
    void SetContext(ControllerContext* context) { m_context = context; }
    ControllerContext* GetContext() const { return m_context; }
    void SetInputDevice(qlr::InputDevice* device) { m_device = device; }
    // The device set (null: the engine's current one is polled).
    qlr::InputDevice* GetInputDevice() const { return m_device; }
    // Whether the device polled names a preferred pad.
    bool HasPad() const;
    void SetDispatcher(ActionDispatcher* dispatcher) { m_dispatcher = dispatcher; }
    ActionDispatcher* GetDispatcher() const { return m_dispatcher; }

    // ControlBindings: a keyboard binding of a movement action also names
    // the action's scan code; a pad binding becomes its control's binding.
    bool AddBinding(const RuntimeBinding& binding) override;
    void ClearBindings(bool full) override;
    uint32_t GetMovementScanCode(unsigned slot) const { return slot < MovementSlots ? m_movement[slot] : 0; }

    // The local records become those of slot i (0 to 15).
    void SelectSlot(unsigned slot);
    unsigned GetSlot() const { return m_slot; }
    void Reset(bool withKeys);
    void SetAircraftMode(bool on);
    void SetMapMode(bool on);
    void ReapplyDirections();
    // A direction bit pressed or released in the local input state.
    void SetDirection(uint32_t bit, bool down, bool setAxis);

    // Pending events of this frame: one per action.
    void QueueEvent(const RuntimeBinding& binding);
    const RuntimeBinding* LastEvent() const;
    bool PopEvent(RuntimeBinding& out);
    // The event queued last, taken out of the queue.
    bool PopLastEvent(RuntimeBinding& out);
    unsigned EventCount() const { return m_events.Count(); }
    const RuntimeBinding* FindEvent(int action) const { return m_events.FindAction(action); }

    void Update(float dt);

    // ::PlayerController. A new view target: the aircraft mode follows it,
    // the pointer's report masks start again, the dispatcher acts on the
    // entity of that mode, and no event queued before acts after it.
    void SetViewTarget(int mode) override;
    void ClearTarget() override;
    // The action camera follows the entity; given the camera itself (or
    // nothing), the camera flies freely.
    void ActivateCamera(qlr::Entity* entity) override;
    // The game's action camera, made in the world at the position, looking
    // down at the entity to follow (ahead, west, without one).
    qlr::Entity* CreateStartCamera(qlr::BaseWorld* world, const qlr::Vector3& position,
                                   qlr::Entity* follow) override;
    int GetViewTarget() const { return m_viewTarget; }

    // The records input feeds.
    InputState& GetPlayerInputState() { return *m_localState; }
    const InputState& GetPlayerInputState() const { return *m_localState; }
    FlightInput& GetFlightInput() { return *m_localFlight; }
    LookInput& GetLookInput() { return *m_localLook; }
    InputRecordSets& GetSlotRecords() { return m_records; }
    // The records a unit of that player reads: the player's slot (the local
    // records are the selected slot's), the local ones for a unit of no
    // player (-1); null for a player past the slots.
    InputRecordSets::Set* GetRecordsOfPlayer(int player);
    const MapInput& GetMapInput() const { return m_map; }
    const ZoomInput& GetZoom() const { return m_zoom; }
    // The strategy camera consumes the map scroll and the zoom steps.
    MapInput& GetMapInput() { return m_map; }
    ZoomInput& GetZoom() { return m_zoom; }
    // One map zoom step (-1 or +1) as a press of a zoom key gives it.
    void StepZoom(float step);
    int GetMode() const { return m_mode; }
    bool IsActive() const { return m_active; }
    bool IsMapMode() const { return m_mapMode; }
    bool IsAircraftMode() const { return m_aircraftMode; }
    bool IsInputDisabled() const { return m_inputDisabled; }
    bool IsFrozen() const { return m_frozen; }
    int GetPadSector() const { return m_padSector; }
    int GetMouseSector() const { return m_mouseSector; }
    const qlr::Vector2& GetRadialPointer() const { return m_radialPointer; }
    void SetRadialPointer(const qlr::Vector2& pointer) { m_radialPointer = pointer; }
    bool AreBothSticksClicked() const { return m_bothSticks; }
    bool IsFunctionOrMapModifierHeld() const { return m_functionHeld || m_mapModifier; }
    void SetMapModifier(bool held) { m_mapModifier = held; }
    bool IsFreeLookHeld() const { return m_freeLook; }
    bool IsMultiselectHeld() const { return m_multiselectHeld; }
    const ButtonState& GetPadControl(unsigned i) const { return m_pad[i < PadControls ? i : 0]; }
    const ButtonState& GetMouseButton(unsigned i) const { return m_mouse[i < MouseButtons ? i : 0]; }

    // Call 6: the local records to the server. Nothing without a host.
    void SendInput();
    // Writes the message body the client sends (player, kind, records).
    void WriteInput(qlr::PacketSerializeOutputAdapter& writer);
    // A client's message into the slot of the player the peer is bound to
    // (the message's own player byte is not trusted). False, with the slot
    // unchanged and one warning naming the peer, for a bound player past the
    // slots or a message that is short or carries values that are not
    // finite. Axes arrive clamped to [-1, 1].
    bool ReceiveInput(qlr::PacketSerializeInputAdapter& reader, unsigned boundPlayer, const char* peer);

private:
    enum class Record { None, Flight, Look, Map };

    void ChooseMode();
    void PollPad(float dt);
    void PollMouse(float dt);
    void PollKeyboard();
    void FlightStep(float stick, float limit, float dt);
    void Report(RuntimeBinding& binding, bool down);
    void MovementKey(int action, bool down);
    qlr::InputDevice* Device() const;
    // -1 when not inverted, else 1.
    float MouseVertical() const { return IsMouseNotInverted() ? -1.0f : 1.0f; }
    float AircraftVertical() const { return IsAircraftNotInverted() ? -1.0f : 1.0f; }
    bool KeyDown(uint32_t scan) const;

    ControllerContext* m_context = nullptr;
    qlr::InputDevice* m_device = nullptr;
    ActionDispatcher* m_dispatcher = nullptr;

    bool m_frozen = false;
    qlr::Vector2 m_radialPointer{0.0f, 0.0f};
    qlr::Vector2 m_padRadial{0.0f, 0.0f};
    float m_leftStick[2] = {0.0f, 0.0f};
    float m_rightStick[2] = {0.0f, 0.0f};
    int m_mode = ModeNone;
    Trigger m_leftTrigger, m_rightTrigger;
    uint32_t m_movement[MovementSlots] = {};
    ButtonState m_mouse[MouseButtons];
    ButtonState m_pad[PadControls];
    bool m_mapMode = false;
    bool m_aircraftMode = false;
    bool m_active = false;
    bool m_freeLook = false;
    bool m_functionHeld = false;
    bool m_multiselectHeld = false;
    bool m_mapModifier = false;
    bool m_bothSticks = false;
    bool m_inCutscene = false;
    bool m_mainMenu = false;
    bool m_inputDisabled = false;
    bool m_needReset = true;
    float m_mouseFactorY = 0.25f, m_mouseFactorX = 0.25f;
    uint8_t m_directions = 0;
    int m_padSector = NoSector;
    int m_mouseSector = NoSector;
    BindingTable m_events;
    Record m_activeRecord = Record::None;
    MapInput m_map;
    ZoomInput m_zoom;
    InputRecordSets m_records;
    unsigned m_slot = 0;
    InputState* m_localState = nullptr;
    FlightInput* m_localFlight = nullptr;
    LookInput* m_localLook = nullptr;
    int m_viewTarget = ModeNone;
    bool m_sprint = false;
};

} // namespace control
