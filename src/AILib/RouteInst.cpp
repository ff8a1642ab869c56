#include "AILib/RouteInst.h"

#include <cmath>
#include <set>

#include "AILib/AIEventSink.h"
#include "AILib/AIManager.h"
#include "AILib/AIMapPoints.h"
#include "AILib/AIRoutePoint.h"
#include "AILib/Object.h"
#include "core/qlr_logseam.h"
#include "core/qlr_serialize.h"

RouteInst::RouteInst() = default;

RouteInst::RouteInst(qlr::ScriptModule* module, const char* name)
    : NamedAIScriptInstance(module, "RouteInst"), m_module(module), m_name(name ? name : "")
{
}

RouteInst::~RouteInst() = default;

std::unique_ptr<RouteInst> RouteInst::Build(qlr::ScriptModule* module, const AIRoutePoint& start,
                                            const AIMapPoints& points)
{
    if (!start.IsRouteStart())
        return nullptr;
    const char* startName = start.GetRoutePointName();
    auto route = std::make_unique<RouteInst>(module, startName);
    route->m_unitFilter = start.GetRouteUnitFilter();
    route->m_pingPong = start.IsRoutePingPong();
    route->m_capacity = start.GetRouteCapacity();

    std::set<std::string> visited;
    const AIRoutePoint* point = &start;
    while (point) {
        const char* name = point->GetRoutePointName();
        visited.insert(name ? name : "");
        route->AddNode(name, point->GetRoutePointPosition())->SetUtility(point->IsUtilityPoint());
        const char* next = point->GetNextPointName();
        if (!next || !*next)
            break;
        const AIRoutePoint* following = points.FindRoutePoint(next);
        if (!following)
            break;
        const char* followingName = following->GetRoutePointName();
        const std::string key = followingName ? followingName : "";
        if (key == route->m_name) {
            route->CloseRing();
            break;
        }
        if (visited.count(key)) {
            qlr::LogSeamF(2, "!!! Route %s: the point %s leads back to %s; the route ends there", route->m_name.c_str(),
                          name ? name : "", key.c_str());
            break;
        }
        point = following;
    }
    return route;
}

bool RouteInst::IsRing() const
{
    return !m_nodes.empty() && m_nodes.back()->GetNextNode() == m_nodes.front().get();
}

RouteNode* RouteInst::AddNode(const char* name, const qlr::Vector3& position)
{
    RouteNode* last = GetLastNode();
    // A ring opens again before it grows.
    if (last && last->m_next) {
        last->m_next = nullptr;
        m_nodes.front()->m_previous = nullptr;
    }
    m_nodes.push_back(std::make_unique<RouteNode>(m_module, this, name, position, last));
    return m_nodes.back().get();
}

void RouteInst::CloseRing()
{
    if (m_nodes.empty())
        return;
    m_nodes.back()->m_next = m_nodes.front().get();
    m_nodes.front()->m_previous = m_nodes.back().get();
}

RouteNode* RouteInst::GetNode(int index) const
{
    return index >= 0 && index < GetLength() ? m_nodes[static_cast<size_t>(index)].get() : nullptr;
}

int RouteInst::IndexOf(const RouteNode* node) const
{
    for (size_t i = 0; node && i < m_nodes.size(); ++i)
        if (m_nodes[i].get() == node)
            return static_cast<int>(i);
    return -1;
}

namespace {

// The dot product of the heading with the direction (x-y, normalised) from
// the point to the node; 0 when the point lies on the node.
float ApproachCosine(const qlr::Vector3& node, const qlr::Vector3& from, const qlr::Vector3& heading)
{
    const float dx = node.x - from.x;
    const float dy = node.y - from.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (length <= 0.0f)
        return 0.0f;
    return (dx * heading.x + dy * heading.y) / length;
}

void TellNodePassed(RouteNode* node, Object* owner)
{
    if (tideai::AIManager* ai = tideai::AIManager::GetInstance())
        ai->GetEventSink().OnRouteNodePassed(node, owner);
}

} // namespace

bool RouteInst::Advance(const qlr::Vector3& position, const qlr::Vector3& heading, const qlr::Vector3& displacement,
                        RouteCursor& cursor, qlr::Vector3& target) const
{
    const qlr::Vector3 none(0.0f, 0.0f, 0.0f);
    RouteNode* node = cursor.node;
    if (!node) {
        target = none;
        return false;
    }
    const qlr::Vector3 at = node->GetPosition();
    const float dx = at.x - position.x;
    const float dy = at.y - position.y;
    const float distance = std::sqrt(dx * dx + dy * dy);
    const NavigationInfo* info = cursor.owner ? cursor.owner->GetNavigationProfile() : nullptr;
    const float radius = info ? info->arrivalScale : 0.0f;
    bool reached = distance < 10.0f * radius;
    if (reached) {
        const float a = ApproachCosine(at, position, heading);
        const float b = ApproachCosine(at, position + displacement, heading);
        if (a * b > 0.0f && a > 0.87f) {
            const bool precise = cursor.owner && cursor.owner->IsPreciseArrival();
            reached = distance <= (precise ? radius * 0.5f : radius);
        }
    }
    if (reached) {
        RouteNode* next = cursor.forward ? node->GetNextNode() : node->GetPrevNode();
        if (next) {
            TellNodePassed(node, cursor.owner);
            cursor.node = next;
        } else if (!m_pingPong) {
            cursor.node = nullptr;
            target = none;
            return false;
        } else {
            TellNodePassed(node, cursor.owner);
            cursor.forward = !cursor.forward;
            RouteNode* back = cursor.forward ? node->GetNextNode() : node->GetPrevNode();
            if (!back) {
                target = none;
                return false;
            }
            cursor.node = back;
        }
    }
    target = cursor.node->GetPosition();
    return true;
}

void RouteInst::Serialize(qlr::SerializeOutputAdapter& out)
{
    out.WriteString(m_name.c_str());
    out.WriteBool(m_pingPong);
    out.WriteInt32(m_capacity);
    out.WriteInt32(m_unitFilter);
    out.WriteBool(IsRing());
    out.WriteInt32(GetLength());
    for (const auto& node : m_nodes) {
        out.WriteString(node->GetName().c_str());
        out.WriteVector3(node->GetPosition());
        out.WriteBool(node->IsUtility());
    }
}

void RouteInst::Serialize(qlr::SerializeInputAdapter& in)
{
    m_nodes.clear();
    const char* name = in.ReadString();
    m_name = name ? name : "";
    m_pingPong = in.ReadBool();
    m_capacity = in.ReadInt32();
    m_unitFilter = in.ReadInt32();
    const bool ring = in.ReadBool();
    const int count = in.ReadInt32();
    for (int i = 0; i < count && !in.HasReadError(); ++i) {
        const char* nodeName = in.ReadString();
        const std::string kept = nodeName ? nodeName : "";
        qlr::Vector3 position(0.0f, 0.0f, 0.0f);
        in.ReadVector3(position);
        const bool utility = in.ReadBool();
        if (in.HasReadError())
            break;
        AddNode(kept.c_str(), position)->SetUtility(utility);
    }
    if (ring && !in.HasReadError())
        CloseRing();
}
