#include "AILib/WPMoveAction.h"

#include <algorithm>
#include <cstring>

#include "AILib/AIPlan.h"
#include "AILib/ActionRequests.h"
#include "AILib/NavPath.h"
#include "AILib/ObjectRef.h"
#include "AILib/PathSteering.h"
#include "AILib/Pathfinder.h"
#include "AILib/Pathfinding/MoveRequest.h"
#include "AILib/Pathfinding/NavGraph.h"
#include "AILib/Pathfinding/NavGraphRegistry.h"
#include "AILib/ScopedMutexLock.h"
#include "AILib/UnitAI/MotionController.h"
#include "core/qlr_callqueue.h"

namespace {

bool IsOrigin(const qlr::Vector3& p)
{
    return p.x == 0.0f && p.y == 0.0f && p.z == 0.0f;
}

// The unit's notice that its movement order is complete, waiting on the
// game's deferred calls under the unit's key (the unit withdraws it when it
// goes). It holds the AI object, and tells the unit only while the object
// still stands for it.
class MovementCompleteCall : public qlr::ActionBase {
public:
    MovementCompleteCall(Object* owner, tideai::AIUnitFace* unit) : m_owner(owner), m_unit(unit) {}

    void Call() override
    {
        if (m_owner && actionrequests::UnitOf(m_owner.Get()) == m_unit && m_unit)
            m_unit->OnMovementComplete();
    }

private:
    ObjectRef m_owner;
    tideai::AIUnitFace* m_unit;
};

// The path steering of the owner's motion controller; null without one.
const PathSteering* PathSteeringOf(const Object* owner)
{
    const ControlChannel* channel = owner ? owner->GetChannel(Object::kMotionChannel) : nullptr;
    const auto* controller = channel ? dynamic_cast<const MotionController*>(channel->GetProcessor()) : nullptr;
    if (!controller)
        return nullptr;
    const MotionPlanner& planner = controller->GetPlanner();
    for (std::size_t i = 0; i < planner.GetModifierCount(); ++i)
        if (const auto* steering = dynamic_cast<const PathSteering*>(planner.GetModifier(i)))
            return steering;
    return nullptr;
}

} // namespace

void WPMoveAction::OnAdded()
{
    Object* owner = actionrequests::OwnerOf(*this);
    tideai::AIManager* ai = tideai::AIManager::GetInstance();
    m_ticket = NewTicket();
    if (!owner)
        return;
    owner->AddMove(m_ticket);
    const NavigationInfo* info = owner->GetNavigationProfile();
    if (!info || info->movementKind != Pathfinder::kGroundClass || !ai)
        return;
    const auto* pathfinder = dynamic_cast<const Pathfinder*>(ai->GetPathfinder());
    const NavGraphRegistry* registry = pathfinder ? pathfinder->GetRegistry(Pathfinder::kGroundClass) : nullptr;
    const NavGraph* graph = registry ? registry->GetGraph(0, 0) : nullptr;
    if (!graph)
        return;
    const int node = graph->FindNode(m_destination, -1.0f, -1.0f, owner, false, true, MoveRequest());
    if (node < 0)
        return;
    qlr::Vector3 at;
    graph->GetNodePosition(at, node);
    m_destination.z = at.z;
}

bool WPMoveAction::IsDone()
{
    if (IsOrigin(m_destination))
        return true;
    Object* owner = actionrequests::OwnerOf(*this);
    if (!owner || !owner->IsMoveReached(m_ticket))
        return false;
    owner->RemoveMove(m_ticket);
    const auto* plan = dynamic_cast<const AIPlan*>(GetPlan());
    if (plan && plan->GetActionCount() == 1) {
        tideai::AIUnitFace* unit = actionrequests::UnitOf(owner);
        qlr::CallQueue* calls = unit ? unit->GetDeferredCalls() : nullptr;
        if (calls)
            calls->AddCall(new MovementCompleteCall(owner, unit), unit->GetDeferredKey(), false);
    }
    return true;
}

