// The follow task's view of an interactive entity's AI object and, through
// it, of the leader's: the AI type code is the class number (characters 2,
// ground vehicles 3, aircraft 4), aircraft move by air and the rest on the
// ground, the top speed is the AI library object's, the move controller is
// the AI object's movement component (stopped and resumed by its switch),
// the move context sends that component and the AI object's follow
// component, the combat component is the attack component (idle while it
// has no target; the follower may engage while its AI object attacks), and
// the leader's known targets are those its attack component holds. The
// navigation's usable points are those the game's AI finds reachable; the
// random numbers are the game's. Without an AI object every answer is the
// neutral one (no class, nowhere, nothing to move).
#pragma once

#include "ZeveDed/Control/FollowAgent.h"

namespace game {

class ActionAgent;
class EntityAI;
class InteractiveEntity;

class EntityFollowAgent : public FollowAgent {
public:
    // The follower is the entity of the task's action agent.
    explicit EntityFollowAgent(ActionAgent* agent) : m_agent(agent) {}

    std::uint32_t GetSelfId() override;
    int GetClass() override;
    int GetMovement() override;
    // No class has a large kind among the AI objects here.
    bool IsLargeKind() override { return false; }
    float GetTopSpeed() override;
    qlr::Vector3 GetPosition() override;
    bool CanMove() override;
    bool HasMoveController() override;
    void StopMoveController() override;
    void ResumeMoveController() override;
    void SetHoldingBit(bool on) override { m_holding = on; }
    bool GetHoldingBit() const { return m_holding; }

    void MoveTo(const qlr::Vector3& point) override;
    void SetSpeedFactor(float factor) override;
    // The follow component runs without a speed limit.
    void Run() override;
    void SetFollowPoint(const qlr::Vector3& point, float value) override;

    bool IsCombatIdle() override;
    bool MayEngage() override;
    void TakeOverEngagement(ReferenceAnchor* leader) override;
    void AddLeaderTargets(ReferenceAnchor* leader, float range) override;

    std::uint32_t GetObjectId(ReferenceAnchor* object) override;
    bool IsDead(ReferenceAnchor* object) override;
    int GetClassOf(ReferenceAnchor* object) override;
    qlr::Vector3 GetPositionOf(ReferenceAnchor* object) override;
    qlr::Vector3 GetVelocityOf(ReferenceAnchor* object) override;
    void GetAxesOf(ReferenceAnchor* object, qlr::Vector3& forward, qlr::Vector3& side, qlr::Vector3& up) override;
    // The follow component's heading of the object's AI (its movement
    // component's vector while that runs).
    qlr::Vector3 GetNavigationVectorOf(ReferenceAnchor* object) override;
    bool IsCombatBusy(ReferenceAnchor* object) override;

    bool FindUsablePoint(const qlr::Vector3& point, float radius, float navigationRadius,
                         qlr::Vector3& found) override;

    int RandomInt(int below) override;
    float RandomUnit() override;

private:
    InteractiveEntity* Follower() const;
    static InteractiveEntity* EntityOf(ReferenceAnchor* object);
    static EntityAI* AIOf(ReferenceAnchor* object);
    EntityAI* OwnAI() const;

    ActionAgent* m_agent;
    bool m_holding = false;
};

} // namespace game
