// Holds a mutex for a scope: locks it when one is given (null locks
// nothing), unlocks it when released or at the end of the scope. Used on
// the main and the navigation worker thread alike.
#pragma once

#include "core/qlr_thread.h"

class ScopedMutexLock {
public:
    explicit ScopedMutexLock(const qlr::CMutex* mutex) : m_mutex(mutex)
    {
        if (m_mutex)
            m_mutex->Lock();
    }
    ~ScopedMutexLock() { Release(); }
    ScopedMutexLock(const ScopedMutexLock&) = delete;
    ScopedMutexLock& operator=(const ScopedMutexLock&) = delete;

    void Release()
    {
        if (m_mutex)
            m_mutex->Unlock();
        m_mutex = nullptr;
    }

private:
    const qlr::CMutex* m_mutex;
};
