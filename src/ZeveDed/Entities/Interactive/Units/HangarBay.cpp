#include "ZeveDed/Entities/Interactive/Units/HangarBay.h"

#include <cmath>

#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/Interactive/Units/BayServices.h"
#include "ZeveDed/Entities/Interactive/Units/BayUnitCalls.h"
#include "ZeveDed/Entities/Interactive/Units/HangarBays.h"
#include "ZeveDed/Entities/Parts/Door2.h"
#include "ZeveDed/Entities/Records/EntityBasic.h"
#include "ZeveDed/Entities/UnitOwner.h"
#include "core/qlr_serialize.h"
#include "datalib/generated/TemplateRecords.h"
#include "math/qlr_matrix.h"
#include "resources/qlr_vobject.h"

namespace game {

namespace {

// The unit's side: its record's player, else the player of its script
// object.
UnitOwner* SideOf(InteractiveEntity* unit)
{
    if (EntityBasic* record = unit->GetOwner())
        if (UnitOwner* side = record->GetPlayer())
            return side;
    return BayServices::Get().FindOwner(unit->GetPlayer());
}

} // namespace

InteractiveEntity* HangarBay::UnitLink::Get() const
{
    return static_cast<InteractiveEntity*>(GetAnchor());
}

void HangarBay::UnitLink::Set(InteractiveEntity* unit)
{
    Point(unit);
}

HangarBay::HangarBay(const CEntityContentTemplate* row, HangarBays* set, qlr::Instance* player, Door2* door)
    : m_row(row), m_set(set), m_player(player), m_door(door)
{
    if (row) {
        m_order = row->Order;
        m_carrierSlot = row->CarrierSlot;
    }
}

HangarBay::~HangarBay()
{
    if (InteractiveEntity* unit = GetUnit())
        if (BayUnitCalls::GetCurrentBay(unit) == this)
            BayUnitCalls::SetCurrentBay(unit, nullptr);
}

// ---------------------------------------------------------------------------
// The tick

void HangarBay::Update(float heading, float dt)
{
    m_ownerHeading = heading;
    InteractiveEntity* unit = GetUnit();
    if (!IsEnabled()) {
        // A disabled bay runs no sequence, but what it holds stays put.
        if ((unit && m_state == StateHeld) || m_state == StateSettling)
            StepHold();
        return;
    }
    UpdateProximityDoor();
    RunState(dt);
    unit = GetUnit();
    if (!unit && m_pending != PendingNone) {
        if (m_pending == PendingOpenForDock) {
            OpenDoor();
            m_state = StateDockOpening;
            m_pending = PendingNone;
        } else if (m_pending == PendingEmpty) {
            Empty(false);
        }
    }
    unit = GetUnit();
    if (unit && !unit->GetPhysics() && BayServices::Get().ShowsDummies(SideOf(unit))) {
        BayUnitCalls::RefreshItems(unit);
        unit->ResumeControl();
    }
}

void HangarBay::UpdateProximityDoor()
{
    if (m_carrierSlot == -1 || GetUnit() || !m_player || !m_set)
        return;
    UnitOwner* side = BayServices::Get().FindOwner(m_player);
    EntityBasic* entry = side ? side->GetStorageRecord(unsigned(m_carrierSlot)) : nullptr;
    InteractiveEntity* assigned = entry ? entry->GetEntity() : nullptr;
    if (!assigned)
        return;
    const qlr::Vector3 point = m_set->GetLaunchPoint(m_carrierSlot, true);
    const qlr::Vector3 at = assigned->GetOrigin();
    const float dx = point.x - at.x;
    const float dy = point.y - at.y;
    const bool near = entry->IsActive() && !(assigned->GetTraits() & InteractiveEntity::Wreck) &&
                      std::sqrt(dx * dx + dy * dy) < ProximityRange;
    if (near && m_state == StateEmpty && BayServices::Get().IsControlModeFull()) {
        OpenDoor();
        m_state = StateOpening;
        m_pending = PendingNone;
    } else if (!near && m_state == StateDeployed) {
        CloseDoor();
        m_state = StateClosing;
        m_pending = PendingNone;
    }
}

void HangarBay::RunState(float dt)
{
    switch (m_state) {
    case StateSettling:
        if (StepSettle())
            m_state = StateHeld;
        break;
    case StateHeld:
        StepHold();
        break;
    case StateDeployOpening:
        if (StepDeployOpen())
            m_state = StateDeployReleasing;
        break;
    case StateDeployReleasing:
        if (StepDeployRelease())
            m_state = StateDeployRunning;
        break;
    case StateDeployRunning:
        if (StepDeployRun(dt))
            m_state = StateDeployEnding;
        break;
    case StateDeployEnding:
        if (StepDeployEnd())
            m_state = StateDeployed;
        break;
    case StateDockOpening:
        if (StepDockOpen())
            m_state = StateDockWaiting;
        break;
    case StateDockWaiting:
        if (StepDockWait(dt))
            m_state = StateDockRunning;
        break;
    case StateDockRunning:
        if (StepDockRun(dt))
            m_state = StateDockClosing;
        break;
    case StateDockClosing:
        if (StepDockClose())
            m_state = StateSettling;
        break;
    case StateClosing:
        if (StepClosing())
            m_state = StateEmpty;
        break;
    case StateOpening:
        if (StepOpening())
            m_state = StateEmpty;
        break;
    default:
        break;
    }
}

bool HangarBay::StepClosing()
{
    return IsDoorClosed();
}

bool HangarBay::StepOpening()
{
    return IsDoorOpen();
}

std::uint32_t HangarBay::TakeEventFlags()
{
    const std::uint32_t flags = m_eventFlags;
    m_eventFlags = 0;
    return flags;
}

bool HangarBay::IsEnabled() const
{
    return m_door && m_door->GetHealth() > 0.0f;
}

bool HangarBay::IsBusy() const
{
    return (m_state >= StateDeployOpening && m_state <= StateDeployEnding) ||
           (m_state >= StateDockOpening && m_state <= StateDockClosing) || m_pending != PendingNone;
}

void HangarBay::SetOwner(qlr::Instance* player)
{
    if (InteractiveEntity* unit = GetUnit())
        unit->SetPlayer(player);
    m_player = player;
}

// ---------------------------------------------------------------------------
// Deploying, docking, emptying

void HangarBay::BeginDeploy(InteractiveEntity* unit)
{
    Hold(unit);
    if (unit) {
        BayUnitCalls::SetCurrentBay(unit, this);
        unit->CreateAIIfMissing();
        unit->SetVisible(true);
    }
    m_state = StateDeployOpening;
    if (unit)
        if (EntityBasic* record = unit->GetOwner())
            record->OnLaunchStarted();
    m_requestedItem = -1;
}

void HangarBay::StartDock(InteractiveEntity* unit)
{
    Hold(unit);
    if (unit) {
        if (EntityBasic* record = unit->GetOwner())
            record->OnDockStarted();
        unit->SetHighlight(false);
        unit->UnregisterFromOwner();
        BayUnitCalls::SetCurrentBay(unit, this);
    }
    m_state = StateDockOpening;
}

void HangarBay::Settle(InteractiveEntity* unit)
{
    Hold(unit);
    if (unit) {
        BayUnitCalls::SetCurrentBay(unit, this);
        SetLiftPose(false);
        EntityBasic* record = unit->GetOwner();
        if (!record || record->GetSlot() == EntityBasic::NoSlot) {
            // The storage does not keep the unit: it leaves the world.
            BayUnitCalls::SetCurrentBay(unit, nullptr);
            BayServices::Get().QueueRemoval(unit);
            LetGo();
        }
    }
    if (!BayServices::Get().IsLoadingGame())
        m_state = StateSettling;
}

void HangarBay::Empty(bool destroyUnit)
{
    if (BayServices::Get().IsDestroyingWorld()) {
        LetGo();
        return;
    }
    if (InteractiveEntity* unit = GetUnit()) {
        LetGo();
        if (destroyUnit)
            unit->Damage(1.0f, nullptr);
        BayUnitCalls::SetCurrentBay(unit, nullptr);
    }
    CloseDoor();
    m_state = StateClosing;
    m_pending = PendingNone;
}

void HangarBay::OnUnitLost()
{
    if (m_state == StateSettling || m_state == StateHeld)
        m_state = StateEmpty;
}

void HangarBay::Release(int radioMessage, bool clearBayFlag)
{
    InteractiveEntity* unit = GetUnit();
    if (!unit)
        return;
    if (radioMessage >= 0)
        BayUnitCalls::AnnounceSlot(unit, radioMessage);
    if (clearBayFlag)
        if (EntityBasic* record = unit->GetOwner())
            record->SetDummy(false);
    unit->OnUndocked();
    unit->SetHighlight(true);
    if (EntityBasic* record = unit->GetOwner())
        record->OnLaunched();
    NotifyDeployed(unit);
    BayUnitCalls::SetCurrentBay(unit, nullptr);
    LetGo();
}

void HangarBay::NotifyDeployed(InteractiveEntity* unit)
{
    if (GameEntity* owner = GetOwnerEntity())
        owner->OnBayUnitDeployed(unit);
    UnitOwner* side = SideOf(unit);
    if (side && side->IsLocalOwner())
        BayServices::Get().CallTeleControl("OnUnDock", unit);
    else
        unit->AutoPilot(true);
    BayServices::Get().NotifyBuilderDeploy(unit);
}

void HangarBay::AnnounceDocked(int radioMessage)
{
    InteractiveEntity* unit = GetUnit();
    if (!unit)
        return;
    if (radioMessage >= 0)
        BayUnitCalls::AnnounceSlot(unit, radioMessage);
    if (EntityBasic* record = unit->GetOwner())
        record->OnDocked();
    unit->OnDocked();
    // Docked anywhere but at its own building, the unit leaves that one's
    // service too.
    if (InteractiveEntity* serving = unit->m_servicingBuilding.Get(); serving && serving != GetOwnerEntity())
        unit->ReleaseDockLink();
    if (GameEntity* owner = GetOwnerEntity())
        owner->OnBayUnitDocked(unit);
    // The owner's notice may have let the unit go.
    if (GetUnit() != unit)
        return;
    UnitOwner* side = SideOf(unit);
    if (side && side->IsLocalOwner())
        BayServices::Get().CallTeleControl("OnDock", unit);
}

void HangarBay::DockAtOnce(InteractiveEntity* unit)
{
    if (!unit)
        return;
    StartDock(unit);
    SetLiftPose(false);
    PlaceUnit(GetAnchorPoint(), GetHeading());
    AnnounceDocked(-1);
    if (GetUnit() == unit)
        Settle(unit);
    m_state = StateSettling;
}

void HangarBay::DeployAtOnce(const qlr::Vector3& point, float heading, float duration, bool lift)
{
    InteractiveEntity* unit = GetUnit();
    if (!unit)
        return;
    BayUnitCalls::SetBayPose(unit, {point, qlr::Vector3(heading, heading, heading), heading, 1.0f, duration, false, true});
    BayUnitCalls::SetRestPoint(unit, point);
    PlaceUnit(point, heading);
    unit->Update();
    BayUnitCalls::SetCurrentBay(unit, this);
    unit->CreateAIIfMissing();
    EntityBasic* record = unit->GetOwner();
    if (record)
        record->OnLaunchStarted();
    BayUnitCalls::FoldForBay(unit);
    if (!lift) {
        unit->OnUndocked();
        unit->SetHighlight(true);
    }
    BayUnitCalls::SetBayHold(unit, false);
    BayUnitCalls::UnfoldFromBay(unit);
    if (record)
        record->OnLaunched();
    NotifyDeployed(unit);
    if (lift) {
        unit->OnUndocked();
        unit->SetHighlight(true);
    }
    BayUnitCalls::SetCurrentBay(unit, nullptr);
    LetGo();
    m_state = StateEmpty;
}

void HangarBay::ForceLevelOfDetail(bool on)
{
    InteractiveEntity* unit = GetUnit();
    if (!unit)
        return;
    const unsigned lod = on ? 0u : 255u;
    if (qlr::VObjectInstance* instance = unit->GetInstance())
        instance->SetForceLOD(lod);
    EntityBasic* record = unit->GetOwner();
    if (m_door && record && record->GetSlot() != EntityBasic::NoSlot)
        if (qlr::VObjectInstance* instance = m_door->GetInstance())
            instance->SetForceLOD(lod);
}

void HangarBay::SetHeldUnitSolid(bool on)
{
    if (InteractiveEntity* unit = GetUnit())
        unit->SetSolid(on);
}

// ---------------------------------------------------------------------------
// Exposure, headings and points

float HangarBay::GetExposure() const
{
    if (m_state == StateDeployOpening || m_state == StateDeployReleasing || m_state == StateDockClosing)
        return m_door ? m_door->GetOpenFraction() : 0.0f;
    InteractiveEntity* unit = GetUnit();
    EntityBasic* record = unit ? unit->GetOwner() : nullptr;
    if (record && record->IsDummy() && !(record->GetFlags() & 0x2000u))
        return 0.0f;
    return 1.0f;
}

float HangarBay::GetBayHeading() const
{
    if (m_set && m_set->IsCarrier()) {
        GameEntity* owner = GetOwnerEntity();
        return owner ? owner->GetHeading() : 0.0f;
    }
    return m_door ? m_door->GetHeading() : 0.0f;
}

float HangarBay::GetHeading() const
{
    return (m_row ? m_row->Orientation : 0.0f) + m_ownerHeading;
}

float HangarBay::GetSpeedLimit() const
{
    return m_row ? m_row->DeploySpeedLimit : 0.0f;
}

float HangarBay::GetHighSpeed() const
{
    return m_row ? m_row->DeploySpeedHigh : 0.0f;
}

float HangarBay::RowValue(float CEntityContentTemplate::*field) const
{
    return m_row ? m_row->*field : 0.0f;
}

GameEntity* HangarBay::GetOwnerEntity() const
{
    return m_set ? m_set->GetOwner() : nullptr;
}

void HangarBay::OpenDoor()
{
    if (!m_door)
        return;
    m_door->SetMoveTime(RowValue(&CEntityContentTemplate::DoorSpeed) * m_doorTimeFactor);
    m_door->Open();
}

void HangarBay::CloseDoor()
{
    if (!m_door)
        return;
    m_door->SetMoveTime(RowValue(&CEntityContentTemplate::DoorSpeed) * m_doorTimeFactor);
    m_door->Close();
}

bool HangarBay::IsDoorOpen() const
{
    return !m_door || m_door->IsOpened();
}

bool HangarBay::IsDoorClosed() const
{
    return !m_door || m_door->IsClosed();
}

qlr::Vector3 HangarBay::GetAnchorPoint(const qlr::Vector3& offset) const
{
    if (m_door) {
        qlr::Vector3 point;
        m_door->GetAttachPosition(point, offset);
        return point;
    }
    GameEntity* owner = GetOwnerEntity();
    return (owner ? owner->GetOrigin() : qlr::Vector3(0.0f, 0.0f, 0.0f)) + offset;
}

qlr::Vector3 HangarBay::GetHoldPoint() const
{
    return GetAnchorPoint() + qlr::Vector3(0.0f, 0.0f, RowValue(&CEntityContentTemplate::ZOffset));
}

qlr::Vector3 HangarBay::GetLaunchPoint(bool raised) const
{
    GameEntity* owner = GetOwnerEntity();
    return owner ? owner->GetBayLaunchPoint(m_order, raised) : GetAnchorPoint();
}

void HangarBay::PlaceUnit(const qlr::Vector3& point, float heading)
{
    InteractiveEntity* unit = GetUnit();
    if (!unit)
        return;
    const float c = std::cos(heading * DegToRad);
    const float s = std::sin(heading * DegToRad);
    qlr::Matrix43 matrix(true);
    matrix.m[0] = qlr::Vector3(c, s, 0.0f);
    matrix.m[1] = qlr::Vector3(-s, c, 0.0f);
    matrix.m[2] = qlr::Vector3(0.0f, 0.0f, 1.0f);
    matrix.m[3] = point;
    unit->SetMatrix(matrix);
}

// ---------------------------------------------------------------------------
// The record

void HangarBay::Write(qlr::SerializeOutputAdapter& out) const
{
    out.WriteUInt8(static_cast<qlr::uchar>(m_state));
    out.WriteUInt8(static_cast<qlr::uchar>(m_pending));
    out.WriteUInt32(m_eventFlags);
    out.WriteBool(m_highSpeed);
    out.WriteFloat(m_ownerHeading);
    out.WriteFloat(m_doorTimeFactor);
    out.WriteReference(qlr::Entity::INSTANCE_TAG, static_cast<qlr::Entity*>(GetUnit()));
    out.WriteReference(qlr::Entity::INSTANCE_TAG, static_cast<qlr::Entity*>(m_door));
    if (CarriesUnits()) {
        out.WriteFloat(m_timer);
        out.WriteFloat(m_span);
        out.WriteVector3(m_start);
    }
}

bool HangarBay::Read(qlr::SerializeInputAdapter& in)
{
    // Every value carries its type: a record of another kind of bay shows
    // as a value of the wrong type where this kind's record starts, where
    // a carrying bay's timer should follow, or (after a plain bay's record)
    // as the timer of a carrying bay's.
    if (in.PeekTag() != qlr::ST_UINT8) {
        in.SetReadError();
        return false;
    }
    const int state = in.ReadUInt8();
    const int pending = in.ReadUInt8();
    const std::uint32_t eventFlags = in.ReadUInt32();
    const bool highSpeed = in.ReadBool();
    const float ownerHeading = in.ReadFloat();
    const float doorTimeFactor = in.ReadFloat();
    auto* unitEntity = static_cast<qlr::Entity*>(in.ReadReference(qlr::Entity::INSTANCE_TAG));
    auto* doorEntity = static_cast<qlr::Entity*>(in.ReadReference(qlr::Entity::INSTANCE_TAG));
    float timer = 0.0f;
    float span = 0.0f;
    qlr::Vector3 start(0.0f, 0.0f, 0.0f);
    const bool timerFollows = in.PeekTag() == qlr::ST_FLOAT;
    if (timerFollows != CarriesUnits()) {
        in.SetReadError();
        return false;
    }
    if (CarriesUnits()) {
        timer = in.ReadFloat();
        span = in.ReadFloat();
        in.ReadVector3(start);
    }
    const bool known = (state <= StateOpening) &&
                       (pending == PendingNone || pending == PendingEmpty || pending == PendingOpenForDock ||
                        pending == PendingDock);
    // A unit must be an interactive entity and a door a door.
    auto* unit = dynamic_cast<InteractiveEntity*>(unitEntity);
    auto* door = dynamic_cast<Door2*>(doorEntity);
    if (in.HasReadError() || !known || (unitEntity && !unit) || (doorEntity && !door) || !std::isfinite(timer) ||
        !std::isfinite(span) || !std::isfinite(ownerHeading) || !std::isfinite(doorTimeFactor)) {
        in.SetReadError();
        return false;
    }
    m_state = state;
    m_pending = pending;
    m_eventFlags = eventFlags;
    m_highSpeed = highSpeed;
    m_ownerHeading = ownerHeading;
    m_doorTimeFactor = doorTimeFactor;
    Hold(unit);
    if (unit)
        BayUnitCalls::SetCurrentBay(unit, this);
    m_door = door;
    m_timer = timer;
    m_span = span;
    m_start = start;
    return true;
}

} // namespace game
