// The input device: the engine module through which the keyboard, the mouse
// and game controllers are read. It holds polled state (through the
// backend's overrides), named actions bound to keys, and a ring of queued
// input events for registered handlers.
#pragma once
#include "common/qlr_containers.h"
#include "common/qlr_hashmap.h"
#include "common/qlr_memoryallocator.h"
#include "core/qlr_services.h"
#include "input/qlr_inputevents.h"

namespace qlr {

class TiXmlElement;

enum InputMode : int {
    INPUTMODE_DEFAULT = 0,
    INPUTMODE_RAW = 1, // mouse movement from raw input where the backend has it
};

// Takes keyboard input while a text-entry widget has the focus. Each answers
// true when it used the input.
class QLR_API KeyboardListener {
public:
    virtual ~KeyboardListener() = default;
    virtual bool OnKey(uint key, uint flags) = 0;
    virtual bool OnChar(uint character) = 0;
};

class QLR_API InputDevice : public InputDeviceService {
    QLR_TYPE_INFO(InputDevice, InputDeviceService, MODULE_INPUTDEVICE)
public:
    static constexpr uint MAX_EVENTS = 64;
    // The empty set of pads.
    static constexpr int NO_JOYSTICKS = int(0x80000000u);

    InputDevice();
    InputDevice(const InputDevice&) = delete;
    InputDevice& operator=(const InputDevice&) = delete;
    ~InputDevice() override;

    void SetCurrent() override;
    void OnInsert(SettingsElement* settings) override;
    bool OnChangeSettings(SettingsElement* settings) override;

    virtual bool ActionState(uint action, bool clear);
    virtual void ActionClear(uint action);
    virtual void ActionSet(uint action, bool down);
    virtual bool IsJoystickConnected(int joystick);
    virtual void SetPlayerMask(uint mask);
    virtual int GetPreferredJoystick();
    virtual int GetConnectedJoystics();
    virtual uint GetJoyLAxis(int joystick, float* out, uint count);
    virtual uint GetJoyRAxis(int joystick, float* out, uint count);
    virtual uint GetJoyPOVs(int joystick, int* out, uint count);
    virtual uint GetJoyButtons(int joystick, uchar* out, uint count);
    virtual uint GetJoySliders(int joystick, float* out, uint count);
    virtual bool GetJoystickInfo(int joystick, char* name, char* product);
    virtual uint GetNumJoysticks();
    virtual void ClearJoystickState();
    virtual uint GetMouseButton(uint button);
    virtual void GetMouseState(float* x, float* y, float* wheel);
    void KeyClear(uint key) override;
    bool KeyState(uint key, bool clear) override;
    virtual uint KeySet(uint key, bool down);
    virtual void* GetEffect(const char* name);
    virtual void ReleaseEffect(void* effect);
    virtual int PlayEfect(void* effect, int times);
    virtual void Reset(uint devices);
    virtual bool Init(void* window);
    virtual void SetAcquire(bool acquire);
    virtual void Update(uint devices);
    virtual bool GetCursorPosition(int* x, int* y);
    virtual void SetCursorPosition(int x, int y);

    void SetMode(InputMode mode) { m_eMode = mode; }
    InputMode GetMode() const { return m_eMode; }
    KeyboardListener* SetKeyboardListener(KeyboardListener* listener);
    KeyboardListener* GetKeyboardListener() const { return m_pKeyboardListener; }
    bool CaptureCursor(bool capture);
    void AddEventHandler(EventHandler* handler);
    void RemoveEventHandler(EventHandler* handler);
    // Defines (or redefines) the action and binds it to up to two keys (0:
    // none); returns its number. -1 when the name cannot be interned.
    int SetAction(const char* name, uint key1, uint key2);
    // The action's number, or -1 (without regard to letter case).
    int FindAction(const char* name) const;
    const char* ActionName(uint action) const;
    uint GetNumActions() const { return m_Actions.Count(); }
    float GetMouseSpeedX() const { return m_fMouseSpeedX; }
    float GetMouseSpeedY() const { return m_fMouseSpeedY; }

    static InputDevice* GetCurrent() { return s_pCurrent; }

protected:
    struct ActionRecord {
        const char* name;
        ushort key1;
        ushort key2;
    };
    struct Binding {
        short key;
        ushort action;
        bool operator<(const Binding& other) const
        {
            return key != other.key ? key < other.key : action < other.action;
        }
        bool operator==(const Binding& other) const { return key == other.key && action == other.action; }
    };

    // A free event cell, or null when no handler would see the event. The
    // caller constructs the event in it.
    InputEventPlaceholder* NewEvent();
    void DestroyEvents();
    void HandleEvents();
    // Queues action events for every action bound to key.
    template <class E> void QueueActionEvents(uint key);

    InputMode m_eMode = INPUTMODE_DEFAULT;
    float m_fMouseSpeedX = 100.0f;
    float m_fMouseSpeedY = 100.0f;
    KeyboardListener* m_pKeyboardListener = nullptr;
    bool m_bCaptureCursor = true;
    CriticalSection m_Lock;
    Set<EventHandler*> m_Handlers;
    InputEventPlaceholder m_Events[MAX_EVENTS];
    uint m_iReadIndex = 0;
    uint m_iWriteIndex = 0;
    Array<ActionRecord> m_Actions;
    Set<Binding> m_Bindings;
    HashMap<CStr, uint, HashTraitsI> m_ActionIndex;

    static InputDevice* s_pCurrent;
};

template <class E> void InputDevice::QueueActionEvents(uint key)
{
    // The first binding of the key, found by halving; its action numbers follow.
    uint lo = 0, hi = m_Bindings.Count();
    while (lo < hi) {
        uint mid = (lo + hi) / 2;
        if (m_Bindings[mid].key < short(key))
            lo = mid + 1;
        else
            hi = mid;
    }
    for (uint at = lo; at < m_Bindings.Count() && m_Bindings[at].key == short(key); ++at)
        if (InputEventPlaceholder* cell = NewEvent())
            new (cell->m_Data) E(m_Bindings[at].action);
}

} // namespace qlr
