// Which object a test sees, told by the serial the object carries (see
// HandleSerial) rather than by its address: an object made later in the
// memory of one that went has a serial of its own. 0 for none.
#pragma once

namespace identity {

// Entities, worlds, widgets, classes and the template store carry their
// own; objects that scripts hold by handle (visual objects and the
// resources built on them, decals) carry their handle's; the sides that own
// units carry their owner serial.
template <class T>
requires requires(const T* object)
{
    object->GetSerial();
} || requires(const T* object)
{
    object->GetHandleSerial();
} || requires(const T* object)
{
    object->GetOwnerSerial();
}
unsigned SerialOf(const T* object)
{
    if (!object)
        return 0u;
    if constexpr (requires { object->GetSerial(); })
        return object->GetSerial();
    else if constexpr (requires { object->GetHandleSerial(); })
        return object->GetHandleSerial();
    else
        return object->GetOwnerSerial();
}

} // namespace identity
