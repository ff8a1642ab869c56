// What the follow task asks of the AI object that follows and, through it,
// of the AI object it follows (the leader, known by its reference anchor):
// the follower's class, movement kind, size, top speed and place, its move
// controller, holding bit and move context, its combat component and
// target list; the leader's stable id, life, class, place, velocity, axes,
// first movement vector and combat state; the navigation graph's usable
// points; and the AI's random numbers. The AI object implements it.
#pragma once

#include <cstdint>

#include "math/qlr_vector.h"

namespace game {

class ReferenceAnchor;

class FollowAgent {
public:
    enum Movement { MOVEMENT_GROUND = 1, MOVEMENT_AIR = 2 };

    virtual ~FollowAgent() = default;

    // --- the follower
    // An id of the follower's AI object that no other AI object has while
    // it lives.
    virtual std::uint32_t GetSelfId() = 0;
    // The AI object's class number (2, 3 and 4 follow).
    virtual int GetClass() = 0;
    virtual int GetMovement() = 0;
    // The large kind of its class (a follower of class 3 keeps farther).
    virtual bool IsLargeKind() = 0;
    virtual float GetTopSpeed() = 0;
    virtual qlr::Vector3 GetPosition() = 0;
    // The move component may act this frame.
    virtual bool CanMove() = 0;
    virtual bool HasMoveController() = 0;
    virtual void StopMoveController() = 0;
    virtual void ResumeMoveController() = 0;
    virtual void SetHoldingBit(bool on) = 0;

    // --- the follower's move context this frame
    virtual void MoveTo(const qlr::Vector3& point) = 0;
    virtual void SetSpeedFactor(float factor) = 0;
    virtual void Run() = 0;
    virtual void SetFollowPoint(const qlr::Vector3& point, float value) = 0;

    // --- the follower's combat: its component has nothing to do, its
    // target block lets it engage; it takes over the leader's engagement
    // or adds the targets the leader knows within the range.
    virtual bool IsCombatIdle() = 0;
    virtual bool MayEngage() = 0;
    virtual void TakeOverEngagement(ReferenceAnchor* leader) = 0;
    virtual void AddLeaderTargets(ReferenceAnchor* leader, float range) = 0;

    // --- the leader
    virtual std::uint32_t GetObjectId(ReferenceAnchor* object) = 0;
    virtual bool IsDead(ReferenceAnchor* object) = 0;
    virtual int GetClassOf(ReferenceAnchor* object) = 0;
    virtual qlr::Vector3 GetPositionOf(ReferenceAnchor* object) = 0;
    virtual qlr::Vector3 GetVelocityOf(ReferenceAnchor* object) = 0;
    // The object's matrix axes: forward (x), side (y) and up (z).
    virtual void GetAxesOf(ReferenceAnchor* object, qlr::Vector3& forward, qlr::Vector3& side, qlr::Vector3& up) = 0;
    // The vector of the object's first movement component.
    virtual qlr::Vector3 GetNavigationVectorOf(ReferenceAnchor* object) = 0;
    virtual bool IsCombatBusy(ReferenceAnchor* object) = 0;

    // --- the navigation graph: the usable point nearest to the point
    // within the radius (0: the point itself, when usable), for an agent
    // of the navigation radius (0: the follower's own); false without one.
    virtual bool FindUsablePoint(const qlr::Vector3& point, float radius, float navigationRadius,
                                 qlr::Vector3& found) = 0;

    // --- the AI's random numbers: 0 .. below - 1, and 0 .. 1.
    virtual int RandomInt(int below) = 0;
    virtual float RandomUnit() = 0;
};

} // namespace game
