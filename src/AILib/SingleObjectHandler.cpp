#include "AILib/SingleObjectHandler.h"

#include <cmath>

#include "AILib/AICombatSolverFace.h"
#include "AILib/AIManager.h"
#include "AILib/AIPlan.h"
#include "AILib/Behavior.h"
#include "AILib/HandlerLoadResolver.h"
#include "AILib/Object.h"
#include "AILib/RegisteredBehavior.h"
#include "AILib/TargetSelectorBase.h"
#include "AILib/UnitAI/AIEventThrottle.h"
#include "AILib/UnitAI/AimTarget.h"
#include "AILib/UnitAI/ControlChannel.h"
#include "AILib/UnitAI/MemberFunctionCallback.h"
#include "AILib/UnitAI/MoveTarget.h"
#include "AILib/UnitAI/UnitAction.h"
#include "core/qlr_serialize.h"

namespace {

constexpr std::uint32_t kPlanTag = qlr::MakeTypeCode('L', 'P', 'I', 'A'); // "AIPL"

Behavior* ScriptBehaviorOf(const Object* object)
{
    auto* entry = object ? dynamic_cast<RegisteredBehavior*>(object->GetBehavior()) : nullptr;
    return entry ? entry->GetBehavior() : nullptr;
}

MoveTarget* MotionRequestOf(const Object* object)
{
    ControlChannel* channel = object->GetChannel(Object::kMotionChannel);
    return channel ? dynamic_cast<MoveTarget*>(channel->GetInput()) : nullptr;
}

} // namespace

SingleObjectHandler::SingleObjectHandler(Object* object, const char* className)
    : ObjectHandlerBase(className), m_object(object)
{
    Attach();
}

SingleObjectHandler::SingleObjectHandler(const char* className) : ObjectHandlerBase(className) {}

SingleObjectHandler::~SingleObjectHandler()
{
    RunDestroyCallbacks();
    if (ObjectHandlerBase* parent = GetParent())
        parent->OnMemberRemoved(this);
    LeaveParent();
    if (tideai::AIManager* manager = tideai::AIManager::GetInstance())
        manager->RemoveHandler(this);
    if (Object* object = m_object.Get(); object && object->GetHandler() == this)
        object->SetHandler(nullptr);
    m_retarget.reset();
    m_plan.reset();
    m_combatSolver.reset();
    m_object.Reset();
}

void SingleObjectHandler::Attach()
{
    Object* object = m_object.Get();
    if (!m_plan && object)
        m_plan = std::make_unique<AIPlan>(object);
    if (object) {
        m_retarget = std::make_unique<AIEventThrottle>(
            std::make_unique<MemberFunctionCallback<Object>>(object, &Object::RefreshTargetMemory), kRetargetPeriod);
        object->SetHandler(this);
    }
    if (tideai::AIManager* manager = tideai::AIManager::GetInstance())
        manager->AddHandler(this);
}

void SingleObjectHandler::SetCombatSolver(std::unique_ptr<tideai::AICombatSolverFace> solver)
{
    m_combatSolver = std::move(solver);
}

void SingleObjectHandler::Update(float timeSlice)
{
    Object* object = m_object.Get();
    if (!object || !m_plan || !object->IsActive() || (m_planOutside && !GetParent()))
        return;
    Retarget();
    if (Behavior* behavior = ScriptBehaviorOf(object))
        behavior->Prepare(object);
    UnitAction* action = m_plan->SelectCurrent();
    if (!action)
        return;
    action->Update(timeSlice);
}

void SingleObjectHandler::UpdateCombat()
{
    Object* object = m_object.Get();
    if (!object || !object->IsAlive() || !m_combatSolver)
        return;
    tideai::TargetingComponent& targeting = object->GetTargeting();
    if (targeting.HaveWeaponsChanged()) {
        targeting.ClearWeaponsChanged();
        m_combatSolver->OnUpdateEquipment();
        if (tideai::TargetSelectorBase* selector = targeting.GetTargetSelector())
            selector->OnUpdateEquipment();
    }
    MoveTarget* request = MotionRequestOf(object);
    int hitZone = -1;
    Object* target = object->GetAttackTarget(hitZone);
    if (!target) {
        m_combatSolver->ResetTarget();
        return;
    }
    float speed = 1.0f;
    qlr::Vector3 orientation(0.0f, 0.0f, 0.0f);
    qlr::Vector3 lookAt(0.0f, 0.0f, 0.0f);
    std::uint32_t behaviour = 0;
    if (request) {
        speed = request->GetSpeed();
        orientation = request->GetOrientation();
        lookAt = request->GetLookAtPoint();
        behaviour = request->GetBehaviour();
    }
    const qlr::Vector3 point = m_combatSolver->Solve(target, hitZone);
    if (!request)
        return;
    if (request->IsFresh()) {
        // An unset point (every component below 0.001) is no position: the
        // unit's own orders stand.
        if (std::fabs(point.x) >= 0.001f || std::fabs(point.y) >= 0.001f || std::fabs(point.z) >= 0.001f)
            request->SetPoint(point);
        return;
    }
    // An order given in this update stands: what the solver changed of it
    // goes back.
    request->SetSpeed(speed);
    request->SetOrientation(orientation);
    if (lookAt.x != 0.0f || lookAt.y != 0.0f || lookAt.z != 0.0f)
        request->SetLookAtPoint(lookAt);
    request->ClearBehaviour();
    request->AddBehaviour(behaviour);
}

