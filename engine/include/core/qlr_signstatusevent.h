// The game's sign-in event as the engine reads it: its text names the
// signed-in profile. The engine object keeps the name, the file system moves
// its profile folder to it.
#pragma once
#include "core/qlr_item.h"
#include "core/qlr_typeids.h"

namespace qlr {

// The event class belongs to the game; the engine reads its text through
// this layout.
class QLR_API SignStatusEventBase : public Event {
    QLR_TYPE_INFO(SignStatusEventBase, Event, TYPEID_SIGNSTATUSEVENT)
public:
    explicit SignStatusEventBase(const char* text = nullptr) : m_pText(text) {}
    const char* m_pText;
};

} // namespace qlr
