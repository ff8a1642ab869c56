#include "ZeveDed/Entities/Actions/HigherActionMaker.h"
#include "ZeveDed/Entities/StandIns/EntityAI.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "AILib/AIAttribute.h"
#include "AILib/AIAttributeListener.h"
#include "AILib/AIManager.h"
#include "AILib/AIPlan.h"
#include "AILib/SingleObjectHandler.h"
#include "AILib/WPMoveAction.h"
#include "AILib/AIWeapon.h"
#include "AILib/SphereHitZone.h"
#include "AILib/TargetingComponent.h"
#include "AILib/Pathfinder.h"
#include "AILib/Player.h"
#include "AILib/Pathfinding/NavGraph.h"
#include "AILib/Pathfinding/NavGraphRegistry.h"
#include "AILib/UnitAI/MotionController.h"
#include "AILib/UnitAI/AimOutput.h"
#include "AILib/UnitAI/AimTarget.h"
#include "AILib/UnitAI/UnitController.h"
#include "AILib/UnitAI/ControlChannel.h"
#include "AILib/UnitAI/MotionOutput.h"
#include "AILib/UnitAI/MoveTarget.h"
#include "AILib/MovementState.h"
#include "AILib/SeekBehaviour.h"
#include "AILib/SteeringOutput.h"
#include "ZeveDed/Entities/Actions/ActionAgent.h"
#include "ZeveDed/Entities/Actions/AgentAction.h"
#include "ZeveDed/Entities/Actions/AttackAction.h"
#include "ZeveDed/Entities/Actions/CarrierLandAction.h"
#include "ZeveDed/Entities/Actions/EntityActionAgent.h"
#include "ZeveDed/Entities/Actions/HackBuildAction.h"
#include "ZeveDed/Entities/Actions/HelpAction.h"
#include "ZeveDed/Entities/Actions/ReplenishAction.h"
#include "ZeveDed/Entities/Actions/TurnAction.h"
#include "ZeveDed/Entities/Actions/UndockAction.h"
#include "ZeveDed/Entities/Interactive/AttachedParts.h"
#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/Interactive/UnitFirepower.h"
#include "ZeveDed/Entities/Interactive/UnitSensorTable.h"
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
    : m_agentObject(new Object()), m_sensors(std::make_unique<UnitSensorTable>()), m_entity(entity), m_marker(marker)
{
    m_agentObject->SetHealth(m_health);
    m_agentObject->SetSensors(m_sensors.get());
    m_agentObject->SetEntityInstance(entity);
    if (entity)
        m_agent = std::make_unique<EntityActionAgent>(entity, this);
    AdoptHandler(std::make_unique<SingleObjectHandler>(m_agentObject));
    Log().push_back("create");
    Index().push_back(this);
}

EntityAI::~EntityAI()
{
    Log().push_back("destroy");
    // The presence leaves the registry and the listeners while its object
    // is there.
    m_presence.reset();
    m_presenceListener.reset();
    // The actions let go of what they started while the agent is there;
    // the handler this object keeps goes with it (one a parent took stays
    // the parent's).
    SettleHandler();
    ClearAllActions();
    // A handler a parent keeps outlives this object: its default action
    // no longer acts through the agent that goes with it.
    std::unique_ptr<ActionAgent> agent = std::move(m_agent);
    GiveActionsAgent();
    m_ownedHandler.reset();
    // The world's AI lets the object go (it keeps it among its static
    // objects until it goes itself); the AI's events that still hold the
    // library's object find it without an entity or life.
    tideai::AIManager* manager = tideai::AIManager::GetInstance();
    if (manager && manager->IsListed(m_agentObject))
        manager->RemoveObject(m_agentObject);
    m_agentObject->Detach();
    // The sensors go with this object; one that keeps the library's object
    // longer finds it without them.
    m_agentObject->SetSensors(nullptr);
    // The unit is gone: its shapes stand in no one's way, whoever keeps the
    // object a while longer.
    m_agentObject->DeactivateObstacles();
    m_agentObject->ReleaseReference();
    // The weapon records still listed outlive it: they forget it.
    for (AIWeapon* weapon : m_weapons)
        weapon->OnOwnerGone();
    m_weapons.clear();
    auto& all = Index();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
    // Nothing keeps naming an object that is gone.
    for (EntityAI* other : all) {
        other->m_links.erase(std::remove(other->m_links.begin(), other->m_links.end(), this), other->m_links.end());
        for (auto& call : other->m_helpCalls)
            if (call.first == this)
                call.first = nullptr;
        if (other->m_savedTarget == static_cast<const void*>(this))
            other->m_savedTarget = nullptr;
    }
}

