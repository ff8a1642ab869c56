// The resource manager's "ResourceLoader" thread: it waits for requests on
// the manager's semaphore, holds back while the manager is paused or while
// too many decoded bytes wait to be applied, runs each request's DoLoad and
// hands the request back to the manager's loaded queue.
#pragma once
#include <atomic>

#include "core/qlr_thread.h"

namespace qlr {

class IResourceManager;

class QLR_API ResourceLoaderThread : public CThread {
public:
    static constexpr uint STACK_SIZE = 0x80000;
    explicit ResourceLoaderThread(IResourceManager* manager) : CThread(STACK_SIZE), m_pManager(manager) {}
    bool Start(uint processor);
    // Asks the thread to stop, wakes it and waits for it.
    void Kill();
    void Run() override;
    bool IsStopping() const { return m_iStop.load() != 0; }

    // While more than this many decoded bytes wait to be applied, the thread
    // waits in steps of THROTTLE_STEP_MS, at most THROTTLE_STEPS times.
    static constexpr uint THROTTLE_BYTES = 0x8000000; // 128 MiB
    static constexpr uint THROTTLE_STEP_MS = 10;
    static constexpr int THROTTLE_STEPS = 499;
    // How the throttle waits one step; null restores CThread::Sleep. Tests
    // drive the throttle through their own clock.
    using ThrottleSleep = void (*)(uint milliseconds);
    static void SetThrottleSleep(ThrottleSleep sleep);

private:
    IResourceManager* m_pManager;
    std::atomic<int> m_iStop{0};
};

} // namespace qlr
