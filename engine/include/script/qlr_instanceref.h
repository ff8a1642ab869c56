// A script instance that native code keeps past the call that handed it
// over: the instance with the serial its context gave it, so that one the
// scripts deleted (or that went with its class when the scripts were
// loaded again) is let go of, and one made later in its memory is not
// taken for it. Only instances a context allocated can be kept: any other
// is never answered.
#pragma once
#include "script/qlr_scriptcontext.h"

namespace qlr {

class InstanceRef {
public:
    InstanceRef() = default;
    explicit InstanceRef(Instance* instance)
        : m_pInstance(instance), m_iSerial(ScriptContext::GetInstanceSerial(instance))
    {
    }

    // The instance while it lives, else null. Nothing is read through the
    // kept address before the context has named it live.
    Instance* Get() const
    {
        return m_iSerial != 0 && ScriptContext::GetInstanceSerial(m_pInstance) == m_iSerial ? m_pInstance : nullptr;
    }

private:
    Instance* m_pInstance = nullptr;
    uint m_iSerial = 0;
};

} // namespace qlr
