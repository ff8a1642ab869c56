// A curve of an emitter over a particle's age or over the emitter's cycle:
// at most 32 keys of (time, value), time running over [0, 1].
#pragma once

#include "common/qlr_memory.h"

namespace qlr {

struct QLR_API ParticleGraph {
    QLR_MEMORY_OPERATORS
    static constexpr uint MAX_KEYS = 32;

    uint count = 0;
    float keys[MAX_KEYS][2] = {};

    // The curve at t: 0 without keys; two keys are a straight line from the
    // first value to the second whatever their times; one key, or t at or
    // before 0, the first value; t at or past 1, or past the last key, the
    // last value; before the first key's time, 0; otherwise a Catmull-Rom
    // segment through the neighbouring keys.
    float Evaluate(float t) const;
    // The curve at t clamped to [0, 1]; a value that is no number gives 0.
    float Sample(float t) const;
};

} // namespace qlr
