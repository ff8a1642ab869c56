#include "AILib/CruiseAltitudePilot.h"

#include <cmath>

#include "AILib/AIManager.h"
#include "AILib/AircraftPilotFace.h"
#include "AILib/NavShapeRegistry.h"
#include "AILib/Object.h"

CruiseAltitudePilot::CruiseAltitudePilot(Object& object, const AircraftPilotFace& unit)
    : WaypointSteering(object), m_object(&object), m_unit(&unit)
{
}

void CruiseAltitudePilot::Apply(ChannelOwner&, MotionGoal& goal, MotionFacing&, qlr::Vector3&, float)
{
    if (goal.IsEmpty() || !m_unit->AutoAdjustsFlightLevel() || !m_unit->IsRizir())
        return;
    qlr::Vector3 position;
    m_object->GetPositionLocked(position);
    const tideai::AIManager* manager = tideai::AIManager::GetInstance();
    NavShapeRegistry* shapes = manager ? manager->GetNavShapes() : nullptr;
    const float ground = shapes ? shapes->GetHeight(position, 0.0f, m_object, false) : 0.0f;
    const float climb = kCruiseHeight - (position.z - ground);
    const float dx = goal.point.x - position.x;
    const float dy = goal.point.y - position.y;
    const float across = std::sqrt(dx * dx + dy * dy);
    const float up = std::fabs(position.z - goal.point.z);
    // A level goal (up 0) is a long leg whenever it lies away at all.
    if (across > kLegRatio * up)
        goal.point.z += climb;
}
