// Critical sections, kernel-object handles (semaphores, events, threads) and
// waits with the result codes the engine was written against.
#pragma once
#include <cstddef>
#include <cstdint>
#include <pthread.h>

namespace plat {

// A recursive lock, usable from static initialisation on (constant-initialised).
struct CriticalSection {
    pthread_mutex_t mutex = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;

    void Enter() { pthread_mutex_lock(&mutex); }
    bool TryEnter() { return pthread_mutex_trylock(&mutex) == 0; }
    void Leave() { pthread_mutex_unlock(&mutex); }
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
// Ends the calling thread, which must have been created by CreateThread.
[[noreturn]] void ExitThread(uint32_t exitCode);

} // namespace plat
