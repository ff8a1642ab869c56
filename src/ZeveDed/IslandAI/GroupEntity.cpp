#include "ZeveDed/IslandAI/GroupEntity.h"

#include <cmath>
#include <functional>
#include <memory>
#include <utility>

#include "AILib/AIManager.h"
#include "AILib/Object.h"
#include "AILib/ObjectHandlerBase.h"
#include "AILib/RouteFollowAction.h"
#include "AILib/SquadHandler.h"
#include "AILib/WPMoveAction.h"
#include "AILib/WaitAction.h"
#include "ZeveDed/Entities/Interactive/AIObjectOf.h"
#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/Interactive/Units/Unit.h"
#include "ZeveDed/Entities/InteractiveSession.h"
#include "ZeveDed/Entities/TrackingLink.h"
#include "ZeveDed/Shell/GameSession.h"
#include "core/qlr_callqueue.h"
#include "core/qlr_serialize.h"
#include "core/qlr_logseam.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_entitysource.h"

namespace game {

namespace {

// An order of the group run from the deferred-call queue: the queue holds
// it under the group entity, whose deletion withdraws it unrun. It may keep
// a tracking reference to the entity the order names.
class GroupCall : public qlr::ActionBase {
public:
    GroupCall(GroupEntity* group, std::function<void(GroupEntity&, SquadHandler&)> work,
              TrackingRef<InteractiveEntity>* kept = nullptr)
        : m_group(group), m_work(std::move(work)), m_kept(kept)
    {
    }
    // The squad is looked up again: it may have gone since the order came.
    void Call() override
    {
        if (SquadHandler* squad = m_group->GetSquad())
            m_work(*m_group, *squad);
    }

private:
    GroupEntity* m_group;
    std::function<void(GroupEntity&, SquadHandler&)> m_work;
    std::unique_ptr<TrackingRef<InteractiveEntity>> m_kept;
};

// The AI handler of an entity's AI object; null without one.
ObjectHandlerBase* HandlerOf(GameEntity* entity)
{
    auto* interactive = dynamic_cast<InteractiveEntity*>(entity);
    Object* object = AIObjectOf(interactive);
    return object ? dynamic_cast<ObjectHandlerBase*>(object->GetHandler()) : nullptr;
}

// The AI object of an entity; null without one.
Object* ObjectOf(InteractiveEntity* entity)
{
    return AIObjectOf(entity);
}

RouteInst* FindAIRoute(const std::string& name)
{
    const tideai::AIManager* manager = tideai::AIManager::GetInstance();
    return manager && !name.empty() ? manager->FindRoute(name.c_str()) : nullptr;
}

} // namespace

GroupEntity::GroupEntity(const qlr::Class* cls, const qlr::EntitySource* source) : WayPointBase(cls, source)
{
    ReadGroupKeys(source);
}

GroupEntity::~GroupEntity()
{
    // The squad stays with the AI manager; the orders not yet run go.
    if (GameSession* game = GetGame())
        if (qlr::CallQueue* queue = game->GetDeferredCalls())
            queue->FlushCalls(static_cast<GameEntity*>(this));
}

void GroupEntity::OnDelete()
{
    UnitGroup::ResetReferences();
    WayPointBase::OnDelete();
}

void GroupEntity::InitFromSource(const qlr::EntitySource* source)
{
    WayPointBase::InitFromSource(source);
    ReadGroupKeys(source);
}

void GroupEntity::ReadGroupKeys(const qlr::EntitySource* source)
{
    if (!source)
        return;
    m_membersText = source->GetStringDef(qlr::CStr("Members"), qlr::CStr("")).cstr();
    m_members.Parse(m_membersText.c_str());
    // A group from the entity file makes its squad, which the AI manager
    // keeps (none without a manager).
    if (!m_squad && tideai::AIManager::GetInstance())
        m_squad = new SquadHandler();
}

SquadHandler* GroupEntity::GetSquad() const
{
    if (!m_squad)
        return nullptr;
    const tideai::AIManager* manager = tideai::AIManager::GetInstance();
    if (!manager)
        return nullptr;
    // Compared by address only: nothing is read through the kept pointer
    // before the manager has named it one of its handlers (or one below).
    const ObjectHandlerBase* squad = m_squad;
    for (tideai::AIHandlerFace* handler : manager->GetHandlers()) {
        auto* base = dynamic_cast<ObjectHandlerBase*>(handler);
        if (base && base->Contains(squad))
            return m_squad;
    }
    return nullptr;
}

SquadHandler* GroupEntity::FindSavedSquad(const void* reference)
{
    const tideai::AIManager* manager = tideai::AIManager::GetInstance();
    if (!manager || !reference)
        return nullptr;
    for (tideai::AIHandlerFace* handler : manager->GetHandlers())
        if (auto* squad = dynamic_cast<SquadHandler*>(handler);
            squad && (static_cast<const void*>(static_cast<ObjectHandlerBase*>(squad)) == reference ||
                      squad->GetSaveKey() == reference))
            return squad;
    return nullptr;
}

std::vector<GameEntity*> GroupEntity::FindMembers() const
{
    std::vector<GameEntity*> out;
    const qlr::BaseWorld* world = GetWorld();
    if (!world)
        return out;
    ScriptedList names = m_members;
    names.Rewind();
    for (std::string name = names.ReadToken(); !name.empty(); name = names.ReadToken())
        if (auto* entity = dynamic_cast<GameEntity*>(world->FindNamedEntity(qlr::CStr(name.c_str()))))
            out.push_back(entity);
    return out;
}

void GroupEntity::JoinMember(GameEntity* member)
{
    AddMember(member);
    if (auto* unit = dynamic_cast<Unit*>(member))
        unit->SetGroup(this);
}

int GroupEntity::CountLivingMembers()
{
    SquadHandler* squad = GetSquad();
    if (!squad)
        return 0;
    std::vector<Object*> objects;
    squad->BuildObjectList(objects);
    int count = 0;
    for (const Object* object : objects) {
        auto* entity = dynamic_cast<GameEntity*>(object->GetEntity());
        count += entity && entity->IsAlive() ? 1 : 0;
    }
    return count;
}

// ---------------------------------------------------------------------------
// Activation

void GroupEntity::Activate()
{
    for (GameEntity* member : FindMembers()) {
        auto* unit = dynamic_cast<Unit*>(member);
        if (!unit || !unit->IsDeactivated())
            continue;
        unit->Activate();
        AddMember(unit);
    }
    BuildSquad(-1);
    if (SquadHandler* squad = GetSquad(); squad && squad->GetLeader())
        if (tideai::AIManager* manager = tideai::AIManager::GetInstance())
            manager->AddHandler(squad);
    WayPointBase::Activate();
}

void GroupEntity::Deactivate()
{
    for (GameEntity* member : FindMembers()) {
        auto* unit = dynamic_cast<Unit*>(member);
        if (unit && !unit->IsDeactivated())
            unit->Deactivate();
    }
    WayPointBase::Deactivate();
}

// ---------------------------------------------------------------------------
// The natives that reach the squad at once

void GroupEntity::AddMember(GameEntity* unit)
{
    SquadHandler* squad = GetSquad();
    ObjectHandlerBase* handler = squad ? HandlerOf(unit) : nullptr;
    if (handler)
        handler->SetParent(squad);
}

bool GroupEntity::BuildSquad(int formationId)
{
    SquadHandler* squad = GetSquad();
    return squad && squad->Build(formationId);
}

void GroupEntity::Disband()
{
    if (SquadHandler* squad = GetSquad())
        squad->Disband();
}

void GroupEntity::TempDisband()
{
    if (SquadHandler* squad = GetSquad())
        squad->TempDisband();
}

void GroupEntity::Regroup()
{
    if (SquadHandler* squad = GetSquad())
        squad->Regroup();
}

int GroupEntity::GetNumMembers()
{
    SquadHandler* squad = GetSquad();
    return squad ? squad->CountObjects() : 0;
}

bool GroupEntity::PlanEmpty()
{
    SquadHandler* squad = GetSquad();
    return squad && !squad->HasActions();
}

void GroupEntity::SetStance(int stance)
{
    if (SquadHandler* squad = GetSquad())
        squad->SetStance(stance);
}

void GroupEntity::EnableBehavior(const char* name)
{
    if (SquadHandler* squad = GetSquad())
        squad->SetBehavior(name ? name : "");
}

void GroupEntity::ClearBehavior()
{
    if (SquadHandler* squad = GetSquad())
        squad->ClearBehavior();
}

void GroupEntity::EnableAI()
{
    SetSquadAI(true);
}

void GroupEntity::DisableAI()
{
    SetSquadAI(false);
}

void GroupEntity::SetSquadAI(bool on)
{
    SquadHandler* squad = GetSquad();
    if (!squad)
        return;
    std::vector<Object*> objects;
    squad->BuildObjectList(objects);
    for (const Object* object : objects)
        if (auto* entity = dynamic_cast<InteractiveEntity*>(object->GetEntity())) {
            if (on)
                entity->EnableAI();
            else
                entity->DisableAI();
        }
}

void GroupEntity::Teleport(const qlr::Vector3& position, float value)
{
    const qlr::Vector3 origin = GetOrigin();
    for (GameEntity* member : FindMembers())
        if (auto* entity = dynamic_cast<InteractiveEntity*>(member))
            entity->Teleport(position + (entity->GetOrigin() - origin), value);
}

// ---------------------------------------------------------------------------
// The deferred orders

bool GroupEntity::Post(qlr::ActionBase* call, const char* what)
{
    GameSession* game = GetGame();
    qlr::CallQueue* queue = game ? game->GetDeferredCalls() : nullptr;
    if (!queue) {
        qlr::LogSeamF(3, "!!! %s of group '%s': no game runs deferred calls", what, GetSourceName().cstr());
        delete call;
        return false;
    }
    // Keyed by the group entity: its deletion withdraws the call.
    queue->AddCall(call, static_cast<GameEntity*>(this), false);
    return true;
}

void GroupEntity::ClearPlan()
{
    Post(new GroupCall(this, [](GroupEntity&, SquadHandler& squad) { squad.ClearAllActions(); }), "ClearPlan");
}

void GroupEntity::GoTo(const qlr::Vector3& position, int mode)
{
    const qlr::Vector3 destination = position;
    Post(new GroupCall(this,
                       [destination, mode](GroupEntity&, SquadHandler& squad) {
                           squad.PlanAction(new WPMoveAction(destination), ObjectHandlerBase::PlanModeAppend(mode),
                                            ObjectHandlerBase::PlanModeReplace(mode));
                       }),
         "GoTo");
}

void GroupEntity::Wait(float seconds, int mode)
{
    const float duration = std::isfinite(seconds) ? seconds * 1000.0f : 0.0f;
    Post(new GroupCall(this,
                       [duration, mode](GroupEntity&, SquadHandler& squad) {
                           squad.PlanAction(new WaitAction(duration), ObjectHandlerBase::PlanModeAppend(mode),
                                            ObjectHandlerBase::PlanModeReplace(mode));
                       }),
         "Wait");
}

void GroupEntity::FollowNamedRoute(const std::string& route, bool flag, int mode)
{
    Post(new GroupCall(this,
                       [route, flag, mode](GroupEntity&, SquadHandler& squad) {
                           RouteInst* path = FindAIRoute(route);
                           if (!path)
                               return;
                           squad.PlanAction(new RouteFollowAction(path, true, flag, nullptr, nullptr),
                                            ObjectHandlerBase::PlanModeAppend(mode),
                                            ObjectHandlerBase::PlanModeReplace(mode));
                       }),
         "FollowRoute");
}

void GroupEntity::Follow(GameEntity* route, int mode)
{
    FollowNamedRoute(route && route->GetName() ? route->GetName() : "", false, mode);
}

void GroupEntity::FollowRoute(const char* route, bool flag, int mode)
{
    FollowNamedRoute(route ? route : "", flag, mode);
}

void GroupEntity::Attack(GameEntity* target, int mode)
{
    auto* kept = new TrackingRef<InteractiveEntity>();
    kept->Set(dynamic_cast<InteractiveEntity*>(target));
    Post(new GroupCall(this,
                       [kept, mode](GroupEntity&, SquadHandler& squad) {
                           InteractiveEntity* aimed = kept->Get();
                           if (!aimed || !ObjectOf(aimed))
                               return;
                           std::unique_ptr<UnitAction> action =
                               EntityAI::MakeOrderAction(EntityAI::Order::Attack, aimed, -1);
                           if (action)
                               squad.PlanAction(action.release(), ObjectHandlerBase::PlanModeAppend(mode),
                                                ObjectHandlerBase::PlanModeReplace(mode));
                       },
                       kept),
         "Attack");
}

void GroupEntity::Assist(GameEntity* target, int mode)
{
    auto* kept = new TrackingRef<InteractiveEntity>();
    kept->Set(dynamic_cast<InteractiveEntity*>(target));
    Post(new GroupCall(this,
                       [kept, mode](GroupEntity&, SquadHandler& squad) {
                           InteractiveEntity* friendly = kept->Get();
                           if (!friendly || !ObjectOf(friendly))
                               return;
                           std::unique_ptr<UnitAction> action =
                               EntityAI::MakeOrderAction(EntityAI::Order::Assist, friendly);
                           if (action)
                               squad.PlanAction(action.release(), ObjectHandlerBase::PlanModeAppend(mode),
                                                ObjectHandlerBase::PlanModeReplace(mode));
                       },
                       kept),
         "Assist");
}

// ---------------------------------------------------------------------------
// The save record

void GroupEntity::Serialize(qlr::SerializeOutputAdapter& out)
{
    out.WriteString(qlr::CStr(m_membersText.c_str()));
    out.WriteString(qlr::CStr(m_members.GetText().c_str()));
    SquadHandler* squad = GetSquad();
    out.WriteReference(tideai::AIManager::kHandlerTag, squad ? squad->GetSaveKey() : nullptr);
    WayPointBase::Serialize(out);
}

void GroupEntity::Serialize(qlr::SerializeInputAdapter& in)
{
    // Copied at once: a text read is only good until the next read.
    const char* read = in.ReadString();
    const std::string membersText = read ? read : "";
    read = in.ReadString();
    const std::string listText = read ? read : "";
    void* squad = in.ReadReference(tideai::AIManager::kHandlerTag);
    if (in.HasReadError()) {
        qlr::LogSeamF(4, "Group '%s': the save record is cut short", GetSourceName().cstr());
        return;
    }
    WayPointBase::Serialize(in);
    if (in.HasReadError())
        return;
    m_membersText = membersText;
    m_members.Parse(listText.c_str());
    m_savedSquad = squad;
    if (SquadHandler* found = FindSavedSquad(squad))
        m_squad = found;
    if (InteractiveSession* session = InteractiveSession::Get())
        session->AddAfterLoadEntity(this);
}

void GroupEntity::AfterLoadLink()
{
    if (SquadHandler* found = FindSavedSquad(m_savedSquad))
        m_squad = found;
    m_savedSquad = nullptr;
    for (GameEntity* member : FindMembers())
        JoinMember(member);
}

} // namespace game
