#include "ZeveDed/Entities/Interactive/Units/RizirDownwash.h"

#include <algorithm>
#include <cmath>

#include "ZeveDed/Entities/Interactive/Units/Aircraft.h"
#include "world/qlr_baseworld.h"

namespace game {

bool RizirDownwash::Describe(float load, const qlr::Vector3& centre, double timeMs, qlr::WindEmitterDesc& desc)
{
    if (!(load >= MinLoad))
        return false;
    const float f = std::min(2.0f * load, 1.0f);
    desc.type = qlr::WIND_RADIAL;
    desc.position = centre;
    desc.direction = qlr::Vector3(0.0f, -1.0f, 0.0f);
    desc.coneAngle = qlr::PI;
    desc.flags = qlr::WIND_LINEAR;
    desc.strength = Strength * f;
    // The pulse: once every two seconds.
    desc.strength3D = Strength * f * float(std::sin(timeMs * double(qlr::PI) / 1000.0));
    desc.radius = Radius * f;
    return true;
}

bool RizirDownwash::GetEmitterDesc(qlr::WindEmitterDesc* desc)
{
    if (!desc || !m_unit || !m_world)
        return false;
    return Describe(m_unit->GetEngineLoad(), m_unit->GetOrigin(), m_world->GetTime(), *desc);
}

void RizirDownwash::Register(qlr::BaseWorld* world)
{
    if (m_world == world)
        return;
    Unregister();
    if (!world)
        return;
    world->AddWindEmitter(this);
    m_world = world;
}

void RizirDownwash::Unregister()
{
    if (!m_world)
        return;
    m_world->RemoveWindEmitter(this);
    m_world = nullptr;
}

} // namespace game
