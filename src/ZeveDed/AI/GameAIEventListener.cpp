#include "ZeveDed/AI/GameAIEventListener.h"

#include "AILib/AIEntityFace.h"
#include "AILib/MemberCall.h"
#include "AILib/Object.h"
#include "AILib/ObjectHandlerBase.h"
#include "AILib/RouteNode.h"
#include "AILib/SquadHandler.h"
#include "AILib/UnitAI/UnitAction.h"
#include "ZeveDed/AI/AIEventCall.h"
#include "ZeveDed/Core/ScriptEvent.h"
#include "ZeveDed/Entities/FightTally.h"
#include "ZeveDed/Entities/InteractiveSession.h"
#include "ZeveDed/Entities/Interactive/Units/Unit.h"
#include "ZeveDed/Entities/Records/EntityBasic.h"
#include "ZeveDed/Entities/StandIns/StandInEntities.h"
#include "ZeveDed/Entities/UnitOwner.h"
#include "ZeveDed/Shell/CarrierListener.h"
#include "ZeveDed/Shell/EnvironmentManager.h"
#include "ZeveDed/Shell/Framework.h"
#include "ZeveDed/Shell/GameSession.h"
#include "core/qlr_callqueue.h"
#include "core/qlr_logseam.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_entity.h"

namespace game {

namespace {

// The radio messages the handlers announce.
constexpr int kRadioUnderAttack = 22;
constexpr int kRadioTargetLost = 23;
constexpr int kRadioPlanCompleted = 34;
constexpr int kRadioStuck = 37;

bool Alive(const Object* agent)
{
    return agent && agent->IsAlive() && agent->GetEntityInstance();
}

qlr::Instance* EntityOf(const Object* agent)
{
    return agent ? agent->GetEntityInstance() : nullptr;
}

Unit* UnitOf(const Object* agent)
{
    return dynamic_cast<Unit*>(EntityOf(agent));
}

// The event on the group of the agent's unit when it has one, else on the
// agent's entity; each receiver kind keeps its own index.
template <class... Args>
void RaiseOnReceiver(ScriptEvent& onGroup, ScriptEvent& onEntity, const Object* agent, Args... args)
{
    qlr::Instance* entity = EntityOf(agent);
    if (!entity)
        return;
    Unit* unit = dynamic_cast<Unit*>(entity);
    if (GameEntity* group = unit ? unit->GetGroup() : nullptr)
        onGroup.Raise(group, args...);
    else
        onEntity.Raise(entity, args...);
}

// The unit's side when it has one that plays.
bool HasActiveOwner(Unit& unit)
{
    const EntityBasic* record = unit.GetOwner();
    const UnitOwner* owner = record ? record->GetPlayer() : nullptr;
    return owner && owner->IsActiveSide();
}

// The unit's step once its plan is done: a carrier unit of a playing side
// announces it and tells the tele-control.
void CompletePlan(Unit& unit)
{
    if (!HasActiveOwner(unit) || !unit.IsCarrierUnit())
        return;
    unit.AnnounceSlot(kRadioPlanCompleted);
    static ScriptEvent onPlanCompleted("OnPlanCompleted");
    if (qlr::Instance* tele = GetTeleControl())
        onPlanCompleted.Raise(tele, static_cast<qlr::Instance*>(&unit));
}

} // namespace

GameAIEventListener::~GameAIEventListener()
{
    LogRuns();
    GameSession* game = GetGame();
    if (qlr::CallQueue* queue = game ? game->GetDeferredCalls() : nullptr)
        queue->FlushCalls(this);
}

void GameAIEventListener::Post(qlr::ActionBase* call)
{
    GameSession* game = GetGame();
    qlr::CallQueue* queue = game ? game->GetDeferredCalls() : nullptr;
    if (!queue) {
        delete call;
        return;
    }
    queue->AddCall(call, this, false);
}

// ---- notifications

void GameAIEventListener::NotifyEnemySpotted(Object* observer, Object* enemy)
{
    Post(new AIEventCall<Object*, Object*>(MakeMemberCall(this, &GameAIEventListener::HandleEnemySpotted), this,
                                           ObjectRef(observer), ObjectRef(enemy)));
}

void GameAIEventListener::NotifyFirstEnemy(Object* observer, Object* enemy)
{
    Post(new AIEventCall<Object*, Object*>(MakeMemberCall(this, &GameAIEventListener::HandleFirstEnemy), this,
                                           ObjectRef(observer), ObjectRef(enemy)));
}

void GameAIEventListener::NotifyTargetLost(Object* owner, Object* other)
{
    Post(new AIEventCall<Object*, Object*>(MakeMemberCall(this, &GameAIEventListener::HandleTargetLost), this,
                                           ObjectRef(owner), ObjectRef(other)));
}

void GameAIEventListener::NotifyAttacked(Object* attacked, Object* attacker)
{
    Post(new AIEventCall<Object*, Object*>(MakeMemberCall(this, &GameAIEventListener::HandleAttacked), this,
                                           ObjectRef(attacked), ObjectRef(attacker)));
}

void GameAIEventListener::NotifyUnderAttack(Object* attacked, Object* attacker)
{
    Post(new AIEventCall<Object*, Object*>(MakeMemberCall(this, &GameAIEventListener::HandleUnderAttack), this,
                                           ObjectRef(attacked), ObjectRef(attacker)));
}

void GameAIEventListener::NotifyHit(Object* hit, Object* attacker, float damage)
{
    AIEventListener::NotifyHit(hit, attacker, damage);
    Post(new AIEventCall<Object*, Object*, float>(MakeMemberCall(this, &GameAIEventListener::HandleHit), this,
                                                  ObjectRef(hit), ObjectRef(attacker), damage));
}

void GameAIEventListener::NotifyActionDone(Object* owner, qlr::Instance* action)
{
    Post(new AIEventCall<Object*, qlr::Instance*>(MakeMemberCall(this, &GameAIEventListener::HandleActionDone), this,
                                                  ObjectRef(owner), action));
}

void GameAIEventListener::NotifyPlanEmpty(Object* owner)
{
    Post(new AIEventCall<Object*>(MakeMemberCall(this, &GameAIEventListener::HandlePlanEmpty), this,
                                  ObjectRef(owner)));
}

void GameAIEventListener::NotifyNodeReached(RouteNode* node, Object* agent)
{
    Post(new AIEventCall<const char*, Object*>(MakeMemberCall(this, &GameAIEventListener::HandleNodeReached), this,
                                               node ? node->GetName() : std::string(), ObjectRef(agent)));
}

void GameAIEventListener::NotifyStuck(Object* agent, int level)
{
    Post(new AIEventCall<Object*, int>(MakeMemberCall(this, &GameAIEventListener::HandleStuck), this,
                                       ObjectRef(agent), level));
}

void GameAIEventListener::NotifyPathNotFound(Object* agent)
{
    Post(new AIEventCall<Object*>(MakeMemberCall(this, &GameAIEventListener::HandlePathNotFound), this,
                                  ObjectRef(agent)));
}

void GameAIEventListener::NotifyStartUnreachable(Object* agent)
{
    Post(new AIEventCall<Object*>(MakeMemberCall(this, &GameAIEventListener::HandleStartUnreachable), this,
                                  ObjectRef(agent)));
}

// ---- handlers

void GameAIEventListener::HandleEnemySpotted(Object* observer, Object* enemy)
{
    static ScriptEvent onGroup("OnEnemySpotted");
    static ScriptEvent onEntity("OnEnemySpotted");
    if (Alive(observer) && Alive(enemy))
        RaiseOnReceiver(onGroup, onEntity, observer, EntityOf(enemy));
}

void GameAIEventListener::HandleFirstEnemy(Object*, Object*) {}

void GameAIEventListener::HandleTargetLost(Object* owner, Object* other)
{
    Unit* unit = UnitOf(owner);
    if (Alive(owner) && Alive(other) && unit)
        unit->AnnounceSlot(kRadioTargetLost);
}

void GameAIEventListener::HandleAttacked(Object* attacked, Object* attacker)
{
    static ScriptEvent onGroup("OnAttacked");
    static ScriptEvent onEntity("OnAttacked");
    if (Alive(attacked) && Alive(attacker))
        RaiseOnReceiver(onGroup, onEntity, attacked, EntityOf(attacker));
}

void GameAIEventListener::HandleUnderAttack(Object* attacked, Object* attacker)
{
    Unit* unit = UnitOf(attacked);
    if (Alive(attacked) && Alive(attacker) && unit)
        unit->AnnounceSlot(kRadioUnderAttack);
}

void GameAIEventListener::HandleHit(Object* hit, Object* attacker, float damage)
{
    if (!Alive(hit) || !Alive(attacker))
        return;
    qlr::Instance* entity = EntityOf(hit);
    qlr::Instance* by = EntityOf(attacker);
    auto* interactive = dynamic_cast<InteractiveEntity*>(entity);
    if (interactive && interactive->IsCarrierUnit()) {
        // The carrier-unit notice goes to the registered entities alone,
        // never while the world is torn down.
        InteractiveSession* session = InteractiveSession::Get();
        if (session && session->IsWorldTearingDown())
            return;
        EnvironmentManager* environment = GetEnvironmentManager();
        if (!environment)
            return;
        // A copy: a listener may leave the list as it hears the notice.
        const std::vector<CarrierListener*> listeners = environment->GetCarrierListeners();
        for (CarrierListener* listener : listeners)
            listener->OnCarrierOtherEvent(entity, by, "onhit");
        return;
    }
    static ScriptEvent onHit("OnHit");
    onHit.Raise(entity, by, double(damage));
}

void GameAIEventListener::HandleActionDone(Object* owner, qlr::Instance* action)
{
    static ScriptEvent onGroup("OnActionDone");
    static ScriptEvent onEntity("OnActionDone");
    if (Alive(owner))
        RaiseOnReceiver(onGroup, onEntity, owner, action);
}

void GameAIEventListener::HandlePlanEmpty(Object* owner)
{
    static ScriptEvent onGroup("OnPlanEmpty");
    static ScriptEvent onEntity("OnPlanEmpty");
    if (!Alive(owner))
        return;
    if (Unit* unit = UnitOf(owner))
        CompletePlan(*unit);
    // The plan's step may have let the agent go.
    if (Alive(owner))
        RaiseOnReceiver(onGroup, onEntity, owner);
}

void GameAIEventListener::HandleNodeReached(const char* node, Object* agent)
{
    static ScriptEvent onAgentArrived("OnAgentArrived");
    if (!Alive(agent) || !node || !*node || !UnitOf(agent))
        return;
    const qlr::BaseWorld* world = agent->GetWorld();
    qlr::Entity* named = world ? world->FindNamedEntity(qlr::CStr(node)) : nullptr;
    if (named)
        onAgentArrived.Raise(named, EntityOf(agent));
}

void GameAIEventListener::HandleStuck(Object* agent, int level)
{
    Unit* unit = UnitOf(agent);
    if (level > 2 && Alive(agent) && unit)
        unit->AnnounceSlot(kRadioStuck);
}

void GameAIEventListener::HandleStartUnreachable(Object* agent)
{
    Unit* unit = UnitOf(agent);
    if (Alive(agent) && unit)
        unit->AnnounceSlot(kRadioStuck);
}

void GameAIEventListener::HandlePathNotFound(Object*)
{
    if (GameSession* game = GetGame())
        game->OnGameEvent("aipathnotfound");
}

void GameAIEventListener::OnEnemySpotted(Object*, Object*)
{
    FightTally::Current().CountSighting();
}

void GameAIEventListener::OnActionDone(Object* object, qlr::Instance* action)
{
    NotifyActionDone(object, action);
}

void GameAIEventListener::OnUnitActionDone(Object* object, UnitAction& action)
{
    const tideai::AIEntityFace* entity = object ? object->GetEntity() : nullptr;
    const auto* instance = object ? dynamic_cast<const qlr::Entity*>(object->GetEntityInstance()) : nullptr;
    const char* unit = entity ? entity->GetName() : instance ? instance->GetName() : nullptr;
    if (!unit || !*unit)
        unit = "-";
    const char* type = action.GetTypeName();
    qlr::LogSeamF(0, "AI action done: %s of %s", type ? type : "-", unit);
    OnActionDone(object, nullptr);
}

void GameAIEventListener::OnPlanEmpty(Object* object)
{
    // The leader of a built squad done with its orders: the squad arrived,
    // told with how far its furthest member stands from its slot.
    const auto* handler = object ? dynamic_cast<const ObjectHandlerBase*>(object->GetHandler()) : nullptr;
    const auto* squad = handler ? dynamic_cast<const SquadHandler*>(handler->GetParent()) : nullptr;
    if (squad && squad->IsBuilt() && squad->GetLeader() == object) {
        const tideai::AIEntityFace* entity = object->GetEntity();
        const char* leader = entity ? entity->GetName() : nullptr;
        qlr::LogSeamF(0, "AI squad %s arrived in formation: max slot error %.1f", leader && *leader ? leader : "-",
                      static_cast<double>(squad->GetMaxSlotError()));
    }
    NotifyPlanEmpty(object);
}

void GameAIEventListener::OnRouteNodePassed(RouteNode* node, Object* object)
{
    NotifyNodeReached(node, object);
}

void GameAIEventListener::OnStuck(Object* object, int level)
{
    NotifyStuck(object, level);
}

void GameAIEventListener::CountRun(double milliseconds)
{
    ++m_runs;
    m_runMs += milliseconds;
}

void GameAIEventListener::LogRuns() const
{
    if (m_runs == 0)
        return;
    qlr::LogSeamF(0, "AI events: %u listener events raised in %.3f ms, %.4f ms per %u", m_runs, m_runMs,
                  m_runMs * kTimedRuns / m_runs, kTimedRuns);
}

} // namespace game
