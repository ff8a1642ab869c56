#include "AILib/SquadHandler.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "AILib/AIManager.h"
#include "AILib/AIPlan.h"
#include "AILib/FormationAssignment.h"
#include "AILib/FormationLibrary.h"
#include "AILib/FormationSlot.h"
#include "AILib/Object.h"
#include "AILib/SingleObjectHandler.h"
#include "AILib/UnitAI/AimTarget.h"
#include "AILib/UnitAI/ControlChannel.h"
#include "AILib/UnitAI/MoveTarget.h"
#include "AILib/UnitAI/UnitAction.h"
#include "core/qlr_serialize.h"
#include "math/qlr_matrix.h"

namespace {

MoveTarget* MotionRequest(const Object& object)
{
    ControlChannel* channel = object.GetChannel(Object::kMotionChannel);
    return channel ? dynamic_cast<MoveTarget*>(channel->GetInput()) : nullptr;
}

AimTarget* AimRequest(const Object& object)
{
    ControlChannel* channel = object.GetChannel(Object::kAimChannel);
    return channel ? dynamic_cast<AimTarget*>(channel->GetInput()) : nullptr;
}

float GapSquared(const qlr::Vector3& a, const qlr::Vector3& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}

float Dot(const qlr::Vector3& a, const qlr::Vector3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Object* SlotObject(const FormationSlot& slot)
{
    // Only the squad's objects are placed in its formation.
    return static_cast<Object*>(slot.GetUnit());
}

// The scratch list the handlers leave to a derived class.
constexpr int kBuildScratch = 3;

} // namespace

SquadHandler::SquadHandler(const char* className) : MultiObjectHandler(className) {}

SquadHandler::SquadHandler(FormationLibrary& library, const char* className)
    : MultiObjectHandler(className), m_formation(library)
{
}

SquadHandler::SquadHandler(ObjectHandlerBase* parent, const char* className) : MultiObjectHandler(parent, className)
{
}

SquadHandler* SquadHandler::NativeCreateEmptySquad()
{
    return tideai::AIManager::GetInstance() ? new SquadHandler() : nullptr;
}

SquadHandler::~SquadHandler()
{
    RunDestroyCallbacks();
    m_formation.Reset();
    ClearLeader();
}

// ---- the formation

ObjectHandlerBase* SquadHandler::FindMemberHandler(const Object* object) const
{
    if (!object || !object->GetHandler())
        return nullptr;
    const tideai::AIHandlerFace* face = object->GetHandler();
    // Compared by value only: a handler the object still names may have
    // gone; only the squad's own members are looked at.
    std::vector<const MultiObjectHandler*> groups{this};
    while (!groups.empty()) {
        const MultiObjectHandler* group = groups.back();
        groups.pop_back();
        if (!group->GetChildren())
            continue;
        for (ObjectHandlerBase* child : *group->GetChildren()) {
            if (static_cast<const tideai::AIHandlerFace*>(child) == face)
                return child;
            if (auto* inner = dynamic_cast<const MultiObjectHandler*>(child))
                groups.push_back(inner);
        }
    }
    return nullptr;
}

void SquadHandler::ClearLeader()
{
    m_leader.Reset();
    m_leaderHandler = nullptr;
}

void SquadHandler::TakeLeaderFromFormation()
{
    const FormationAssignment* assignment = m_formation.GetAssignment();
    const FormationSlot* slot = assignment ? assignment->GetLeaderSlot() : nullptr;
    Object* leader = slot ? SlotObject(*slot) : nullptr;
    m_leader = ObjectRef(leader);
    m_leaderHandler = FindMemberHandler(leader);
}

bool SquadHandler::Build(int formationId)
{
    m_formationId = formationId;
    std::vector<Object*>& objects = ScratchList(kBuildScratch);
    BuildObjectList(objects);
    const std::vector<FormationMember*> candidates(objects.begin(), objects.end());
    objects.clear();
    if (m_formation.Assign({}, candidates, formationId)) {
        TakeLeaderFromFormation();
        return true;
    }
    if (candidates.empty()) {
        // Nobody is left to place: the formation lets its objects go.
        m_formation.Reset();
        ClearLeader();
    } else if (m_leaderHandler && FindMemberHandler(m_leader.Get()) != m_leaderHandler) {
        // The leader stays only while its handler is one of the members.
        ClearLeader();
    }
    return false;
}

bool SquadHandler::DropDeadMembers()
{
    const FormationAssignment* assignment = m_formation.GetAssignment();
    if (!assignment)
        return false;
    std::vector<FormationMember*> remaining;
    bool dropped = false;
    for (const auto& slot : assignment->GetSlots()) {
        Object* object = SlotObject(*slot);
        if (!object)
            continue;
        // An object whose handler left the squad is as gone as a dead one.
        if (object->IsAlive() && FindMemberHandler(object))
            remaining.push_back(object);
        else
            dropped = true;
    }
    if (!dropped)
        return true;
    if (remaining.empty()) {
        m_formation.Reset();
        ClearLeader();
        return false;
    }
    if (!m_formation.Assign({}, remaining, m_formationId))
        return false;
    TakeLeaderFromFormation();
    return true;
}

qlr::Vector3 SquadHandler::SlotTarget(const FormationSlot& slot)
{
    qlr::Vector3 target(0.0f, 0.0f, 0.0f);
    const FormationSlot* reference = slot.GetLeader();
    const Object* frame = reference ? SlotObject(*reference) : nullptr;
    if (!frame) {
        if (const Object* own = SlotObject(slot))
            own->GetPositionLocked(target);
        return target;
    }
    qlr::Matrix33 axes;
    frame->TransformLocked(axes, target);
    const qlr::Vector3& offset = slot.GetOffset();
    return target + axes[0] * offset.x + axes[1] * offset.y + axes[2] * offset.z;
}

// ---- the frame

bool SquadHandler::AimsAtNothing(const Object& object)
{
    const AimTarget* aim = AimRequest(object);
    return aim && aim->IsEmpty();
}

void SquadHandler::Update(float timeSlice)
{
    if (!IsBuilt()) {
        MultiObjectHandler::Update(timeSlice);
        if ((m_flags & kDisbandedForCombat) && m_leader && AimsAtNothing(*m_leader.Get())) {
            Regroup();
            m_flags &= static_cast<std::uint8_t>(~kDisbandedForCombat);
        }
        return;
    }
    if (!m_leaderHandler)
        return;
    if (const auto* children = GetChildren()) {
        const std::vector<ObjectHandlerBase*> members(*children);
        for (ObjectHandlerBase* member : members)
            if (member != m_leaderHandler)
                member->Retarget();
    }
    m_leaderHandler->Update(timeSlice);
    Object* leader = m_leader.Get();
    if (!m_leaderHandler || !leader)
        return;
    if (!(m_flags & kDisbandedForCombat)) {
        const AimTarget* aim = AimRequest(*leader);
        if (aim && !aim->IsEmpty()) {
            TempDisband();
            m_flags &= static_cast<std::uint8_t>(~kDisbandedByScript);
            m_flags |= kDisbandedForCombat;
            return;
        }
    }
    qlr::Vector3 direction;
    leader->GetDirectionLocked(direction);
    KeepFormation(direction);
}

float SquadHandler::GetMaxSlotError() const
{
    const FormationAssignment* assignment = m_formation.GetAssignment();
    if (!assignment)
        return 0.0f;
    float maxGap = 0.0f;
    for (const auto& slot : assignment->GetSlots()) {
        const Object* object = SlotObject(*slot);
        if (!object || object == m_leader.Get())
            continue;
        qlr::Vector3 position;
        object->GetPositionLocked(position);
        maxGap = std::fmax(maxGap, GapSquared(position, SlotTarget(*slot)));
    }
    return std::sqrt(maxGap);
}

void SquadHandler::KeepFormation(const qlr::Vector3& leaderDirection)
{
    const FormationAssignment* assignment = m_formation.GetAssignment();
    if (!assignment)
        return;
    // The members that keep a slot: placed, and commanded by a member
    // handler other than the leader's.
    std::vector<std::pair<Object*, const FormationSlot*>> followers;
    float minFacing = 1.0f;
    float maxGap = 0.0f;
    for (const auto& slot : assignment->GetSlots()) {
        Object* object = SlotObject(*slot);
        ObjectHandlerBase* handler = FindMemberHandler(object);
        if (!handler || handler == m_leaderHandler)
            continue;
        followers.emplace_back(object, slot.get());
        qlr::Vector3 position, direction;
        object->GetPositionLocked(position);
        object->GetDirectionLocked(direction);
        minFacing = std::fmin(minFacing, Dot(leaderDirection, direction));
        maxGap = std::fmax(maxGap, GapSquared(position, SlotTarget(*slot)));
    }
    if (m_flags & kSpread) {
        if (maxGap < kSpreadStop && minFacing > kSpreadFacingStop)
            m_flags &= static_cast<std::uint8_t>(~kSpread);
    } else if (maxGap > kSpreadStart || minFacing < kSpreadFacingStart) {
        m_flags |= kSpread;
    }
    if (m_flags & kSpread)
        if (MoveTarget* request = MotionRequest(*m_leader.Get()))
            request->AddBehaviour(kWaitBehaviour);
    for (const auto& [object, slot] : followers)
        FollowFormation(*object, *slot, leaderDirection);
}

void SquadHandler::FollowFormation(Object& member, const FormationSlot& slot, const qlr::Vector3& leaderDirection)
{
    MoveTarget* request = MotionRequest(member);
    if (!request)
        return;
    const Object& leader = *m_leader.Get();
    const MoveTarget* leaderRequest = MotionRequest(leader);
    float leaderSpeed = 0.0f;
    if (leaderRequest) {
        qlr::Vector3 velocity;
        leader.GetVelocityLocked(velocity);
        leaderSpeed = velocity.Length();
        request->ClearBehaviour();
        request->AddBehaviour(leaderRequest->GetBehaviour());
    }
    const qlr::Vector3 target = SlotTarget(slot);
    qlr::Vector3 position, direction;
    member.GetPositionLocked(position);
    member.GetDirectionLocked(direction);
    const float gap = GapSquared(position, target);
    const qlr::Vector3 toTarget = target - position;
    const float distance = toTarget.Length();
    const float facing = distance > 0.0f ? Dot(direction, toTarget) / distance : 0.0f;

    const int index = slot.GetIndex();
    const std::uint32_t bit = index >= 0 && index < 32 ? (1u << index) : 0u;
    if (m_catchUpMask & bit) {
        if (gap < kCatchUpStop || (gap < kCatchUpStopBehind && facing < 0.0f))
            m_catchUpMask &= ~bit;
    } else if (gap > kCatchUpStart) {
        m_catchUpMask |= bit;
    }
    if (m_catchUpMask & bit) {
        // A member catching up waits for nobody.
        if (request->GetBehaviour() & kWaitBehaviour)
            request->ClearBehaviour();
        request->SetPoint(target);
    } else if (leaderSpeed > 0.0f) {
        request->SetPoint(target + leaderDirection * kLeadDistance);
        request->SetUsePath(false);
    } else {
        request->Reset();
    }

    AimTarget* aim = AimRequest(member);
    const AimTarget* leaderAim = AimRequest(leader);
    if (!aim || !leaderAim || !leaderAim->GetTargetObject())
        return;
    if (leaderAim->GetMode() == AimTarget::kModeObject)
        aim->SetObject(leaderAim->GetTargetObject());
    else if (leaderAim->GetMode() == AimTarget::kModeHitZone && leaderAim->GetHitZone() != AimTarget::kNoHitZone)
        aim->SetObjectHitZone(leaderAim->GetTargetObject(), leaderAim->GetHitZone());
}

// ---- orders and break-ups

void SquadHandler::PlanAction(UnitAction* action, bool append, bool replace)
{
    if (!IsBuilt()) {
        MultiObjectHandler::PlanAction(action, append, replace);
        return;
    }
    if (m_leaderHandler)
        m_leaderHandler->PlanAction(action, append, replace);
    else
        delete action; // an order nobody can carry out is not kept
}

void SquadHandler::TempDisband()
{
    if (!IsBuilt())
        return;
    m_flags &= static_cast<std::uint8_t>(~kBuilt);
    m_flags |= kDisbandedByScript;
    auto* leader = dynamic_cast<SingleObjectHandler*>(m_leaderHandler);
    AIPlan* plan = leader ? leader->GetPlan() : nullptr;
    UnitAction* action = plan ? plan->GetActiveAction(false, false) : nullptr;
    const FormationAssignment* assignment = m_formation.GetAssignment();
    if (!action || !assignment)
        return;
    for (const auto& slot : assignment->GetSlots()) {
        ObjectHandlerBase* handler = FindMemberHandler(SlotObject(*slot));
        if (handler && handler != m_leaderHandler)
            handler->PlanAction(action->Clone().release(), false, true);
    }
}

void SquadHandler::Disband()
{
    if (!IsBuilt())
        return;
    TempDisband();
    // Each move takes the member out of the squad, which builds itself
    // again from those left: the loop runs over a copy.
    ObjectHandlerBase* target = GetParent();
    if (const auto* children = GetChildren()) {
        const std::vector<ObjectHandlerBase*> members(*children);
        for (ObjectHandlerBase* member : members)
            if (!member->SetParent(target))
                member->SetParent(nullptr);
    }
    m_formation.Reset();
    ClearLeader();
}

void SquadHandler::RemoveChild(ObjectHandlerBase* handler)
{
    // A handler that is no member (one that went through OnMemberRemoved
    // already) changes nothing.
    const auto* children = GetChildren();
    if (!children || std::find(children->begin(), children->end(), handler) == children->end())
        return;
    auto* departed = handler == m_leaderHandler ? dynamic_cast<SingleObjectHandler*>(handler) : nullptr;
    MultiObjectHandler::RemoveChild(handler);
    Build(m_formationId);
    // A leader that leaves (its unit's teardown takes it out before the
    // squad hears of it) hands its orders on to the new one.
    CopyPlanToLeader(departed);
}

void SquadHandler::OnMemberRemoved(ObjectHandlerBase* member)
{
    const bool wasLeader = member && member == m_leaderHandler;
    if (wasLeader)
        m_leaderHandler = nullptr;
    // A member that goes is no child of the squad any longer.
    if (const auto* children = GetChildren())
        for (ObjectHandlerBase* child : *children)
            if (child == member) {
                MultiObjectHandler::RemoveChild(member);
                break;
            }
    DropDeadMembers();
    if (wasLeader)
        CopyPlanToLeader(dynamic_cast<SingleObjectHandler*>(member));
}

void SquadHandler::CopyPlanToLeader(const SingleObjectHandler* departed)
{
    if (!departed || !departed->GetPlan() || !m_leaderHandler || m_leaderHandler == departed)
        return;
    if (auto* leader = dynamic_cast<SingleObjectHandler*>(m_leaderHandler))
        if (AIPlan* plan = leader->GetPlan())
            plan->CopyFrom(*departed->GetPlan());
}

// ---- save

void SquadHandler::PostLoad()
{
    MultiObjectHandler::PostLoad();
    Build(m_formationId);
}

void SquadHandler::Write(qlr::SerializeOutputAdapter& out)
{
    MultiObjectHandler::Write(out);
    out.WriteBool((m_flags & kBuilt) != 0);
    out.WriteBool((m_flags & kDisbandedByScript) != 0);
    out.WriteBool((m_flags & kDisbandedForCombat) != 0);
    out.WriteBool((m_flags & kSpread) != 0);
    out.WriteUInt32(m_catchUpMask);
    out.WriteInt32(m_formationId);
}

bool SquadHandler::Read(qlr::SerializeInputAdapter& in, HandlerLoadResolver& resolver)
{
    if (!MultiObjectHandler::Read(in, resolver))
        return false;
    std::uint8_t flags = 0;
    for (std::uint8_t bit : {kBuilt, kDisbandedByScript, kDisbandedForCombat, kSpread})
        if (in.ReadBool())
            flags |= bit;
    const std::uint32_t mask = in.ReadUInt32();
    const int formationId = in.ReadInt32();
    if (in.HasReadError())
        return false;
    m_flags = flags;
    m_catchUpMask = mask;
    m_formationId = formationId;
    return true;
}
