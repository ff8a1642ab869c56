#include "AILib/ObstacleRecord.h"

ObstacleRecord::ObstacleRecord(ObstacleShape* forShape)
    : shape(forShape), box(1.0f, 1.0f, 1.0f, -1.0f, -1.0f, -1.0f)
{
}

bool ObstacleRecord::HasBox() const
{
    return box.min.x <= box.max.x && box.min.y <= box.max.y;
}
