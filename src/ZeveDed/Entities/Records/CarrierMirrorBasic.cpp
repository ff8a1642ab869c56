#include "ZeveDed/Entities/Records/CarrierMirrorBasic.h"

namespace game {

void CarrierMirrorBasic::Mirror(EntityBasic* carrier)
{
    SetMirrorTarget(carrier);
    m_flags = carrier ? carrier->GetFlags() : NavalStart;
    m_entity = carrier ? carrier->GetEntity() : nullptr;
}

} // namespace game
