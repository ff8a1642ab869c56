#include "ZeveDed/Entities/StandIns/EntityAI.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "AILib/AIManager.h"
#include "AILib/AIWeapon.h"
#include "AILib/Pathfinder.h"
#include "AILib/Player.h"
#include "AILib/Pathfinding/NavGraph.h"
#include "AILib/Pathfinding/NavGraphRegistry.h"
#include "AILib/UnitAI/MotionController.h"
#include "AILib/UnitAI/AimOutput.h"
#include "AILib/UnitAI/AimTarget.h"
#include "AILib/UnitAI/ControlChannel.h"
#include "AILib/UnitAI/MotionOutput.h"
#include "AILib/UnitAI/MoveTarget.h"
#include "AILib/MovementState.h"
#include "AILib/SeekBehaviour.h"
#include "AILib/SteeringOutput.h"
#include "ZeveDed/Entities/Actions/ActionAgent.h"
#include "ZeveDed/Entities/Actions/AttackAction.h"
#include "ZeveDed/Entities/Actions/CarrierLandAction.h"
#include "ZeveDed/Entities/Actions/EntityActionAgent.h"
#include "ZeveDed/Entities/Actions/HelpAction.h"
#include "ZeveDed/Entities/Actions/TurnAction.h"
#include "ZeveDed/Entities/Actions/UndockAction.h"
#include "ZeveDed/Entities/Actions/AgentAction.h"
#include "ZeveDed/Entities/Interactive/AttachedParts.h"
#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/InteractiveSession.h"
#include "ZeveDed/Entities/Parts/ShapeObstacle.h"
#include "ZeveDed/Entities/StandIns/AIBehaviour.h"
#include "ZeveDed/Entities/StandIns/AIObjectClass.h"
#include "ZeveDed/Shell/AIManager.h"
#include "AILib/AIEventListener.h"
#include "AILib/Pathfinding/AITuningRecord.h"
#include "core/qlr_logseam.h"
#include "world/qlr_baseworld.h"

namespace game {

GameEntity* EntityAI::GetGameEntity() const
{
    return m_entity;
}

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

EntityAI::EntityAI(InteractiveEntity* entity, GameEntity* marker)
    : m_agentObject(new Object(qlr::Vector3(0.0f, 0.0f, 0.0f))), m_entity(entity), m_marker(marker)
{
    m_agentObject->SetHealth(m_health);
    m_agentObject->SetEntityInstance(entity);
    if (entity)
        m_agent = std::make_unique<EntityActionAgent>(entity, this);
    Log().push_back("create");
    Index().push_back(this);
}

EntityAI::~EntityAI()
{
    Log().push_back("destroy");
    // The world's AI lets the object go (it keeps it among its static
    // objects until it goes itself); the AI's events that still hold the
    // library's object find it without an entity or life.
    tideai::AIManager* manager = tideai::AIManager::GetInstance();
    if (manager && manager->IsListed(m_agentObject))
        manager->RemoveObject(m_agentObject);
    m_agentObject->Detach();
    // The unit is gone: its shapes stand in no one's way, whoever keeps the
    // object a while longer.
    m_agentObject->DeactivateObstacles();
    m_agentObject->ReleaseReference();
    // The weapon records still listed outlive it: they forget it.
    for (AIWeapon* weapon : m_weapons)
        weapon->OnOwnerGone();
    m_weapons.clear();
    // The actions let go of what they started while the agent is there.
    ClearAllActions();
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
        if (other->m_savedTarget == this)
            other->m_savedTarget = nullptr;
    }
}

void EntityAI::Enable(bool on)
{
    m_enabled = on;
    RefreshActivity();
    Log().push_back(on ? "enable" : "disable");
}

namespace {

// The navigation profile of the AI's template agent of that type, one
// record a type for the process (objects of a type share it).
const AITuningRecord* TemplateProfile(int agentType)
{
    static const AITuningRecord profiles[] = {AITuningRecord::ForTemplateAgent(2, 32000.0f),
                                              AITuningRecord::ForTemplateAgent(3, 32000.0f),
                                              AITuningRecord::ForTemplateAgent(5, 32000.0f)};
    // The flyers move in the air and keep every other default.
    static const AITuningRecord flying = [] {
        AITuningRecord profile;
        profile.movementKind = AITuningRecord::kAir;
        return profile;
    }();
    switch (agentType) {
    case 4:
        return &flying;
    case 2:
        return &profiles[0];
    case 3:
        return &profiles[1];
    case 5:
        return &profiles[2];
    default:
        return nullptr;
    }
}

} // namespace

