// Told by a JobScheduler of every cancellation it took over, on the thread
// that runs the scheduler: found is false when the job was neither waiting
// to be added nor queued (it had finished, or was never added); such a job
// may be gone already and is named only, never to be used.
#pragma once

class TimeSlicedJob;

class JobCancelListener {
public:
    virtual ~JobCancelListener() = default;
    virtual void OnJobCancelled(TimeSlicedJob* job, bool found) = 0;
};
