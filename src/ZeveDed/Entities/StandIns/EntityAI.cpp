#include "ZeveDed/Entities/StandIns/EntityAI.h"

#include <algorithm>
#include <cstdio>

namespace game {

namespace {
std::vector<EntityAI*>& Index()
{
    static std::vector<EntityAI*> all;
    return all;
}
} // namespace

std::vector<std::string>& EntityAI::Log()
{
    static std::vector<std::string> log;
    return log;
}

const std::vector<EntityAI*>& EntityAI::All()
{
    return Index();
}

EntityAI::EntityAI(InteractiveEntity* entity, GameEntity* marker) : m_entity(entity), m_marker(marker)
{
    Log().push_back("create");
    Index().push_back(this);
}

EntityAI::~EntityAI()
{
    Log().push_back("destroy");
    auto& all = Index();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
    // Nothing keeps naming an object that is gone.
    for (EntityAI* other : all) {
        other->m_links.erase(std::remove(other->m_links.begin(), other->m_links.end(), this), other->m_links.end());
        for (auto& call : other->m_helpCalls)
            if (call.first == this)
                call.first = nullptr;
        for (auto& booked : other->m_booked)
            if (booked.second == this)
                booked.second = nullptr;
        for (Task& task : other->m_plan)
            if (task.targetAI == this)
                task.targetAI = nullptr;
    }
}

void EntityAI::Enable(bool on)
{
    m_enabled = on;
    Log().push_back(on ? "enable" : "disable");
}

void EntityAI::BookDamage(float amount, EntityAI* attacker)
{
    m_booked.push_back({amount, attacker});
    m_health = std::max(m_health - amount, 0.0f);
}

int EntityAI::FindZone(const qlr::Vector3& localPoint) const
{
    int best = -1;
    float bestDistance = 0.0f;
    for (std::size_t i = 0; i < m_zones.size(); ++i) {
        const HitZone& zone = m_zones[i];
        if (!zone.enabled)
            continue;
        const float distance = (zone.point - localPoint).Length();
        if (distance <= zone.reach && (best < 0 || distance < bestDistance)) {
            best = int(i);
            bestDistance = distance;
        }
    }
    return best >= 0 ? best : m_defaultZone;
}

void EntityAI::NotePart(const std::string& kind, unsigned size, const std::vector<float>& values)
{
    std::string line = kind + " " + std::to_string(size);
    for (float value : values) {
        char text[32];
        std::snprintf(text, sizeof text, " %g", double(value));
        line += text;
    }
    m_assembly.push_back(line);
}

} // namespace game
