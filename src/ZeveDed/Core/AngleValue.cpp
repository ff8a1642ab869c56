#include "ZeveDed/Core/AngleValue.h"

#include <cmath>

float AngleValue::GetRadians() const
{
    return m_value * 0.017453292f;
}

float AngleValue::Normalised(float degrees)
{
    float value = std::fmod(degrees, 360.0f);
    if (value < 0.0f) {
        value += 360.0f;
        if (value >= 360.0f)
            value = 0.0f;
    }
    return value;
}

float AngleValue::Delta(float a, float b)
{
    if (b > a) {
        const float around = a + 360.0f - b;
        return around <= b - a ? -around : b - a;
    }
    const float around = b + 360.0f - a;
    return around <= a - b ? around : -(a - b);
}

void AngleValue::Approach(float target, float rate, float gain)
{
    if (m_value == target)
        return;
    if (gain == 0.0f) {
        m_value = target;
        return;
    }
    const float current = Normalised(m_value);
    float goal = Normalised(target);
    if (goal - current > 180.0f)
        goal -= 360.0f;
    else if (goal - current < -180.0f)
        goal += 360.0f;
    const float difference = goal - current;
    float moved = current + gain * difference * rate;
    if ((difference > 0.0f && moved > goal) || (difference < 0.0f && moved < goal))
        moved = goal;
    m_value = Normalised(moved);
}