void WPMoveAction::Update(float)
{
    Object* owner = actionrequests::OwnerOf(*this);
    MoveTarget* request = actionrequests::MotionRequest(owner);
    if (!request)
        return;
    qlr::Vector3 from;
    owner->GetNavPoint(from);
    while (!m_waypoints.empty()) {
        const qlr::Vector3 d = m_waypoints.front() - from;
        if (d.x * d.x + d.y * d.y + d.z * d.z >= kPassedSquared)
            break;
        m_waypoints.erase(m_waypoints.begin());
    }
    request->SetPoint(m_destination);
    qlr::Array<qlr::Vector3> points;
    for (const qlr::Vector3& p : m_waypoints)
        points.Insert(p);
    request->AppendWaypoints(points);
    request->SetMoveId(m_ticket);
    request->MarkWritten(true);
}

AIGoal* WPMoveAction::Merge(AIGoal* next)
{
    auto* move = dynamic_cast<WPMoveAction*>(next);
    if (!move || std::strcmp(move->GetTypeName(), GetTypeName()) != 0)
        return nullptr;
    move->m_waypoints.insert(move->m_waypoints.begin(), m_destination);
    move->m_waypoints.insert(move->m_waypoints.begin(), m_waypoints.begin(), m_waypoints.end());
    return move;
}

bool WPMoveAction::GetWaypoints(std::vector<qlr::Vector3>& out)
{
    if (IsRunning()) {
        // The points of the path the unit follows after its current one.
        const PathSteering* steering = PathSteeringOf(actionrequests::OwnerOf(*this));
        const NavPath* path = steering ? steering->GetPath() : nullptr;
        if (path) {
            ScopedMutexLock lock(&path->GetLock());
            const int count = path->GetPointCount();
            for (int i = std::max(steering->GetCursor().index + 1, 0); i < count; ++i)
                out.push_back(path->GetPoint(i));
        }
        return true;
    }
    out.insert(out.end(), m_waypoints.begin(), m_waypoints.end());
    out.push_back(m_destination);
    return true;
}

qlr::Vector3 WPMoveAction::GetDestination()
{
    return m_waypoints.empty() ? m_destination : m_waypoints.front();
}

bool WPMoveAction::IsNearGoal()
{
    const qlr::Vector3 d = GetDestination() - actionrequests::PositionOf(actionrequests::OwnerOf(*this));
    return d.x * d.x + d.y * d.y + d.z * d.z < kNearSquared;
}

bool WPMoveAction::AdvanceWaypoint()
{
    if (m_waypoints.empty())
        return false;
    m_waypoints.erase(m_waypoints.begin());
    return true;
}

std::unique_ptr<UnitAction> WPMoveAction::Clone() const
{
    return std::make_unique<WPMoveAction>(m_destination);
}

void WPMoveAction::Write(qlr::SerializeOutputAdapter& out) const
{
    UnitAction::Write(out);
    out.WriteVector3(m_destination);
    out.WriteInt32(static_cast<int>(m_waypoints.size()));
    for (const qlr::Vector3& p : m_waypoints)
        out.WriteVector3(p);
    actionrequests::WriteTicket(actionrequests::OwnerOf(*this), m_ticket, out);
}

void WPMoveAction::Read(qlr::SerializeInputAdapter& in)
{
    UnitAction::Read(in);
    in.ReadVector3(m_destination);
    const int count = in.ReadInt32();
    m_waypoints.clear();
    // Each waypoint takes at least a tagged vector's bytes, so a count the
    // record cannot hold stops at the first read that fails.
    for (int i = 0; i < count && !in.HasReadError(); ++i) {
        qlr::Vector3 p(0.0f, 0.0f, 0.0f);
        in.ReadVector3(p);
        if (!in.HasReadError())
            m_waypoints.push_back(p);
    }
    m_ticket = actionrequests::ReadTicket(actionrequests::OwnerOf(*this), in);
}
