// The unit task that keeps an AI object with a leader: at its place in the
// leader's formation (followers of class 3 of a leader of class 3, who
// share the leader's FollowGroup), near a small leader (class 2), or close
// behind a flying one (class 4). The follower matches the leader's speed
// when close, holds still where it should be, runs when far behind, and
// takes over the leader's engagement or its targets when idle.
//
// Saved after the unit action's record: the leader under "AIOB", the bools
// running, arrived, holding and leader moving, and the target. The group is
// not saved; it is joined again when the task starts.
#pragma once

#include <memory>

#include "ZeveDed/Entities/Actions/AgentAction.h"
#include "ZeveDed/Entities/TrackingLink.h"
#include "math/qlr_vector.h"

namespace game {

class FollowAgent;
class FollowGroup;
class ReferenceAnchor;

class FollowTask : public AgentAction {
public:
    static constexpr float kRetargetTime = 2.5f;
    static constexpr float kTargetRange = 15000.0f;
    // A ground follower farther than this from the leader heads for the
    // leader first.
    static constexpr float kCatchUpDistance = 1400.0f;

    FollowTask();
    explicit FollowTask(ReferenceAnchor* leader);
    ~FollowTask() override;

    // The agent it follows through; without one given, the task makes its
    // own over its action agent's entity (EntityFollowAgent) once it has an
    // action agent.
    void SetFollowAgent(FollowAgent* agent) { m_follow = agent; }
    FollowAgent* GetFollowAgent() const { return m_follow; }

    // A follower of class 3 joins its leader's group.
    void Start() override;
    // Joins the group it holds again.
    void Resume();
    // Clears the follower's holding bit and leaves the group.
    void Stop() override;
    bool IsDone() override { return IsInvalid(); }
    // No leader, or a dead one.
    bool IsInvalid() const;
    void Update(float timeSlice) override;

    std::unique_ptr<UnitAction> Clone() const override { return std::make_unique<FollowTask>(m_leader.Get()); }
    void CollectReferences(std::vector<SavedReference>& out) const override
    {
        if (m_leader)
            out.push_back({TAG_AIOBJECT, m_leader.Get()});
    }
    void Read(qlr::SerializeInputAdapter& in) override;
    void Write(qlr::SerializeOutputAdapter& out) const override;
    const char* GetTypeName() const override { return "FollowTask"; }
    // The leader's position; zero when invalid.
    qlr::Vector3 GetDestination() override;
    // Appends the leader's position when valid.
    bool GetWaypoints(std::vector<qlr::Vector3>& points) override;

    ReferenceAnchor* GetLeader() const { return m_leader.Get(); }
    const qlr::Vector3& GetTarget() const { return m_target; }
    float GetRetargetTime() const { return m_retarget; }
    bool IsLeaderMoving() const { return m_leaderMoving; }
    bool IsHolding() const { return m_holding; }
    // The follower is told to run.
    bool IsToldToRun() const { return m_running; }
    bool HasArrived() const { return m_arrived; }
    FollowGroup* GetGroup() const { return m_group; }

private:
    void HelpInCombat();
    void SmallLeaderRule();
    void GroupRule(float timeSlice);
    void AirRule();
    // The place of the follower in the leader's formation at the distance
    // from it; false without one.
    bool FollowPlace(float leaderDistance, float r, qlr::Vector3& place);
    // The formation point of the offset (x behind, y aside, z up).
    qlr::Vector3 Transform(const qlr::Vector3& offset);
    void Hold();
    void Release();
    void UpdateRunning(float distanceSq, float stopSq, float startSq);
    void LeaveGroup();
    // The task's own agent, made when none was given.
    void EnsureFollowAgent();

    TrackingRef<ReferenceAnchor> m_leader;
    FollowAgent* m_follow = nullptr;
    std::unique_ptr<FollowAgent> m_ownAgent;
    qlr::Vector3 m_target{0.0f, 0.0f, 0.0f};
    float m_retarget = 0.0f;
    bool m_leaderMoving = false;
    bool m_holding = true;
    bool m_running = false;
    bool m_arrived = false;
    FollowGroup* m_group = nullptr;
};

} // namespace game
