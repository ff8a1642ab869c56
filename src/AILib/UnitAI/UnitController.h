// The processor of a unit's aim channel. Each update it reads the aim
// request (an object, an object's hit zone, or a point) and writes the aim
// answer: the object and hit zone aimed at, the point to aim at and the
// unit direction from the unit to it.
//
// For an object it follows the hit zone with a tracking point whose
// acceleration is limited: the gap to the zone, measured in units of 32
// time constants, raises the acceleration from ai_ftminaccel / T to
// ai_ftmaxaccel / T and the speed ceiling from the target's speed towards
// max(1.5 v, 3200); a velocity that points away from the zone is braked
// (weight ai_aimCF) and the speed is held at ai_ftVelMult times the
// ceiling. The tracked point is led by the target's velocity times the
// time a shot of the chosen weapon needs to reach it: the first weapon
// with fire enabled, else the one used last while the unit still has it,
// else the first. The point published is the one the previous update
// computed, so it trails the published direction by one update. A time
// constant of at most 0.001 (or one that is not finite) snaps the tracked
// point to the zone. The unit's allies hear of the object it engages.
//
// Runs on the AI update thread.
#pragma once

#include "AILib/UnitAI/ChannelOwnerRef.h"
#include "AILib/UnitAI/ControlProcessor.h"
#include "math/qlr_vector.h"

class AimOutput;
class AimSubject;
class AimWeapon;

class UnitController : public ControlProcessor {
public:
    // The tuning constants of the tracking filter, each kept under its name.
    struct Tuning {
        const char* name;
        float value;
    };
    static constexpr Tuning ai_ftmaxaccel{"ai_ftmaxaccel", 640.0f};
    static constexpr Tuning ai_ftminaccel{"ai_ftminaccel", 120.0f};
    static constexpr Tuning ai_fto{"ai_fto", 0.0f};
    static constexpr Tuning ai_aimCF{"ai_aimCF", 3.0f};
    static constexpr Tuning ai_ftVelMult{"ai_ftVelMult", 1.3f};
    static constexpr float kTargetSpeedFactor = 1.5f;
    static constexpr float kLowestCeiling = 3200.0f;
    static constexpr float kGapScale = 32.0f;
    static constexpr float kSmallest = 0.001f;

    // The owner is not owned and outlives the controller (its aim channel
    // owns the controller).
    UnitController(AimSubject& owner, float reactionTime);

    void Process(ChannelOwner& object, ControlInput& input, ControlOutput& output, float timeSlice) override;

    float GetReactionTime() const { return m_reactionTime; }
    // The serial of the weapon whose time to hit was used last (0: none).
    unsigned GetCurrentWeapon() const { return m_currentWeapon; }
    int GetLastHitZone() const { return m_lastHitZone; }
    const qlr::Vector3& GetTrackedPoint() const { return m_trackedPoint; }
    const qlr::Vector3& GetAimPoint() const { return m_aimPoint; }
    const qlr::Vector3& GetTrackingVelocity() const { return m_trackingVelocity; }

private:
    // The solution for the object target the output names.
    void UpdateAim(AimOutput& output, AimSubject& target);
    // The tracked point led with the weapon's time to hit.
    qlr::Vector3 Lead(AimWeapon& weapon, const qlr::Vector3& direction, float speed) const;
    void EndUpdate() { m_lastHitZone = -1; }

    AimSubject& m_owner;
    unsigned m_currentWeapon = 0;
    float m_reactionTime;
    int m_lastHitZone = -1;
    ChannelOwnerRef m_lastTarget;
    qlr::Vector3 m_trackedPoint{0.0f, 0.0f, 0.0f};
    qlr::Vector3 m_aimPoint{0.0f, 0.0f, 0.0f};
    qlr::Vector3 m_trackingVelocity{0.0f, 0.0f, 0.0f};
};
