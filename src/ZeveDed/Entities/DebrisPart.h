// A loose piece an entity throws off (a wreck piece, a wheel): what the
// entity that spawns it sets on it. The parts' Component implements it.
#pragma once

#include <cstdint>

#include "math/qlr_vector.h"

struct CComponentTemplate;

namespace game {

class DebrisPart {
public:
    virtual ~DebrisPart() = default;

    // The Component row the piece is made of; it shows that row's object.
    virtual void SetStyle(const CComponentTemplate* style) = 0;
    // Sets the given part flags (the others stay).
    virtual void SetPartFlags(std::uint32_t bits) = 0;
    // A positive value starts the countdown after which the piece goes.
    virtual void SetLifetime(float seconds) = 0;
    // Gives the piece a moving body of that mass from its object's
    // geometry, woken with the activation mode, in the interaction layers.
    virtual void StartEffect(float mass, int mode, unsigned layers) = 0;
    // An impulse at a world point, applied to the piece's body once the
    // game's deferred calls run.
    virtual void PostPush(const qlr::Vector3& point, const qlr::Vector3& impulse) = 0;
};

} // namespace game
