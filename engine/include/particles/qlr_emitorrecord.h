// One emitter as a particle effect file gives it, before the loader turns it
// into an EmitorDef: the file's values, its material and its fourteen graph
// slots (a key list, or the slot's constant when there is none).
#pragma once

#include "common/qlr_memory.h"

namespace qlr {

class Material;
struct ParticleGraph;

struct QLR_API EmitorRecord {
    static constexpr uint NUM_GRAPHS = 14;
    static constexpr uint MAX_NAME = 31;

    int shapeType = 0;
    float shapeSize[3] = {};
    float velocity = 0.0f, velocityRnd = 0.0f;
    float offset[3] = {};
    float angles[3] = {};
    float cone[3] = {};
    float gravity = 0.0f, gravityRnd = 0.0f;
    float sizeMul = 0.0f, stretchMul = 0.0f;
    float lifetime = 0.0f, lifetimeRnd = 0.0f;
    uint maxParticles = 0;
    float birthRate = 0.0f, birthRateRnd = 0.0f, birthRateVel = 0.0f;
    float restitution = 0.0f, lifetimeShortening = 0.0f;
    uint flags = 0;
    float effectTime = 0.0f;
    float spring = 0.0f;
    int lod = 0;
    float animFps = 0.0f;
    float rotSpeed = 0.0f;
    float airResistance = 0.0f, airResistanceRnd = 0.0f;
    Material* material = nullptr;
    char name[MAX_NAME + 1] = {};
    ParticleGraph* graphs[NUM_GRAPHS] = {};
    float constants[NUM_GRAPHS] = {};
};

} // namespace qlr
