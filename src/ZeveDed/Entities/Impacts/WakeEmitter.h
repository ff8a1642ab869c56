// The trail of water decals a torpedo running in the water lays behind it:
// one decal every 64 units at most while it turns harder than its wave's
// Power or runs faster than its MinSpeed, set off to the side it turns
// away from, larger and longer-lived the faster it runs. The projectile
// that runs it owns it; it allocates nothing while it runs (the decals go
// to the world's water).
#pragma once

#include "math/qlr_matrix.h"
#include "math/qlr_vector.h"

struct CNavalVehicleWaveTemplate;
struct DecalInfo;

namespace game {

class WakeEmitter {
public:
    // The wake decal's Decal row.
    static constexpr int DECAL_ID = 514;
    // Squared horizontal distance a torpedo runs between two decals.
    static constexpr float SPACING_SQ = 4096.0f;
    static constexpr float MIN_HEIGHT = 7.5f;

    // The decal is the preloaded one of DECAL_ID (none while it is not
    // preloaded; the emitter then lays nothing). The wave row may be null
    // (nothing is laid either).
    explicit WakeEmitter(const CNavalVehicleWaveTemplate* wave);

    // Once a frame while the torpedo runs: its matrix, its turn value and
    // its speed. Answers whether a decal was laid in the current world.
    bool Update(const qlr::Matrix43& matrix, float turn, float speed);

    const qlr::Vector3& GetLastPosition() const { return m_lastPosition; }

private:
    const CNavalVehicleWaveTemplate* m_wave;
    // Borrowed from the run-time tables, which keep it until the static
    // data loads again.
    const DecalInfo* m_decal;
    qlr::Vector3 m_lastPosition = qlr::Vector3(0.0f, 0.0f, 0.0f);
};

} // namespace game
