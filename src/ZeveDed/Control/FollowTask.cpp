#include "ZeveDed/Control/FollowTask.h"

#include <cmath>

#include "ZeveDed/Control/EntityFollowAgent.h"
#include "ZeveDed/Control/FollowAgent.h"
#include "ZeveDed/Control/FollowGroup.h"
#include "ZeveDed/Entities/ReferenceAnchor.h"

namespace game {

namespace {

float LengthSq(const qlr::Vector3& v)
{
    return v.x * v.x + v.y * v.y + v.z * v.z;
}

float DistanceSq(const qlr::Vector3& a, const qlr::Vector3& b)
{
    return LengthSq(qlr::Vector3(a.x - b.x, a.y - b.y, a.z - b.z));
}

bool IsZero(const qlr::Vector3& v)
{
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

// The formation offsets by member index modulo 5 (x behind, y aside, z up
// in the leader's frame).
const qlr::Vector3 kAirOffsets[5] = {
    qlr::Vector3(-640.0f, 640.0f, 640.0f),     qlr::Vector3(-640.0f, -640.0f, 640.0f),
    qlr::Vector3(-1280.0f, 0.0f, 1280.0f),     qlr::Vector3(-1280.0f, 1280.0f, 1280.0f),
    qlr::Vector3(-1280.0f, -1280.0f, 1280.0f),
};
const qlr::Vector3 kGroundOffsets[5] = {
    qlr::Vector3(-320.0f, 320.0f, 0.0f),   qlr::Vector3(-480.0f, -320.0f, 0.0f), qlr::Vector3(-800.0f, 0.0f, 0.0f),
    qlr::Vector3(-960.0f, 640.0f, 0.0f),   qlr::Vector3(-1120.0f, -640.0f, 0.0f),
};

} // namespace

FollowTask::FollowTask() : AgentAction(KIND_SUPPORT) {}

FollowTask::FollowTask(ReferenceAnchor* leader) : AgentAction(KIND_SUPPORT)
{
    m_leader.Set(leader);
}

void FollowTask::EnsureFollowAgent()
{
    if (m_follow || !m_agent)
        return;
    m_ownAgent = std::make_unique<EntityFollowAgent>(m_agent);
    m_follow = m_ownAgent.get();
}

FollowTask::~FollowTask()
{
    if (m_group)
        m_group->Release();
}

bool FollowTask::IsInvalid() const
{
    return !m_leader || (m_follow && m_follow->IsDead(m_leader.Get()));
}

void FollowTask::Start()
{
    AgentAction::Start();
    EnsureFollowAgent();
    if (!m_follow || !m_leader)
        return;
    if (!m_group) {
        if (m_follow->GetClass() != 3)
            return;
        m_group = FollowGroup::GetOrCreate(m_follow->GetObjectId(m_leader.Get()));
    }
    m_group->AddMember(m_follow->GetSelfId());
}

void FollowTask::Resume()
{
    UnitAction::Start();
    EnsureFollowAgent();
    if (m_group && m_follow)
        m_group->AddMember(m_follow->GetSelfId());
}

void FollowTask::Stop()
{
    AgentAction::Stop();
    if (m_follow)
        m_follow->SetHoldingBit(false);
    LeaveGroup();
}

void FollowTask::LeaveGroup()
{
    if (m_group && m_follow)
        m_group->RemoveMember(m_follow->GetSelfId());
}

qlr::Vector3 FollowTask::GetDestination()
{
    if (IsInvalid() || !m_follow)
        return qlr::Vector3(0.0f, 0.0f, 0.0f);
    return m_follow->GetPositionOf(m_leader.Get());
}

bool FollowTask::GetWaypoints(std::vector<qlr::Vector3>& points)
{
    if (IsInvalid() || !m_follow)
        return false;
    points.push_back(m_follow->GetPositionOf(m_leader.Get()));
    return true;
}

void FollowTask::Write(qlr::SerializeOutputAdapter& out) const
{
    UnitAction::Write(out);
    WriteTarget(out, TAG_AIOBJECT, m_leader);
    out.WriteBool(m_running);
    out.WriteBool(m_arrived);
    out.WriteBool(m_holding);
    out.WriteBool(m_leaderMoving);
    out.WriteVector3(m_target);
}

void FollowTask::Read(qlr::SerializeInputAdapter& in)
{
    UnitAction::Read(in);
    ReadTarget(in, TAG_AIOBJECT, m_leader);
    m_running = in.ReadBool();
    m_arrived = in.ReadBool();
    m_holding = in.ReadBool();
    m_leaderMoving = in.ReadBool();
    in.ReadVector3(m_target);
}

void FollowTask::Update(float timeSlice)
{
    EnsureFollowAgent();
    if (!m_follow || IsInvalid())
        return;
    HelpInCombat();
    if (!m_follow->CanMove())
        return;
    switch (m_follow->GetClassOf(m_leader.Get())) {
    case 2:
        SmallLeaderRule();
        break;
    case 3:
        if (m_follow->GetClass() == 4)
            AirRule();
        else
            GroupRule(timeSlice);
        break;
    case 4:
        AirRule();
        break;
    default:
        break;
    }
}

void FollowTask::HelpInCombat()
{
    if (!m_follow->IsCombatIdle() || !m_follow->MayEngage())
        return;
    if (m_follow->IsCombatBusy(m_leader.Get()))
        m_follow->TakeOverEngagement(m_leader.Get());
    else
        m_follow->AddLeaderTargets(m_leader.Get(), kTargetRange);
}

void FollowTask::Hold()
{
    if (!m_follow->HasMoveController() || m_holding)
        return;
    m_follow->StopMoveController();
    m_holding = true;
    m_follow->SetHoldingBit(true);
}

void FollowTask::Release()
{
    if (!m_holding)
        return;
    m_follow->ResumeMoveController();
    m_follow->SetHoldingBit(false);
    m_holding = false;
}

void FollowTask::UpdateRunning(float distanceSq, float stopSq, float startSq)
{
    if (m_running && distanceSq < stopSq)
        m_running = false;
    else if (!m_running && distanceSq > startSq)
        m_running = true;
    if (m_running)
        m_follow->Run();
}

qlr::Vector3 FollowTask::Transform(const qlr::Vector3& offset)
{
    qlr::Vector3 forward, side, up;
    m_follow->GetAxesOf(m_leader.Get(), forward, side, up);
    const qlr::Vector3 origin = m_follow->GetPositionOf(m_leader.Get());
    return qlr::Vector3(origin.x + forward.x * offset.x + side.x * offset.y + up.x * offset.z,
                        origin.y + forward.y * offset.x + side.y * offset.y + up.y * offset.z,
                        origin.z + forward.z * offset.x + side.z * offset.y + up.z * offset.z);
}

void FollowTask::SmallLeaderRule()
{
    int follower = m_follow->GetClass();
    float r, navigationRadius;
    bool randomPlaces = true;
    if (follower == 2) {
        r = 160.0f;
        navigationRadius = 64.0f;
    } else if (follower == 3) {
        r = 320.0f;
        navigationRadius = 96.0f;
        randomPlaces = false;
    } else if (follower == 4) {
        r = 1280.0f;
        navigationRadius = 0.0f;
    } else {
        return;
    }
    ReferenceAnchor* leader = m_leader.Get();
    const qlr::Vector3 leaderPosition = m_follow->GetPositionOf(leader);
    const bool wasMoving = m_leaderMoving;
    m_leaderMoving = LengthSq(m_follow->GetVelocityOf(leader)) > 4.0f;
    if (!IsZero(m_target) &&
        (DistanceSq(m_target, leaderPosition) > (1.2f * r) * (1.2f * r) || (wasMoving && !m_leaderMoving)))
        m_target = qlr::Vector3(0.0f, 0.0f, 0.0f);

    const qlr::Vector3 position = m_follow->GetPosition();
    if (!IsZero(m_target) && DistanceSq(m_target, position) < 32.0f * 32.0f) {
        Hold();
        return;
    }
    if (IsZero(m_target)) {
        Release();
        if (randomPlaces) {
            qlr::Vector3 base = m_follow->GetNavigationVectorOf(leader);
            if (std::fabs(base.x) <= 4.0f && std::fabs(base.y) <= 4.0f && std::fabs(base.z) <= 4.0f) {
                qlr::Vector3 side, up;
                m_follow->GetAxesOf(leader, base, side, up);
            }
            for (int attempt = 0; attempt < 17; ++attempt) {
                const float degrees = float(m_follow->RandomInt(4)) * 90.0f + m_follow->RandomUnit() * 90.0f;
                const float angle = degrees * 3.14159265f / 180.0f;
                const float c = std::cos(angle), s = std::sin(angle);
                const qlr::Vector3 point(leaderPosition.x + (base.x * c - base.y * s) * r,
                                         leaderPosition.y + (base.x * s + base.y * c) * r, leaderPosition.z);
                if (follower == 4) {
                    m_target = point;
                    break;
                }
                qlr::Vector3 found;
                if (m_follow->FindUsablePoint(point, r * 0.5f, navigationRadius, found)) {
                    m_target = found;
                    break;
                }
            }
        } else {
            m_target = leaderPosition;
        }
    }
    if (IsZero(m_target))
        return;
    m_follow->MoveTo(m_target);
    UpdateRunning(DistanceSq(m_target, position), (1.5f * r) * (1.5f * r), (5.0f * r) * (5.0f * r));
}

bool FollowTask::FollowPlace(float leaderDistance, float r, qlr::Vector3& place)
{
    (void)r;
    const int index = m_group->IndexOf(m_follow->GetSelfId());
    const int row = (index < 0 ? 0 : index) % 5;
    const bool air = m_follow->GetMovement() == FollowAgent::MOVEMENT_AIR;
    qlr::Vector3 offset = air ? kAirOffsets[row] : kGroundOffsets[row];
    if (m_follow->IsLargeKind())
        offset.x = -720.0f;
    if (m_follow->GetMovement() != FollowAgent::MOVEMENT_GROUND)
        return m_follow->FindUsablePoint(Transform(offset), 1280.0f, 0.0f, place);
    if (leaderDistance > kCatchUpDistance)
        return m_follow->FindUsablePoint(m_follow->GetPositionOf(m_leader.Get()), 960.0f, 0.0f, place);
    const float otherSide = offset.y > 0.0f ? -128.0f : 128.0f;
    for (int i = 0; i < 6; ++i) {
        const float t = float(i) / 4.0f;
        const qlr::Vector3 blended(offset.x, offset.y + (otherSide - offset.y) * t, offset.z);
        if (m_follow->FindUsablePoint(Transform(blended), 0.0f, 0.0f, place))
            return true;
    }
    return m_follow->FindUsablePoint(Transform(offset), 640.0f, 0.0f, place);
}

void FollowTask::GroupRule(float timeSlice)
{
    if (!m_group)
        return;
    int follower = m_follow->GetClass();
    float r;
    if (follower == 2)
        r = 320.0f;
    else if (follower == 3)
        r = m_follow->IsLargeKind() ? 720.0f : 480.0f;
    else if (follower == 4)
        r = 1600.0f;
    else
        return;
    ReferenceAnchor* leader = m_leader.Get();
    const qlr::Vector3 position = m_follow->GetPosition();
    const float leaderDistance = std::sqrt(DistanceSq(position, m_follow->GetPositionOf(leader)));
    m_retarget = std::fmax(m_retarget - timeSlice, 0.0f);
    if (IsZero(m_target) || m_retarget <= 0.0f) {
        qlr::Vector3 place;
        if (!FollowPlace(leaderDistance, r, place))
            return;
        m_target = place;
        m_retarget = kRetargetTime;
    }
    const float targetDistance = std::sqrt(DistanceSq(m_target, position));
    if (!m_arrived && (targetDistance < 0.3f * r || leaderDistance <= 0.9f * r))
        m_arrived = true;
    else if (m_arrived && targetDistance > 0.25f * r && leaderDistance > r)
        m_arrived = false;
    if (m_arrived) {
        m_running = false;
        Hold();
        return;
    }
    Release();
    m_follow->MoveTo(m_target);
    if (leaderDistance < 2.0f * r && m_follow->GetTopSpeed() > 0.0f) {
        const float factor = std::sqrt(LengthSq(m_follow->GetVelocityOf(leader))) / m_follow->GetTopSpeed();
        if (factor > 0.1f)
            m_follow->SetSpeedFactor(factor);
    }
    const float runStart = 5.0f * r * 0.6f;
    UpdateRunning(targetDistance * targetDistance, (1.5f * r) * (1.5f * r), runStart * runStart);
}

void FollowTask::AirRule()
{
    if (m_follow->GetClass() != 4)
        return;
    const float r = 1280.0f;
    ReferenceAnchor* leader = m_leader.Get();
    const qlr::Vector3 leaderPosition = m_follow->GetPositionOf(leader);
    const float distance = std::sqrt(DistanceSq(m_follow->GetPosition(), leaderPosition));
    if (distance <= r) {
        m_running = false;
        return;
    }
    m_follow->MoveTo(leaderPosition);
    if (distance < 2.0f * r && m_follow->GetTopSpeed() > 0.0f) {
        const float ratio = std::sqrt(LengthSq(m_follow->GetVelocityOf(leader))) / m_follow->GetTopSpeed() * 0.8f;
        m_follow->SetSpeedFactor(ratio * (2.0f * r - distance) / r);
    }
    UpdateRunning(distance * distance, (1.5f * r) * (1.5f * r), (5.0f * r) * (5.0f * r));
    m_follow->SetFollowPoint(leaderPosition, 5.0f * r);
}

} // namespace game
