// The controlled player's cursor: every 0.2 s the entity under it and the
// action the current object would take there (target, dock, launch,
// capture, use, the boarded vehicle), the kind of cursor that shows, and
// the action key that carries it out; and the launch of the current
// assembly as the player starts to steer.
#include "ZeveDed/Strategy/VHPlayer.h"

#include <algorithm>
#include <vector>

#include "ZeveDed/Entities/Buildings/CommandCenter.h"
#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/Interactive/Units/Naval/Carrier.h"
#include "ZeveDed/Entities/Parts/Activator.h"
#include "ZeveDed/Entities/Records/CarrierBasic.h"
#include "ZeveDed/Entities/Records/EntityBasic.h"
#include "ZeveDed/Strategy/PlayerSelectionSession.h"
#include "ZeveDed/Strategy/UnitOrders.h"
#include "ZeveDed/World/IslandDirectory.h"
#include "ZeveDed/World/RadioProtocol.h"
#include "core/qlr_logseam.h"
#include "math/qlr_vector.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_entity.h"

namespace {

PlayerSelectionSession& CursorSession()
{
    static PlayerSelectionSession none;
    PlayerSelectionSession* session = PlayerSelectionSession::Get();
    return session ? *session : none;
}

game::InteractiveEntity* Interactive(qlr::Entity* entity)
{
    return dynamic_cast<game::InteractiveEntity*>(entity);
}

bool IsWreck(qlr::Entity* entity)
{
    const game::InteractiveEntity* interactive = Interactive(entity);
    return interactive && (interactive->GetTraits() & game::InteractiveEntity::Wreck) != 0;
}

bool IsDockedRecord(const game::EntityBasic* record)
{
    return record && record->IsDummy();
}

// The entities a sphere query meets, each standing for its owner entity,
// at most `limit` of them; one line for the first one past it.
class NearestCandidates : public qlr::EntityIterator {
public:
    NearestCandidates(const qlr::Entity* centre, unsigned limit) : m_centre(centre), m_limit(limit) {}
    bool OnEntity(qlr::Entity* entity) override
    {
        if (m_found.size() >= m_limit) {
            if (!m_warned)
                qlr::LogSeamF(3, "!!! Nearest entity: more than %u candidates, the rest left out", m_limit);
            m_warned = true;
            return true;
        }
        auto* game = dynamic_cast<game::GameEntity*>(entity);
        qlr::Entity* owner = game && game->GetOwnerEntity() ? game->GetOwnerEntity() : entity;
        if (owner != m_centre)
            m_found.push_back(owner);
        return true;
    }
    const std::vector<qlr::Entity*>& Found() const { return m_found; }

private:
    const qlr::Entity* m_centre;
    unsigned m_limit;
    bool m_warned = false;
    std::vector<qlr::Entity*> m_found;
};

} // namespace

int VHPlayer::CursorKindForMode(std::uint32_t mode)
{
    switch (mode & 0xFFu) {
    case CursorCapture:
        return CursorCaptureCentre;
    case CursorCaptureCentre:
        return CursorCapture;
    case CursorTarget:
    case CursorDock:
    case CursorLaunch:
    case CursorUse:
    case CursorBoarded:
    case CursorDebug0:
    case CursorDebug1:
    case CursorDebug2:
    case CursorSpecial:
        return int(mode & 0xFFu);
    default:
        return CursorKindSight;
    }
}

int VHPlayer::GetCursorKind() const
{
    if (CursorSession().IsCommandBarBlocking())
        return CursorKindBlocked;
    if (!m_hover && (m_cursorMode & 0xFFu) == CursorNothing) {
        qlr::Entity* current = m_current.Get();
        return !current || IsWreck(current) ? CursorKindBlocked : CursorKindSight;
    }
    return CursorKindForMode(m_cursorMode);
}

void VHPlayer::ApplyCursor()
{
    CursorSession().SetCursor(GetCursorKind(), (m_cursorMode & CursorBlink) != 0);
}

qlr::Entity* VHPlayer::NearestEntity(qlr::Entity* entity) const
{
    if (!entity)
        return nullptr;
    qlr::BaseWorld* world = entity->GetWorld();
    if (!world)
        return nullptr;
    NearestCandidates found(entity, NearestMax);
    world->QueryEntitiesBySphere(nullptr, entity->GetOrigin(), NearestRadius, &found, NearestFlags);
    qlr::Entity* best = nullptr;
    float bestDistance = 0.0f;
    for (qlr::Entity* candidate : found.Found()) {
        const float d = qlr::Vector3::DistanceSq(candidate->GetOrigin(), entity->GetOrigin());
        if (!best || d < bestDistance)
            best = candidate, bestDistance = d;
    }
    return best;
}

