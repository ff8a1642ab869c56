// The interactive entity's use and activation, its orders and the AI links
// they reach, captivity, calls for help, docking, teleports and the drop
// points beside it.
#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"

#include <cmath>
#include <cstring>

#include "AILib/AIPlan.h"
#include "AILib/IWPMoveAction.h"
#include "AILib/IdleAction.h"
#include "AILib/WPMoveAction.h"
#include "ZeveDed/Core/ScriptEvent.h"
#include "ZeveDed/Entities/AngleFunctions.h"
#include "ZeveDed/Entities/BaySet.h"
#include "ZeveDed/Entities/InteractiveSession.h"
#include "ZeveDed/Entities/IslandBuildingGame.h"
#include "ZeveDed/Shell/GameSession.h"
#include "script/qlr_scriptclass.h"

namespace game {

namespace {

// The event bit an activation adds to the mask (the frame).
constexpr qlr::uint ActivationEvents = 64;
// The engine flag an undocked unit gets.
constexpr qlr::uint UndockedFlag = 512;
// The reason a call for help gives.
constexpr int HelpReason = 2;

InteractiveSession* UseSession()
{
    return InteractiveSession::Get();
}

bool IsHelpable(const EntityAI* ai)
{
    const InteractiveEntity* entity = ai ? ai->GetEntity() : nullptr;
    return entity && const_cast<InteractiveEntity*>(entity)->IsUnit() && ai->m_navigationMode != 0 &&
           ai->m_navigationMode != 3;
}

} // namespace

bool InteractiveEntity::IsOfClass(const char* name) const
{
    const qlr::Class* cls = GetClass();
    return cls && cls->IsInherited(name);
}

// ---------------------------------------------------------------------------
// Use

void InteractiveEntity::EnableUse()
{
    m_useDistance = m_useDistanceBase;
    if (auto* linked = dynamic_cast<InteractiveEntity*>(GetActivator()))
        linked->m_useDistance = linked->m_useDistanceBase;
}

void InteractiveEntity::DisableUse()
{
    m_useDistance = 0.0f;
    if (auto* linked = dynamic_cast<InteractiveEntity*>(GetActivator()))
        linked->m_useDistance = 0.0f;
}

bool InteractiveEntity::IsUseEnabled()
{
    if (auto* linked = dynamic_cast<InteractiveEntity*>(GetActivator()))
        return linked->m_useAngle > 0.0f && linked->m_useDistance > 0.0f;
    return m_useAngle > 0.0f && m_useDistance > 0.0f && !(m_traits & Wreck);
}

void InteractiveEntity::StartActivation(GameEntity* activator)
{
    SetActivatorLink(dynamic_cast<InteractiveEntity*>(activator));
    StartActivationFor(m_useRate > 0.0f ? 1.0f / m_useRate : 0.0f);
}

void InteractiveEntity::StartActivationFor(float time)
{
    m_useRate = time > 0.0f ? 1.0f / time : 0.0f;
    SetEventMask(ActivationEvents);
    m_activationFlags |= Activating;
    OnActivationChanged(true);
}

void InteractiveEntity::CancelActivationWith(float value)
{
    if (InteractiveSession* session = UseSession())
        session->ResetActivationDisplay();
    if (m_progress < 1.0f)
        m_progress = value;
    ClearEventMask(ActivationEvents);
    m_activationFlags &= std::uint8_t(~Activating);
    OnActivationChanged(false);
}

void InteractiveEntity::SetActivationTime(float seconds)
{
    m_useRate = seconds > 0.0f ? 1.0f / seconds : 1.0f;
    if (auto* linked = dynamic_cast<InteractiveEntity*>(GetActivator()))
        linked->SetActivationTime(seconds);
}

void InteractiveEntity::SetActivatorLink(InteractiveEntity* entity)
{
    if (!m_activator.GetAnchor() || !entity)
        m_activator.Point(entity);
    if (entity)
        m_activationFlags |= RequireActivator;
}

void InteractiveEntity::BreakActivation(int)
{
    if (m_activationFlags & Activating)
        OnActivationBreak();
}

void InteractiveEntity::OnActivationStart()
{
    static ScriptEvent onActivationStart("OnActivationStart");
    onActivationStart.Raise(this, static_cast<qlr::Instance*>(this));
    CallOnGameEvent("usestart");
}

void InteractiveEntity::OnActivationFinished()
{
    static ScriptEvent onActivationFinished("OnActivationFinished");
    if (InteractiveSession* session = UseSession())
        session->ResetActivationDisplay();
    m_progress = 0.0f;
    m_activationFlags &= std::uint8_t(~Activating);
    OnActivationChanged(false);
    onActivationFinished.Raise(this, static_cast<qlr::Instance*>(this));
    CallOnGameEvent("usefinished");
}

void InteractiveEntity::OnActivationBreak()
{
    static ScriptEvent onActivationBreak("OnActivationBreak");
    if (InteractiveSession* session = UseSession())
        session->ResetActivationDisplay();
    m_activationFlags &= std::uint8_t(~Activating);
    OnActivationChanged(false);
    onActivationBreak.Raise(this, static_cast<qlr::Instance*>(this));
    CallOnGameEvent("usebreak");
}

bool InteractiveEntity::PassesUseClass(GameEntity* user) const
{
    const std::uint32_t classes = m_traits & (UsableByCharacter | UsableByGroundVehicle | UsableByAircraft);
    if (!classes)
        return true;
    auto* other = dynamic_cast<InteractiveEntity*>(user);
    if (!other)
        return false;
    if (other->IsOfClass("ActionCamera"))
        return true;
    return ((classes & UsableByCharacter) && (other->IsOfClass("Character") || other->IsCharacter())) ||
           ((classes & UsableByGroundVehicle) && other->IsOfClass("GroundVehicle")) ||
           ((classes & UsableByAircraft) && other->IsOfClass("Aircraft"));
}

bool InteractiveEntity::CanBeUsedBy(GameEntity* user, bool forced)
{
    if (!user || !PassesUseClass(user))
        return false;
    if (user->GetPlayer() != GetPlayer() && !(m_traits & UsableByEnemy))
        return false;
    // The activation's range test: within the use distance unless forced.
    return forced || (user->GetOrigin() - GetOrigin()).Length() <= m_useDistance;
}

void InteractiveEntity::OnUse(GameEntity* user, bool filtered)
{
    static ScriptEvent onUse("OnUse");
    if (filtered && !PassesUseClass(user))
        return;
    onUse.Raise(this, user ? user->GetPlayer() : nullptr);
    CallOnGameEvent("used");
}

// ---------------------------------------------------------------------------
// Orders and the AI

qlr::Vector3 InteractiveEntity::FormationOffset(int formation, int n, const qlr::Vector3& centre,
                                                const qlr::Vector3& d)
{
    const qlr::Vector3 p(d.y, -d.x, 0.0f);
    switch (formation) {
    case 1: return centre - d * (640.0f * float(n));
    case 2: return centre - d * (640.0f * float(n / 2)) + p * ((n % 2) ? -320.0f : 320.0f);
    case 3: return centre + d * (640.0f * float(n));
    default: return centre;
    }
}

void InteractiveEntity::IssueCommand(int type, GameEntity* target, bool queue, bool immediate,
                                     const qlr::Vector3& point, float spacing, int formation)
{
    if (!m_ai || !m_ai->m_hasHandler)
        return;
    // A landing order stands until it is done: a second one changes
    // nothing, any other order replaces it.
    for (UnitAction* action : m_ai->GetActions()) {
        if (action->GetKind() != UnitAction::KIND_CARRIER_LAND)
            continue;
        if (type == 4)
            return;
        if (AIPlan* plan = m_ai->GetPlan())
            plan->RemoveAction(action);
        break;
    }
    qlr::Vector3 at = point;
    if (formation != 0) {
        qlr::Vector3 d = point - GetOrigin();
        d.z = 0.0f;
        const float length = d.Length();
        d = length > 0.0f ? d * (1.0f / length) : d;
        at = FormationOffset(formation, int(spacing), point, d);
    }
    if (type == 3 && IsHealer()) {
        if (GameSession* game = GetGame())
            game->OnGameEvent("healertriesattack");
        return;
    }
    std::unique_ptr<UnitAction> action;
    switch (type) {
    case 1: action = std::make_unique<WPMoveAction>(at); break;
    // Straight at the point, without the path finder.
    case 2: action = std::make_unique<IWPMoveAction>(at); break;
    case 3: action = EntityAI::MakeOrderAction(EntityAI::Order::Attack, dynamic_cast<ReferenceAnchor*>(target)); break;
    case 4: action = EntityAI::MakeOrderAction(EntityAI::Order::CarrierLand); break;
    // Holding the place, in either of its two forms.
    case 5:
    case 6: action = std::make_unique<IdleAction>(); break;
    case 7: action = EntityAI::MakeOrderAction(EntityAI::Order::HackBuild, dynamic_cast<ReferenceAnchor*>(target)); break;
    case 8: action = EntityAI::MakeOrderAction(EntityAI::Order::Replenish, dynamic_cast<ReferenceAnchor*>(target)); break;
    default: return;
    }
    // Queued behind the plan, else in its place (a landing always is).
    (void)immediate;
    m_ai->PlanAction(std::move(action), type != 4 && queue ? 1 : 0);
}

bool InteractiveEntity::HasAssistAction() const
{
    if (!m_ai)
        return false;
    for (UnitAction* action : m_ai->GetActions())
        if (std::strcmp(action->GetTypeName(), "FollowTask") == 0)
            return true;
    return false;
}

void InteractiveEntity::SetActivationMessage(const char* text)
{
    if (InteractiveSession* session = UseSession())
        session->SetActivationMessage(text ? text : "");
}

int InteractiveEntity::CallForHelp(float radius)
{
    if (!m_ai)
        return 0;
    int count = 0;
    if (radius <= 0.0f) {
        for (EntityAI* linked : m_ai->m_links)
            if (IsHelpable(linked)) {
                linked->AskForHelp(m_ai.get(), HelpReason);
                ++count;
            }
        return count;
    }
    InteractiveSession* session = UseSession();
    UnitOwner* side = m_owner ? m_owner->GetPlayer() : nullptr;
    const float half = radius * 0.5f;
    const qlr::Vector3 centre = GetOrigin();
    for (EntityAI* other : EntityAI::All()) {
        if (other == m_ai.get() || !IsHelpable(other))
            continue;
        const qlr::Vector3 d = other->GetEntity()->GetOrigin() - centre;
        if (std::fabs(d.x) > half || std::fabs(d.y) > half || std::fabs(d.z) > half)
            continue;
        const EntityBasic* record = other->GetEntity()->GetOwner();
        UnitOwner* otherSide = record ? record->GetPlayer() : nullptr;
        if (side && otherSide && side->IsEnemyOf(otherSide))
            continue;
        other->AskForHelp(m_ai.get(), HelpReason);
        ++count;
    }
    (void)session;
    return count;
}

void InteractiveEntity::SetCaptive(bool on)
{
    if (m_ai) {
        m_ai->m_attacking = !on;
        m_ai->m_attackable = !on;
    }
    SetTrait(Captive, on);
}

bool InteractiveEntity::GetCaptive() const
{
    return m_ai && (m_traits & Captive) && !m_ai->m_attacking && !m_ai->m_attackable;
}

void InteractiveEntity::SetAttackable(bool on)
{
    if (m_ai)
        m_ai->m_attackable = on;
}

void InteractiveEntity::SetAttacking(bool on)
{
    if (m_ai)
        m_ai->m_attacking = on;
}

int InteractiveEntity::GetAITypeCode()
{
    if (IsBuilding())
        return 1;
    if (IsOfClass("Barque"))
        return -1;
    if (IsOfClass("Character") || IsCharacter())
        return 2;
    if (IsDrone() || IsOfClass("Drone"))
        return 8;
    if (IsOfClass("Aircraft"))
        return 4;
    if (IsOfClass("GroundVehicle"))
        return 3;
    if (IsOfClass("DefenseUnit"))
        return 6;
    if (IsCarrier() || IsOfClass("Carrier"))
        return 5;
    return 0;
}

void InteractiveEntity::UnregisterFromOwner()
{
    if (InteractiveSession* session = UseSession())
        session->ForgetEntity(this);
    PostDeferred(&InteractiveEntity::DestroyAI, "AI removal", false);
}

// ---------------------------------------------------------------------------
// Docking and teleports

bool InteractiveEntity::IsNearDockingBay(GameEntity* owner)
{
    if (!InStorage() || (m_traits & Wreck) || !owner)
        return false;
    BaySet* bays = owner->GetHangarBays();
    const int bay = int(m_owner->GetSlot());
    if (!bays || !bays->IsBayEnabled(bay))
        return false;
    const qlr::Vector3 point = owner->GetBayLaunchPoint(bay, true);
    const qlr::Vector3 d = GetOrigin() - point;
    if (!(d.x * d.x + d.y * d.y + d.z * d.z < DockReach * DockReach))
        return false;
    if (m_owner->IsRoridu()) {
        InteractiveSession* session = UseSession();
        float water = 0.0f;
        if (!session || !session->GetWaterLevel(water))
            return true;
        return std::fabs(GetOrigin().z - water) <= DockWaterHeight;
    }
    return std::fabs(d.z) <= DockBayHeight;
}

void InteractiveEntity::OnDocked()
{
    InteractiveSession* session = UseSession();
    if (session && session->IsSkyDark())
        SetLights(false);
    if (InStorage() && session)
        session->RaiseCarrierUnitEvent(this, "dock");
}

void InteractiveEntity::OnUndocked()
{
    InteractiveSession* session = UseSession();
    if (UnitOwner* side = m_owner ? m_owner->GetPlayer() : nullptr)
        side->OnUnitActive(this, true);
    SetFlags(UndockedFlag);
    if (!IsSelectedUnit())
        EnableAI();
    if (HasPlan())
        PlanEnable();
    if (session && session->IsSkyDark())
        SetLights(true);
    if (InStorage() && session)
        session->RaiseCarrierUnitEvent(this, "undock");
}

void InteractiveEntity::Teleport(const qlr::Vector3& position, float yaw)
{
    const float radians = yaw * RadiansPerDegree;
    qlr::Matrix43 matrix(true);
    matrix.m[0] = qlr::Vector3(std::cos(radians), std::sin(radians), 0.0f);
    matrix.m[1] = qlr::Vector3(-std::sin(radians), std::cos(radians), 0.0f);
    matrix.m[2] = qlr::Vector3(0.0f, 0.0f, 1.0f);
    matrix.m[3] = position;
    SetMatrix(matrix);
    Update();
    OnTeleported();
}

void InteractiveEntity::TeleportToEntity(GameEntity* entity)
{
    if (!entity)
        return;
    SetMatrix(entity->IGetMatrix());
    Update();
    OnTeleported();
}

// ---------------------------------------------------------------------------
// The owner's actor

bool InteractiveEntity::IsActor() const
{
    const UnitOwner* side = m_owner ? m_owner->GetPlayer() : nullptr;
    return side && side->GetActor() == this;
}

bool InteractiveEntity::IsActorOnBoard() const
{
    const UnitOwner* side = m_owner ? m_owner->GetPlayer() : nullptr;
    return side && side->GetActorVehicle() == this;
}

void InteractiveEntity::LoadActor()
{
    static ScriptEvent onActorLoad("OnActorLoad");
    if (m_traits & Wreck) {
        CallOnGameEvent("deadload");
        return;
    }
    UnitOwner* side = m_owner ? m_owner->GetPlayer() : nullptr;
    if (side && side->LoadActorInto(this))
        CallOnGameEvent("actorload");
    onActorLoad.Raise(this, static_cast<qlr::Instance*>(side ? side->GetActor() : nullptr));
}

void InteractiveEntity::DropActor()
{
    static ScriptEvent onActorDrop("OnActorDrop");
    InteractiveSession* session = UseSession();
    UnitOwner* side = m_owner ? m_owner->GetPlayer() : nullptr;
    qlr::Entity* actor = side ? side->GetActor() : nullptr;
    qlr::Vector3 point;
    if (GetPhysics() && GetSpeed() > 25.0f) {
        if (session)
            session->ShowTeleMessage(70);
        CallOnGameEvent("actordropspeed");
    } else if (!FindSideDropPoint(128.0f, point)) {
        if (session)
            session->ShowTeleMessage(68);
        CallOnGameEvent("actordropbaulk");
    } else {
        if (side)
            side->DropActorAt(actor, point + qlr::Vector3(0.0f, 0.0f, 8.0f));
        if (GameSession* game = GetGame())
            game->OnGameEvent("actordrop");
        CallOnGameEvent("actordrop");
    }
    onActorDrop.Raise(this, static_cast<qlr::Instance*>(actor));
}

bool InteractiveEntity::DropOtherActor(GameEntity* actor, float radius, float angleOffset, int count)
{
    qlr::Vector3 point;
    if (!FindRingDropPoint(radius, angleOffset, count, point))
        return false;
    if (UnitOwner* side = m_owner ? m_owner->GetPlayer() : nullptr)
        side->DropActorAt(actor, point + qlr::Vector3(0.0f, 0.0f, 8.0f));
    return true;
}

void InteractiveEntity::SelectForPlayer()
{
    if (UnitOwner* side = m_owner ? m_owner->GetPlayer() : nullptr)
        side->SelectCurrentObject(this);
    AutoPilot(false);
}

void InteractiveEntity::SelectAsPlayerActor()
{
    if (UnitOwner* side = m_owner ? m_owner->GetPlayer() : nullptr)
        side->SetActor(this);
    AutoPilot(false);
}

// ---------------------------------------------------------------------------
// Drop points

float InteractiveEntity::GroundScore(const qlr::Vector3& point)
{
    InteractiveSession* session = UseSession();
    if (!session)
        return 1.0f;
    InteractiveSession::GroundHit ground;
    const qlr::Vector3 up(0.0f, 0.0f, 160.0f);
    if (!session->TraceGround(point + up, point - up, this, false, ground) || std::fabs(ground.fraction - 0.5f) > 0.2f)
        return 1.0f;
    float water = 0.0f;
    if (session->GetWaterLevel(water) && water >= ground.point.z)
        return 1.0f;
    if (ground.surface == 5 || ground.surface == 16)
        return 1.0f;
    const qlr::Vector3 lift(0.0f, 0.0f, 32.0f);
    InteractiveSession::GroundHit path;
    if (session->TraceGround(ground.point + lift, GetOrigin() + lift, this, true, path) && path.fraction < 1.0f)
        return 1.0f;
    float sum = 0.0f;
    for (float degrees : {0.0f, 60.0f, 120.0f}) {
        const float a = degrees * RadiansPerDegree;
        InteractiveSession::GroundHit probe;
        const qlr::Vector3 to = point - qlr::Vector3(12.0f * std::sin(a), 12.0f * std::cos(a), 96.0f);
        if (!session->TraceGround(point + qlr::Vector3(0.0f, 0.0f, 96.0f), to, this, false, probe))
            probe.fraction = 1.0f;
        sum += probe.fraction;
    }
    return sum / 3.0f;
}

bool InteractiveEntity::FindRingDropPoint(float radius, float angleOffset, int count, qlr::Vector3& point)
{
    if (count <= 0)
        return false;
    const float step = 360.0f / float(count);
    const float yaw = GetHeading();
    float best = 99999.9f;
    qlr::Vector3 bestPoint;
    for (int i = 0; i < count; ++i) {
        const float a = (float(i) * step + yaw + angleOffset) * RadiansPerDegree;
        const qlr::Vector3 candidate = GetOrigin() + qlr::Vector3(std::cos(a), std::sin(a), 0.0f) * radius;
        // The candidate nearest level ground wins.
        const float off = std::fabs(GroundScore(candidate) - 0.5f);
        if (off < best) {
            best = off;
            bestPoint = candidate;
        }
    }
    if (best > 0.2f)
        return false;
    point = bestPoint;
    return true;
}

bool InteractiveEntity::FindSideDropPoint(float distance, qlr::Vector3& point)
{
    qlr::Vector3 side = IGetMatrix().m[1];
    side.z = 0.0f;
    const float length = side.Length();
    if (length <= 0.0f)
        return false;
    side = side * (distance / length);
    qlr::Vector3 best = GetOrigin() + side;
    float off = std::fabs(GroundScore(best) - 0.5f);
    if (off > 0.1f) {
        const qlr::Vector3 other = GetOrigin() - side;
        const float otherOff = std::fabs(GroundScore(other) - 0.5f);
        if (otherOff < off) {
            off = otherOff;
            best = other;
        }
    }
    if (off > 0.2f)
        return false;
    point = best;
    return true;
}

// ---------------------------------------------------------------------------
// The servicing building, regeneration and the owner's side

void InteractiveEntity::ReleaseDockLink()
{
    if (InteractiveEntity* building = m_servicingBuilding.Get())
        building->RemoveServicedUnit(this);
}

bool InteractiveEntity::CanRegenerate()
{
    const auto* centre = dynamic_cast<const InteractiveEntity*>(IslandBuildingGame::Get().GetCommandCenter());
    return centre && centre->SupportsRegeneration();
}

bool InteractiveEntity::IsOwnerLocal()
{
    const UnitOwner* owner = m_owner ? m_owner->GetPlayer() : nullptr;
    return owner && owner->IsLocalOwner();
}

} // namespace game
