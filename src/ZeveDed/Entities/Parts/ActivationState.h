// The timed activation of an entity that others use over a time (an
// interactive entity, an activator part): the flag byte, the use angle,
// the current and configured use distances, the rate and the progress, and
// the entity using it, a tracking reference. The owner answers the three
// handlers (start, finish, break); the record keeps the reach test and the
// step of a running activation that the activator parts share.
#pragma once

#include <cstdint>

#include "ZeveDed/Entities/TrackingLink.h"

namespace qlr {
class EntitySource;
class SerializeOutputAdapter;
class SerializeReadRun;
} // namespace qlr

namespace game {

class GameEntity;

class ActivationState {
public:
    // The flag byte: in use, and a user is bound.
    static constexpr std::uint8_t Activating = 0x1;
    static constexpr std::uint8_t RequireActivator = 0x2;
    // Facing: the user looks at the owner within this many degrees.
    static constexpr float FacingLimit = 20.0f;
    // The reach of a user that has the long reach, in reaches.
    static constexpr float LongReach = 1.66f;

    virtual ~ActivationState() { m_activator.Reset(); }

    virtual void OnActivationStart() {}
    virtual void OnActivationFinished() {}
    virtual void OnActivationBreak() {}
    virtual bool IsActivationInProgress() const { return (m_activationFlags & Activating) != 0; }

    // "useangle", "usedistance" (both distances) and "usetime" (the rate is
    // its inverse, 1 for a time of 0 or less).
    void ReadActivation(const qlr::EntitySource* source);
    // bool activating, f32 distance, f32 configured distance, f32 angle,
    // f32 rate, f32 progress, reference "INST" to the activator (the owner
    // names the entity the anchor sits in).
    void WriteActivation(qlr::SerializeOutputAdapter& out, const void* activator) const;
    // Reads the record whole and answers the activator's reference; false
    // (with the read-error flag) for a value that is not finite or a
    // progress outside 0..1, and the state then stays.
    bool ReadActivation(qlr::SerializeReadRun& in, void*& activator);

    // The entity using the owner; null when none is or it is gone.
    GameEntity* GetActivationUser() const;
    // A user is stored only while none is (an entity without an anchor is
    // not held); null clears it. A user given marks the user as bound, so
    // the activation breaks once it is gone.
    void SetActivationUser(GameEntity* user);
    // Whether the user stands within the reach (1.66 times it for a user
    // with the long reach) in the ground plane, inside the use cone in
    // front of the owner and, unless facing is ignored, looks at the owner
    // within 20 degrees by its own heading. Never with a use angle or a
    // reach of 0, or without a user.
    bool IsInReach(GameEntity& owner, GameEntity* user, bool ignoreFacing) const;
    // The frame of a running activation: the progress grows by the rate
    // (at most to 1) and is shown on the activation display; a bound user
    // that is gone or out of reach breaks it; the user's progress handler
    // may stop the step; a full progress finishes it.
    void AdvanceActivation(GameEntity& owner, float slice);

    std::uint8_t m_activationFlags = 0;
    float m_useAngle = 0.0f;
    float m_useDistance = 0.0f;
    float m_useDistanceBase = 0.0f;
    float m_useRate = 1.0f;
    float m_progress = 0.0f;
    TrackingLink m_activator;
};

} // namespace game
