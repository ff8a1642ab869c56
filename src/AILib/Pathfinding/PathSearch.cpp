#include "AILib/Pathfinding/PathSearch.h"

PathSearch::PathSearch(JobScheduler* scheduler) : TimeSlicedJob(scheduler)
{
}
