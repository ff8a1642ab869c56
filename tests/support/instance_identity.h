// Which script instance a test sees, told by the serial its context gave it
// (ScriptContext::GetInstanceSerial) rather than by its address: an
// instance made later in the memory of one that was freed has a serial of
// its own. 0 for null and for an instance no context allocated, so a test
// first checks that the instance it expects has one.
#pragma once

#include "script/qlr_scriptcontext.h"

namespace identity {

inline unsigned InstanceSerialOf(const qlr::Instance* instance)
{
    return qlr::ScriptContext::GetInstanceSerial(instance);
}

} // namespace identity
