#include "ZeveDed/AI/AreaBehaviour.h"

#include <memory>
#include <vector>

#include "AILib/AIManager.h"
#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/StandIns/EntityAI.h"

namespace game {

namespace {

AreaQuery::Parameters AreaEnemies(float minimumSupport)
{
    return {0.0f, AreaQuery::kEnemies, -1, minimumSupport};
}

} // namespace

AreaBehaviour::AreaBehaviour(EntityAI& ai)
{
    auto query = std::make_unique<AreaQuery>(ai, AreaEnemies(-1.0f));
    m_query = query.get();
    m_throttle = std::make_unique<AIEventThrottle>(std::move(query), kQueryPeriod);
}

AreaBehaviour::~AreaBehaviour() = default;

float AreaBehaviour::SumThreat(const EntityAI& ai, const qlr::Vector3& point)
{
    const tideai::AIManager* manager = tideai::AIManager::GetInstance();
    if (!manager)
        return 0.0f;
    std::vector<const ThreatMapSet*> list;
    manager->CollectThreatMaps(ai.GetAgentObject()->GetSideId(), list);
    float sum = 0.0f;
    for (const ThreatMapSet* map : list)
        if (map)
            sum += map->GetThreatAt(point);
    return sum;
}

void AreaBehaviour::Update(EntityAI& ai)
{
    const bool hasFollow = ai.m_hasFollow;
    const bool hasRequest = ai.m_request.present;
    if (!hasFollow && !hasRequest)
        return;
    FollowTarget& follow = ai.m_follow;
    if (hasRequest && !ai.IsRequestActive()) {
        m_positionTaken = false;
        if (ai.m_request.target != 0)
            ai.ResetRequest();
    }
    const bool driven = AreaQuery::IsAIDriven(ai);
    if (ai.AllowsMovement() && (ai.IsRequestActive() || (hasFollow && follow.enabled))) {
        if (driven)
            m_query->SetParameters(AreaEnemies(3.0f));
        if (m_throttle->Fire()) {
            EntityAI* target = EntityAI::FindBySerial(ai.m_queryResult);
            if (!target)
                target = AreaQuery::FindNearest(ai, AreaEnemies(driven ? 2.0f : -1.0f));
            if (target) {
                if (hasRequest)
                    ai.TakeRequest(*target, ai.GetWorld());
                const InteractiveEntity* self = ai.GetEntity();
                if (!m_positionTaken && self) {
                    m_takenPosition = self->GetOrigin();
                    m_positionTaken = true;
                }
                if (driven && hasFollow && follow.HasTarget() && self &&
                    SumThreat(ai, self->GetOrigin()) > kThreatLimit)
                    follow.keepDistance = kThreatKeep;
            } else {
                m_positionTaken = false;
            }
        }
    }
    if (!ai.IsRequestActive() && hasFollow) {
        follow.enabled = false;
        follow.path.clear();
        if (follow.waypoint >= 0)
            follow.waypoint = -1;
    }
}

} // namespace game
