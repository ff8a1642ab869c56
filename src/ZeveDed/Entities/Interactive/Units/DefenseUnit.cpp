#include "ZeveDed/Entities/Interactive/Units/DefenseUnit.h"

#include "ZeveDed/Entities/Interactive/Units/DefenseServices.h"

namespace game {

void DefenseUnit::EnterControl(bool on)
{
    Unit::EnterControl();
    if (on)
        DefenseServices::Get().SetViewTarget(this, GetNetKind());
}

} // namespace game
