// Critical sections, kernel-object handles (semaphores, events, threads) and
// waits with the result codes the engine was written against.
#pragma once
#include <cstddef>
#include <cstdint>
#include <pthread.h>

namespace plat {

// A recursive lock, usable from static initialisation on (constant-initialised).
// It frees its system object when it is destroyed; it must not be held then.
class CriticalSection {
public:
    constexpr CriticalSection() = default;
    ~CriticalSection() { pthread_mutex_destroy(&m_Mutex); }
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    void Enter() { pthread_mutex_lock(&m_Mutex); }
    bool TryEnter() { return pthread_mutex_trylock(&m_Mutex) == 0; }
    void Leave() { pthread_mutex_unlock(&m_Mutex); }

private:
    pthread_mutex_t m_Mutex = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;
};

// A critical section for the whole life of the process: constant-initialised
// and never destroyed. For the locks that allocation and logging take, which
// code running during static destruction, and threads still running at exit,
// may still need after every destructor of their own file has run.
class ProcessCriticalSection {
public:
    constexpr ProcessCriticalSection() : m_Section() {}
    ~ProcessCriticalSection() {} // leaves the section alive on purpose
    ProcessCriticalSection(const ProcessCriticalSection&) = delete;
    ProcessCriticalSection& operator=(const ProcessCriticalSection&) = delete;

    void Enter() { m_Section.Enter(); }
    bool TryEnter() { return m_Section.TryEnter(); }
    void Leave() { m_Section.Leave(); }
    CriticalSection* Get() { return &m_Section; }

private:
    union {
        CriticalSection m_Section;
    };
};

constexpr uint32_t INFINITE = 0xFFFFFFFFu;
constexpr uint32_t WAIT_OBJECT_0 = 0;
constexpr uint32_t WAIT_TIMEOUT = 0x102;
constexpr uint32_t WAIT_FAILED = 0xFFFFFFFFu;

// A reference-counted kernel object. Every Create* answers one reference;
// CloseHandle drops it. A thread holds its own reference while it runs.
struct KernelObject;
using Handle = KernelObject*;

Handle CreateSemaphore(int32_t initialCount, int32_t maximumCount);
// Adds `count` to the semaphore; false (and nothing changed) when that would
// pass the maximum. *previous receives the count before the release.
bool ReleaseSemaphore(Handle semaphore, int32_t count, int32_t* previous);

Handle CreateEvent(bool manualReset, bool initiallySet);
bool SetEvent(Handle event);
bool ResetEvent(Handle event);

// Waits until the object is signalled (a semaphore is taken, an auto-reset
// event is consumed, a thread has ended). WAIT_OBJECT_0, WAIT_TIMEOUT, or
// WAIT_FAILED for a null handle.
uint32_t WaitForSingleObject(Handle object, uint32_t milliseconds);

// A second reference to the same object.
Handle DuplicateHandle(Handle object);
bool CloseHandle(Handle object);

using ThreadRoutine = uint32_t (*)(void* argument);
// Creates a thread that runs routine(argument). A suspended thread waits for
// ResumeThread. The stack is at least 1 MiB whatever is asked. *id receives
// the thread's id. Null when the thread cannot be created.
Handle CreateThread(size_t stackSize, ThreadRoutine routine, void* argument, bool suspended, uint32_t* id);
bool ResumeThread(Handle thread);
// Names the thread for debuggers and tools (cut to 15 characters).
void SetThreadName(Handle thread, const char* name);
uint32_t GetCurrentThreadId();
// The engine's main thread: recorded once by the engine, asked by every part
// that does work only there. No thread is the main thread before the record.
void SetMainThread();
bool IsMainThread();
uint32_t GetMainThreadId();
// Ends the calling thread, which must have been created by CreateThread.
[[noreturn]] void ExitThread(uint32_t exitCode);

} // namespace plat
