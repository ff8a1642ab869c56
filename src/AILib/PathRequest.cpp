#include "AILib/PathRequest.h"

void PathRequest::Assign(NavPath* forPath, const qlr::Vector3& start, const qlr::Vector3& end,
                         const std::vector<qlr::Vector3>* through, Object* forObject)
{
    path = forPath;
    from = start;
    to = end;
    waypoints.clear();
    if (through)
        waypoints = *through;
    object = forObject;
}

void PathRequest::Clear()
{
    path = nullptr;
    waypoints.clear();
    object = nullptr;
}
