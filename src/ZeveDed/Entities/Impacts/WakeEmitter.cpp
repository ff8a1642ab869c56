#include "ZeveDed/Entities/Impacts/WakeEmitter.h"

#include <algorithm>
#include <cmath>

#include "ZeveDed/Shell/RunTimeTables.h"
#include "datalib/generated/TemplateRecords.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_waterdecaldesc.h"

namespace game {

WakeEmitter::WakeEmitter(const CNavalVehicleWaveTemplate* wave)
    : m_wave(wave), m_decal(GetRunTimeTables() ? GetRunTimeTables()->FindDecal(DECAL_ID) : nullptr)
{
}

bool WakeEmitter::Update(const qlr::Matrix43& matrix, float turn, float speed)
{
    if (!m_decal || !m_wave)
        return false;
    // A wave without a top speed lays its smallest wake.
    const float maxSpeed = m_wave->MaxSpeed;
    const float t = maxSpeed > 0.0f ? std::clamp(speed, 0.0f, maxSpeed) / maxSpeed : 0.0f;
    const qlr::Vector3 side = turn < 0.0f ? matrix.m[0] * -1.0f : matrix.m[0];
    const qlr::Vector3& p = matrix.m[3];
    if (!(std::fabs(turn) > m_wave->Power || std::fabs(speed) > m_wave->MinSpeed))
        return false;
    const float dx = p.x - m_lastPosition.x;
    const float dy = p.y - m_lastPosition.y;
    if (!(dx * dx + dy * dy > SPACING_SQ))
        return false;
    m_lastPosition = p;
    qlr::BaseWorld* world = qlr::BaseWorld::Current();
    const float sideLength = std::sqrt(side.x * side.x + side.y * side.y);
    if (!world || !(sideLength > 0.0f))
        return false;
    const qlr::Vector2 s2(side.x / sideLength, side.y / sideLength);
    const float along = -64.0f + (96.0f - -64.0f) * t;
    const float k = 0.2f + 0.8f * t;
    const float minSize = k * 1.8f * m_decal->minSize;
    const float maxSize = k * 2.25f * m_decal->maxSize;
    const float time = k * m_decal->time;
    const qlr::Vector3 center(p.x + s2.x * along, p.y + s2.y * along, std::max(p.z, MIN_HEIGHT));
    const qlr::WaterDecalDesc desc(center, qlr::Vector2(s2.x * -0.15f, s2.y * -0.15f), qlr::Vector2(s2.y, s2.x),
                                   qlr::Vector2(0.0f, -0.1f), minSize, maxSize, m_decal->material.GetMaterial());
    world->AddWaterDecal(&desc, time, nullptr);
    return true;
}

} // namespace game