void SingleObjectHandler::Retarget()
{
    if (m_retarget)
        m_retarget->Fire();
}

void SingleObjectHandler::PlanAction(UnitAction* action, bool append, bool replace)
{
    if (!action)
        return;
    // Without an object (or its plan) the order has nowhere to go: the
    // action it carried is destroyed rather than lost.
    if (!m_object || !m_plan) {
        delete action;
        return;
    }
    std::unique_ptr<UnitAction> owned(action);
    if (replace) {
        m_plan->Clear();
        m_plan->Append(std::move(owned));
    } else if (append) {
        m_plan->Append(std::move(owned));
    } else {
        m_plan->InsertFront(std::move(owned), false);
    }
}

void SingleObjectHandler::ClearAllActions()
{
    if (m_plan)
        m_plan->Clear();
}

bool SingleObjectHandler::HasActions() const
{
    return m_plan && m_plan->HasActions();
}

void SingleObjectHandler::SuspendCurrentAction()
{
    if (m_plan)
        m_plan->SuspendCurrent();
}

void SingleObjectHandler::GetPosition(qlr::Vector3& out) const
{
    out = qlr::Vector3(0.0f, 0.0f, 0.0f);
    if (const Object* object = m_object.Get())
        object->GetPositionLocked(out);
}

void SingleObjectHandler::CollectFoes(std::vector<Object*>& out) const
{
    if (const Object* object = m_object.Get())
        for (const Object::Sighting& foe : object->GetFoes())
            if (foe.object)
                out.push_back(foe.object.Get());
}

void SingleObjectHandler::CollectAllies(std::vector<Object*>& out) const
{
    if (const Object* object = m_object.Get())
        for (const Object::Sighting& ally : object->GetTargeting().GetFriends())
            if (ally.object)
                out.push_back(ally.object.Get());
}

void SingleObjectHandler::SetStance(int stance)
{
    if (Object* object = m_object.Get())
        object->SetStance(stance);
}

void SingleObjectHandler::SetBehavior(const char* name)
{
    if (Object* object = m_object.Get())
        object->SetBehavior(name ? tideai::AIManager::FindBehavior(name) : nullptr);
}

void SingleObjectHandler::ClearBehavior()
{
    if (Object* object = m_object.Get())
        object->SetBehavior(nullptr);
}

void SingleObjectHandler::SetCombatBehavior(int value)
{
    // The value goes into the aim request, which keeps it for the unit.
    const Object* object = m_object.Get();
    ControlChannel* channel = object ? object->GetChannel(Object::kAimChannel) : nullptr;
    if (auto* aim = channel ? dynamic_cast<AimTarget*>(channel->GetInput()) : nullptr)
        aim->SetCombatBehaviour(value);
}

bool SingleObjectHandler::IsAlive() const
{
    const Object* object = m_object.Get();
    return object && object->IsAlive();
}

void SingleObjectHandler::BuildObjectList(std::vector<Object*>& out) const
{
    if (Object* object = m_object.Get())
        out.push_back(object);
}

void SingleObjectHandler::PostLoad()
{
    if (m_plan)
        m_plan->PostLoad();
}

void SingleObjectHandler::Write(qlr::SerializeOutputAdapter& out)
{
    WriteBase(out);
    out.WriteReference(tideai::AIManager::kObjectTag, m_object.Get());
    out.WriteReference(kPlanTag, m_plan.get());
    if (m_plan) {
        out.BeginObject(kPlanTag, nullptr, m_plan.get());
        m_plan->Write(out);
        out.EndObject();
    }
}

bool SingleObjectHandler::Read(qlr::SerializeInputAdapter& in, HandlerLoadResolver& resolver)
{
    if (!ReadBase(in, resolver))
        return false;
    void* object = HandlerLoadResolver::ReadCreated(in, tideai::AIManager::kObjectTag);
    void* plan = HandlerLoadResolver::ReadCreated(in, kPlanTag);
    if (in.HasReadError())
        return false;
    m_object = ObjectRef(object ? resolver.ObjectFor(object) : nullptr);
    if (std::unique_ptr<AIPlan> claimed = resolver.ClaimPlan(plan))
        m_plan = std::move(claimed);
    Attach();
    return true;
}
