#include "AILib/Pathfinding/TimeSlicedJob.h"

#include "AILib/Pathfinding/JobScheduler.h"

bool TimeSlicedJob::Run()
{
    if (GetState() != STATE_READY)
        return true;
    while (!Step()) {
        if (m_scheduler && m_scheduler->IsTimeSliceExpired())
            return false;
    }
    SetState(STATE_FINISHED);
    return true;
}
