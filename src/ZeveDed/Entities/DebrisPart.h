// A loose piece an entity throws off (a wreck piece, a wheel, a shell
// casing, the debris of a death): what the entity or the impact effects
// that spawn it set on it, and what an explosion does to a part. The parts
// implement it.
#pragma once

#include <cstdint>

#include "math/qlr_vector.h"

struct CComponentTemplate;

namespace game {

class GameEntity;

class DebrisPart {
public:
    virtual ~DebrisPart() = default;

    // The Component row the piece is made of; it shows that row's object.
    virtual void SetStyle(const CComponentTemplate* style) = 0;
    // Sets the given part flags (the others stay).
    virtual void SetPartFlags(std::uint32_t bits) = 0;
    // Gives the piece a moving body of that mass from its object's
    // geometry, woken with the activation mode, in the interaction layers.
    virtual void StartEffect(float mass, int mode, unsigned layers) = 0;
    // An impulse at a world point, applied to the piece's body once the
    // game's deferred calls run.
    virtual void PostPush(const qlr::Vector3& point, const qlr::Vector3& impulse) = 0;

    // The part's operations the impact effects call (see CPart).
    virtual void InitFromComponent(int id) = 0;
    // A positive value starts the countdown after which the piece goes;
    // any other clears it.
    virtual void SetExpire(float seconds) = 0;
    virtual void CreatePhysicsBody(float mass, bool active, std::uint32_t layer) = 0;
    virtual void SetOwner(GameEntity* owner) = 0;
    // A fall (the part goes dynamic) and a perish, each run once the game's
    // deferred calls run; while one of them or a destroy waits, the others
    // are dropped.
    virtual void ScheduleFall(const qlr::Vector3& velocity) = 0;
    virtual void SchedulePerish(const qlr::Vector3& direction, const qlr::Vector3& velocity) = 0;
    // A damped dynamic body for the entity (null: the piece itself).
    virtual void CreateDampedBody(GameEntity* entity, float mass) = 0;
    // An impulse of the direction times the body's mass x 100, with a spin
    // about the vertical axis when spin is not 0.
    virtual void ApplyImpulseAndSpin(const qlr::Vector3& direction, float spin) = 0;
};

} // namespace game
