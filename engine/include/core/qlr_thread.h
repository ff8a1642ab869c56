// Locks, semaphores, events and threads.
#pragma once
#include <atomic>

#include "common/qlr_memory.h"
#include "plat_lightlock.h"
#include "plat_sync.h"

namespace qlr {

// A recursive lock: the thread that holds it may take it again (Lock or
// TryLock), and leaves it with as many Unlocks. Free, it is taken with one
// atomic instruction and left without one (see plat::LightLock).
class QLR_API CMutex {
public:
    constexpr CMutex() = default;
    CMutex(const CMutex&) = delete;
    CMutex& operator=(const CMutex&) = delete;

    void Lock() const { m_Lock.Enter(); }
    bool TryLock() const { return m_Lock.TryEnterAgain(); }
    void Unlock() const { m_Lock.Leave(); }

private:
    mutable plat::LightLock m_Lock;
};

enum SynchronizeType { SYNC_SEMAPHORE = 1, SYNC_EVENT = 2 };

// A kernel object that threads wait on.
class QLR_API CSynchronize {
public:
    QLR_MEMORY_OPERATORS

    virtual ~CSynchronize();
    virtual SynchronizeType GetType() const = 0;
    plat::Handle GetHandle() const { return m_hHandle; }

    CSynchronize(const CSynchronize&) = delete;
    CSynchronize& operator=(const CSynchronize&) = delete;

protected:
    CSynchronize() = default;
    plat::Handle m_hHandle = nullptr;
};

class QLR_API CSemaphore : public CSynchronize {
public:
    CSemaphore(int initialCount, int maximumCount);
    SynchronizeType GetType() const override { return SYNC_SEMAPHORE; }
    // Answers the count before the release, 0 when the release failed.
    int Release(int count = 1);
};

class QLR_API CEvent : public CSynchronize {
public:
    CEvent(bool manualReset, bool initiallySet);
    SynchronizeType GetType() const override { return SYNC_EVENT; }
    void Set();
    void Reset();
    // True when the event is signalled; takes the signal of an auto-reset event.
    bool IsSet();
};

// A thread whose subclass implements Run.
class QLR_API CThread {
public:
    QLR_MEMORY_OPERATORS

    static constexpr uint DEFAULT_STACK_SIZE = 0x10000;
    // What WaitForSingle answers for a time-out.
    static constexpr uint WAIT_TIMED_OUT = 0xFFFFFFFFu;

    CThread() : CThread(DEFAULT_STACK_SIZE) {}
    explicit CThread(uint stackSize);
    // Waits until the thread has finished: destroy a thread object only when
    // its Run will return.
    virtual ~CThread();
    CThread(const CThread&) = delete;
    CThread& operator=(const CThread&) = delete;

    virtual void Run() = 0;

    // The processor and priority are accepted and not used.
    bool Start(uint processor = 0, const char* name = nullptr, int priority = 0);
    bool IsRunning() const { return m_iRunning.load() != 0; }
    void WaitForExit() const;
    // Closes the handle and clears the running flag.
    void Ended();
    uint GetThreadId() const { return m_iThreadId; }

    static void Sleep(uint milliseconds);
    // 0 when signalled, WAIT_TIMED_OUT on a time-out.
    static uint WaitForSingle(const CSynchronize& object, uint milliseconds);

protected:
    // Clears the running flag and ends the calling thread with the code.
    [[noreturn]] void Exit(uint exitCode);

private:
    static uint32_t ThreadRoutine(void* self);
    plat::Handle TakeHandle();

    std::atomic<int> m_iRunning{0};
    uint m_iStackSize;
    plat::Handle m_hThread = nullptr;
    uint m_iThreadId = 0;
    mutable CriticalSection m_HandleLock;
};

// Records the calling thread as the engine's main thread.
QLR_API void SetMainThread();
// True on the engine's main thread.
QLR_API bool CheckMainThread();
QLR_API uint GetMainThreadId();

} // namespace qlr
