#include "AILib/AddToObstacleList.h"

#include "AILib/ObjectIndexCell.h"
#include "AILib/Pathfinding/StampShape.h"

bool AddToObstacleList::Visit(ObjectIndexCell& cell, const qlr::Vector2&, const qlr::Vector2&)
{
    cell.GetObstacles().Insert(ObstacleListEntry{m_pShape->GetSerial(), m_pShape});
    return true;
}
