#include "ZeveDed/Entities/StandIns/StandInAircraftServices.h"

#include "ZeveDed/Entities/StandIns/EntityAI.h"

namespace game {

void StandInAircraftServices::AddGrabAction(EntityAI* ai, GameEntity* cargo, bool first, bool second)
{
    EntityAI::Task task;
    task.kind = KindGrab;
    task.target = cargo;
    ai->PlanAction(task, first, second);
}

} // namespace game
