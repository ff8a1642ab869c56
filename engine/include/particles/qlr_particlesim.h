// The particle simulation step: moves the live particles of one emitter
// (ageing, wind, gravity, collisions, spring, air resistance, rotation),
// emits those that are due and grows the caller's bounds. Emission shapes
// draw from a four-lane generator of the module; every other draw comes
// from the engine's shared generator, in a fixed order per particle.
#pragma once

#include <atomic>
#include <cstdint>

#include "math/qlr_matrix.h"
#include "math/qlr_vector.h"

namespace qlr {

class BaseWorld;
class CThreadManager;
class Entity;
class EmitorDef;
class MTrace;
class ParticleEffectInstance;
struct PEmitor;
struct _WNode;

class QLR_API ParticleSim {
public:
    static constexpr float GRAVITY = 313.92f;
    // One metre in world units, inverted.
    static constexpr float METRES_PER_UNIT = 0.03125f;
    // The float nearest 0.999 / 31: birth phases stay below 1.
    static constexpr float BIRTH_PHASE_SCALE = 0.0322258f;
    static constexpr uint32_t LANE_SEEDS[4] = {0xE3CA6E63u, 0x7F2421FCu, 0x63154C39u, 0x00005BA0u};

    // A wind emitter near the entity: position, squared radius and its
    // index among the world's active ones.
    struct WindSource {
        Vector3 position;
        float radiusSq;
        uint index;
    };
    // What a step reads besides the emitter: the world (may be null), the
    // entity's transform, the update flags, the listed wind, the inherited
    // velocity and, for effects with collisions, the prepared trace.
    struct StepInput {
        BaseWorld* world = nullptr;
        const Matrix43* transform = nullptr;
        float dt = 0.0f;
        uint updateFlags = 0;
        const WindSource* wind = nullptr;
        uint windCount = 0;
        Vector3 inherited{0.0f, 0.0f, 0.0f};
        MTrace* trace = nullptr;
        _WNode* traceNode = nullptr;
        // The job threads that may help with an emitter of many particles
        // (none: the step runs alone); the results are the same either way.
        CThreadManager* const* threads = nullptr;
        uint threadCount = 0;
    };
    // An emitter whose live slots span at least this many is stepped in
    // parts of SPLIT_SLOTS slots (more for a ring of more than MAX_PARTS
    // parts), which the job threads may share.
    static constexpr uint SPLIT_SLOTS = 16384;
    static constexpr uint MAX_PARTS = 64;

    // Steps one emitter of the instance; grows bounds by its moved
    // particles. True when its cycle has ended without repeat.
    static bool StepEmitor(const StepInput& in, const EmitorDef& def, ParticleEffectInstance& instance,
                           PEmitor& state, AAB& bounds);

    // The next draw of the four lanes, each in [-1, 1].
    static void NextLanes(float out[4]);
    // The lane states, for tests (seeded with LANE_SEEDS when the library
    // loads).
    static void GetLaneStates(uint32_t out[4]);
    static void SetLaneStates(const uint32_t states[4]);

    // A sample of a 32-entry table at whole part i and fraction f (linear to
    // the next entry), or the constant without a table.
    static float Sample(const float* table, float constant, float position);

private:
    static std::atomic<uint32_t> s_Lanes[4];
};

} // namespace qlr
