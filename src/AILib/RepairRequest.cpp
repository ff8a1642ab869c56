#include "AILib/RepairRequest.h"

RepairRequest::RepairRequest(NavPath* forPath, int from, int to, int onLevel, std::uint32_t pathSerial)
    : path(forPath), fromIndex(from), toIndex(to), level(onLevel), serial(pathSerial)
{
}
