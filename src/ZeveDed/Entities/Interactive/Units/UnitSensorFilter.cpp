#include "ZeveDed/Entities/Interactive/Units/UnitSensorFilter.h"

#include <cstring>

#include "AILib/Object.h"
#include "ZeveDed/Entities/Interactive/Units/Unit.h"
#include "ZeveDed/Entities/Projectiles/ProjectileRocket.h"
#include "script/qlr_scriptclass.h"

namespace game {

bool UnitSensorFilter::Accept(Object* candidate)
{
    tideai::AIEntityFace* face = candidate ? candidate->GetEntity() : nullptr;
    if (!face)
        return false;
    if (dynamic_cast<Unit*>(face) || dynamic_cast<ProjectileRocket*>(face))
        return true;
    const qlr::Instance* script = face->GetScriptObject();
    const qlr::Class* cls = script ? script->GetClass() : nullptr;
    const char* name = cls ? cls->GetName() : nullptr;
    return name && std::strcmp(name, "CommandCenter") == 0;
}

} // namespace game
