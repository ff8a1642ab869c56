#include "ZeveDed/Control/EntityFollowAgent.h"

#include <cmath>

#include "AILib/Object.h"
#include "ZeveDed/Core/Helpers.h"
#include "ZeveDed/Entities/Actions/ActionAgent.h"
#include "ZeveDed/Entities/Actions/AgentAction.h"
#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/ReferenceAnchor.h"
#include "ZeveDed/Entities/StandIns/EntityAI.h"
#include "ZeveDed/Shell/AIManager.h"

namespace game {

namespace {

bool IsNoPoint(const qlr::Vector3& point)
{
    return std::fabs(point.x) < 0.001f && std::fabs(point.y) < 0.001f && std::fabs(point.z) < 0.001f;
}

} // namespace

InteractiveEntity* EntityFollowAgent::EntityOf(ReferenceAnchor* object)
{
    return dynamic_cast<InteractiveEntity*>(object);
}

EntityAI* EntityFollowAgent::AIOf(ReferenceAnchor* object)
{
    InteractiveEntity* entity = EntityOf(object);
    return entity ? entity->GetAI() : nullptr;
}

InteractiveEntity* EntityFollowAgent::Follower() const
{
    return m_agent ? EntityOf(m_agent->GetEntity()) : nullptr;
}

EntityAI* EntityFollowAgent::OwnAI() const
{
    InteractiveEntity* entity = Follower();
    return entity ? entity->GetAI() : nullptr;
}

std::uint32_t EntityFollowAgent::GetSelfId()
{
    const EntityAI* ai = OwnAI();
    return ai ? ai->GetSerial() : 0;
}

int EntityFollowAgent::GetClass()
{
    return GetClassOf(m_agent ? m_agent->GetEntity() : nullptr);
}

int EntityFollowAgent::GetMovement()
{
    InteractiveEntity* entity = Follower();
    return entity && entity->IsOfClass("Aircraft") ? MOVEMENT_AIR : MOVEMENT_GROUND;
}

float EntityFollowAgent::GetTopSpeed()
{
    const EntityAI* ai = OwnAI();
    const float speed = ai ? ai->GetAgentObject()->GetMaxSpeed() : 0.0f;
    return std::isfinite(speed) && speed > 0.0f ? speed : 0.0f;
}

qlr::Vector3 EntityFollowAgent::GetPosition()
{
    return GetPositionOf(m_agent ? m_agent->GetEntity() : nullptr);
}

bool EntityFollowAgent::CanMove()
{
    const EntityAI* ai = OwnAI();
    return ai && ai->IsEnabled() && ai->m_motionAllowed && ai->m_hasMovement;
}

bool EntityFollowAgent::HasMoveController()
{
    const EntityAI* ai = OwnAI();
    return ai && ai->m_hasMovement;
}

void EntityFollowAgent::StopMoveController()
{
    if (EntityAI* ai = OwnAI()) {
        ai->m_movement.enabled = false;
        ai->m_follow.enabled = false;
    }
}

void EntityFollowAgent::ResumeMoveController()
{
    if (m_agent)
        m_agent->EnableMovement();
}

void EntityFollowAgent::MoveTo(const qlr::Vector3& point)
{
    if (!m_agent)
        return;
    m_agent->SetDestination(point, AgentAction::NO_TOKEN);
    if (!m_holding)
        m_agent->EnableMovement();
    if (EntityAI* ai = OwnAI())
        ai->m_follow.SetPoint(point);
}

void EntityFollowAgent::SetSpeedFactor(float factor)
{
    if (m_agent && std::isfinite(factor))
        m_agent->SetSpeedFactor(factor);
}

void EntityFollowAgent::Run()
{
    if (EntityAI* ai = OwnAI())
        ai->m_follow.speedLimit = FollowTarget::kNoLimit;
}

void EntityFollowAgent::SetFollowPoint(const qlr::Vector3& point, float value)
{
    if (EntityAI* ai = OwnAI()) {
        ai->m_follow.SetPoint(point);
        ai->m_follow.keepDistance = value;
    }
}

bool EntityFollowAgent::IsCombatIdle()
{
    const EntityAI* ai = OwnAI();
    return ai && !ai->m_attack.target && !ai->m_attack.atPoint;
}

bool EntityFollowAgent::MayEngage()
{
    const EntityAI* ai = OwnAI();
    return ai && ai->m_attacking;
}

void EntityFollowAgent::TakeOverEngagement(ReferenceAnchor* leader)
{
    const EntityAI* theirs = AIOf(leader);
    if (!m_agent || !theirs)
        return;
    if (theirs->m_attack.atPoint)
        m_agent->SetAttackPoint(theirs->m_attack.point);
    else if (ReferenceAnchor* target = theirs->m_attack.target.Get())
        m_agent->SetAttackTarget(target, theirs->m_attack.part);
}

void EntityFollowAgent::AddLeaderTargets(ReferenceAnchor* leader, float range)
{
    const EntityAI* theirs = AIOf(leader);
    ReferenceAnchor* target = theirs ? theirs->m_attack.target.Get() : nullptr;
    if (!m_agent || !target)
        return;
    const qlr::Vector3 d = GetPositionOf(target) - GetPosition();
    if (d.LengthSquared() <= range * range)
        m_agent->SetAttackTarget(target, -1);
}

std::uint32_t EntityFollowAgent::GetObjectId(ReferenceAnchor* object)
{
    const EntityAI* ai = AIOf(object);
    return ai ? ai->GetSerial() : 0;
}

bool EntityFollowAgent::IsDead(ReferenceAnchor* object)
{
    const EntityAI* ai = AIOf(object);
    return !ai || ai->IsDead();
}

int EntityFollowAgent::GetClassOf(ReferenceAnchor* object)
{
    InteractiveEntity* entity = EntityOf(object);
    return entity ? entity->GetAITypeCode() : 0;
}

qlr::Vector3 EntityFollowAgent::GetPositionOf(ReferenceAnchor* object)
{
    const InteractiveEntity* entity = EntityOf(object);
    return entity ? entity->GetOrigin() : qlr::Vector3(0.0f, 0.0f, 0.0f);
}

qlr::Vector3 EntityFollowAgent::GetVelocityOf(ReferenceAnchor* object)
{
    InteractiveEntity* entity = EntityOf(object);
    return entity ? entity->GetVelocity() : qlr::Vector3(0.0f, 0.0f, 0.0f);
}

void EntityFollowAgent::GetAxesOf(ReferenceAnchor* object, qlr::Vector3& forward, qlr::Vector3& side,
                                  qlr::Vector3& up)
{
    const InteractiveEntity* entity = EntityOf(object);
    const qlr::Matrix43 matrix = entity ? entity->IGetMatrix() : qlr::Matrix43(true);
    forward = matrix.m[0];
    side = matrix.m[1];
    up = matrix.m[2];
}

qlr::Vector3 EntityFollowAgent::GetNavigationVectorOf(ReferenceAnchor* object)
{
    const EntityAI* ai = AIOf(object);
    if (!ai)
        return qlr::Vector3(0.0f, 0.0f, 0.0f);
    return ai->m_movement.enabled ? ai->m_movement.vector : qlr::Vector3(0.0f, 0.0f, 0.0f);
}

bool EntityFollowAgent::IsCombatBusy(ReferenceAnchor* object)
{
    const EntityAI* ai = AIOf(object);
    return ai && (ai->m_attack.target || ai->m_attack.atPoint);
}

bool EntityFollowAgent::FindUsablePoint(const qlr::Vector3& point, float radius, float, qlr::Vector3& found)
{
    const AIManager* ai = GetAIManager();
    if (!ai || !ai->HasNavigationGraph()) {
        // Without a navigation every point is usable.
        found = point;
        return true;
    }
    const qlr::Vector3 reached = ai->FindMoveRequestPoint(point, radius);
    if (IsNoPoint(reached))
        return false;
    found = reached;
    return true;
}

int EntityFollowAgent::RandomInt(int below)
{
    return below > 0 ? ::RandomInt(below) : 0;
}

float EntityFollowAgent::RandomUnit()
{
    return float(RandomValue()) / 32768.0f;
}

} // namespace game
