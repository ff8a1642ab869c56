// The serial number of an engine object that scripts hold by handle (visual
// objects, decals, lights). A script's handle is the serial, never the
// object's address or slot: an object made later in the memory or slot of
// one that went has a serial of its own, so an old handle does not reach
// it. The owner of such objects finds the live one carrying a handle's
// serial among its own objects and never reads through the handle.
//
// Serials are positive 32-bit numbers, as a handle is a 32-bit word to
// scripts (one kept in an int stays whole), given in turn from a start
// drawn when the process starts, so that a handle read back from a save of
// another run is unlikely to name an object of this one; they come round
// again only after two thousand million objects. Each HandleSerial holds
// one: a copy of an object gets a serial of its own, an assignment keeps
// the target's, and Renew gives a new one to an object taken up for a new
// use.
#pragma once
#include <cstdint>

#include "qlr_api.h"

namespace qlr {

class QLR_API HandleSerial {
public:
    HandleSerial() : m_iValue(Next()) {}
    HandleSerial(const HandleSerial&) : m_iValue(Next()) {}
    HandleSerial& operator=(const HandleSerial&) { return *this; }

    uint Get() const { return m_iValue; }
    void Renew() { m_iValue = Next(); }
    // The handle word a script is given.
    void* ToHandle() const { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(m_iValue)); }

    // The serial a script's handle word carries: its low 32 bits.
    static uint FromHandle(const void* handle)
    {
        return static_cast<uint>(reinterpret_cast<std::uintptr_t>(handle) & 0xFFFFFFFFu);
    }
    // A serial not given before (thread-safe).
    static uint Next();
    // Where a serial of this process stands among those given before and
    // after it: serials given later have a higher order, until the numbers
    // come round.
    static uint IssueOrder(uint serial);

    // How a start named for the serials reads: the environment's
    // "QLR_FIRST_SERIAL" fixes where a run's serials start (a run that must
    // repeat itself), as a whole decimal number from 0 to 2147483647 and
    // nothing else. Unset (null) leaves the start to be drawn; any other
    // text is Invalid, and the start is drawn as if unset.
    enum class StartText { Unset, Number, Invalid };
    static StartText ReadStart(const char* text, uint& start);
    // The start for such a text: its number, or a drawn one; an Invalid text
    // is reported (an error line in the log and on the standard error).
    static uint StartFor(const char* text);

private:
    // The first serial of this process (the start drawn or named).
    static uint FirstSerial();

    uint m_iValue;
};

} // namespace qlr