bool EntityAI::HasMotionController() const
{
    const ControlChannel* motion = m_agentObject->GetChannel(ControlChannel::kMotion);
    return motion && dynamic_cast<const MotionController*>(motion->GetProcessor()) != nullptr;
}

const MotionState* EntityAI::GetMotionState() const
{
    if (!HasMotionController())
        return nullptr;
    const auto* answer =
        dynamic_cast<const MotionOutput*>(m_agentObject->GetChannel(ControlChannel::kMotion)->GetOutput());
    return answer ? &answer->GetState() : nullptr;
}

qlr::Vector3 EntityAI::GetMoveVector() const
{
    const MotionState* state = GetMotionState();
    return state ? state->velocity : m_movement.vector;
}

MoveTarget* EntityAI::GetMotionRequest() const
{
    const ControlChannel* motion = m_agentObject->GetChannel(ControlChannel::kMotion);
    return motion ? dynamic_cast<MoveTarget*>(motion->GetInput()) : nullptr;
}

bool EntityAI::CanPathBetween(const qlr::Vector3& from, const qlr::Vector3& to) const
{
    const tideai::AIManager* manager = tideai::AIManager::GetInstance();
    const auto* pathfinder = manager ? dynamic_cast<const Pathfinder*>(manager->GetPathfinder()) : nullptr;
    const AITuningRecord* profile = m_agentObject->GetNavigationProfile();
    const NavGraphRegistry* registry =
        pathfinder && profile ? pathfinder->GetRegistry(profile->movementKind) : nullptr;
    if (!registry)
        return false;
    const auto holds = [](const qlr::AAB& box, const qlr::Vector3& p) {
        return box.min.x <= p.x && p.x <= box.max.x && box.min.y <= p.y && p.y <= box.max.y;
    };
    for (int level = 0; level <= registry->GetMaxLevel(); ++level)
        for (int item = 0; item < registry->GetGraphCount(level); ++item)
            if (const NavGraph* graph = registry->GetGraph(item, level))
                if (holds(graph->GetBounds(), from) && holds(graph->GetBounds(), to))
                    return true;
    return false;
}

void EntityAI::RefreshActivity() const
{
    m_agentObject->SetFlag(Object::kActive, m_enabled && HasMotionController());
}

bool EntityAI::JoinWorldAI()
{
    tideai::AIManager* manager = tideai::AIManager::GetInstance();
    if (!m_entity || !manager)
        return false;
    if (manager->IsListed(m_agentObject))
        return true;
    if (!m_agentObject->GetChannel(ControlChannel::kMotion)) {
        auto* motion = new ControlChannel(ControlChannel::kMotion);
        motion->SetInput(std::make_unique<MoveTarget>());
        motion->SetOutput(std::make_unique<MotionOutput>());
        m_agentObject->AddChannel(motion);
    }
    if (!m_agentObject->GetChannel(ControlChannel::kAim)) {
        auto* aim = new ControlChannel(ControlChannel::kAim);
        aim->SetInput(std::make_unique<AimTarget>());
        aim->SetOutput(std::make_unique<AimOutput>());
        m_agentObject->AddChannel(aim);
    }
    // The unit's class plans its motion with its own controller, by the
    // navigation profile of its kind of agent.
    ControlChannel* motion = m_agentObject->GetChannel(ControlChannel::kMotion);
    // The profile comes first: the steering modifiers choose their measure
    // by it as they are made.
    if (motion && !motion->GetProcessor()) {
        const AITuningRecord* kept = m_agentObject->GetNavigationProfile();
        m_agentObject->SetNavigationProfile(TemplateProfile(m_entity->GetNavigationAgentType()));
        if (std::unique_ptr<MotionController> controller = m_entity->MakeMotionController(*m_agentObject))
            motion->SetProcessor(std::move(controller));
        else
            m_agentObject->SetNavigationProfile(kept);
    }
    // The unit class's entry with the collision monitor, once.
    if (!m_agentObject->GetCollisionRecord())
        if (std::unique_ptr<tideai::CollisionRecord> record = m_entity->MakeCollisionRecord())
            m_agentObject->SetCollisionRecord(std::move(record));
    RefreshActivity();
    RefreshSide();
    m_agentObject->Attach(m_typeCode, m_entity);
    // The unit's body stands in the others' way, unless the unit's own AI
    // set-up gave the object its obstacles.
    if (!m_agentObject->GetObstacleSet(m_agentObject->GetCurrentMode()))
        if (std::unique_ptr<ObstacleShape> body = ShapeObstacle::MakeEntityShape(*m_entity))
            m_agentObject->AddObstacle(body.release(), Object::kDynamicObstacleKind, m_agentObject->GetCurrentMode());
    return manager->IsListed(m_agentObject);
}

