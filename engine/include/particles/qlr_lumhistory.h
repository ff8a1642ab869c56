// A smoothing window over the last 16 brightness measurements of a camera:
// their mean, and a smoothed value that follows the mean at a limited speed
// (80 units per second). During the first samples the window and the
// smoothed value jump to the measurement, so a new camera starts at the
// brightness it sees.
#pragma once

#include "qlr_api.h"

namespace qlr {

struct QLR_API LumHistory {
    static constexpr uint SAMPLES = 16;
    // Below this many samples (before the window first fills) the history
    // is still warming up.
    static constexpr uint WARM_UP = 3;

    // Takes one measurement; `sliceMs` is the frame's length in
    // milliseconds and bounds how far the smoothed value moves.
    void Push(float x, double sliceMs);
    bool IsWarmingUp() const { return !full && index < WARM_UP; }
    // The samples the mean runs over.
    uint Count() const { return full ? SAMPLES : index; }

    float samples[SAMPLES] = {};
    uint index = 0;
    unsigned char full = 0;
    float speed = 80.0f;
    float average = 0.0f;
    float smoothed = 0.0f;
    float latest = 0.0f;
};

} // namespace qlr
