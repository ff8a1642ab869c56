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

namespace {

// The part of the list the handle names, null when none is (or it is freed).
StandInAircraftServices::AIPart* Find(std::vector<std::unique_ptr<StandInAircraftServices::AIPart>>& parts,
                                      AircraftServices::Handle handle)
{
    for (auto& part : parts)
        if (part.get() == handle && !part->freed)
            return part.get();
    return nullptr;
}

} // namespace

void StandInAircraftServices::UnregisterZone(Handle zone)
{
    AIPart* part = Find(zones, zone);
    if (!part) {
        ++strayReleases;
        return;
    }
    part->registered = false;
    part->freed = true;
}

void StandInAircraftServices::FreeFlightHelper(Handle helper)
{
    AIPart* part = Find(helpers, helper);
    if (!part) {
        ++strayReleases;
        return;
    }
    part->freed = true;
}

} // namespace game