void EntityAI::RefreshSide()
{
    const EntityBasic* record = m_entity ? m_entity->GetOwner() : nullptr;
    const UnitOwner* side = record ? record->GetPlayer() : nullptr;
    // A unit without a record of a side serves the side its script object
    // names.
    if (!side && m_entity)
        if (InteractiveSession* session = InteractiveSession::Get())
            if (qlr::Instance* player = m_entity->GetPlayer())
                side = session->FindPlayerByObject(player);
    // The object keys its side's maps by the side and compares sides; it
    // changes neither.
    m_agentObject->SetPlayer(const_cast<Player*>(side ? side->GetAIPlayer() : nullptr));
}

float EntityAI::GetPauseEnd() const
{
    return m_agentObject->GetPauseEnd();
}

void EntityAI::SetPauseEnd(float end)
{
    if (!(end >= 0.0f)) {
        m_agentObject->Unpause();
        return;
    }
    const tideai::AIManager* manager = tideai::AIManager::GetInstance();
    m_agentObject->Pause(end - (manager ? manager->GetWorldTime() : 0.0f));
}

void EntityAI::BookDamage(float amount, EntityAI* attacker)
{
    m_booked.push_back({amount, attacker});
    SetHealth(std::max(m_health - amount, 0.0f));
}

namespace {

AIEventListener* Listener()
{
    const AIManager* ai = GetAIManager();
    return ai ? ai->GetEventListener() : nullptr;
}

bool NoPoint(const qlr::Vector3& point)
{
    return std::fabs(point.x) < 0.001f && std::fabs(point.y) < 0.001f && std::fabs(point.z) < 0.001f;
}

} // namespace

void EntityAI::ReportDamage(float hitPoints, EntityAI* attacker)
{
    AIEventListener* listener = Listener();
    if (!listener || !attacker || attacker == this)
        return;
    const qlr::BaseWorld* world = m_entity ? m_entity->GetWorld() : nullptr;
    m_agentObject->ReportDamage(attacker->GetAgentObject(), hitPoints, world ? world->GetTime() : 0.0, *listener);
}

