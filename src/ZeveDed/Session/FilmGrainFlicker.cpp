#include "ZeveDed/Session/FilmGrainFlicker.h"

#include <algorithm>

#include "ZeveDed/Core/ValueChecks.h"
#include "math/qlr_random.h"

FilmGrainFlicker& FilmGrainFlicker::Get()
{
    static FilmGrainFlicker flicker;
    return flicker;
}

float FilmGrainFlicker::Step(double t, float w, float c)
{
    if (c < 0.0f)
        c = 0.0f;
    else
        w *= Clamp01(c / m_levelThreshold);
    m_baseIntensity = m_bottomBase + c * c * (m_topBase - m_bottomBase);
    m_flickerChance = m_bottomChance + (m_topChance - m_bottomChance) * w;
    if (m_flickerOn) {
        if (t > m_flickerEnd) {
            m_flickerOn = false;
            return Clamp01(m_baseIntensity);
        }
        return Clamp01(m_flickerIntensity);
    }
    if (t - m_lastCheck > m_checkInterval) {
        if (qlr::NextRandomUnit() < m_flickerChance) {
            m_flickerOn = true;
            m_flickerStart = t;
            m_flickerEnd = t + 200.0 + qlr::NextRandomUnit() * 200.0;
            m_flickerIntensity = m_baseIntensity + w * 0.1f + qlr::NextRandomUnit() * (w * m_flickerAmplitude);
        }
        m_lastCheck = t;
    }
    return m_baseIntensity;
}
