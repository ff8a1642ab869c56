// The small events the input device queues for its handlers: keys (by the
// codes the backend produces), mouse movement, position, buttons and wheel,
// characters and bound actions. Each fits a 16-byte queue cell and is
// allocated, when allocated at all, from the small-block allocator.
#pragma once
#include "common/qlr_memoryallocator.h"
#include "core/qlr_item.h"

namespace qlr {

// The type-information members of an input event; like QLR_TYPE_INFO, but
// with class-level allocation on the small-block allocator.
#define QLR_INPUT_EVENT_INFO(Class, Base, Id)                                                                       \
    QLR_TYPE_INFO_MEMBERS(Class, Base, Id)                                                                          \
    QLR_SMALLBLOCK_OPERATORS

class QLR_API KeyEvent : public Event {
    QLR_INPUT_EVENT_INFO(KeyEvent, Event, TYPEID_KEYEVENT)
public:
    explicit KeyEvent(uint key) : m_iKey(key) {}
    uint m_iKey;
};

class QLR_API KeyPressEvent : public KeyEvent {
    QLR_INPUT_EVENT_INFO(KeyPressEvent, KeyEvent, TYPEID_KEYPRESSEVENT)
public:
    explicit KeyPressEvent(uint key) : KeyEvent(key) {}
};

class QLR_API KeyReleaseEvent : public KeyEvent {
    QLR_INPUT_EVENT_INFO(KeyReleaseEvent, KeyEvent, TYPEID_KEYRELEASEEVENT)
public:
    explicit KeyReleaseEvent(uint key) : KeyEvent(key) {}
};

class QLR_API MouseMoveEvent : public Event {
    QLR_INPUT_EVENT_INFO(MouseMoveEvent, Event, TYPEID_MOUSEMOVEEVENT)
public:
    MouseMoveEvent(int dx, int dy) : m_iDX(dx), m_iDY(dy) {}
    int m_iDX;
    int m_iDY;
};

class QLR_API MousePositionEvent : public Event {
    QLR_INPUT_EVENT_INFO(MousePositionEvent, Event, TYPEID_MOUSEPOSITIONEVENT)
public:
    MousePositionEvent(int x, int y) : m_iX(x), m_iY(y) {}
    int m_iX;
    int m_iY;
};

class QLR_API MouseButtonEvent : public Event {
    QLR_INPUT_EVENT_INFO(MouseButtonEvent, Event, TYPEID_MOUSEBUTTONEVENT)
public:
    explicit MouseButtonEvent(uint button) : m_iButton(button) {}
    uint m_iButton;
};

class QLR_API MouseButtonPressEvent : public MouseButtonEvent {
    QLR_INPUT_EVENT_INFO(MouseButtonPressEvent, MouseButtonEvent, TYPEID_MOUSEBUTTONPRESSEVENT)
public:
    explicit MouseButtonPressEvent(uint button) : MouseButtonEvent(button) {}
};

class QLR_API MouseButtonReleaseEvent : public MouseButtonEvent {
    QLR_INPUT_EVENT_INFO(MouseButtonReleaseEvent, MouseButtonEvent, TYPEID_MOUSEBUTTONRELEASEEVENT)
public:
    explicit MouseButtonReleaseEvent(uint button) : MouseButtonEvent(button) {}
};

class QLR_API MouseWheelEvent : public Event {
    QLR_INPUT_EVENT_INFO(MouseWheelEvent, Event, TYPEID_MOUSEWHEELEVENT)
public:
    explicit MouseWheelEvent(float wheel) : m_fWheel(wheel) {}
    float m_fWheel; // accumulated position in notches
};

class QLR_API CharEvent : public Event {
    QLR_INPUT_EVENT_INFO(CharEvent, Event, TYPEID_CHAREVENT)
public:
    explicit CharEvent(uint character) : m_iChar(character) {}
    uint m_iChar;
};

class QLR_API ActionEvent : public Event {
    QLR_INPUT_EVENT_INFO(ActionEvent, Event, TYPEID_ACTIONEVENT)
public:
    explicit ActionEvent(uint action) : m_iAction(action) {}
    uint m_iAction;
};

class QLR_API ActionPressEvent : public ActionEvent {
    QLR_INPUT_EVENT_INFO(ActionPressEvent, ActionEvent, TYPEID_ACTIONPRESSEVENT)
public:
    explicit ActionPressEvent(uint action) : ActionEvent(action) {}
};

class QLR_API ActionReleaseEvent : public ActionEvent {
    QLR_INPUT_EVENT_INFO(ActionReleaseEvent, ActionEvent, TYPEID_ACTIONRELEASEEVENT)
public:
    explicit ActionReleaseEvent(uint action) : ActionEvent(action) {}
};

// Storage for any one input event, constructed in place.
struct InputEventPlaceholder {
    alignas(void*) uchar m_Data[16];

    Event* Get() { return reinterpret_cast<Event*>(m_Data); }
};

} // namespace qlr
