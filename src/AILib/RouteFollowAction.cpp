#include "AILib/RouteFollowAction.h"

#include "AILib/ActionRequests.h"
#include "AILib/RouteInst.h"
#include "AILib/RouteNode.h"

namespace {

// The node whose next link leads nowhere or back to the first node.
RouteNode* LastNodeOf(const RouteInst& route)
{
    RouteNode* first = route.GetFirstNode();
    RouteNode* node = first;
    for (int steps = 0; node && steps < route.GetLength(); ++steps) {
        RouteNode* next = node->GetNextNode();
        if (!next || next == first)
            return node;
        node = next;
    }
    return node;
}

// The node before the last one; null on a route of one node.
RouteNode* NodeBeforeLast(const RouteInst& route)
{
    RouteNode* last = LastNodeOf(route);
    return last && last != route.GetFirstNode() ? last->GetPrevNode() : nullptr;
}

} // namespace

RouteFollowAction::RouteFollowAction(RouteInst* route, bool forward, bool extraFlag, RouteNode* startNode,
                                     RouteNode* endNode)
    : UnitAction(kKind), m_route(route), m_startNode(startNode), m_endNode(endNode), m_forwardAtStart(forward),
      m_extraFlag(extraFlag)
{
    m_cursor.forward = forward;
}

RouteFollowAction::~RouteFollowAction() = default;

bool RouteFollowAction::ComputeRepeats() const
{
    const RouteNode* first = m_route ? m_route->GetFirstNode() : nullptr;
    return m_route && ((first && first->GetPrevNode()) || m_route->IsPingPong());
}

void RouteFollowAction::OnAdded()
{
    Object* owner = actionrequests::OwnerOf(*this);
    if (!m_keepCursor) {
        m_cursor.forward = m_forwardAtStart;
        if (m_startNode)
            m_cursor.node = m_startNode;
        else if (!m_route)
            m_cursor.node = nullptr;
        else
            m_cursor.node = m_forwardAtStart ? m_route->GetFirstNode() : NodeBeforeLast(*m_route);
    }
    m_cursor.owner = owner;
    m_repeats = ComputeRepeats();
    m_ticket = NewTicket();
    if (owner)
        owner->AddMove(m_ticket);
    if (!m_cursor.node) {
        m_finished = true;
        m_repeats = false;
    }
}

bool RouteFollowAction::IsDone()
{
    Object* owner = actionrequests::OwnerOf(*this);
    if (!m_finished && (!owner || !owner->IsMoveReached(m_ticket)))
        return false;
    if (owner)
        owner->RemoveMove(m_ticket);
    if (!m_repeats || !m_route)
        return true;
    if (owner)
        owner->AddMove(m_ticket);
    m_cursor.node = m_cursor.forward ? m_route->GetFirstNode() : LastNodeOf(*m_route);
    m_rebuild = true;
    return false;
}

void RouteFollowAction::Update(float timeSlice)
{
    Object* owner = actionrequests::OwnerOf(*this);
    MoveTarget* request = actionrequests::MotionRequest(owner);
    if (!request)
        return;
    if (m_rebuild) {
        m_rebuild = false;
        m_points.clear();
        if (m_route)
            m_points.reserve(static_cast<size_t>(m_route->GetLength()));
        m_targetPoint = m_cursor.node ? m_cursor.node->GetPosition() : qlr::Vector3(0.0f, 0.0f, 0.0f);
        const RouteNode* first = m_route ? m_route->GetFirstNode() : nullptr;
        const RouteNode* node = m_cursor.node;
        // A ring leads back to its first node, where the walk stops; the
        // node count bounds it besides.
        const int limit = m_route ? m_route->GetLength() : 0;
        for (int steps = 0; node && steps < limit; ++steps) {
            const RouteNode* next = m_cursor.forward ? node->GetNextNode() : node->GetPrevNode();
            if (!next || next == m_endNode)
                break;
            m_points.push_back(m_targetPoint);
            m_targetPoint = next->GetPosition();
            if (next == first)
                break;
            node = next;
        }
    } else if (m_cursor.node && m_route) {
        // The node the unit heads for moves on as it reaches nodes; the
        // request's end stays the last point of the route.
        const RouteNode* before = m_cursor.node;
        qlr::Vector3 from;
        owner->GetNavPoint(from);
        qlr::Vector3 velocity;
        owner->GetVelocityLocked(velocity);
        qlr::Vector3 steerAt;
        m_route->Advance(from, owner->GetMotionDirection(), velocity * timeSlice, m_cursor, steerAt);
        if (m_cursor.node && m_cursor.node != before && !m_points.empty())
            m_points.erase(m_points.begin());
    }
    request->SetMoveId(m_ticket);
    request->SetPoint(m_targetPoint);
    qlr::Array<qlr::Vector3> points;
    for (const qlr::Vector3& p : m_points)
        points.Insert(p);
    request->AppendWaypoints(points);
    request->MarkWritten(true);
}

