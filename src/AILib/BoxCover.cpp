#include "AILib/BoxCover.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "AILib/CoverNodeProbe.h"
#include "AILib/CoverWorld.h"
#include "AILib/Object.h"
#include "physicsapi/qlr_physics.h"
#include "resources/qlr_vobject.h"
#include "world/qlr_entity.h"

namespace {

float DistanceSq2D(const qlr::Vector3& a, const qlr::Vector3& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// The sign of the 2D signed area of (a, b, c): true when not negative.
bool Orientation(const qlr::Vector3& a, const qlr::Vector3& b, const qlr::Vector3& c)
{
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x) >= 0.0f;
}

// The local component that points up for the up axis.
int UpComponent(int upAxis) { return upAxis == 1 ? 0 : upAxis == 2 ? 1 : 2; }

} // namespace

BoxCover::BoxCover(CoverWorld& world, int upAxis, qlr::Entity& entity)
    : Cover(world), m_upAxis(upAxis), m_entity(entity)
{
}

void BoxCover::SetUpEdge(int index, const qlr::Vector3& start, const qlr::Vector3& end)
{
    Edge& edge = m_edges[index];
    edge = Edge();
    edge.valid = true;
    edge.start = start;
    edge.end = end;
}

bool BoxCover::IsTallEnough(float height) const
{
    const qlr::AAB& box = m_entity.GetBBox();
    const qlr::Vector3 centre = box.GetCenter();
    float ground = 0.0f;
    if (!GetWorld().GetCoverGroundHeight(centre.x, centre.y, ground))
        return true;
    return box.max.z - std::max(ground, 0.0f) >= height;
}

bool BoxCover::Prepare(const AgentSizes& sizes)
{
    const qlr::VObject* model = m_entity.GetVObject();
    if (!model)
        return false;
    const qlr::AAB& box = model->GetBoundingBox();
    const qlr::Vector3& m = box.min;
    const qlr::Vector3& M = box.max;
    qlr::Vector3 corners[kEdges];
    if (m_upAxis == 1) {
        corners[0] = qlr::Vector3(0.0f, M.y, m.z);
        corners[1] = qlr::Vector3(0.0f, M.y, M.z);
        corners[2] = qlr::Vector3(0.0f, m.y, M.z);
        corners[3] = qlr::Vector3(0.0f, m.y, m.z);
    } else if (m_upAxis == 2) {
        corners[0] = qlr::Vector3(m.x, 0.0f, M.z);
        corners[1] = qlr::Vector3(M.x, 0.0f, M.z);
        corners[2] = qlr::Vector3(M.x, 0.0f, m.z);
        corners[3] = qlr::Vector3(m.x, 0.0f, m.z);
    } else {
        corners[0] = qlr::Vector3(M.x, m.y, 0.0f);
        corners[1] = qlr::Vector3(M.x, M.y, 0.0f);
        corners[2] = qlr::Vector3(m.x, M.y, 0.0f);
        corners[3] = qlr::Vector3(m.x, m.y, 0.0f);
    }
    const qlr::Matrix43& matrix = m_entity.IGetMatrix();
    qlr::Vector3 from = m;
    for (int k = 0; k < kEdges; ++k) {
        SetUpEdge(k, matrix.TransformPoint(from), matrix.TransformPoint(corners[k]));
        from = corners[k];
    }
    const float diagonal = (M - m).Length();
    bool generated = false;
    const int types = std::min(static_cast<int>(sizes.size()), kTypes);
    for (int t = 0; t < types; ++t) {
        const int type = sizes[static_cast<std::size_t>(t)].first;
        const qlr::Vector3 e = sizes[static_cast<std::size_t>(t)].second.max - sizes[static_cast<std::size_t>(t)].second.min;
        for (Edge& edge : m_edges)
            edge.objectType[t] = type;
        const float width = std::sqrt(e.x * e.x + e.y * e.y);
        if (!(diagonal >= 1.5f * e.Length()) || !IsTallEnough(e.z) || !(width > 0.0f))
            continue;
        const CoverNodeProbe probe(GetWorld(), type);
        if (!probe.IsReady())
            continue;
        for (Edge& edge : m_edges) {
            GenerateSlots(edge, t, width, probe);
            generated = generated || edge.slotCount[t] > 0;
        }
    }
    return generated;
}

