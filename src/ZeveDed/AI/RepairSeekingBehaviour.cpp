#include "ZeveDed/AI/RepairSeekingBehaviour.h"

#include <cmath>
#include <memory>

#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/StandIns/EntityAI.h"
#include "ZeveDed/Shell/AIManager.h"
#include "core/qlr_logseam.h"

namespace game {

namespace {

// The follow component heads for the point along a fresh path.
void SendFollowTo(FollowTarget& follow, const qlr::Vector3& point)
{
    follow.SetPoint(point);
    follow.enabled = true;
    follow.ClearPath();
}

bool IsNoPoint(const qlr::Vector3& point)
{
    return std::fabs(point.x) < 0.001f && std::fabs(point.y) < 0.001f && std::fabs(point.z) < 0.001f;
}

} // namespace

RepairSeekingBehaviour::RepairSeekingBehaviour(EntityAI& ai)
    : m_throttle(std::make_unique<AreaQuery>(ai, QueryParameters()), kQueryPeriod)
{
}

void RepairSeekingBehaviour::Update(EntityAI& ai)
{
    if (!ai.m_request.present)
        return;
    const float h = ai.GetHealth();
    FollowTarget& follow = ai.m_follow;
    const bool hasFollow = ai.m_hasFollow;
    if (hasFollow && h < 0.5f) {
        const float limit = 1.0f + 9.0f * h;
        if (!(follow.speedLimit >= 0.0f && follow.speedLimit < limit))
            follow.speedLimit = limit;
    }
    if (!ai.IsRequestActive() && ai.m_request.target != 0)
        ai.ResetRequest();
    if (ai.AllowsMovement() && (ai.IsRequestActive() || (hasFollow && follow.enabled)) && m_throttle.Fire()) {
        EntityAI* target = EntityAI::FindBySerial(ai.m_queryResult);
        if (!target)
            target = AreaQuery::FindNearest(ai, QueryParameters());
        if (target)
            ai.TakeRequest(*target, ai.GetWorld());
        if (hasFollow) {
            if (!AreaQuery::IsAIDriven(ai)) {
                follow.enabled = false;
                follow.ClearPath();
            } else if (follow.HasTarget()) {
                const InteractiveEntity* entity = ai.GetEntity();
                follow.keepDistance = entity && entity->GetSupportUtility() >= 3.0f ? kCloseKeep : kFarKeep;
            }
        }
    }
    if (h >= 0.6f) {
        m_healer = 0;
        return;
    }
    const InteractiveEntity* self = ai.GetEntity();
    EntityAI* healer = nullptr;
    for (unsigned serial : ai.m_known) {
        EntityAI* other = EntityAI::FindBySerial(serial);
        if (other && other->IsAlive() && other->GetEntity() && other->GetEntity()->IsHealer()) {
            healer = other;
            break;
        }
    }
    if (healer && self) {
        const qlr::Vector3 at = healer->GetEntity()->GetOrigin();
        const float dx = at.x - self->GetOrigin().x;
        const float dy = at.y - self->GetOrigin().y;
        if (dx * dx + dy * dy > kHealerReach * kHealerReach && hasFollow && follow.enabled) {
            SendFollowTo(follow, at);
            if (m_healer != healer->GetSerial()) {
                m_healer = healer->GetSerial();
                qlr::LogSeamF(0, "AI: %s at health %.2f seeks repair at %s, %.0f units away", self->GetName(),
                              double(h), healer->GetEntity()->GetName(), double(std::sqrt(dx * dx + dy * dy)));
            }
        }
        return;
    }
    if (!healer && self && !ai.m_knownPlaces.empty() && hasFollow && follow.enabled && ai.m_navigationMode == 2) {
        const AIManager* manager = GetAIManager();
        if (!manager)
            return;
        const qlr::Vector3 point = manager->FindClosestReachable(self->GetOrigin(), kQueryRadius, -1.0f, 0, &ai);
        if (!IsNoPoint(point))
            SendFollowTo(follow, point);
    }
}

} // namespace game
