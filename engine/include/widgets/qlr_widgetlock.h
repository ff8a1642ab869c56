// Holds a widget manager's mutex for a scope; a null mutex holds nothing
// (a widget without a manager takes no lock).
#pragma once
#include "core/qlr_thread.h"

namespace qlr {

class WidgetLock {
public:
    explicit WidgetLock(const CMutex* mutex) : m_pMutex(mutex)
    {
        if (m_pMutex)
            m_pMutex->Lock();
    }
    explicit WidgetLock(const CMutex& mutex) : WidgetLock(&mutex) {}
    ~WidgetLock()
    {
        if (m_pMutex)
            m_pMutex->Unlock();
    }
    WidgetLock(const WidgetLock&) = delete;
    WidgetLock& operator=(const WidgetLock&) = delete;

private:
    const CMutex* m_pMutex;
};

} // namespace qlr
