#include "environment/qlr_skylightning.h"

#include <cmath>

#include "environment/qlr_skydomerenderer.h"
#include "environment/qlr_skythunderevent.h"

namespace qlr {

namespace {

float SkyClamp01(float v)
{
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

} // namespace

SkyLightning::SkyLightning(const SkyLightningDesc& desc, SkyDomeRenderer* renderer)
    : m_iFlags(desc.flags), m_fDistance(desc.distance), m_fSize(desc.size), m_fZenith(desc.zenith),
      m_fAzimuth(desc.azimuth), m_iKind(desc.kind), m_pRenderer(renderer), m_Color(desc.color),
      m_fIntensity(desc.intensity)
{
    // Sound covers 10.56 units a millisecond.
    m_fThunderTime = (desc.flags & SkyLightningDesc::THUNDER) ? desc.start + desc.distance * 0.09469697f : 0.0f;
    m_fBeginTime = desc.start;
    m_fEndTime = desc.start + desc.duration;
    m_fPeakTime = m_fBeginTime + SkyClamp01(desc.peak) * desc.duration;
    m_fRemovalTime = m_fEndTime > m_fThunderTime ? m_fEndTime : m_fThunderTime;
}

bool SkyLightning::IsValid() const
{
    for (float v : {m_fThunderTime, m_fBeginTime, m_fPeakTime, m_fEndTime, m_fRemovalTime, m_fDistance, m_fSize,
                    m_fZenith, m_fAzimuth, m_Color.r, m_Color.g, m_Color.b, m_Color.a, m_fIntensity})
        if (!std::isfinite(v))
            return false;
    return true;
}

void SkyLightning::Thunder()
{
    EventHandler* handler = m_pRenderer ? m_pRenderer->GetSkyEventHandler() : nullptr;
    if (!handler)
        return;
    const float sz = std::sin(m_fZenith);
    const SkyThunderEvent event(m_fDistance,
                                Vector3(sz * std::cos(m_fAzimuth), sz * std::sin(m_fAzimuth), std::cos(m_fZenith)));
    handler->HandleEvent(event);
}

bool SkyLightning::Advance(float dt, int slot)
{
    if (m_fAge > m_fRemovalTime)
        return false;
    m_fAge += dt;
    if (m_fAge >= m_fThunderTime && (m_iFlags & SkyLightningDesc::THUNDER)) {
        m_iFlags &= ~uint(SkyLightningDesc::THUNDER);
        Thunder();
    }
    if (m_fAge < m_fBeginTime)
        return true;
    UpdateFade();
    UpdateSlot(slot);
    return true;
}

void SkyLightning::ComputeFade()
{
    const float age = m_fAge;
    if (age >= m_fBeginTime && age <= m_fPeakTime) {
        const float span = m_fPeakTime - m_fBeginTime;
        m_fFade = SmoothStep((age - m_fBeginTime) / (span > 0.01f ? span : 0.01f));
    } else if (age >= m_fPeakTime && age <= m_fEndTime) {
        const float span = m_fEndTime - m_fPeakTime;
        m_fFade = SmoothStep(1.0f - (age - m_fPeakTime) / (span > 0.01f ? span : 0.01f));
    } else {
        m_fFade = 0.0f;
    }
    m_fCurrentIntensity = m_fIntensity * m_fFade;
}

} // namespace qlr