void EntityAI::AddPresence()
{
    if (m_presence)
        return;
    m_presence = std::make_unique<AIAttribute>(AIAttribute::kUnit, m_agentObject);
    m_presence->SetValue(m_noise);
    m_presence->Register();
    m_presenceListener = std::make_unique<AIAttributeListener>(kPresenceListenerRadius, m_agentObject);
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
    // The aim is solved by the AI's unit controller, with the reaction lag
    // of the unit's class.
    if (ControlChannel* aim = m_agentObject->GetChannel(ControlChannel::kAim); aim && !aim->GetProcessor())
        aim->SetProcessor(std::make_unique<UnitController>(*m_agentObject, m_entity->GetAimReactionTime()));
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
    if (!m_firepower)
        m_firepower = std::make_unique<UnitFirepower>(*m_entity);
    m_agentObject->SetPositionProvider(m_firepower.get());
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
    tideai::TargetingComponent& targeting = m_agentObject->GetTargeting();
    targeting.ApplyDamage(amount, attacker && attacker != this ? attacker->GetAgentObject() : nullptr);
    m_health = targeting.GetHealth();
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
    if (!attacker || attacker == this)
        return;
    const qlr::BaseWorld* world = m_entity ? m_entity->GetWorld() : nullptr;
    const double time = world ? world->GetTime() : 0.0;
    if (AIEventListener* listener = Listener()) {
        m_agentObject->ReportDamage(attacker->GetAgentObject(), hitPoints, time, *listener);
        return;
    }
    // Nobody to tell: the targeting still books the attacker.
    tideai::TargetingComponent& targeting = m_agentObject->GetTargeting();
    if (!targeting.RefreshAttacker(attacker->GetAgentObject(), static_cast<float>(time)))
        targeting.AppendAttacker(attacker->GetAgentObject(), static_cast<float>(time));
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
    // The zones stand in the object's frame: the point goes there too, so
    // a hit is measured against where the zones are now.
    const tideai::TargetingComponent& targeting = m_agentObject->GetTargeting();
    return targeting.FindHitZoneAt(m_agentObject->GetTransform().TransformPoint(localPoint));
}

void EntityAI::ClearZones()
{
    m_agentObject->GetTargeting().ClearHitZones();
    m_zoneBooked.clear();
}

int EntityAI::AddZone(const HitZone& setup)
{
    tideai::TargetingComponent& targeting = m_agentObject->GetTargeting();
    auto zone = std::make_unique<tideai::SphereHitZone>(setup.point, setup.reach, m_agentObject, setup.name.c_str());
    zone->SetActive(setup.enabled);
    zone->SetDamageFactor(setup.multiplier);
    targeting.AddHitZone(std::move(zone));
    m_zoneBooked.resize(std::size_t(targeting.GetHitZoneCount()), 0.0f);
    if (targeting.GetDefaultHitZone() < 0)
        targeting.SetDefaultHitZone(0);
    return targeting.GetHitZoneCount() - 1;
}

int EntityAI::GetZoneCount() const
{
    return m_agentObject->GetTargeting().GetHitZoneCount();
}

int EntityAI::GetDefaultZone() const
{
    return m_agentObject->GetTargeting().GetDefaultHitZone();
}

bool EntityAI::IsZoneActive(int zone) const
{
    const tideai::HitZone* found = m_agentObject->GetTargeting().GetHitZone(zone);
    return found && found->IsActive();
}

void EntityAI::SetZoneActive(int zone, bool on)
{
    if (tideai::HitZone* found = m_agentObject->GetTargeting().GetHitZone(zone))
        found->SetActive(on);
}

float EntityAI::GetZoneBooked(int zone) const
{
    if (zone < 0 || std::size_t(zone) >= m_zoneBooked.size())
        return 0.0f;
    return m_zoneBooked[std::size_t(zone)];
}