std::uint32_t VHPlayer::CursorKindForTarget(qlr::Entity* target, qlr::Entity* unit, qlr::Entity* actor) const
{
    PlayerSelectionSession& session = CursorSession();
    if (auto* activator = dynamic_cast<game::Activator*>(target)) {
        const unsigned debug = session.GetDebugFlags();
        if (debug & 1)
            return CursorDebug0;
        if (debug & 2)
            return CursorDebug1;
        if (debug & 4)
            return CursorDebug2;
        if (activator->GetUseFlags() & game::Activator::CAPTURE_SWITCH) {
            if (!dynamic_cast<game::CommandCenter*>(activator->GetOwnerEntity()))
                return CursorTarget;
            game::InteractiveEntity* capturer = Interactive(unit);
            auto* cargo = capturer ? dynamic_cast<game::InteractiveEntity*>(capturer->GetCargo()) : nullptr;
            const bool device = cargo ? cargo->GetHealth() > 0.0f && cargo->GetTemplateId() == CaptureDeviceItem
                                      : unit && unit == session.GetDirectEntity();
            return device ? CursorCaptureCentre : CursorCaptureCentre | CursorBlink;
        }
    }
    game::InteractiveEntity* interactive = Interactive(target);
    if (!interactive || unit != actor)
        return CursorTarget;
    const game::EntityBasic* record = interactive->GetOwner();
    const auto* owner = record ? dynamic_cast<const VHPlayer*>(record->GetPlayer()) : nullptr;
    if (owner && target == owner->GetBoardedVehicle())
        return CursorBoarded;
    if (owner && unit == owner->GetActor())
        return CursorUse;
    return CursorTarget;
}

void VHPlayer::UpdateCursorMode()
{
    PlayerSelectionSession& session = CursorSession();
    qlr::Entity* u = m_current.Get();
    qlr::Entity* a = m_actor.Get();
    if (!u)
        u = a = session.GetDirectEntity();
    game::InteractiveEntity* unit = Interactive(u);

    qlr::Entity* candidate = nullptr;
    std::uint32_t mode = CursorNothing;
    // A parked, docked or wrecked unit points at nothing and offers no
    // action of its own; its assembly's launch and dock still show.
    const bool idle = unit && (unit->IsParkedUnit() || unit->IsDocked() || IsWreck(u));
    if (!idle && unit && unit->CanTargetByCursor())
        candidate = NearestEntity(u);
    if (candidate) {
        auto* used = dynamic_cast<game::GameEntity*>(candidate);
        const qlr::Entity* actor = m_actor.Get();
        const bool free = !actor || (u != actor && u != m_boarded.Get());
        if (!used || !used->CanBeUsedBy(unit, free))
            candidate = nullptr;
    }
    {
        if (!candidate) {
            if (m_currentAssembly) {
                if (m_currentAssembly->IsFullyDeployed() && !IsDockedRecord(m_currentAssembly) &&
                    !(m_currentAssembly->GetFlags() & RecordExcluded) && GetCarrier() && m_current.Get()) {
                    auto* current = Interactive(m_current.Get());
                    if (current && current->IsCarrierUnit() && !current->IsDocking() && session.IsFullControlMode())
                        mode = CursorDock;
                } else if (m_currentAssembly->IsDeployable()) {
                    mode = CursorLaunch;
                }
            }
            if (unit && !idle && unit->CanCaptureHere())
                mode = CursorCapture;
        }
    }

    qlr::Entity* oldHover = m_hover;
    m_hover = candidate;
    if (candidate)
        mode = CursorKindForTarget(candidate, u, a);
    else if (unit && !idle && unit->HasSpecialCursor())
        mode = CursorSpecial;
    if (mode == m_cursorMode)
        return;
    m_cursorMode = mode;
    ApplyCursor();
    if (!(mode & 0xFFu))
        if (auto* left = dynamic_cast<game::InteractiveEntity*>(oldHover); left && left != candidate)
            left->SetHighlight(false);
}

