// A long computation written as small steps: a path search, or the stamping
// and removal of an obstacle. Its owner makes it ready and hands it to a
// JobScheduler, which runs it in turn with other jobs; Run steps it until it
// has finished or the scheduler's time slice has run out, so the job goes on
// in a later pass. A job without a scheduler runs to its end in one Run.
#pragma once

#include <atomic>

class JobScheduler;

class TimeSlicedJob {
public:
    enum State {
        STATE_NEW = 0,
        STATE_READY = 1,
        STATE_FINISHED = 3,
    };

    explicit TimeSlicedJob(JobScheduler* scheduler = nullptr) : m_scheduler(scheduler) {}
    virtual ~TimeSlicedJob() = default;
    TimeSlicedJob(const TimeSlicedJob&) = delete;
    TimeSlicedJob& operator=(const TimeSlicedJob&) = delete;

    // One small piece of the work; true when the job has finished.
    virtual bool Step() = 0;
    // Where the scheduler files the job after a pass that did not finish
    // it (lower runs earlier); a negative value keeps its place in the
    // queue. -1 unless a job says otherwise.
    virtual float GetPriority() { return -1.0f; }

    // Steps the job while it is ready: true once it has finished (at once
    // for a job that is not ready), false when the time slice ran out first.
    bool Run();

    // The state is read by the owner while the worker runs the job.
    int GetState() const { return m_state.load(std::memory_order_acquire); }
    void SetState(int state) { m_state.store(state, std::memory_order_release); }
    void MakeReady() { SetState(STATE_READY); }
    bool IsFinished() const { return GetState() == STATE_FINISHED; }

    JobScheduler* GetScheduler() const { return m_scheduler; }
    void SetScheduler(JobScheduler* scheduler) { m_scheduler = scheduler; }

protected:
    // Run's loop: steps the job until it has finished (true) or the time
    // slice has run out after a step that did not finish it (false). A job
    // whose steps take a lock of their own may take it once for a run of
    // steps instead.
    virtual bool StepWithinSlice();
    // True when the scheduler's time slice has run out; never for a job
    // without a scheduler.
    bool IsSliceExpired() const;

private:
    std::atomic<int> m_state{STATE_NEW};
    JobScheduler* m_scheduler;
};
