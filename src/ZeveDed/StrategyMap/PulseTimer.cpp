#include "ZeveDed/StrategyMap/PulseTimer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
constexpr float kHalfPi = std::numbers::pi_v<float> * 0.5f;
}

void PulseTimer::ClearPulse()
{
    *this = PulseTimer();
}

void PulseTimer::ResetPulse()
{
    m_cycles = 0;
    m_angle = m_startAtZero ? 0.0f : -kHalfPi;
    m_active = false;
    m_repeating = false;
}

void PulseTimer::StartPulse(float risingSpeed, float fallingSpeed, std::int32_t cycleLimit, bool startAtZero)
{
    m_risingSpeed = risingSpeed;
    m_fallingSpeed = fallingSpeed;
    m_cycleLimit = cycleLimit;
    m_startAtZero = startAtZero;
    ResetPulse();
    m_active = true;
    m_repeating = true;
}

float PulseTimer::AdvancePulse(float timeStep)
{
    if (m_active) {
        m_angle += timeStep * (m_angle < 0.0f ? m_fallingSpeed : m_risingSpeed);
        if (m_angle >= kHalfPi) {
            ++m_cycles;
            if (!m_repeating || (m_cycleLimit != -1 && m_cycles >= m_cycleLimit)) {
                m_cycles = 0;
                m_active = false;
                m_angle = kHalfPi;
            } else {
                m_angle -= std::numbers::pi_v<float>;
            }
        }
    }
    return PulseValue();
}

float PulseTimer::PulseValue() const
{
    const float s = std::sin(m_angle);
    return std::clamp(s * s, 0.0f, 1.0f);
}
