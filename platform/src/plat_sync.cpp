#include "plat_sync.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <sys/syscall.h>
#include <unistd.h>

namespace plat {

struct KernelObject {
    enum class Kind { Semaphore, Event, Thread };

    explicit KernelObject(Kind k) : kind(k) {}

    const Kind kind;
    std::atomic<int> references{1};
    std::mutex mutex;
    std::condition_variable changed;

    // Semaphore.
    int32_t count = 0;
    int32_t maximum = 0;
    // Event.
    bool manualReset = false;
    bool signalled = false;
    // Thread.
    pthread_t thread{};
    ThreadRoutine routine = nullptr;
    void* argument = nullptr;
    uint32_t id = 0;
    bool idKnown = false;
    bool resumed = false;
    bool ended = false;

    // Takes the signal when there is one; called with the mutex held.
    bool TryConsume()
    {
        switch (kind) {
        case Kind::Semaphore:
            if (count > 0) {
                --count;
                return true;
            }
            return false;
        case Kind::Event:
            if (signalled) {
                if (!manualReset)
                    signalled = false;
                return true;
            }
            return false;
        case Kind::Thread:
            return ended;
        }
        return false;
    }
};

namespace {

thread_local KernelObject* t_currentThread = nullptr;

// Every change that a waiter waits for is notified before the object's lock
// is left: a woken waiter may close the last handle and delete the object as
// soon as it has the lock (a thread that ends at once after being resumed, an
// event deleted by the thread that waited for it), so nothing may touch the
// object after the lock is released.

void EndThread(KernelObject* self)
{
    {
        std::lock_guard<std::mutex> lock(self->mutex);
        self->ended = true;
        self->changed.notify_all();
    }
    t_currentThread = nullptr;
    CloseHandle(self); // the thread's own reference
}

void* ThreadStart(void* p)
{
    auto* self = static_cast<KernelObject*>(p);
    t_currentThread = self;
    {
        std::unique_lock<std::mutex> lock(self->mutex);
        self->id = static_cast<uint32_t>(syscall(SYS_gettid));
        self->idKnown = true;
        self->changed.notify_all();
        self->changed.wait(lock, [self] { return self->resumed; });
    }
    self->routine(self->argument);
    EndThread(self);
    return nullptr;
}

} // namespace

Handle CreateSemaphore(int32_t initialCount, int32_t maximumCount)
{
    if (maximumCount <= 0 || initialCount < 0 || initialCount > maximumCount)
        return nullptr;
    auto* s = new KernelObject(KernelObject::Kind::Semaphore);
    s->count = initialCount;
    s->maximum = maximumCount;
    return s;
}

bool ReleaseSemaphore(Handle semaphore, int32_t count, int32_t* previous)
{
    if (!semaphore || semaphore->kind != KernelObject::Kind::Semaphore || count <= 0)
        return false;
    {
        std::lock_guard<std::mutex> lock(semaphore->mutex);
        if (semaphore->count > semaphore->maximum - count)
            return false;
        if (previous)
            *previous = semaphore->count;
        semaphore->count += count;
        semaphore->changed.notify_all();
    }
    return true;
}

Handle CreateEvent(bool manualReset, bool initiallySet)
{
    auto* e = new KernelObject(KernelObject::Kind::Event);
    e->manualReset = manualReset;
    e->signalled = initiallySet;
    return e;
}

bool SetEvent(Handle event)
{
    if (!event || event->kind != KernelObject::Kind::Event)
        return false;
    {
        std::lock_guard<std::mutex> lock(event->mutex);
        event->signalled = true;
        event->changed.notify_all();
    }
    return true;
}

bool ResetEvent(Handle event)
{
    if (!event || event->kind != KernelObject::Kind::Event)
        return false;
    std::lock_guard<std::mutex> lock(event->mutex);
    event->signalled = false;
    return true;
}

uint32_t WaitForSingleObject(Handle object, uint32_t milliseconds)
{
    if (!object)
        return WAIT_FAILED;
    std::unique_lock<std::mutex> lock(object->mutex);
    if (object->TryConsume())
        return WAIT_OBJECT_0;
    if (milliseconds == 0)
        return WAIT_TIMEOUT;
    if (milliseconds == INFINITE) {
        object->changed.wait(lock, [object] { return object->TryConsume(); });
        return WAIT_OBJECT_0;
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    return object->changed.wait_until(lock, deadline, [object] { return object->TryConsume(); }) ? WAIT_OBJECT_0
                                                                                                 : WAIT_TIMEOUT;
}

Handle DuplicateHandle(Handle object)
{
    if (object)
        object->references.fetch_add(1, std::memory_order_relaxed);
    return object;
}

bool CloseHandle(Handle object)
{
    if (!object)
        return false;
    if (object->references.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete object;
    return true;
}

Handle CreateThread(size_t stackSize, ThreadRoutine routine, void* argument, bool suspended, uint32_t* id)
{
    if (!routine)
        return nullptr;
    auto* t = new KernelObject(KernelObject::Kind::Thread);
    t->routine = routine;
    t->argument = argument;
    t->references.store(2, std::memory_order_relaxed); // the caller's and the thread's own

    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    // A Windows thread reserves the program's default stack (1 MiB) whatever
    // it commits at first; reserve at least as much here.
    pthread_attr_setstacksize(&attr, std::max<size_t>(stackSize, 1u << 20));
    int rc = pthread_create(&t->thread, &attr, ThreadStart, t);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        delete t;
        return nullptr;
    }
    {
        std::unique_lock<std::mutex> lock(t->mutex);
        t->changed.wait(lock, [t] { return t->idKnown; });
        if (id)
            *id = t->id;
    }
    if (!suspended)
        ResumeThread(t);
    return t;
}

bool ResumeThread(Handle thread)
{
    if (!thread || thread->kind != KernelObject::Kind::Thread)
        return false;
    std::lock_guard<std::mutex> lock(thread->mutex);
    thread->resumed = true;
    thread->changed.notify_all();
    return true;
}

void SetThreadName(Handle thread, const char* name)
{
    if (!thread || thread->kind != KernelObject::Kind::Thread || !name)
        return;
    char shortName[16];
    std::strncpy(shortName, name, sizeof(shortName) - 1);
    shortName[sizeof(shortName) - 1] = 0;
    std::lock_guard<std::mutex> lock(thread->mutex);
    if (!thread->ended)
        pthread_setname_np(thread->thread, shortName);
}

uint32_t GetCurrentThreadId()
{
    static thread_local uint32_t id = static_cast<uint32_t>(syscall(SYS_gettid));
    return id;
}

namespace {
std::atomic<uint32_t> g_mainThreadId{0};
}

void SetMainThread()
{
    g_mainThreadId.store(GetCurrentThreadId(), std::memory_order_relaxed);
}

bool IsMainThread()
{
    return g_mainThreadId.load(std::memory_order_relaxed) == GetCurrentThreadId();
}

uint32_t GetMainThreadId()
{
    return g_mainThreadId.load(std::memory_order_relaxed);
}

void ExitThread(uint32_t)
{
    if (KernelObject* self = t_currentThread)
        EndThread(self);
    pthread_exit(nullptr);
}

} // namespace plat