void EntityAI::RequestMove(const qlr::Vector3& target)
{
    const AIManager* ai = GetAIManager();
    AIEventListener* listener = Listener();
    if (!ai || !listener || !m_entity || !ai->HasNavigationGraph())
        return;
    const AITuningRecord* profile = m_agentObject->GetNavigationProfile();
    const float radius = profile ? profile->searchRadius : AITuningRecord().searchRadius;
    if (NoPoint(ai->FindMoveRequestPoint(target, radius)))
        listener->NotifyPathNotFound(m_agentObject);
    else if (NoPoint(ai->FindMoveRequestPoint(m_entity->GetOrigin(), radius * 0.5f)))
        listener->NotifyStartUnreachable(m_agentObject);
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

void EntityAI::Withdraw(Task& task)
{
    if (task.action && task.action->IsRunning())
        task.action->Stop();
    if (task.action)
        task.action->SetAgent(nullptr);
}

int EntityAI::NewTicket()
{
    tideai::AIManager* manager = tideai::AIManager::GetInstance();
    return manager ? manager->NewTicket() : -1;
}

void EntityAI::ClearAllActions()
{
    std::vector<Task> plan;
    plan.swap(m_plan);
    for (Task& task : plan)
        Withdraw(task);
    // No move order stands any more.
    m_request.toPoint = false;
    DropMove();
}

void EntityAI::StopCurrentAction()
{
    if (m_plan.empty())
        return;
    Task task = m_plan.front();
    m_plan.erase(m_plan.begin());
    if (task.moveTicket >= 0 && task.moveTicket == m_moveTicket)
        DropMove();
    Withdraw(task);
}

void EntityAI::PlanAction(const Task& task, bool first, bool second)
{
    if (task.kind == 1)
        RequestMove(task.point);
    Task planned = task;
    planned.first = first;
    planned.second = second;
    if (planned.action) {
        planned.action->SetAgent(m_agent.get());
        planned.action->TakeInto(this);
    } else if (planned.kind == 1) {
        // A move the handler carries out itself runs the follow component
        // towards its point.
        m_follow.SetPoint(planned.point);
        m_follow.enabled = true;
        m_follow.ClearPath();
        m_request.toPoint = true;
        m_request.point = planned.point;
        planned.moveTicket = BeginMove();
    }
    m_plan.push_back(std::move(planned));
}

std::shared_ptr<AgentAction> EntityAI::MakeOrderAction(const Task& task)
{
    auto* target = dynamic_cast<InteractiveEntity*>(task.target);
    switch (task.kind) {
    case 2:
        return std::make_shared<AttackAction>(target, task.index1);
    case KindHelp:
        return std::make_shared<HelpAction>(target);
    case 3:
        return std::make_shared<CarrierLandAction>();
    case KindTurn:
        return std::make_shared<TurnAction>(task.point);
    case KindUndock:
        return std::make_shared<UndockAction>();
    default:
        return nullptr;
    }
}

void EntityAI::PlanUnitAction(std::shared_ptr<AgentAction> action, int kind, bool first, bool second)
{
    if (!action)
        return;
    Task task;
    task.kind = kind;
    task.action = std::move(action);
    PlanAction(task, first, second);
}

void EntityAI::PlanUnitActionFirst(std::shared_ptr<AgentAction> action)
{
    if (!action)
        return;
    if (!m_plan.empty() && m_plan.front().action && m_plan.front().action->IsRunning())
        m_plan.front().action->Stop();
    action->SetAgent(m_agent.get());
    action->TakeInto(this);
    Task task;
    task.kind = KindAction;
    task.action = std::move(action);
    m_plan.insert(m_plan.begin(), std::move(task));
}

void EntityAI::RestoreUnitAction(std::shared_ptr<AgentAction> action, int kind, bool first, bool second)
{
    if (!action)
        return;
    action->SetAgent(m_agent.get());
    action->SetPlan(this);
    Task task;
    task.kind = kind;
    task.first = first;
    task.second = second;
    task.action = std::move(action);
    m_plan.push_back(std::move(task));
}

void EntityAI::SetAgent(std::unique_ptr<ActionAgent> agent)
{
    m_agent = std::move(agent);
    for (Task& task : m_plan)
        if (task.action)
            task.action->SetAgent(m_agent.get());
}

void EntityAI::MarkTokenDone(std::uint32_t token)
{
    auto found = m_tokens.find(token);
    if (found != m_tokens.end())
        found->second |= TokenDone;
}

bool EntityAI::IsTokenDone(std::uint32_t token) const
{
    auto found = m_tokens.find(token);
    return found != m_tokens.end() && (found->second & TokenDone) != 0;
}

namespace {

// The movement update of a unit's AI object, once a frame: while its follow
// component runs towards a point, the seek behaviour heads the AI object's
// movement state there at the unit's speed setting, and the unit drives by
// the state's velocity, read back as its movement vector (and, unless an
// action asked for a facing, as the way it faces). Within the keep distance
// of the point (at least the arrival distance), or once the follow
// component stops, the vector is zero. An AI object never steered this way
// keeps the vector it has.
void SteerToFollowTarget(EntityAI& ai)
{
    Object* object = ai.GetAgentObject();
    GameEntity* entity = ai.GetGameEntity();
    if (!object || !entity)
        return;
    EntityAI::Movement& movement = ai.m_movement;
    const FollowTarget& follow = ai.m_follow;
    const qlr::Vector3 origin = entity->GetOrigin();
    const qlr::Vector3 point(follow.target.x, follow.target.y, origin.z);
    const float stop = std::max(follow.keepDistance, EntityAI::ArrivalDistance);
    const bool steering = ai.m_hasFollow && follow.enabled && follow.HasTarget() && movement.speedSetting > 0.0f &&
                          (point - origin).Length() > stop;
    MovementState* state = object->GetMovementState();
    if (!steering) {
        if (state) {
            state->velocity = qlr::Vector3(0.0f, 0.0f, 0.0f);
            movement.vector = state->velocity;
        }
        return;
    }
    if (!state) {
        object->SetMovementState(std::make_unique<MovementState>());
        state = object->GetMovementState();
    }
    state->maxSpeed = movement.speedSetting;
    state->maxTurnRate = movement.turnRate;
    object->SetSteeringOriginLocked(origin);
    // The behaviour turns by the time slice of the entity's world, which
    // the object knows only while it steers.
    const qlr::BaseWorld* world = entity->GetWorld();
    const qlr::BaseWorld* known = object->GetWorld();
    object->SetWorld(world);
    const float slice = world ? static_cast<float>(world->GetTimeSlice()) : 0.0f;
    SeekBehaviour seek;
    seek.SetReferencePoint(point);
    SteeringOutput output;
    state->BeginFrame();
    seek.Compute(output, *object);
    state->Apply(output, slice);
    state->EndFrame();
    object->SetWorld(known);
    movement.vector = state->velocity;
    const float speed = movement.vector.Length();
    if (!movement.facingSet && speed > 0.0f)
        movement.facing = movement.vector * (1.0f / speed);
}

} // namespace

void EntityAI::RunPlans()
{
    // A copy: an action may end an AI object (a unit taken in).
    const std::vector<EntityAI*> all = Index();
    const auto alive = [](EntityAI* ai) {
        const auto& now = Index();
        return std::find(now.begin(), now.end(), ai) != now.end();
    };
    for (EntityAI* ai : all) {
        if (!alive(ai) || !ai->IsEnabled())
            continue;
        // The single-object handler's steps: the plan, then the target.
        ai->m_handler.Update(0.0f);
        if (alive(ai))
            ai->m_handler.AfterUpdate();
        if (alive(ai))
            ai->RunBehaviours();
        if (!alive(ai))
            continue;
        if (ai->HasMotionController())
            ai->RequestFollowMotion();
        else
            SteerToFollowTarget(*ai);
    }
}

int EntityAI::BeginMove()
{
    DropMove();
    tideai::AIManager* manager = tideai::AIManager::GetInstance();
    if (!manager || !HasMotionController())
        return -1;
    m_moveTicket = manager->NewTicket();
    m_agentObject->AddMove(m_moveTicket);
    return m_moveTicket;
}

void EntityAI::DropMove()
{
    if (m_moveTicket >= 0)
        m_agentObject->RemoveMove(m_moveTicket);
    m_moveTicket = -1;
}

void EntityAI::FinishMove()
{
    const int ticket = m_moveTicket;
    DropMove();
    m_follow.enabled = false;
    m_request.toPoint = false;
    const auto task =
        std::find_if(m_plan.begin(), m_plan.end(), [&](const Task& t) { return t.moveTicket == ticket; });
    qlr::Vector3 point = m_follow.target;
    if (task != m_plan.end()) {
        point = task->point;
        m_plan.erase(task);
    }
    const qlr::Vector3 at = m_entity->GetOrigin();
    const EntityBasic* record = m_entity->GetOwner();
    const UnitOwner* side = record ? record->GetPlayer() : nullptr;
    qlr::LogSeamF(0, "AI: %s of side %u arrived at %.0f %.0f, %.0f units from its order's point %.0f %.0f",
                  m_entity->GetName() ? m_entity->GetName() : "(unnamed)", side ? side->GetOwnerId() : 0u,
                  static_cast<double>(at.x), static_cast<double>(at.y),
                  static_cast<double>(std::hypot(at.x - point.x, at.y - point.y)), static_cast<double>(point.x),
                  static_cast<double>(point.y));
}

void EntityAI::RequestFollowMotion()
{
    if (!m_entity)
        return;
    if (m_moveTicket >= 0 && m_agentObject->IsMoveReached(m_moveTicket))
        FinishMove();
    Movement& movement = m_movement;
    m_agentObject->SetMaxSpeed(movement.speedSetting);
    m_agentObject->SetTurnRate(movement.turnRate);
    const qlr::Vector3 origin = m_entity->GetOrigin();
    const qlr::Vector3 point = m_follow.target;
    const bool ordered = m_moveTicket >= 0;
    const float stop = std::max(m_follow.keepDistance, ArrivalDistance);
    const bool steering = m_hasFollow && m_follow.enabled && m_follow.HasTarget() && movement.speedSetting > 0.0f &&
                          (ordered || std::hypot(point.x - origin.x, point.y - origin.y) > stop);
    MoveTarget* request = GetMotionRequest();
    if (steering && request) {
        request->SetPoint(point);
        request->SetMoveId(m_moveTicket);
        request->SetSpeed(1.0f);
        request->SetUsePath(CanPathBetween(origin, point));
    }
    // What the unit reads back: the velocity planned, and the way it faces
    // unless an action asked for one.
    movement.vector = steering ? GetMoveVector() : qlr::Vector3(0.0f, 0.0f, 0.0f);
    const float speed = movement.vector.Length();
    if (!movement.facingSet && speed > 0.0f)
        movement.facing = movement.vector * (1.0f / speed);
}

EntityAI* EntityAI::FindBySerial(unsigned serial)
{
    if (serial == 0)
        return nullptr;
    for (EntityAI* ai : Index())
        if (ai->GetSerial() == serial)
            return ai;
    return nullptr;
}

const qlr::BaseWorld* EntityAI::GetWorld() const
{
    return m_entity ? m_entity->GetWorld() : nullptr;
}

void EntityAI::AttachBehaviour(std::unique_ptr<AIBehaviour> behaviour)
{
    if (behaviour)
        m_behaviours.push_back(std::move(behaviour));
}

void EntityAI::RunBehaviours()
{
    for (const std::unique_ptr<AIBehaviour>& behaviour : m_behaviours)
        behaviour->Update(*this);
}

void EntityAI::RefreshTarget()
{
    if (!m_attack.enabled || m_attack.atPoint)
        return;
    auto* target = dynamic_cast<InteractiveEntity*>(m_attack.target.Get());
    if (!target || !target->IsAlive() || (target->GetAI() && target->GetAI()->IsDead())) {
        m_target = TargetRecord();
        return;
    }
    m_target.entity = target;
    const AttachedParts* parts = target->GetParts();
    const std::vector<AttachedParts::Pair> none;
    const std::vector<AttachedParts::Pair>& pairs = parts ? parts->GetPairs() : none;
    int chosen = -1;
    if (m_attack.part >= 0 && std::size_t(m_attack.part) < pairs.size() && pairs[std::size_t(m_attack.part)].part) {
        chosen = m_attack.part;
    } else {
        const qlr::Vector3 from = m_entity ? m_entity->GetOrigin() : target->GetOrigin();
        float best = 0.0f;
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            if (!pairs[i].part)
                continue;
            const float d = qlr::Vector3::DistanceSq(pairs[i].part->GetOrigin(), from);
            if (chosen < 0 || d < best) {
                chosen = int(i);
                best = d;
            }
        }
    }
    m_target.part = chosen;
    m_target.position = chosen >= 0 ? pairs[std::size_t(chosen)].part->GetOrigin() : target->GetOrigin();
}

