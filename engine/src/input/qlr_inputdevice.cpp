#include "input/qlr_inputdevice.h"

#include "common/qlr_staticbuffer.h"
#include "files/qlr_xml.h"

#include <cstdlib>
#include <cstring>

namespace qlr {

InputDevice* InputDevice::s_pCurrent = nullptr;

namespace {

// The handler snapshot of a dispatch, one array for the whole process, kept
// between dispatches and given back under memory pressure.
class HandlerSnapshot : public FlushableObject {
public:
    HandlerSnapshot() { MemoryManager::RegisterFlushableObject(this); }
    ~HandlerSnapshot() override { MemoryManager::UnregisterFlushableObject(this); }

    void Flush(uint level) override
    {
        if (level >= 100 || m_Handlers.Count() == 0) {
            m_Handlers.Clear();
            m_Handlers.SetCapacity(0);
        } else {
            m_Handlers.SetCapacity(m_Handlers.Count());
        }
    }

    Array<EventHandler*> m_Handlers;
};

HandlerSnapshot& Snapshot()
{
    static HandlerSnapshot* s_pSnapshot = new HandlerSnapshot;
    return *s_pSnapshot;
}

float ReadSpeed(TiXmlElement* element, const char* name)
{
    CStr text = element->FindOrCreateAttribute(name, "100");
    float speed = text.cstr() ? float(std::atof(text.cstr())) : 0.0f;
    return speed == 0.0f ? 100.0f : speed;
}

} // namespace

InputDevice::InputDevice() = default;

InputDevice::~InputDevice()
{
    DestroyEvents();
    if (s_pCurrent == this)
        s_pCurrent = nullptr;
}

void InputDevice::SetCurrent()
{
    s_pCurrent = this;
}

void InputDevice::OnInsert(SettingsElement* settings)
{
    OnChangeSettings(settings);
}

bool InputDevice::OnChangeSettings(SettingsElement* element)
{
    TiXmlElement* settings = TiXmlElement::From(element);
    if (!settings)
        return true;
    TiXmlElement* controls = settings->FindOrCreateChildElement("controls");
    TiXmlElement* speed = controls ? controls->FindOrCreateChildElement("mousespeed") : nullptr;
    if (speed) {
        m_fMouseSpeedX = ReadSpeed(speed, "horizontal");
        m_fMouseSpeedY = ReadSpeed(speed, "vertical");
    }
    return true;
}

// The platform-neutral answers: no devices.
bool InputDevice::ActionState(uint, bool)
{
    return false;
}
void InputDevice::ActionClear(uint) {}
void InputDevice::ActionSet(uint, bool) {}
bool InputDevice::IsJoystickConnected(int)
{
    return false;
}
void InputDevice::SetPlayerMask(uint) {}
int InputDevice::GetPreferredJoystick()
{
    return NO_JOYSTICKS;
}
int InputDevice::GetConnectedJoystics()
{
    return NO_JOYSTICKS;
}

uint InputDevice::GetJoyLAxis(int, float* out, uint count)
{
    for (uint i = 0; i < count; ++i)
        out[i] = 0.0f;
    return count;
}

uint InputDevice::GetJoyRAxis(int joystick, float* out, uint count)
{
    return InputDevice::GetJoyLAxis(joystick, out, count);
}

uint InputDevice::GetJoyPOVs(int, int* out, uint count)
{
    for (uint i = 0; i < count; ++i)
        out[i] = 0;
    return count;
}

uint InputDevice::GetJoyButtons(int, uchar* out, uint count)
{
    if (count)
        std::memset(out, 0, count);
    return count;
}

uint InputDevice::GetJoySliders(int joystick, float* out, uint count)
{
    return InputDevice::GetJoyLAxis(joystick, out, count);
}
bool InputDevice::GetJoystickInfo(int, char*, char*)
{
    return false;
}
uint InputDevice::GetNumJoysticks()
{
    return 0;
}
void InputDevice::ClearJoystickState() {}
uint InputDevice::GetMouseButton(uint)
{
    return 0;
}

void InputDevice::GetMouseState(float* x, float* y, float* wheel)
{
    if (x)
        *x = 0.0f;
    if (y)
        *y = 0.0f;
    if (wheel)
        *wheel = 0.0f;
}

void InputDevice::KeyClear(uint) {}
bool InputDevice::KeyState(uint, bool)
{
    return false;
}
uint InputDevice::KeySet(uint, bool)
{
    return 0;
}
void* InputDevice::GetEffect(const char*)
{
    return nullptr;
}
void InputDevice::ReleaseEffect(void*) {}
int InputDevice::PlayEfect(void*, int)
{
    return 0;
}
void InputDevice::Reset(uint) {}
bool InputDevice::Init(void*)
{
    return true;
}
void InputDevice::SetAcquire(bool) {}
void InputDevice::Update(uint) {}

bool InputDevice::GetCursorPosition(int* x, int* y)
{
    if (x)
        *x = 0;
    if (y)
        *y = 0;
    return false;
}

void InputDevice::SetCursorPosition(int, int) {}

KeyboardListener* InputDevice::SetKeyboardListener(KeyboardListener* listener)
{
    KeyboardListener* old = m_pKeyboardListener;
    m_pKeyboardListener = listener;
    return old;
}

bool InputDevice::CaptureCursor(bool capture)
{
    bool old = m_bCaptureCursor;
    m_bCaptureCursor = capture;
    return old;
}

void InputDevice::AddEventHandler(EventHandler* handler)
{
    m_Handlers.Insert(handler);
}
void InputDevice::RemoveEventHandler(EventHandler* handler)
{
    m_Handlers.Remove(handler);
}

int InputDevice::SetAction(const char* name, uint key1, uint key2)
{
    const char* interned = (name && g_pStatic) ? g_pStatic->AddString(name) : nullptr;
    if (!interned)
        return -1;
    uint action = 0;
    if (m_ActionIndex.Find(CStr(interned), action)) {
        m_Actions[action].key1 = ushort(key1);
        m_Actions[action].key2 = ushort(key2);
        for (uint i = m_Bindings.Count(); i-- > 0;)
            if (m_Bindings[i].action == action)
                m_Bindings.RemoveAt(i);
    } else {
        action = m_Actions.Count();
        if (m_Actions.Insert({interned, ushort(key1), ushort(key2)}) < 0 ||
            !m_ActionIndex.Insert(CStr(interned), action))
            return -1;
    }
    if (key1)
        m_Bindings.Insert({short(key1), ushort(action)});
    if (key2)
        m_Bindings.Insert({short(key2), ushort(action)});
    return int(action);
}

int InputDevice::FindAction(const char* name) const
{
    uint action = 0;
    if (!name || !m_ActionIndex.Find(CStr(name), action))
        return -1;
    return int(action);
}

const char* InputDevice::ActionName(uint action) const
{
    return action < m_Actions.Count() ? m_Actions[action].name : nullptr;
}

InputEventPlaceholder* InputDevice::NewEvent()
{
    if (m_Handlers.Count() == 0)
        return nullptr;
    InputEventPlaceholder* cell = &m_Events[m_iWriteIndex];
    m_iWriteIndex = (m_iWriteIndex + 1) % MAX_EVENTS;
    if (m_iWriteIndex == m_iReadIndex) {
        // Full: the oldest event makes room.
        m_Events[m_iReadIndex].Get()->~Event();
        m_iReadIndex = (m_iReadIndex + 1) % MAX_EVENTS;
    }
    return cell;
}

void InputDevice::DestroyEvents()
{
    for (uint i = m_iReadIndex; i != m_iWriteIndex; i = (i + 1) % MAX_EVENTS)
        m_Events[i].Get()->~Event();
    m_iReadIndex = m_iWriteIndex = 0;
}

void InputDevice::HandleEvents()
{
    Array<EventHandler*>& snapshot = Snapshot().m_Handlers;
    snapshot.Clear();
    for (EventHandler* handler : m_Handlers)
        snapshot.Insert(handler);
    for (uint i = m_iReadIndex; i != m_iWriteIndex; i = (i + 1) % MAX_EVENTS) {
        Event* event = m_Events[i].Get();
        for (uint h = 0; h < snapshot.Count();) {
            EventHandler* handler = snapshot[h];
            if (m_Handlers.Find(handler) < 0) {
                // Left the set during this dispatch: no further events.
                snapshot.RemoveAt(h);
                continue;
            }
            handler->HandleEvent(*event);
            ++h;
        }
        event->~Event();
    }
    m_iReadIndex = m_iWriteIndex = 0;
}

} // namespace qlr
