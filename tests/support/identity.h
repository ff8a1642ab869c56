// Which object a test sees, told by the serial the object carries (see
// HandleSerial) rather than by its address: an object made later in the
// memory of one that went has a serial of its own. 0 for none.
#pragma once

namespace identity {

template <class T>
    requires requires(const T* object) { object->GetSerial(); }
unsigned SerialOf(const T* object)
{
    return object ? object->GetSerial() : 0u;
}

} // namespace identity