void EntityAI::RunPlan()
{
    if (m_movement.enabled && m_movement.hasDestination && m_entity &&
        (m_entity->GetOrigin() - m_movement.destination).Length() <= ArrivalDistance)
        MarkTokenDone(m_movement.token);
    if (m_planSuspended)
        return;
    auto current = std::find_if(m_plan.begin(), m_plan.end(), [](const Task& task) { return task.action != nullptr; });
    if (current == m_plan.end() || current != m_plan.begin())
        return;
    std::shared_ptr<AgentAction> action = current->action;
    if (!action->IsRunning() && !action->IsDone())
        action->Start();
    if (!action->IsDone())
        action->Update(0.0f);
    if (!action->IsDone())
        return;
    // The update may have changed the plan (an order cleared it).
    auto still = std::find_if(m_plan.begin(), m_plan.end(), [&](const Task& task) { return task.action == action; });
    if (still == m_plan.end())
        return;
    Task done = *still;
    m_plan.erase(still);
    done.finished = true;
    Withdraw(done);
}

} // namespace game

namespace game {

void EntityAI::AddWeapon(AIWeapon* weapon)
{
    if (weapon && std::find(m_weapons.begin(), m_weapons.end(), weapon) == m_weapons.end())
        m_weapons.push_back(weapon);
}

void EntityAI::RemoveWeapon(AIWeapon* weapon)
{
    m_weapons.erase(std::remove(m_weapons.begin(), m_weapons.end(), weapon), m_weapons.end());
}

qlr::Instance* EntityAI::GetScriptObject()
{
    return AIObjectClass::Hand(this);
}

} // namespace game
