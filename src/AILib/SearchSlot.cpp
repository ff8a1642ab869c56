#include "AILib/SearchSlot.h"

#include "AILib/Pathfinding/AStarSearch.h"

SearchSlot::SearchSlot() = default;

SearchSlot::~SearchSlot() = default;

bool SearchSlot::IsUsable() const
{
    return state == kFree && (!search || search->GetState() == TimeSlicedJob::STATE_NEW);
}

void SearchSlot::Free()
{
    state = kFree;
    requester = nullptr;
    agent = nullptr;
    unit = nullptr;
    if (search)
        search->SetState(TimeSlicedJob::STATE_NEW);
}
