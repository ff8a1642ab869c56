#include "AILib/PointCover.h"

#include <cmath>

#include "AILib/CoverNodeProbe.h"
#include "AILib/Object.h"

PointCover::PointCover(CoverWorld& world, const qlr::Vector3& position) : Cover(world), m_position(position) {}

bool PointCover::Prepare(const AgentSizes& sizes)
{
    for (PointSlot& slot : m_slots)
        slot = PointSlot();
    int taken = 0;
    for (const auto& [type, box] : sizes) {
        if (taken == kSlots)
            break;
        if (box.max.x - box.min.x > kMaxPointFootprint || box.max.y - box.min.y > kMaxPointFootprint)
            continue;
        const CoverNodeProbe probe(GetWorld(), type);
        if (!probe.IsReady())
            continue;
        bool all = true;
        for (int k = 0; k < 6 && all; ++k) {
            const float a = static_cast<float>(k) * 3.14159265358979f / 3.0f;
            const qlr::Vector3 at = m_position + qlr::Vector3(std::cos(a), -std::sin(a), 0.0f) * kProbeDistance;
            all = probe.Find(at, -1.0f, -1.0f) >= 0;
        }
        if (all)
            m_slots[taken++].objectType = type;
    }
    return taken > 0;
}

int PointCover::FindSlot(const Object& agent, const qlr::Vector3& threat, qlr::Vector3& out, int)
{
    if (!IsEnabled())
        return -1;
    for (int i = 0; i < kSlots; ++i) {
        if (m_slots[i].objectType != agent.GetType())
            continue;
        if (m_slots[i].locker != 0 && m_slots[i].locker != agent.GetSerial())
            return -1;
        GetSlotPosition(out, i, threat);
        return i;
    }
    return -1;
}

void PointCover::GetSlotPosition(qlr::Vector3& out, int, const qlr::Vector3& threat) const
{
    qlr::Vector3 away(m_position.x - threat.x, m_position.y - threat.y, 0.0f);
    const float length = std::sqrt(away.x * away.x + away.y * away.y);
    if (length > 0.0f)
        away = away * (1.0f / length);
    else
        away = qlr::Vector3(0.0f, 0.0f, 0.0f);
    out = m_position + away * kBehind;
}

void PointCover::GetPosition(qlr::Vector3& out, const qlr::Vector3&) const { out = m_position; }
