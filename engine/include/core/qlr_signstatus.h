// The game's sign-in event as the engine and its modules read it: the shell
// follows the signed-in profile, the file system moves its "saves" mount.
#pragma once
#include "core/qlr_item.h"

namespace qlr {

// The type id of the game's sign-in event, whose text names the signed-in
// profile. The event class belongs to the game; the engine reads its text
// through this layout.
constexpr uint SIGNSTATUSEVENT_ID = 20030;
class QLR_API SignStatusEventBase : public Event {
    QLR_TYPE_INFO(SignStatusEventBase, Event, SIGNSTATUSEVENT_ID)
public:
    explicit SignStatusEventBase(const char* text = nullptr) : m_pText(text) {}
    const char* m_pText;
};

} // namespace qlr
