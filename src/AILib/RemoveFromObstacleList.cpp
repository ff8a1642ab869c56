#include "AILib/RemoveFromObstacleList.h"

#include "AILib/ObjectIndexCell.h"
#include "AILib/Pathfinding/StampShape.h"

bool RemoveFromObstacleList::Visit(ObjectIndexCell& cell, const qlr::Vector2&, const qlr::Vector2&)
{
    cell.GetObstacles().Remove(ObstacleListEntry{m_pShape->GetSerial(), m_pShape});
    return true;
}