void RouteFollowAction::Start()
{
    UnitAction::Start();
    if (tideai::AIUnitFace* unit = actionrequests::UnitOf(actionrequests::OwnerOf(*this)))
        unit->AutoAdjustFlightLevel(false);
}

void RouteFollowAction::Stop()
{
    UnitAction::Stop();
    if (tideai::AIUnitFace* unit = actionrequests::UnitOf(actionrequests::OwnerOf(*this)))
        unit->AutoAdjustFlightLevel(true);
}

std::unique_ptr<RouteFollowAction> RouteFollowAction::MakeSibling() const
{
    return std::make_unique<RouteFollowAction>(m_route, m_forwardAtStart, m_extraFlag, m_startNode, m_endNode);
}

void RouteFollowAction::CopyProgressTo(RouteFollowAction& copy) const
{
    copy.m_finished = m_finished;
    copy.m_rebuild = m_rebuild;
    copy.m_points = m_points;
    copy.m_targetPoint = m_targetPoint;
    if (IsQueued()) {
        copy.m_cursor = m_cursor;
        copy.m_keepCursor = true;
    }
}

std::unique_ptr<UnitAction> RouteFollowAction::Clone() const
{
    std::unique_ptr<RouteFollowAction> copy = MakeSibling();
    CopyProgressTo(*copy);
    return copy;
}

void RouteFollowAction::Write(qlr::SerializeOutputAdapter& out) const
{
    UnitAction::Write(out);
    if (m_pendingLoad) {
        // Read but not resolved yet: the record as it was read.
        out.WriteString(m_pendingLoad->routeName.c_str());
        out.WriteInt32(m_pendingLoad->startIndex);
        out.WriteInt32(m_pendingLoad->endIndex);
        out.WriteInt32(m_pendingLoad->currentIndex);
    } else {
        out.WriteString(m_route ? m_route->GetNameText() : "");
        out.WriteInt32(m_route ? m_route->IndexOf(m_startNode) : -1);
        out.WriteInt32(m_route ? m_route->IndexOf(m_endNode) : -1);
        out.WriteInt32(m_route ? m_route->IndexOf(m_cursor.node) : -1);
    }
    out.WriteBool(m_cursor.forward);
    out.WriteVector3(m_targetPoint);
    out.WriteBool(m_forwardAtStart);
    out.WriteBool(m_extraFlag);
    out.WriteBool(m_finished);
    out.WriteBool(m_rebuild);
    out.WriteBool(m_keepCursor);
    actionrequests::WriteTicket(actionrequests::OwnerOf(*this), m_ticket, out);
}

void RouteFollowAction::Read(qlr::SerializeInputAdapter& in)
{
    UnitAction::Read(in);
    auto pending = std::make_unique<PendingLoad>();
    const char* name = in.ReadString();
    pending->routeName = name ? name : "";
    pending->startIndex = in.ReadInt32();
    pending->endIndex = in.ReadInt32();
    pending->currentIndex = in.ReadInt32();
    m_cursor.forward = in.ReadBool();
    in.ReadVector3(m_targetPoint);
    m_forwardAtStart = in.ReadBool();
    m_extraFlag = in.ReadBool();
    m_finished = in.ReadBool();
    m_rebuild = in.ReadBool();
    m_keepCursor = in.ReadBool();
    m_ticket = actionrequests::ReadTicket(actionrequests::OwnerOf(*this), in);
    m_route = nullptr;
    m_startNode = m_endNode = m_cursor.node = nullptr;
    m_points.clear();
    m_pendingLoad = std::move(pending);
}

void RouteFollowAction::PostLoad()
{
    if (!m_pendingLoad)
        return;
    const std::unique_ptr<PendingLoad> pending = std::move(m_pendingLoad);
    const tideai::AIManager* ai = tideai::AIManager::GetInstance();
    m_route = ai ? ai->FindRoute(pending->routeName.c_str()) : nullptr;
    m_cursor.owner = actionrequests::OwnerOf(*this);
    if (!m_route) {
        // The route went: the action ends at its next check, without moving.
        m_finished = true;
        m_repeats = false;
        m_rebuild = false;
        m_targetPoint = qlr::Vector3(0.0f, 0.0f, 0.0f);
        return;
    }
    m_startNode = m_route->GetNode(pending->startIndex);
    m_endNode = m_route->GetNode(pending->endIndex);
    m_cursor.node = m_route->GetNode(pending->currentIndex);
    m_repeats = ComputeRepeats();
}
