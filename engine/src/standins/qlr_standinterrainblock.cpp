#include "standins/qlr_standinterrainblock.h"

namespace qlr {

void StandInTerrainBlock::RemoveSLight(ILight* light)
{
    for (size_t i = 0; i < m_SLights.size(); ++i)
        if (m_SLights[i] == light) {
            m_SLights.erase(m_SLights.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
}

bool StandInTerrainBlock::SetTraceCount(uint stamp)
{
    if (m_iTraceCount == stamp)
        return false;
    m_iTraceCount = stamp;
    return true;
}

bool StandInTerrainBlock::MarkDynamicLight(ILight*, uint mask, uint frame)
{
    m_iLightMask = (m_iLightFrame == frame) ? (m_iLightMask | mask) : mask;
    m_iLightFrame = frame;
    return m_bLit;
}

} // namespace qlr
