// The loaded definition of one particle emitter: shape, rates, lifetimes,
// motion factors, flags, material, the pre-sampled speed and rate curves and
// its rows in the particle system's parameter textures. It keeps the pool of
// idle emitter states its instances borrow. The particle materials read a
// batch's definition through ParticleBatchEmitor.
#pragma once

#include "common/qlr_memory.h"
#include "world/qlr_particlebatchemitor.h"

namespace qlr {

class Material;
struct PEmitor;

// The emitter flag word; the values are kept in saves.
enum EmitorFlags : uint {
    EF_RANDFRAME = 0x1,
    EF_LIFETIMEBYANIM = 0x2,
    EF_ANIMONCE = 0x4,
    EF_RANDOMROTDIR = 0x8,
    EF_REPEAT = 0x10,
    EF_RANDOMANGLE = 0x20,
    EF_COLLISIONS = 0x40,
    EF_SORT = 0x80,
    EF_ANIMATED = 0x100,
    EF_FLUID = 0x200,
    EF_VELANGLE = 0x800,
    EF_WIND = 0x1000,
    EF_STREAKS = 0x2000,
    EF_POINTSPRITES = 0x4000,
    EF_NOAIRRESISTANCE = 0x8000,
    EF_EMITOFFSET = 0x10000,
    EF_ANGLES = 0x20000,
    EF_NOANGLE = 0x40000,
    EF_NOROTATION = 0x80000,
    EF_UNSCALEDROTATION = 0x100000,
};

class QLR_API EmitorDef : public ParticleBatchEmitor {
public:
    QLR_MEMORY_OPERATORS
    static constexpr uint NUM_SAMPLES = 32;

    EmitorDef() = default;
    // Gives the row id back to the parameter textures, frees the samples
    // and every pooled state.
    ~EmitorDef() override;
    EmitorDef(const EmitorDef&) = delete;
    EmitorDef& operator=(const EmitorDef&) = delete;

    uint GetParamRow() const override { return rowId; }
    float GetShaderParm() const override { return rowCoord; }
    float GetSize() const override { return sizeMul; }
    float GetStretch() const override { return stretchMul; }

    // An idle state from the pool, or a new one with a ring of max
    // particles slots; set up from this definition.
    PEmitor* TakeState();
    // Back into the pool, buffers kept.
    void ReturnState(PEmitor* state);
    // The bytes the definition holds besides itself (its samples).
    uint GetSampleBytes() const;

    PEmitor* freeStates = nullptr;
    ushort rowId = 0xFFFF;
    float rowCoord = 0.0f;
    int shapeType = 0;
    float shapeHalfSize[3] = {};
    float velocity = 0.0f;
    float offset[3] = {};
    float velocityRnd = 0.0f;
    float angles[3] = {};
    float gravity = 0.0f;
    float cone[3] = {};
    float gravityRnd = 0.0f;
    float sizeMul = 0.0f;
    float stretchMul = 0.0f;
    float lifetime = 0.0f, lifetimeRnd = 0.0f;
    uint maxParticles = 0;
    float birthRate = 0.0f, birthRateRnd = 0.0f, birthRateVel = 0.0f;
    float restitution = 0.0f, lifetimeShortening = 0.0f;
    uint flags = 0;
    float effectTime = 0.0f;
    float spring = 0.0f;
    int lod = 0;
    uint tileCount = 0;
    float animRate = 0.0f;
    float rotationSpeed = 0.0f;
    float airResistance = 0.0f, airResistanceRnd = 0.0f;
    uint renderKey = 0;
    Material* material = nullptr;
    // The name in the engine's string pool, or in ownName without a pool.
    const char* name = nullptr;
    char ownName[32] = {};
    // Slots 11, 12 and 13: the rotation speed over age, over the cycle and
    // the birth rate over the cycle, sampled 32 times, or null for their
    // constant.
    float* samples[3] = {};
    float constants[3] = {1.0f, 1.0f, 1.0f};
};

} // namespace qlr
