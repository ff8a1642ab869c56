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