void VHPlayer::ExecuteCursorAction()
{
    if (m_cursorMode & CursorBlink)
        return;
    PlayerSelectionSession& session = CursorSession();
    qlr::Entity* current = m_current.Get();
    qlr::Entity* acting = current ? current : session.GetDirectEntity();
    if ((m_cursorMode & 0xFFu) == CursorCapture) {
        if (acting)
            StartCapture(acting, false);
        return;
    }
    if (m_currentAssembly) {
        if (m_currentAssembly->IsDeployable()) {
            if (CanOrder(m_currentAssembly))
                return;
        } else if (m_currentAssembly->IsFullyDeployed() && !IsDockedRecord(m_currentAssembly) &&
                   !(m_currentAssembly->GetFlags() & RecordExcluded) && session.IsFullControlMode()) {
            game::InteractiveEntity* unit = m_currentAssembly->GetEntity();
            auto* carrier = dynamic_cast<game::GameEntity*>(GetCarrier());
            if (unit && carrier && unit->IsCarrierUnit() && unit->RequestDock(carrier))
                return;
        }
    }
    if (m_actor.Get() && current && current == m_boarded.Get() && !m_hover) {
        if (auto* vehicle = Interactive(current))
            vehicle->DropActor();
        return;
    }
    if (m_hover) {
        if (auto* target = dynamic_cast<game::GameEntity*>(m_hover))
            if (auto* user = dynamic_cast<game::GameEntity*>(acting))
                target->Use(user, false);
        return;
    }
    game::InteractiveEntity* unit = Interactive(acting);
    if (unit && !unit->IsDocked())
        unit->PerformDefaultAction();
}

void VHPlayer::StartCapture(qlr::Entity* unit, bool flag)
{
    m_capturing = qlr::EntityRef(unit);
    if (game::InteractiveEntity* capturer = Interactive(unit))
        capturer->StartCaptureAction(flag);
}

bool VHPlayer::FinishCapture(const qlr::Vector3& point, bool flag)
{
    if (!m_capturing.Get())
        return false;
    game::InteractiveEntity* capturer = Interactive(m_capturing.Get());
    m_capturing = qlr::EntityRef();
    return capturer && capturer->CompleteCaptureAction(point, flag);
}

void VHPlayer::CheckAssemblyAction()
{
    PlayerSelectionSession& session = CursorSession();
    if (!m_currentAssembly || !session.IsSteeringFree() || session.IsSelectionMapShown())
        return;
    if (session.ShowsMovement())
        ExecuteAssemblyAction();
}

void VHPlayer::ExecuteAssemblyAction()
{
    PlayerSelectionSession& session = CursorSession();
    game::EntityBasic* record = m_currentAssembly;
    if (!record)
        return;
    if (record == GetAssembly(0)) {
        // The carrier's helm passes to the player.
        const auto* carrierRecord = dynamic_cast<const game::CarrierBasic*>(record);
        auto* carrier = dynamic_cast<game::Carrier*>(GetCarrier());
        if (carrier && carrierRecord && carrierRecord->CanBeSteered() && IsCarrierManual())
            carrier->TakeManualControl();
        return;
    }
    if (record->IsDeployable()) {
        LaunchGroup();
        session.ResetController();
        return;
    }
    // Only a unit out in the world returns; a record in its bay keeps the
    // same bit while it is parked there.
    const bool returning = (record->GetFlags() & RecordReturning) && record->IsActive();
    if (returning || session.IsCommandBarOpen()) {
        game::InteractiveEntity* unit = record->GetEntity();
        if (unit && unit->IsCarrierUnit())
            if (UnitOrders* orders = UnitOrders::Get()) {
                orders->SendToCarrier(unit, false);
                orders->Hold(unit);
            }
        session.CloseContextMenu();
        session.ReapplyDirections();
    }
}

void VHPlayer::LaunchGroup()
{
    auto* carrier = dynamic_cast<game::Carrier*>(GetCarrier());
    if (!carrier || !AllowsCarrierUnits())
        return;
    const auto tooFast = [this] {
        IslandDirectory* directory = IslandDirectory::OfGame();
        if (IsControlled())
            if (RadioProtocol* radio = directory ? directory->GetRadio() : nullptr)
                radio->QueueMessage(RadioProtocol::CannotLaunch);
    };
    if (!carrier->CanDeployUnits()) {
        if (!carrier->IsSlowEnoughForAnyBay())
            tooFast();
        return;
    }
    // The current assembly launches with its group (alone without one).
    std::vector<game::InteractiveEntity*> members = m_group;
    if (m_currentAssembly && m_currentAssembly->GetEntity() &&
        std::find(members.begin(), members.end(), m_currentAssembly->GetEntity()) == members.end())
        members.insert(members.begin(), m_currentAssembly->GetEntity());
    for (game::InteractiveEntity* member : members) {
        game::EntityBasic* record = member->GetOwner();
        if (!record || record->GetSlot() == game::EntityBasic::NoSlot)
            continue;
        const int slot = int(record->GetSlot());
        if (member == m_current.Get() && carrier->IsTooFastForSlot(slot))
            tooFast();
        else if (record->IsDeployable())
            carrier->AssemblyDeploy(slot);
    }
}
