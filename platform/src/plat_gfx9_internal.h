// Shared by the gfx9 sources: the scope every device call runs in.
#pragma once
#include "plat_gfx9_device.h"

namespace plat::gfx9 {

// Marks one device call: flags a second thread inside the device, runs the
// test hook, serialises the calls of a multithreaded device.
class CallScope {
public:
    CallScope(Device* device, Call call) : m_pDevice(device)
    {
        if (m_pDevice)
            m_bOwner = m_pDevice->EnterCall(call);
    }
    ~CallScope()
    {
        if (m_pDevice)
            m_pDevice->LeaveCall(m_bOwner);
    }
    CallScope(const CallScope&) = delete;
    CallScope& operator=(const CallScope&) = delete;

private:
    Device* m_pDevice;
    bool m_bOwner = false;
};

// Binds an object to a state slot, holding a reference while bound.
template <class T> void Device::Bind(T*& slot, T* object)
{
    if (object)
        object->AddRef();
    T* old = slot;
    slot = object;
    if (old)
        old->Release();
}

} // namespace plat::gfx9
