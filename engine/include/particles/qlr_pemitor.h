// The state of one emitter in one particle effect instance: the parameters
// the game may change, the particle ring and the ages of its slots. The
// slots from head up to (not including) tail, wrapping at capacity, are the
// only ones looked at; a slot among them is live when its age is not
// negative. States are pooled by their definition, buffers included.
#pragma once

#include "common/qlr_memory.h"
#include "particles/qlr_particle.h"

namespace qlr {

class EmitorDef;

struct QLR_API PEmitor {
    QLR_MEMORY_OPERATORS

    // A state with a ring of capacity slots, every age -1; its bytes are
    // counted in the particle memory counter until it is freed.
    explicit PEmitor(uint capacity);
    ~PEmitor();
    PEmitor(const PEmitor&) = delete;
    PEmitor& operator=(const PEmitor&) = delete;

    // Copies the definition's parameters and empties the ring's counters.
    void InitFrom(const EmitorDef& def);
    // Marks every slot free and empties the counters.
    void ClearSlots();
    // The bytes of the state with its buffers.
    static uint BytesFor(uint capacity);

    uint active = 0;
    Particle* particles = nullptr;
    float* ages = nullptr;
    uint capacity = 0;
    uint tail = 0;
    uint head = 0;
    float accumulator = 0.0f;
    float elapsed = 0.0f;
    int rowId = -1;
    float velocity = 0.0f, velocityRnd = 0.0f;
    float offset[3] = {};
    float angles[3] = {};
    float cone[3] = {};
    float gravity = 0.0f, gravityRnd = 0.0f;
    float size = 0.0f, stretch = 0.0f;
    float lifetime = 0.0f, lifetimeRnd = 0.0f;
    float birthRate = 0.0f, birthRateRnd = 0.0f, birthRateVel = 0.0f;
    float rotationSpeed = 0.0f;
    float airResistance = 0.0f, airResistanceRnd = 0.0f;
    float effectTime = 0.0f;
    float spring = 0.0f;
    uint flags = 0;
    PEmitor* poolNext = nullptr;
};

} // namespace qlr
