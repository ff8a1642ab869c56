// Told by a JobScheduler of every job that finished in its queue, on the
// thread that runs the scheduler, before the scheduler deletes the job
// (when it deletes its jobs).
#pragma once

class TimeSlicedJob;

class JobFinishListener {
public:
    virtual ~JobFinishListener() = default;
    virtual void OnJobFinished(TimeSlicedJob* job) = 0;
};
