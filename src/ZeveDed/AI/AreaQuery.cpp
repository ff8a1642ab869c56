#include "ZeveDed/AI/AreaQuery.h"

#include <algorithm>

#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/StandIns/EntityAI.h"

namespace game {

namespace {

float QueryDistanceSq(const qlr::Vector3& a, const qlr::Vector3& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}

bool PassesQueryFilter(const EntityAI& ai, const EntityAI& other, int filter)
{
    const qlr::Instance* mine = ai.GetPlayer();
    const qlr::Instance* theirs = other.GetPlayer();
    switch (filter) {
    case AreaQuery::kEnemies:
        return mine && theirs && mine != theirs;
    case AreaQuery::kFriends:
        return mine && mine == theirs;
    default:
        return true;
    }
}

} // namespace

std::vector<EntityAI*> AreaQuery::Collect(const EntityAI& ai, const Parameters& parameters)
{
    std::vector<std::pair<float, EntityAI*>> found;
    const InteractiveEntity* self = ai.GetEntity();
    if (!self)
        return {};
    const qlr::Vector3 centre = self->GetOrigin();
    const float radiusSq = parameters.radius * parameters.radius;
    for (EntityAI* other : EntityAI::All()) {
        InteractiveEntity* entity = other->GetEntity();
        if (other == &ai || !entity || !other->IsAlive())
            continue;
        if (!PassesQueryFilter(ai, *other, parameters.filter))
            continue;
        if (parameters.type >= 0 && other->GetType() != parameters.type)
            continue;
        if (parameters.minimumSupport >= 0.0f && entity->GetSupportUtility() < parameters.minimumSupport)
            continue;
        const float d = QueryDistanceSq(entity->GetOrigin(), centre);
        if (parameters.radius > 0.0f && d > radiusSq)
            continue;
        found.emplace_back(d, other);
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<EntityAI*> out;
    out.reserve(found.size());
    for (const auto& entry : found)
        out.push_back(entry.second);
    return out;
}

bool AreaQuery::IsAIDriven(const EntityAI& ai)
{
    return ai.GetEntity() && ai.IsEnabled();
}

EntityAI* AreaQuery::FindNearest(const EntityAI& ai, const Parameters& parameters)
{
    const std::vector<EntityAI*> found = Collect(ai, parameters);
    return found.empty() ? nullptr : found.front();
}

void AreaQuery::Run()
{
    const std::vector<EntityAI*> found = Collect(m_owner, m_parameters);
    m_owner.m_known.clear();
    for (const EntityAI* other : found)
        m_owner.m_known.push_back(other->GetSerial());
    m_owner.m_queryResult = found.empty() ? 0 : found.front()->GetSerial();
}

} // namespace game
