// Busy jobs: long operations run on the "BusyHandler" worker thread while
// the main thread pumps messages and draws the loading animation at about
// 25 frames a second, until the job has finished and has been shown for its
// minimum time.
#pragma once

#include <atomic>
#include <cstdint>

// What the waiting main thread does each pass; the API module installs it.
class BusyJobHost {
public:
    virtual ~BusyJobHost() = default;
    // Pumps window messages; false when a quit message was taken.
    virtual bool PumpMessages() = 0;
    virtual void RequestQuit() = 0;
    virtual void BeginLoad() = 0;
    virtual void EndLoad() = 0;
    virtual void BeginLoadingAnimation() = 0;
    virtual void EndLoadingAnimation() = 0;
    virtual void UpdateLoadingAnimation(float step) = 0;
    // One frame drawn while the job waits: the loading animation only, no
    // script frame and no world update.
    virtual void RenderBusyFrame() = 0;
    virtual unsigned GetNumLoadingObjects() { return 0; }
    virtual void UpdateResources(uint64_t, unsigned) {}
};

void SetBusyJobHost(BusyJobHost* host);
BusyJobHost* GetBusyJobHost();

class BusyJob {
public:
    virtual ~BusyJob() = default;
    virtual bool IsDone();
    virtual void Update(float step);
    virtual void Begin();
    virtual void End();
    virtual bool DoWork(void* argument);

    std::atomic<int> m_done{1};
    bool m_showAnimation = true;
    uint32_t m_elapsedMs = 0;
    uint32_t m_minimumMs = 0;

    // Waiting passes and the largest step handed to the animation (for the
    // run's report and the tests).
    uint32_t m_passes = 0;
    float m_largestStep = 0.0f;
};

// A job that also waits until the resource manager has nothing loading.
class ResourceBusyJob : public BusyJob {
public:
    bool IsDone() override;
    void Update(float step) override;
};

// Runs the job's DoWork on the worker thread and waits; answers its result.
bool RunBusyJob(BusyJob& job, void* argument);

// How many busy jobs ran in this process.
unsigned GetBusyJobCount();
