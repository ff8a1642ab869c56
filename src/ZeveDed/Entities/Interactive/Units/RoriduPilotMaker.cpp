#include "ZeveDed/Entities/Interactive/Units/RoriduPilotMaker.h"

#include "AILib/RoriduDrivePilot.h"
#include "AILib/RoriduYieldPilot.h"
#include "ZeveDed/Entities/Interactive/Units/RoriduDriveWorld.h"

namespace game {

std::unique_ptr<MotionModifier> RoriduPilotMaker::MakePilot(PilotKind kind, Object& object)
{
    switch (kind) {
    case PilotKind::RoriduYield:
        return std::make_unique<RoriduYieldPilot>(object);
    case PilotKind::RoriduDrive:
        return std::make_unique<RoriduDrivePilot>(object, std::make_unique<RoriduDriveWorld>(*m_vehicle));
    default:
        return nullptr;
    }
}

} // namespace game
