#include "ZeveDed/Control/ZoomInput.h"

#include <algorithm>

void ZoomInput::StepBy(float x)
{
    if (x != 0.0f && lastInput == 0.0f) {
        const float sign = x > 0.0f ? 1.0f : -1.0f;
        beforeStep = level;
        level = std::clamp(level + sign * Step, 0.0f, 1.0f);
        if (blend == 0.0f)
            changed = true;
        blend = 0.0f;
        steps += sign;
    }
    lastInput = x;
}

void ZoomInput::Settle()
{
    if (previous == level)
        blend = 0.0f;
    else
        previous = level;
}