void BoxCover::GenerateSlots(Edge& edge, int t, float width, const CoverNodeProbe& probe)
{
    edge.slotCount[t] = 0;
    const qlr::Vector3 span = edge.end - edge.start;
    const float length = span.Length();
    int n = static_cast<int>(std::floor(length / width));
    if (n < 1)
        return;
    float unit = width;
    if (n >= 2) {
        unit = 1.5f * width;
        n = static_cast<int>(std::floor(length / unit));
    }
    n = std::min(n, kSlotsPerType);
    const float step = length / static_cast<float>(n);
    const float lengthSq = length * length;
    const float unitSq = unit * unit;
    int count = 0;
    for (int j = 0; j < n; ++j) {
        const qlr::Vector3 at = edge.start + span * (step * (static_cast<float>(j) + 0.5f) / length);
        qlr::Vector3 node(0.0f, 0.0f, 0.0f);
        if (probe.Find(at, kNodeSearch, kNodeSecondRadius, &node) < 0)
            continue;
        const qlr::Vector3 candidate = node + qlr::Vector3(0.0f, 0.0f, kSlotRaise);
        if (!(DistanceSq2D(candidate, edge.start) < lengthSq) || !(DistanceSq2D(candidate, edge.end) < lengthSq))
            continue;
        if (count > 0 && DistanceSq2D(candidate, edge.slots[t * kSlotsPerType + count - 1].position) < unitSq)
            continue;
        edge.slots[t * kSlotsPerType + count] = BoxSlot{candidate, 0};
        ++count;
    }
    edge.slotCount[t] = count;
}

bool BoxCover::Shields(int slot, const Object& agent, const qlr::Vector3& threat) const
{
    const Edge& edge = m_edges[slot / kSlotsPerEdge];
    const BoxSlot& record = SlotAt(slot);
    if (record.locker != 0 && record.locker != agent.GetSerial())
        return false;
    if (Orientation(record.position, edge.start, threat) == Orientation(record.position, edge.end, threat))
        return false;
    qlr::PhysicsController* body = m_entity.GetPhysics();
    return body && body->Intersects(record.position, threat, static_cast<qlr::uint>(-1));
}

int BoxCover::FindSlot(const Object& agent, const qlr::Vector3& threat, qlr::Vector3& out, int hint)
{
    if (!IsEnabled() || !m_entity.GetPhysics() || !m_entity.GetVObject())
        return -1;
    if (hint >= 0) {
        if (!IsValidSlot(hint) || !Shields(hint, agent, threat))
            return -1;
        out = SlotAt(hint).position;
        return hint;
    }
    const int up = UpComponent(m_upAxis);
    qlr::Vector3 localThreat = m_entity.CoordToLocal(threat);
    localThreat[up] = 0.0f;
    std::vector<int> candidates;
    for (int k = 0; k < kEdges && candidates.empty(); ++k) {
        const Edge& edge = m_edges[k];
        int t = 0;
        while (t < kTypes && edge.objectType[t] != agent.GetType())
            ++t;
        if (t == kTypes || edge.slotCount[t] == 0)
            continue;
        const qlr::Vector3 s = m_entity.CoordToLocal(edge.start);
        const qlr::Vector3 e = m_entity.CoordToLocal(edge.end);
        const qlr::Vector3 d = (e - s).Normalized();
        qlr::Vector3 normal;
        if (m_upAxis == 1)
            normal = qlr::Vector3(0.0f, d.z, -d.y);
        else if (m_upAxis == 2)
            normal = qlr::Vector3(-d.z, 0.0f, d.x);
        else
            normal = qlr::Vector3(d.y, -d.x, 0.0f);
        const qlr::Vector3 toThreat = (localThreat - (s + e) * 0.5f).Normalized();
        if (qlr::Vector3::Dot(normal, toThreat) >= 0.0f)
            continue;
        for (int i = 0; i < edge.slotCount[t]; ++i)
            if (const int slot = SlotIndex(k, t, i); Shields(slot, agent, threat))
                candidates.push_back(slot);
    }
    if (candidates.empty())
        return -1;
    qlr::Vector3 from = threat;
    if (agent.GetEntity())
        agent.GetPositionLocked(from);
    int best = candidates.front();
    float bestSq = std::numeric_limits<float>::max();
    for (int slot : candidates)
        if (const float sq = DistanceSq2D(SlotAt(slot).position, from); sq < bestSq) {
            bestSq = sq;
            best = slot;
        }
    out = SlotAt(best).position;
    return best;
}

void BoxCover::GetSlotPosition(qlr::Vector3& out, int slot, const qlr::Vector3&) const
{
    out = SlotAt(slot).position;
}

void BoxCover::GetPosition(qlr::Vector3& out, const qlr::Vector3& reference) const
{
    const qlr::VObject* model = m_entity.GetVObject();
    if (!model) {
        out = m_entity.IGetTranslation();
        return;
    }
    const qlr::AAB& box = model->GetBoundingBox();
    qlr::Vector3 local = m_entity.CoordToLocal(reference);
    for (int i = 0; i < 3; ++i)
        local[i] = std::clamp(local[i], box.min[i], box.max[i]);
    out = m_entity.IGetMatrix().TransformPoint(local);
}
