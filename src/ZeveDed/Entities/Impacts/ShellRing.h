// The casings a weapon ejects, placed from one of the impact manager's two
// rings of 64 "Component" parts (a ComponentPool claimed for the shell's
// Component id): each shot takes the next part of the ring, the 65th the
// first again, so firing allocates nothing. A part shows the shell's
// preloaded model and gets its damped body the first time it is used.
#pragma once

#include "math/qlr_matrix.h"
#include "math/qlr_vector.h"

class ComponentPool;

namespace game {

class ShellRing {
public:
    // The first casing of a ring has this mass; the eject velocity is
    // scaled by EJECT_SCALE and spun with SPIN.
    static constexpr float CASING_MASS = 1.0f;
    static constexpr float EJECT_SCALE = 1.5f;
    static constexpr float SPIN = 4.0f;
    static constexpr float JITTER = 0.2f;

    // The ring's parts, its cursor and its shell id.
    explicit ShellRing(ComponentPool& pool) : m_pool(pool) {}

    // Launches the next casing at the matrix with the eject velocity (in
    // the matrix's frame) and the holder's velocity (none when zero). A
    // ring without parts launches nothing.
    void Place(const qlr::Matrix43& matrix, const qlr::Vector3& eject, const qlr::Vector3& holderVelocity);

private:
    ComponentPool& m_pool;
};

} // namespace game