void EntityAI::BookZoneDamage(int zone, float damage)
{
    if (zone >= 0 && std::size_t(zone) < m_zoneBooked.size())
        m_zoneBooked[std::size_t(zone)] += damage;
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

SingleObjectHandler* EntityAI::GetObjectHandler() const
{
    return dynamic_cast<SingleObjectHandler*>(m_agentObject->GetHandler());
}

AIPlan* EntityAI::GetPlan() const
{
    const SingleObjectHandler* handler = GetObjectHandler();
    return handler ? handler->GetPlan() : nullptr;
}

const void* EntityAI::HandlerKey() const
{
    const SingleObjectHandler* handler = GetObjectHandler();
    return handler ? handler->GetSaveKey() : nullptr;
}

void EntityAI::ReleaseLostHandler()
{
    // A handler that is no longer the object's went with the parent that
    // took it (its going cleared the object's link); one with a parent is
    // the parent's.
    if (m_ownedHandler &&
        (m_agentObject->GetHandler() != m_ownedHandler.get() || m_ownedHandler->GetParent()))
        (void)m_ownedHandler.release();
}

void EntityAI::SettleHandler()
{
    ReleaseLostHandler();
    // A top-level handler is listed with the world's AI manager, which runs
    // its combat step (also one made before the manager was, and one a
    // parent let go of, which this object keeps again); its plan is this
    // object's to run.
    SingleObjectHandler* handler = GetObjectHandler();
    if (!handler || handler->GetParent())
        return;
    handler->SetPlanStepsOutside(true);
    if (tideai::AIManager* manager = tideai::AIManager::GetInstance())
        manager->AddHandler(handler);
    if (!m_ownedHandler)
        m_ownedHandler.reset(handler);
}

void EntityAI::AdoptHandler(std::unique_ptr<SingleObjectHandler> handler)
{
    if (!handler)
        return;
    SingleObjectHandler* taken = handler.get();
    ReleaseLostHandler();
    std::unique_ptr<SingleObjectHandler> previous = std::move(m_ownedHandler);
    if (taken->GetParent())
        (void)handler.release();
    else
        m_ownedHandler = std::move(handler);
    if (previous.get() == taken)
        (void)previous.release();
    // The previous handler lets go of the object as it goes.
    previous.reset();
    m_agentObject->SetHandler(taken);
    // A top-level one is listed with the world's AI manager, which runs its
    // combat step after the fight groups; its plan is run by the game's AI
    // tick (a parent steps one it took, plan and all).
    taken->SetPlanStepsOutside(true);
    if (tideai::AIManager* manager = tideai::AIManager::GetInstance())
        manager->AddHandler(taken);
    GiveActionsAgent();
}

void EntityAI::KeepOwnHandler()
{
    if (m_ownedHandler)
        m_agentObject->SetHandler(m_ownedHandler.get());
}

void EntityAI::JoinHandler(SingleObjectHandler* handler)
{
    if (!handler)
        return;
    ReleaseLostHandler();
    if (m_ownedHandler.get() != handler) {
        std::unique_ptr<SingleObjectHandler> previous = std::move(m_ownedHandler);
        previous.reset();
    }
    m_agentObject->SetHandler(handler);
    GiveActionsAgent();
}

void EntityAI::GiveActionsAgent()
{
    AIPlan* plan = GetPlan();
    if (!plan)
        return;
    if (AgentAction* fallback = AgentAction::Of(plan->GetDefaultAction()))
        fallback->SetAgent(m_agent.get());
    for (UnitAction* action : GetActions())
        if (AgentAction* agentAction = AgentAction::Of(action))
            agentAction->SetAgent(m_agent.get());
}

void EntityAI::PostLoadPlan()
{
    AIPlan* plan = GetPlan();
    if (!plan)
        return;
    GiveActionsAgent();
    plan->PostLoad();
    // The movement component's requests are not saved: the game action
    // running at the front asks for them again.
    if (AgentAction* running = AgentAction::Of(plan->GetCurrent()))
        if (running->IsRunning() && running->GetAgent())
            running->Start();
}

void EntityAI::PlanAction(std::unique_ptr<UnitAction> action, bool append, bool replace)
{
    SingleObjectHandler* handler = GetObjectHandler();
    if (!action || !handler)
        return;
    if (AgentAction* agentAction = AgentAction::Of(action.get()))
        agentAction->SetAgent(m_agent.get());
    const qlr::Vector3 destination = action->GetKind() == UnitAction::KIND_MOVEMENT ? action->GetDestination()
                                                                                     : qlr::Vector3(0.0f, 0.0f, 0.0f);
    if (dynamic_cast<WPMoveAction*>(action.get()))
        RequestMove(destination);
    handler->PlanAction(action.release(), append, replace);
}

void EntityAI::PlanAction(std::unique_ptr<UnitAction> action, int mode)
{
    PlanAction(std::move(action), ObjectHandlerBase::PlanModeAppend(mode), ObjectHandlerBase::PlanModeReplace(mode));
}

void EntityAI::ClearAllActions()
{
    if (SingleObjectHandler* handler = GetObjectHandler())
        handler->ClearAllActions();
    m_request.toPoint = false;
}

void EntityAI::StopCurrentAction()
{
    if (AIPlan* plan = GetPlan())
        plan->RemoveAction(plan->GetAction(0));
}

bool EntityAI::HasActions() const
{
    const SingleObjectHandler* handler = GetObjectHandler();
    return handler && handler->HasActions();
}

std::unique_ptr<UnitAction> EntityAI::MakeOrderAction(Order order, ReferenceAnchor* target, int part,
                                                     const qlr::Vector3& direction)
{
    switch (order) {
    case Order::Attack:
        return std::make_unique<AttackAction>(target, part);
    case Order::Help:
        return std::make_unique<HelpAction>(target);
    case Order::Assist:
        // The follow task of the controls keeps the unit with the one it
        // assists.
        if (const HigherActionMaker* maker = HigherActionMaker::Get())
            return maker->MakeFollow(target);
        return nullptr;
    case Order::CarrierLand:
        return std::make_unique<CarrierLandAction>();
    case Order::Turn:
        return std::make_unique<TurnAction>(direction);
    case Order::Undock:
        return std::make_unique<UndockAction>();
    case Order::HackBuild:
        return std::make_unique<HackBuildAction>(target);
    case Order::Replenish:
        return std::make_unique<ReplenishAction>(target);
    }
    return nullptr;
}

ReferenceAnchor* EntityAI::GetFrontAttackTarget() const
{
    const auto* attack = dynamic_cast<const AttackAction*>(GetFrontAction());
    return attack ? attack->GetTarget() : nullptr;
}

std::vector<UnitAction*> EntityAI::GetActions() const
{
    std::vector<UnitAction*> actions;
    if (const AIPlan* plan = GetPlan())
        for (int i = 0; i < static_cast<int>(plan->GetActionCount()); ++i)
            actions.push_back(plan->GetAction(i));
    return actions;
}

UnitAction* EntityAI::GetFrontAction() const
{
    const AIPlan* plan = GetPlan();
    return plan ? plan->GetAction(0) : nullptr;
}

int EntityAI::GetMoveTicket() const
{
    const auto* move = dynamic_cast<const WPMoveAction*>(GetFrontAction());
    return move && HasMotionController() ? move->GetTicket() : -1;
}

void EntityAI::SetAgent(std::unique_ptr<ActionAgent> agent)
{
    m_agent = std::move(agent);
    GiveActionsAgent();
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
        // The single-object handler's steps: the plan (a running move sends
        // the follow component), then the target.
        ai->RunPlan();
        if (!alive(ai))
            continue;
        // The sensors report to the object's targeting at the handler's
        // pace (its throttle's call runs at the end of the AI's update),
        // whether or not the object moves by a motion controller.
        if (SingleObjectHandler* handler = ai->GetObjectHandler(); handler && ai->m_agentObject->IsAlive())
            handler->Retarget();
        // The presence reaches as far as the unit is heard now.
        if (ai->m_presence)
            ai->m_presence->SetValue(ai->m_noise);
        ai->FollowRunningMove();
        ai->RefreshTarget();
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

void EntityAI::RunPlan()
{
    if (m_movement.enabled && m_movement.hasDestination && m_entity &&
        (m_entity->GetOrigin() - m_movement.destination).Length() <= ArrivalDistance)
        MarkTokenDone(m_movement.token);
    SettleHandler();
    // A handler under a parent is stepped by its parent.
    const SingleObjectHandler* handler = GetObjectHandler();
    AIPlan* plan = GetPlan();
    if (m_planSuspended || !plan || handler->GetParent())
        return;
    // A move the motion controller found reached leaves the plan in this
    // selection: its arrival is told first.
    if (auto* move = dynamic_cast<WPMoveAction*>(GetRunningMove()))
        if (HasMotionController() && m_agentObject->IsMoveReached(move->GetTicket()))
            NoteArrival(move->GetEndPoint());
    const qlr::BaseWorld* world = GetWorld();
    plan->Update(world ? static_cast<float>(world->GetTimeSlice()) : 0.0f);
}

UnitAction* EntityAI::GetRunningMove() const
{
    const AIPlan* plan = GetPlan();
    UnitAction* current = plan ? plan->GetCurrent() : nullptr;
    return current && current->GetKind() == UnitAction::KIND_MOVEMENT && current->IsRunning() &&
                   dynamic_cast<WPMoveAction*>(current)
               ? current
               : nullptr;
}

void EntityAI::NoteArrival(const qlr::Vector3& point)
{
    if (!m_entity)
        return;
    const qlr::Vector3 at = m_entity->GetOrigin();
    const EntityBasic* record = m_entity->GetOwner();
    const UnitOwner* side = record ? record->GetPlayer() : nullptr;
    qlr::LogSeamF(0, "AI: %s of side %u arrived at %.0f %.0f, %.0f units from its order's point %.0f %.0f",
                  m_entity->GetName() ? m_entity->GetName() : "(unnamed)", side ? side->GetOwnerId() : 0u,
                  static_cast<double>(at.x), static_cast<double>(at.y),
                  static_cast<double>(std::hypot(at.x - point.x, at.y - point.y)), static_cast<double>(point.x),
                  static_cast<double>(point.y));
}

void EntityAI::FollowRunningMove()
{
    UnitAction* move = GetRunningMove();
    if (!move) {
        // The follow component a move drove stops with it.
        if (m_followsMove) {
            m_follow.enabled = false;
            m_request.toPoint = false;
        }
        m_followsMove = false;
        return;
    }
    // A move that starts, or whose point changed, sends the follow
    // component there along a fresh path; what a behaviour made of it
    // since stands until then.
    const qlr::Vector3 point = move->GetDestination();
    if (!m_followsMove || !(m_followedPoint == point)) {
        m_follow.SetPoint(point);
        m_follow.enabled = true;
        m_follow.ClearPath();
        m_followedPoint = point;
    }
    m_request.toPoint = true;
    m_request.point = point;
    m_followsMove = true;
}

void EntityAI::RequestFollowMotion()
{
    if (!m_entity)
        return;
    Movement& movement = m_movement;
    m_agentObject->SetMaxSpeed(movement.speedSetting);
    m_agentObject->SetTurnRate(movement.turnRate);
    const qlr::Vector3 origin = m_entity->GetOrigin();
    const auto* move = dynamic_cast<const WPMoveAction*>(GetRunningMove());
    const qlr::Vector3 point = m_follow.target;
    const float stop = std::max(m_follow.keepDistance, ArrivalDistance);
    // While the follow component runs towards a point (the running move's,
    // or where a behaviour sent it) its point is the motion request's,
    // under the move's ticket.
    const bool steering = m_hasFollow && m_follow.enabled && m_follow.HasTarget() && movement.speedSetting > 0.0f &&
                          (move || std::hypot(point.x - origin.x, point.y - origin.y) > stop);
    MoveTarget* request = GetMotionRequest();
    if (steering && request) {
        request->SetPoint(point);
        request->SetMoveId(move ? move->GetTicket() : -1);
        request->SetSpeed(1.0f);
        request->SetUsePath(CanPathBetween(origin, point));
    }
    // What the unit reads back: the velocity planned, and the way it faces
    // unless an action asked for one. Without the follow component the
    // velocity is the one the controller planned for whoever else wrote
    // the request (a route followed, a squad's slot kept; none: it stands),
    // unless the request it took last was the follow's.
    const bool followWrote = m_followWroteRequest;
    m_followWroteRequest = steering && request;
    movement.vector = steering || !followWrote ? GetMoveVector() : qlr::Vector3(0.0f, 0.0f, 0.0f);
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
    // The next AI update aims at the target's AI object.
    const ControlChannel* aim = m_agentObject->GetChannel(ControlChannel::kAim);
    auto* request = aim ? dynamic_cast<AimTarget*>(aim->GetInput()) : nullptr;
    if (request && target->GetAI())
        request->SetObject(target->GetAI()->GetAgentObject());
}

qlr::Vector3 EntityAI::GetAimPoint() const
{
    const auto* target = dynamic_cast<const InteractiveEntity*>(m_target.entity);
    const ControlChannel* aim = m_agentObject->GetChannel(ControlChannel::kAim);
    const auto* answer = aim ? dynamic_cast<const AimOutput*>(aim->GetOutput()) : nullptr;
    const EntityAI* targetAI = target ? target->GetAI() : nullptr;
    if (!answer || !targetAI || answer->GetTargetObject() != targetAI->GetAgentObject())
        return m_target.position;
    const qlr::Vector3& point = answer->GetPoint();
    if (point.x == 0.0f && point.y == 0.0f && point.z == 0.0f)
        return m_target.position;
    return point;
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
