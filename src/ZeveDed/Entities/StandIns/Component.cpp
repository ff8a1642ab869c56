#include "ZeveDed/Entities/StandIns/Component.h"

#include "world/qlr_baseworld.h"

namespace game {

void Component::EOnFrame(qlr::Entity*, int)
{
    if (m_partLifetime <= 0.0f)
        return;
    const qlr::BaseWorld* world = GetWorld();
    m_partLifetime -= world ? float(world->GetTimeSlice()) : 0.0f;
    if (m_partLifetime > 0.0f)
        return;
    m_partLifetime = 0.0f;
    ClearEventMask(qlr::EV_FRAME);
    Destroy();
}

} // namespace game
