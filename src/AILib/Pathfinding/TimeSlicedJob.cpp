#include "AILib/Pathfinding/TimeSlicedJob.h"

#include "AILib/Pathfinding/JobScheduler.h"

bool TimeSlicedJob::Run()
{
    if (GetState() != STATE_READY)
        return true;
    if (!StepWithinSlice())
        return false;
    SetState(STATE_FINISHED);
    return true;
}

bool TimeSlicedJob::StepWithinSlice()
{
    while (!Step()) {
        if (IsSliceExpired())
            return false;
    }
    return true;
}

bool TimeSlicedJob::IsSliceExpired() const
{
    return m_scheduler && m_scheduler->IsTimeSliceExpired();
}
