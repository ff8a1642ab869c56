// The building's own life on an island: its model and style from the static
// data, the site model and construction shield, the nine states with their
// timed stages, capture, hacking and activation by units, its weapons, and
// damage, collapse and the return to a site or ruin. Buildings are the
// strategic game's prizes, so most of what happens here is told to the
// scripts and to the player who owns it, and every timing comes from the building's template:
// a template with a timing that cannot work is warned about once, and a
// guarded rate stands in for it. The derived command centres, slot buildings
// and posts add their own parts; the damage that all interactive entities
// share is in InteractiveEntityDamage.cpp.
#include "ZeveDed/Entities/Buildings/Building.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <set>
#include <tuple>

#include "AILib/ArcSensor.h"
#include "AILib/HitZone.h"
#include "AILib/Object.h"
#include "AILib/TargetingComponent.h"
#include "AILib/SensorTable.h"
#include "ZeveDed/Core/ScriptEvent.h"
#include "ZeveDed/Core/ValueChecks.h"
#include "ZeveDed/Entities/Buildings/CommandCenter.h"
#include "ZeveDed/Entities/FightTally.h"
#include "ZeveDed/Entities/Impacts/PerishEffects.h"
#include "ZeveDed/Entities/Interactive/DamageParticleAnchor.h"
#include "ZeveDed/Entities/Interactive/EntityStyleInfo.h"
#include "ZeveDed/Entities/Interactive/EquipmentRack.h"
#include "ZeveDed/Entities/Interactive/HitRecord.h"
#include "ZeveDed/Entities/Interactive/Units/UnitSightSensor.h"
#include "ZeveDed/Entities/InteractiveSession.h"
#include "ZeveDed/Entities/IslandBuildingGame.h"
#include "ZeveDed/Entities/Items/Weapon.h"
#include "ZeveDed/Shell/BuildingServices.h"
#include "ZeveDed/Shell/GameSession.h"
#include "core/qlr_logseam.h"
#include "datalib/DataTemplateStore.h"
#include "core/qlr_serialize.h"
#include "datalib/generated/TemplateRecords.h"
#include "models/qlr_meshobject.h"
#include "script/qlr_scriptcontext.h"
#include "world/qlr_baseworld.h"

namespace game {

namespace {

constexpr std::uint8_t NoPlayerId = 255;
// The record counts its damage-particle anchors in a byte.
constexpr std::size_t MaxSavedAnchors = 255;

// The weapon controllers' keys start at 2.
constexpr int ControllerKeyBase = 2;

// Weapons whose hits count on a building even without a factor.
constexpr int BuildingBreaker = 6711;

BuildingServices* Services()
{
    return GetBuildingServices();
}

InteractiveSession* Session()
{
    return InteractiveSession::Get();
}

const qlr::MeshObject* MeshOf(const qlr::Entity* entity)
{
    return dynamic_cast<const qlr::MeshObject*>(entity ? entity->GetVObject() : nullptr);
}

} // namespace

Building::Building(const qlr::Class* cls, const qlr::EntitySource* source) : InteractiveEntity(cls, source)
{
    SetEventMask(qlr::EV_INIT);
    // The rest pose is where the entity file placed it.
    SetRestPose(IGetMatrix());
}

Building::~Building()
{
    ReleaseDamageParticleAnchors();
    ReleaseActivator();
    RemoveOccluders();
}

const CBuildingTemplate* Building::GetBuildingRow() const
{
    const EntityStyleInfo* style = GetStyleInfo();
    const CBuildingTemplate* row = style && style->row ? style->row->IDBuildingRef : nullptr;
    return row && row->ID >= 0 ? row : nullptr;
}

qlr::Vector3 Building::GetHackOffsets() const
{
    const CBuildingTemplate* row = GetBuildingRow();
    return row ? qlr::Vector3(row->AX, row->AY, row->AZ) : qlr::Vector3(0.0f, 0.0f, 0.0f);
}

int Building::GetBuildingType() const
{
    const CBuildingTemplate* row = GetBuildingRow();
    return row && row->TypeRef && row->TypeRef->ID >= 0 ? row->TypeRef->ID : -1;
}

int Building::GetBuildingTemplateId() const
{
    const EntityStyleInfo* style = GetStyleInfo();
    return style ? style->id : -1;
}

float Building::GetFullRepairMinutes() const
{
    const float minutes = GetBuildTime();
    return std::isfinite(minutes) && minutes > 0.0f ? minutes : 0.0f;
}

void Building::RestoreFromMemory(float, bool, bool destroyed, int templateId)
{
    // The health fraction is already the entity's; regeneration is the
    // memory's own count.
    if (templateId >= 0 && templateId != GetBuildingTemplateId())
        SetEntityStyle(templateId);
    if (destroyed) {
        m_traits |= Wreck;
        ResetToSite();
    }
}

float Building::GetBuildTime() const
{
    const CBuildingTemplate* row = GetBuildingRow();
    return row ? row->BuildSpeed : 0.0f;
}

bool Building::IsDetectable() const
{
    if (m_state >= Preparing && m_state <= Finishing)
        return true;
    const CBuildingTemplate* row = GetBuildingRow();
    return row && row->ForceDetectable;
}

namespace {

// (heading, elevation, roll) in degrees, as GetAngles answers them.
qlr::Vector3 EulerOf(const qlr::Matrix43& m)
{
    constexpr double degrees = 180.0 / 3.14159265358979323846;
    const double z = std::clamp(double(m.m[0].z), -1.0, 1.0);
    return qlr::Vector3(float(std::atan2(double(m.m[0].y), double(m.m[0].x)) * degrees),
                        float(-std::asin(z) * degrees),
                        float(std::atan2(double(m.m[1].z), double(m.m[2].z)) * degrees));
}

// The rotation of (heading, elevation, roll) with the translation.
qlr::Matrix43 MatrixOf(const qlr::Vector3& angles, const qlr::Vector3& position)
{
    qlr::Matrix43 matrix(qlr::Matrix33::FromAngles(angles.z, angles.y, angles.x, 1.0f), position);
    return matrix;
}

} // namespace

void Building::SetRestPose(const qlr::Matrix43& matrix)
{
    m_restAngles = EulerOf(matrix);
    m_restPosition = matrix.m[3];
}

qlr::Matrix43 Building::RestMatrix() const
{
    return MatrixOf(m_restAngles, m_restPosition);
}

bool Building::IsOwnerLocal()
{
    return InteractiveEntity::IsOwnerLocal() && m_state >= Standing && m_state <= Finishing;
}

bool Building::IsOwnerRemote()
{
    return InteractiveEntity::IsOwnerRemote() && m_state >= Standing && m_state <= Finishing;
}

namespace {

// The rows whose timings were warned about (their store's serial and their
// ID), with the timing.
std::set<std::tuple<unsigned, int, std::string>>& WarnedRows()
{
    static std::set<std::tuple<unsigned, int, std::string>> warned;
    return warned;
}

} // namespace

void Building::ForgetRowWarnings()
{
    WarnedRows().clear();
}

float Building::GuardedRate(float seconds, const char* what) const
{
    if (std::isfinite(seconds) && seconds > 0.0f && std::isfinite(1.0f / seconds))
        return 1.0f / seconds;
    // One warning for each row (or for buildings without one).
    const CBuildingTemplate* row = GetBuildingRow();
    if (WarnedRows().insert({DataTemplateStore::GetInstanceSerial(), row ? row->ID : -1, what}).second)
        qlr::LogSeamF(3, "!!! Building row %d: %s %g is no duration; the stage ends at once", row ? row->ID : -1,
                      what, double(seconds));
    // Any step ends the stage.
    return 1e30f;
}

// ---------------------------------------------------------------------------
// The entity file, the style and the model

void Building::InitFromSource(const qlr::EntitySource* source)
{
    SetFlags(FromEntityFile);
    InteractiveEntity::InitFromSource(source);
    SetRestPose(IGetMatrix());
}

int Building::SetEntityStyle(int id)
{
    const int used = InteractiveEntity::SetEntityStyle(id);
    // The island variant: the row of the same island index made for the
    // current island's type.
    const CBuildingTemplate* row = GetBuildingRow();
    InteractiveSession* session = Session();
    int islandType = 0;
    if (!row || !row->IslandTypeRef || row->IslandTypeRef->ID < 0 || !session ||
        !session->GetCurrentIslandType(islandType))
        return used;
    const DataTemplateStore* store = DataTemplateStore::GetInstance();
    const CBuildingTemplateList* list = store ? store->GetBuildingList() : nullptr;
    if (!list)
        return used;
    for (const CBuildingTemplate* variant : list->GetRecords()) {
        if (!variant || variant->ID < 0 || variant->IslandIndex != row->IslandIndex ||
            variant->IslandType != islandType)
            continue;
        for (const CEntityStyleTemplate* style : variant->EntityStyleByIDBuilding)
            if (style && style->ID >= 0)
                return InteractiveEntity::SetEntityStyle(style->ID);
        InteractiveEntity::SetEntityStyle(-1);
        return -1;
    }
    return used;
}

void Building::InitStyle(int playerNumber, int styleId, std::uint32_t value)
{
    InteractiveEntity::InitStyle(playerNumber, styleId, value);
    if (IsSaveLoading())
        return;
    InteractiveSession* session = Session();
    UnitOwner* islandOwner = nullptr;
    const CBuildingTemplate* row = GetBuildingRow();
    if (session && row && row->DestroyedOnNeutral && session->GetCurrentIslandOwner(islandOwner) &&
        islandOwner == session->GetPlayerByNumber(0))
        m_traits |= Wreck;
}

void Building::ApplyModel(const CComponentTemplate* model, std::uint32_t flags)
{
    const EntityStyleInfo* style = GetStyleInfo();
    InteractiveEntity::ApplyModel(model ? model : (style ? style->model : nullptr), flags);
    const bool loading = IsSaveLoading();
    // A record being taken shows the building in the state it saved (a ruin
    // keeps no model and no body), not in the one it was made in.
    if (loading && m_savedBuilding)
        m_state = m_savedBuilding->state;
    if ((m_traits & Wreck) && !loading)
        m_state = Ruin;
    if (m_state != Ruin && GetOwner())
        GetOwner()->SetEntityFlag(64, true);
    InitEntityBasic();
    ApplyState(m_state, !loading && m_state != Growing);
    Update();
}

void Building::ReleaseVisual()
{
    DestroyPhysics();
    if (GetRack())
        Unequip(-1, false);
    SetObject(nullptr, nullptr);
    RemoveOccluders();
}

void Building::ReloadEntityWorld()
{
    if (m_state != Ruin && m_state != Standing && m_state != RaisingShield && m_state != Growing)
        return;
    const EntityStyleInfo* before = GetStyleInfo();
    const int id = before ? before->id : 0;
    const bool changed = SetEntityStyle(id) != id;
    if (changed || m_state == RaisingShield || !GetVObject()) {
        CreatePhysics(8);
        Update();
    }
}

void Building::RegisterOccluders()
{
    qlr::BaseWorld* world = GetWorld();
    const qlr::MeshObject* mesh = MeshOf(this);
    if (!world || !mesh || !m_occluders.empty())
        return;
    for (qlr::uint i = 0; i < mesh->GetNumOccluders(); ++i) {
        const qlr::XOccluder& occluder = mesh->GetOccluder(i);
        qlr::AAB box;
        box.min = qlr::Vector3(occluder.values[0], occluder.values[1], occluder.values[2]);
        box.max = qlr::Vector3(occluder.values[3], occluder.values[4], occluder.values[5]);
        if (qlr::WorldOccluder* handle = world->AddOccluder(occluder.transform * IGetMatrix(), box))
            m_occluders.push_back(handle);
    }
}

void Building::RemoveOccluders()
{
    qlr::BaseWorld* world = GetWorld();
    for (qlr::WorldOccluder* handle : m_occluders)
        if (world)
            world->RemoveOccluder(handle);
    m_occluders.clear();
}

// ---------------------------------------------------------------------------
// The site model and the shield

void Building::CreateSiteModel()
{
    BuildingServices* services = Services();
    if (m_siteModel || !services)
        return;
    m_siteModel = services->CreateSiteModel(this, RestMatrix());
    if (m_siteModel && IsDetectable())
        InitHitZones();
}

void Building::DeleteSiteModel()
{
    m_siteModel.reset();
}

void Building::CreateShield()
{
    BuildingServices* services = Services();
    if (!services)
        return;
    m_shield = services->CreateShield(this, RestMatrix(), m_state == Growing ? 1.0f : 0.0f);
}

void Building::DeleteShield()
{
    m_shield.reset();
}

void Building::SetShieldLevel(float level)
{
    if (m_shield)
        m_shield->SetLevel(Clamp01(level));
}

float Building::GetBoundingRadius()
{
    if (m_state == Standing)
        return GameEntity::GetBoundingRadius();
    return m_siteModel ? m_siteModel->GetRadius() : 0.0f;
}

void Building::InitHitZones()
{
    EntityAI* ai = GetAI();
    if (!ai)
        return;
    if (m_state == Standing) {
        InteractiveEntity::InitHitZones();
        return;
    }
    ai->ClearZones();
    EntityAI::HitZone zone;
    const float top = m_siteModel ? 1.5f * m_siteModel->GetBoxTop() : 1280.0f;
    zone.point = CoordToLocal(qlr::Vector3(m_restPosition.x, m_restPosition.y, m_restPosition.z + top));
    ai->AddZone(zone);
}

// ---------------------------------------------------------------------------
// States

void Building::ApplyState(std::uint32_t s, bool resetProgress)
{
    if (resetProgress)
        m_progress = 0.0f;
    if (s == Ruin || s == Collapsing) {
        CreateSiteModel();
        if (!IsAlwaysActive())
            UpdateActivity(false);
    }
    if (s == EmptySite || s == Ruin) {
        ReleaseVisual();
        DestroyPhysics();
        if (EntityAI* ai = GetAI())
            ai->m_activity = 0.0f;
    } else {
        if (s == Preparing)
            m_state = Preparing;
        SetFlags(qlr::TFL_VISIBLE | qlr::TFL_SOLID);
    }
    if (s == Preparing)
        m_state = Preparing;
    if (s == Growing) {
        m_state = Growing;
        CreateShield();
    }
    UpdateActivity(false);
}

void Building::UpdateActivity(bool force)
{
    bool active = force || IsAlwaysActive();
    if (!active && !IsComplexlyDisabled()) {
        const CBuildingTemplate* row = GetBuildingRow();
        active = HasDamageParticle() || m_controllerCount > 0 || (m_state != Ruin && m_state != Standing) ||
                 IsActivationInProgress() ||
                 (m_state != Ruin && row && row->AlwaysUpdate);
    }
    if (active) {
        SetFlags(qlr::TFL_ACTIVE);
        SetEventMask(qlr::EV_FRAME);
    } else {
        ClearFlags(qlr::TFL_ACTIVE);
        ClearEventMask(qlr::EV_FRAME);
    }
}

void Building::ResetToSite()
{
    ApplyState(Ruin, true);
    m_state = Ruin;
    SetHealth(0.0f);
    StopDamageParticles();
    DetachParts(4);
    if (BuildingServices* services = Services())
        services->HideMapEntity(this);
}

void Building::ReportFailure(int code)
{
    static ScriptEvent onBuildFail("OnBuildFail");
    onBuildFail.Raise(this, code);
    if (InteractiveSession* session = Session())
        session->ReportBuildFailure(code);
}

void Building::RaiseCampaign(const char* name, qlr::Instance* other)
{
    if (InteractiveSession* session = Session())
        session->RaiseCampaignEvent(name, this, other);
}

bool Building::TryCapture(qlr::Instance* instance, qlr::Instance* player, int actionId)
{
    if (!player && instance)
        if (auto* entity = dynamic_cast<GameEntity*>(instance))
            player = entity->GetPlayer();
    // A building that is collapsing or under work takes no new work.
    if (!IsConstructionSite() && m_state != Standing) {
        ReportFailure(FailBusy);
        return false;
    }
    if (actionId == CaptureItem) {
        if (IsConstructionSite()) {
            ReportFailure(FailCaptureSite);
            return false;
        }
        if (GetPlayer() == player && !(m_traits & OwnerMayCapture)) {
            ReportFailure(FailOwnCapture);
            return false;
        }
        m_actionId = actionId;
        if (dynamic_cast<InteractiveEntity*>(instance))
            if (BuildingServices* services = Services())
                services->RecordCapture(player, instance, this);
        m_pendingOwner = player;
    } else {
        if (!IsConstructionSite()) {
            ReportFailure(FailBuildStanding);
            return false;
        }
        m_actionId = actionId;
    }
    BeginTakeover(player);
    RaiseCampaign("OnIslandRevelation", nullptr);
    return true;
}

bool Building::CaptureWithItem(qlr::Instance* instance, qlr::Instance* player, GameEntity* part)
{
    if (auto* item = dynamic_cast<InteractiveEntity*>(part))
        return TryCapture(instance, player, item->GetTemplateId());
    ReportFailure(IsConstructionSite() ? FailDeliverySite : FailDeliveryStanding);
    return false;
}

void Building::BeginTakeover(qlr::Instance* player)
{
    const EntityStyleInfo* style = GetStyleInfo();
    SetEntityStyle(style ? style->id : 0);
    if (m_actionId != CaptureItem) {
        if (!m_shield)
            CreateShield();
        SetShieldLevel(0.0f);
    }
    m_pendingOwner = player;
    if (IsConstructionSite()) {
        style = GetStyleInfo();
        ApplyModel(style ? style->model : nullptr, GetOwner() ? GetOwner()->m_entityFlags : 0);
    }
    if (m_actionId == CaptureItem) {
        m_pendingOwner = player;
        StartActivationFor(m_useRate > 0.0f ? 1.0f / m_useRate : 0.0f);
        RaiseCampaign("OnAction4Building", nullptr);
    } else {
        ApplyState(Preparing, true);
    }
    UpdateActivity(false);
    if (BuildingServices* services = Services())
        services->RefreshTelemetry(this);
    if (InteractiveSession* session = Session())
        session->MarkStrategicMapDirty();
    if (GetBuildingType() == 1)
        if (BuildingServices* services = Services())
            services->ReapplyIslandState();
}

void Building::Build(qlr::Instance* player)
{
    m_takeoverPlayer = player;
    PostDeferred(static_cast<void (InteractiveEntity::*)()>(&Building::RunPostedTakeover), "Build", false);
}

void Building::RunPostedTakeover()
{
    if (IsConstructionSite())
        BeginTakeover(m_takeoverPlayer);
}

void Building::StartActivation(GameEntity* activator)
{
    InteractiveEntity::StartActivation(activator);
    // The activation advances in the building's frames: it runs them
    // while the activation does.
    UpdateActivity(false);
    RaiseCampaign("OnAction4Building", nullptr);
}

void Building::Use(GameEntity* user, bool flag)
{
    if (flag && user && user->IsInteractive()) {
        auto* other = dynamic_cast<InteractiveEntity*>(user);
        if (other && other->IsOfClass("ActionCamera"))
            TryCapture(nullptr, user->GetPlayer(), m_state == Standing ? CaptureItem : BuildItem);
        else if (m_state == Standing)
            TryCapture(nullptr, user->GetPlayer(), CaptureItem);
    }
    InteractiveEntity::Use(user, flag);
}

bool Building::CanBeCapturedBy(GameEntity* unit)
{
    auto* other = dynamic_cast<InteractiveEntity*>(unit);
    return m_state == Standing && other && other->GetPlayer() != GetPlayer() && m_useAngle > 0.0f &&
           m_useDistance > 0.0f && other->IsOfClass("Roridu");
}

bool Building::CanBeHackedBy(GameEntity* unit)
{
    auto* activator = dynamic_cast<InteractiveEntity*>(GetActivator());
    auto* other = dynamic_cast<InteractiveEntity*>(unit);
    return m_state == Standing && activator && other && other->GetPlayer() != GetPlayer() &&
           activator->m_useAngle > 0.0f && activator->m_useDistance > 0.0f && other->IsOfClass("Roridu");
}

bool Building::CanBeWorkedBy(GameEntity* unit)
{
    return CanBeCapturedBy(unit) || CanBeHackedBy(unit) || CanBeRebuiltBy(unit);
}

void Building::OnActivationFinished()
{
    InteractiveEntity::OnActivationFinished();
    if (BuildingServices* services = Services())
        services->RefreshTelemetry(this);
    DeleteShield();
    OnHacked(m_pendingOwner, true);
    // The capturer owns the building now; a later hand-over is its owner's.
    m_pendingOwner = nullptr;
    m_actionId = NoAction;
}

void Building::OnBuilt(qlr::Instance* player, bool notify)
{
    static ScriptEvent onBuilt("OnBuilt");
    SetPlayer(player);
    const EntityBasic* record = GetOwner();
    const UnitOwner* owner = record ? record->GetPlayer() : nullptr;
    if (owner && owner->IsLocalOwner())
        if (InteractiveSession* session = Session())
            session->ReregisterMapEntity(this);
    onBuilt.Raise(this);
    if (notify)
        if (BuildingServices* services = Services())
            services->RefreshWidget(this);
    if (IsDetectable() && GetAI())
        InitHitZones();
}

void Building::OnHacked(qlr::Instance* player, bool notify)
{
    static ScriptEvent onHack("OnHack");
    SetPlayer(player);
    if (InteractiveSession* session = Session())
        session->ReregisterMapEntity(this);
    onHack.Raise(this);
    RaiseCampaign("OnBuildingHacked", player);
    if (BuildingServices* services = Services()) {
        services->TellCapturers(player, this);
        if (notify)
            services->RefreshWidget(this);
    }
}

// ---------------------------------------------------------------------------
// The frame

void Building::EOnFrame(qlr::Entity*, int)
{
    qlr::BaseWorld* world = GetWorld();
    const float slice = world ? float(world->GetTimeSlice()) : 0.0f;
    InteractiveSession* session = Session();
    Frame(slice, session ? session->GetStrategicTimeStep() : 0.0f);
}

void Building::Frame(float worldSlice, float strategicSlice)
{
    const float world = std::isfinite(worldSlice) && worldSlice > 0.0f ? worldSlice : 0.0f;
    const float strategic = std::isfinite(strategicSlice) && strategicSlice > 0.0f ? strategicSlice : 0.0f;
    UpdateDamageParticles(world);
    if ((m_traits & Wreck) && m_wreckTime > 0.0f) {
        TickWreck(world);
        return;
    }
    if (m_state > Standing)
        RunStage(world, strategic);
    AdvanceActivation(world);
    UpdateWeapons(world);
    if (EquipmentRack* rack = GetRack())
        rack->SimulateItems(false);
    const EntityBasic* record = GetOwner();
    if (!record || !record->IsDummy())
        UpdateHUDTarget();
}

void Building::AdvanceActivation(float worldSlice)
{
    if (!IsActivationInProgress())
        return;
    m_progress = Clamp01(m_progress + m_useRate * worldSlice);
    if (m_progress >= 1.0f)
        OnActivationFinished();
}

void Building::RunStage(float worldSlice, float strategicSlice)
{
    const CBuildingTemplate* row = GetBuildingRow();
    const std::uint32_t stage = m_state;
    float rate = 0.0f;
    float step = worldSlice;
    const bool done = m_progress >= 1.0f;
    switch (stage) {
    case Preparing:
        rate = 1.0f / 3.0f;
        if (done)
            m_state = RaisingShield;
        break;
    case RaisingShield:
        rate = 0.5f;
        SetShieldLevel(m_progress);
        if (m_siteModel) {
            qlr::Vector3 at = m_siteModel->GetOrigin();
            at.z = m_restPosition.z - m_progress * m_siteModel->GetBoxHeight();
            m_siteModel->SetOrigin(at);
        }
        if (done) {
            static ScriptEvent onShieldRaised("OnBuildShieldRaised");
            SetShieldLevel(1.0f);
            SetMatrix(RestMatrix());
            ReloadEntityWorld();
            RegisterOccluders();
            Update();
            m_state = Growing;
            DeleteSiteModel();
            onShieldRaised.Raise(this);
            RaiseCampaign("OnBuildShieldRaised", nullptr);
        }
        break;
    case Growing:
        rate = GuardedRate((row ? row->BuildSpeed : 0.0f) * 60.0f, "BuildSpeed");
        step = strategicSlice;
        SetHealth(m_progress);
        if (done) {
            m_state = LoweringShield;
            SetFlags(qlr::TFL_VISIBLE);
        }
        break;
    case LoweringShield:
        rate = 0.5f;
        SetShieldLevel(1.0f - m_progress);
        if (done) {
            m_state = Finishing;
            SetShieldLevel(0.0f);
        }
        break;
    case Finishing:
        rate = 1.0f / 3.0f;
        if (done) {
            m_traits &= ~Wreck;
            BuildingServices* services = Services();
            if (services)
                services->RefreshTelemetry(this);
            m_state = Standing;
            SetHealth(1.0f);
            if (EntityAI* ai = GetAI())
                ai->m_activity = 1.0f;
            if (services)
                services->EnableMapEntity(this);
            DeleteShield();
            OnBuilt(m_pendingOwner, true);
            // The builder owns the building now; a later hand-over is its
            // owner's.
            m_pendingOwner = nullptr;
            m_actionId = NoAction;
            // A standing building may be captured: the units that waited
            // for it may start.
            IslandBuildingGame::Get().OfferCapture(this);
        }
        break;
    case Collapsing:
        rate = GuardedRate(row ? row->DT1 + row->DT2 + row->DT3 : 0.0f, "DT1 + DT2 + DT3");
        Collapse();
        if (done) {
            ApplyState(Ruin, true);
            m_state = Ruin;
        }
        break;
    default:
        return;
    }
    // A finished stage starts the next one from 0.
    if (m_progress == 1.0f)
        m_progress = 0.0f;
    else
        m_progress = Clamp01(m_progress + rate * step);
    if (m_state == Standing || m_state == Ruin)
        UpdateActivity(false);
}

void Building::Collapse()
{
    const CBuildingTemplate* row = GetBuildingRow();
    const float t1 = row ? row->DT1 : 0.0f;
    const float t2 = row ? row->DT2 : 0.0f;
    const float total = row ? row->DT1 + row->DT2 + row->DT3 : 0.0f;
    const float t = std::isfinite(total) && total > 0.0f ? m_progress * total : 0.0f;
    float depth = 0.0f;
    if (const qlr::VObject* object = GetVObject()) {
        const qlr::AAB& box = object->GetBoundingBox();
        depth = std::fmax(2.0f * object->GetBoundingSphere(), box.max.z - box.min.z);
    }
    float f = 1.0f;
    if (std::isfinite(t2) && t2 > 0.0f)
        f = (std::clamp(t, t1, t1 + t2) - t1) / t2;
    f = f * f * f;
    const float ws = row ? row->DTWS : 0.0f;
    const float wl = row ? row->DTWL : 0.0f;
    float g = 1.0f;
    if (std::isfinite(wl) && wl > 0.0f)
        g = (std::clamp(t, ws, ws + wl) - ws) / wl;
    if (!std::isfinite(f))
        f = 1.0f;
    if (!std::isfinite(g))
        g = 1.0f;
    const qlr::Vector3 tilt = row ? qlr::Vector3(row->DTAX, row->DTAY, row->DTAZ) : qlr::Vector3(0.0f, 0.0f, 0.0f);
    qlr::Vector3 angles = m_restAngles + tilt * f;
    if (!std::isfinite(angles.x) || !std::isfinite(angles.y) || !std::isfinite(angles.z))
        angles = m_restAngles;
    qlr::Vector3 at = GetOrigin();
    at.z = m_restPosition.z - f * depth;
    SetMatrix(MatrixOf(angles, at));
    CreateSiteModel();
    if (m_siteModel) {
        qlr::Vector3 at = m_siteModel->GetOrigin();
        at.z = m_restPosition.z - (1.0f - g) * m_siteModel->GetBoxHeight();
        m_siteModel->SetOrigin(at);
    }
}

void Building::UpdateWeapons(float worldSlice)
{
    EquipmentRack* rack = GetRack();
    EntityAI* ai = GetAI();
    if (!rack || !ai || m_controllerCount == 0)
        return;
    const float heading = GetHeading();
    const qlr::Vector3 zero(0.0f, 0.0f, 0.0f);
    unsigned k = 0;
    for (Item* item : rack->GetItems()) {
        auto* weapon = dynamic_cast<Weapon*>(item);
        if (!weapon)
            continue;
        const unsigned turret = k++;
        if (m_turretTargets.size() <= turret)
            m_turretTargets.resize(turret + 1, 0);
        const std::uint32_t before = m_turretTargets[turret];
        ArcTarget chosen;
        if (!TakeArcTarget(int(turret) + ControllerKeyBase, chosen)) {
            m_turretTargets[turret] = 0;
            weapon->SetTarget(nullptr, zero);
            weapon->SetTrigger(false, true, false);
            continue;
        }
        // The turret's own target: the weapon holds it and turns to it
        // within its mount, and the AI holds the trigger.
        m_turretTargets[turret] = chosen.serial;
        if (chosen.serial != before)
            FightTally::Current().CountMountTarget(true);
        weapon->SetTarget(chosen.ai, chosen.point);
        weapon->AimAt(chosen.point, heading, worldSlice, false);
        weapon->SetTrigger(true, true, false);
    }
}

bool Building::TakeArcTarget(int key, ArcTarget& chosen) const
{
    // What the arc reported at the last sensing pass: the table's
    // candidates hold those objects until the next one. A turret takes only
    // units with an AI of their own.
    const EntityAI* ai = GetAI();
    auto* arc = ai ? dynamic_cast<tideai::ArcSensor*>(ai->GetSensorTable().Find(key)) : nullptr;
    if (!arc)
        return false;
    tideai::ArcSensor::Pick pick;
    const auto withAI = [](const Object& object) {
        auto* entity = dynamic_cast<InteractiveEntity*>(object.GetEntityInstance());
        return entity && entity->GetAI();
    };
    if (!arc->PickNearestHostile(ai->GetAgentObject()->GetTargeting(), withAI, pick))
        return false;
    chosen.ai = static_cast<InteractiveEntity*>(pick.object->GetEntityInstance())->GetAI();
    chosen.point = pick.point;
    chosen.serial = pick.object->GetSerial();
    return true;
}

std::uint32_t Building::GetTurretTargetSerial(unsigned turret) const
{
    return turret < m_turretTargets.size() ? m_turretTargets[turret] : 0;
}

// ---------------------------------------------------------------------------
// Damage and destruction

void Building::TakeHit(const HitRecord& hit, float effectiveness)
{
    if (m_state != Standing)
        return;
    float factor = 0.0f;
    if (hit.attacker) {
        auto* attacker = dynamic_cast<InteractiveEntity*>(hit.attacker);
        if (!attacker || !attacker->IsFunctional())
            return;
        if (attacker->IsSelected() || hit.target != this) {
            factor = 1.0f;
        } else if (EntityAI* ai = attacker->GetAI()) {
            // An attacker whose plan attacks this building first.
            if (ai->GetFrontAttackTarget() == static_cast<ReferenceAnchor*>(this))
                factor = 1.0f;
        }
    }
    if (hit.weapon) {
        if (!hit.weapon->damagesBuildings)
            return;
        InteractiveSession* session = Session();
        UnitOwner* neutral = session ? session->GetPlayerByNumber(0) : nullptr;
        const bool activeSide =
            hit.player && !(neutral && (hit.player == neutral->GetOwnerObject() || hit.player == neutral));
        if (activeSide) {
            factor = hit.weapon->buildingFactor;
            if (!(factor > 0.0f))
                return;
        } else if (factor == 0.0f && hit.weapon->templateId == BuildingBreaker) {
            factor = 1.0f;
        }
    }
    if (factor > 0.0f)
        InteractiveEntity::TakeHit(hit, effectiveness * factor);
}

void Building::OnDestroyed()
{
    InteractiveEntity::OnDestroyed();
    if (BuildingServices* services = Services())
        services->OnBuildingDestroyed(GetBuildingType());
    m_traits |= Wreck;
    DestroyEntity();
}

void Building::DestroyEntity()
{
    BuildingServices* services = Services();
    UpdateActivity(true);
    DestroyPhysics();
    DetachParts(1);
    PerishEffects::Perish(this, true);
    SetHealth(0.0f);
    if (EntityBasic* record = GetOwner())
        record->RefreshFromStyle(GetStyleInfo() ? GetStyleInfo()->id : record->GetStyleId());
    if (EntityAI* ai = GetAI())
        ai->m_activity = 0.0f;
    // A command centre keeps its place on the strategic map.
    if (services && !dynamic_cast<const CommandCenter*>(this))
        services->HideMapEntity(this);
    m_state = Collapsing;
    if (IsActivationInProgress())
        CancelActivation();
    InteractiveSession* session = Session();
    if (UnitOwner* neutral = session ? session->GetPlayerByNumber(0) : nullptr)
        SetPlayer(neutral->GetOwnerObject());
    m_pendingOwner = nullptr;
    if (session)
        session->ReregisterMapEntity(this);
    StopDamageParticles();
    if (services)
        services->RefreshTelemetry(this);
    if (session)
        session->MarkStrategicMapDirty();
    m_actionId = NoAction;
    SendPositionToClients();
    RaiseCampaign("OnBuildingDestroy", nullptr);
    qlr::BaseWorld* world = GetWorld();
    for (qlr::uint id : m_dependents) {
        auto* dependent = world ? dynamic_cast<GameEntity*>(world->FindEntityByID(id)) : nullptr;
        const qlr::Class* cls = dependent ? dependent->GetClass() : nullptr;
        if (cls && (cls->IsInherited("Component") || cls->IsInherited("Turret")))
            dependent->DisableComplex();
    }
}

// ---------------------------------------------------------------------------
// Damage particles

qlr::VObjectInstance* Building::SetObject(qlr::VObject* object, const char* name)
{
    qlr::VObjectInstance* instance = InteractiveEntity::SetObject(object, name);
    if (object && m_anchors.empty())
        CreateDamageParticleAnchors(m_anchors);
    return instance;
}

void Building::ReleaseDamageParticleAnchors()
{
    m_anchors.clear();
}

void Building::OnHurt(float before, float now)
{
    InteractiveEntity::OnHurt(before, now);
    if (m_state != Standing || m_anchors.empty())
        return;
    bool touched = false;
    for (const std::unique_ptr<DamageParticleAnchor>& anchor : m_anchors) {
        const DamageParticleDefinition& definition = anchor->GetDefinition();
        if (definition.zone != -1)
            continue;
        // A building never stands in water: nothing douses its fire.
        const bool burning = now < definition.fireThreshold;
        const bool smoking = now < definition.smokeThreshold;
        if (burning || smoking) {
            UpdateDamageParticle(*anchor, burning, smoking);
            touched = true;
        }
    }
    if (touched)
        UpdateActivity(false);
}

void Building::StopDamageParticles()
{
    for (const std::unique_ptr<DamageParticleAnchor>& anchor : m_anchors)
        anchor->Stop();
    UpdateActivity(false);
}

void Building::UpdateDamageParticles(float timeSlice)
{
    for (const std::unique_ptr<DamageParticleAnchor>& anchor : m_anchors)
        anchor->Update(timeSlice);
}

bool Building::HasDamageParticle() const
{
    for (const std::unique_ptr<DamageParticleAnchor>& anchor : m_anchors)
        if (anchor->HasParticle())
            return true;
    return false;
}

// ---------------------------------------------------------------------------
// Complex switches, the activator, the AI

void Building::EnableComplex()
{
    InteractiveEntity::EnableComplex();
    if (m_state == Standing)
        RegisterOccluders();
}

void Building::DisableComplex()
{
    InteractiveEntity::DisableComplex();
    RemoveOccluders();
    if (BuildingServices* services = Services())
        services->ReleaseAIObject(this);
}

void Building::OnDelete()
{
    if (BuildingServices* services = Services())
        services->ReleaseAIObject(this);
    InteractiveEntity::OnDelete();
    // The particles are the building's children: they go with it.
    for (const std::unique_ptr<DamageParticleAnchor>& anchor : m_anchors)
        anchor->Stop();
    ReleaseActivator();
    ReleaseVisual();
    DeleteSiteModel();
    DeleteShield();
}

GameEntity* Building::GetActivator()
{
    return m_activatorLink.Get();
}

void Building::RegisterActivator(InteractiveEntity* activator)
{
    if (m_activatorLink.Get())
        qlr::LogSeamF(0, "Duplicate Activator at %s", GetSourceName().cstr());
    m_activatorLink.Set(activator);
}

void Building::ReleaseActivator()
{
    m_activatorLink.Reset();
}

bool Building::PrepareAI(bool clientMode)
{
    if (clientMode)
        return true;
    BuildingServices* services = Services();
    if (services) {
        const qlr::MeshObject* mesh = MeshOf(this);
        const char* className = GetClass() ? GetClass()->GetName() : "Building";
        for (qlr::uint i = 0; mesh && i < mesh->GetNumPathMeshes(); ++i) {
            const qlr::XPathMesh* path = mesh->GetPathMesh(i);
            if (!path || path->values.Count() == 0)
                continue;
            char name[256];
            std::snprintf(name, sizeof name, "Entity %s id %d name '%s'", className ? className : "",
                          int(GetID()), GetName() ? GetName() : "");
            services->RegisterPathObject(this, name, IGetMatrix());
        }
        if (GetVObject()) {
            const qlr::AAB& box = GetBBox();
            services->AddObstacle(this, box.min - qlr::Vector3(256.0f, 256.0f, 160.0f),
                                  box.max + qlr::Vector3(256.0f, 256.0f, 160.0f), IGetMatrix());
        }
    }
    if (EquipmentRack* rack = GetRack()) {
        int index = 0;
        for (Item* item : rack->GetItems()) {
            if (!dynamic_cast<Weapon*>(item))
                continue;
            SetUpBuildingAI();
            AddWeaponController(index++, item);
        }
    }
    return true;
}

void Building::SetUpBuildingAI()
{
    EntityAI* ai = GetAI();
    if (m_aiCreated || !ai)
        return;
    ai->m_reaction = (1.0f - GetSkill() + 0.5f);
    m_aiCreated = true;
}

void Building::AddWeaponController(int index, Item* item)
{
    BuildingServices* services = Services();
    if (!m_aiCreated || !services || index < int(m_controllerCount))
        return;
    WeaponMount mount;
    if (const CMountPointTemplate* point = item ? item->GetMountPoint() : nullptr) {
        mount.horizontalMin = point->HAMin;
        mount.horizontalMax = point->HAMax;
        mount.verticalMin = point->VAMin;
        mount.verticalMax = point->VAMax;
    }
    if (item) {
        const GameEntity* mounted = item->GetMountEntity();
        mount.position = CoordToLocal(mounted ? mounted->GetOrigin() : item->GetOrigin());
    }
    if (EntityAI* ai = GetAI())
        mount.reaction = ai->m_reaction;
    services->AddWeaponController(this, index + ControllerKeyBase, mount);
    ++m_controllerCount;
    AddWeaponArcSensor(index + ControllerKeyBase, mount, item ? item->GetMountPoint() : nullptr);
}

void Building::AddWeaponArcSensor(int key, const WeaponMount& mount, const CMountPointTemplate* point)
{
    // The weapon's arc filters the building's own search of units (made
    // with the first arc); a key already taken keeps its arc.
    EntityAI* ai = GetAI();
    if (!ai)
        return;
    tideai::SensorTable& table = ai->GetSensorTable();
    if (table.Find(key))
        return;
    if (!table.Find(UnitSightSensor::kKey))
        table.Add(UnitSightSensor::kKey, std::make_unique<UnitSightSensor>(ai->GetAgentObject(), *this, false));
    // Half the horizontal span about the mount's turn on the vertical
    // axis, its limits below and above (radians).
    constexpr float toRadians = qlr::PI / 180.0f;
    const float facing = (90.0f - (point ? point->AY : 0.0f)) * toRadians;
    auto arc = std::make_unique<tideai::ArcSensor>(
        ai->GetAgentObject(), mount.position, qlr::Vector3(std::sin(facing), std::cos(facing), 0.0f),
        0.5f * std::fabs(mount.horizontalMax - mount.horizontalMin) * toRadians, -mount.verticalMin * toRadians,
        mount.verticalMax * toRadians);
    arc->SetSource(table.Find(UnitSightSensor::kKey));
    table.Add(key, std::move(arc));
}

void Building::DestroyAI()
{
    m_aiCreated = false;
    m_turretTargets.clear();
    InteractiveEntity::DestroyAI();
}

Item* Building::Equip(int slot, int templateId, bool quiet)
{
    Item* item = InteractiveEntity::Equip(slot, templateId, quiet);
    if (dynamic_cast<Weapon*>(item) && GetRack()) {
        int index = 0;
        for (Item* other : GetRack()->GetItems()) {
            if (other == item)
                break;
            if (dynamic_cast<Weapon*>(other))
                ++index;
        }
        SetUpBuildingAI();
        AddWeaponController(index, item);
    }
    return item;
}

// ---------------------------------------------------------------------------
// The save record

void Building::Serialize(qlr::SerializeOutputAdapter& out)
{
    out.WriteUInt8(static_cast<std::uint8_t>(m_state));
    out.WriteUInt32(static_cast<qlr::uint>(m_actionId));
    out.WriteUInt32(m_controllerCount);
    out.WriteFloat(m_progress);
    out.WriteVector3(m_restAngles);
    out.WriteVector3(m_restPosition);
    InteractiveEntity::Serialize(out);
    InteractiveSession* session = Session();
    UnitOwner* pending = session && m_pendingOwner ? session->FindPlayerByObject(m_pendingOwner) : nullptr;
    const unsigned id = pending ? pending->GetOwnerId() : NoPlayerId;
    out.WriteUInt8(static_cast<std::uint8_t>(id < NoPlayerId ? id : NoPlayerId));
    InteractiveEntity* activator = m_activatorLink.Get();
    out.WriteReference(INSTANCE_TAG, activator ? static_cast<qlr::Instance*>(activator) : nullptr);
    out.WriteBool(m_shield != nullptr);
    const std::size_t anchors = std::min<std::size_t>(m_anchors.size(), MaxSavedAnchors);
    out.WriteUInt8(static_cast<std::uint8_t>(anchors));
    for (std::size_t i = 0; i < anchors; ++i)
        m_anchors[i]->Serialize(out);
}

void Building::Serialize(qlr::SerializeInputAdapter& in)
{
    auto saved = std::make_unique<SavedBuilding>();
    saved->state = in.ReadUInt8();
    saved->actionId = in.ReadUInt32();
    saved->controllers = in.ReadUInt32();
    saved->progress = in.ReadFloat();
    in.ReadVector3(saved->angles);
    in.ReadVector3(saved->position);
    const qlr::Vector3& angles = saved->angles;
    const qlr::Vector3& position = saved->position;
    const float progress = saved->progress;
    const bool finite = std::isfinite(progress) && std::isfinite(angles.x) && std::isfinite(angles.y) &&
                        std::isfinite(angles.z) && std::isfinite(position.x) && std::isfinite(position.y) &&
                        std::isfinite(position.z);
    if (in.HasReadError() || saved->state > Collapsing || !finite || progress < 0.0f || progress > 1.0f ||
        saved->controllers > 0xFFFFu) {
        in.SetReadError();
        return;
    }
    // The rest follows the interactive record, which reads it before it
    // takes anything (ReadRecordTail).
    m_savedBuilding = std::move(saved);
    InteractiveEntity::Serialize(in);
    m_savedBuilding.reset();
}

bool Building::ReadRecordTail(qlr::SerializeInputAdapter& in)
{
    if (!InteractiveEntity::ReadRecordTail(in) || !m_savedBuilding)
        return false;
    SavedBuilding& saved = *m_savedBuilding;
    saved.pendingId = in.ReadUInt8();
    saved.activator = in.ReadReference(INSTANCE_TAG);
    saved.shield = in.ReadBool();
    const std::uint8_t anchorCount = in.ReadUInt8();
    for (unsigned i = 0; i < anchorCount && !in.HasReadError(); ++i) {
        saved.anchors.push_back(std::make_unique<DamageParticleAnchor>());
        saved.anchors.back()->Serialize(in);
    }
    return !in.HasReadError();
}

void Building::DropRecordTail()
{
    // What was read of the anchors goes without touching the particles
    // their references name.
    if (m_savedBuilding)
        for (std::unique_ptr<DamageParticleAnchor>& anchor : m_savedBuilding->anchors)
            anchor->SetParticle(nullptr);
    m_savedBuilding.reset();
    InteractiveEntity::DropRecordTail();
}

void Building::TakeRecordTail()
{
    InteractiveEntity::TakeRecordTail();
    std::unique_ptr<SavedBuilding> saved = std::move(m_savedBuilding);
    if (!saved)
        return;
    m_state = saved->state;
    m_actionId = static_cast<int>(saved->actionId);
    m_controllerCount = saved->controllers;
    m_progress = saved->progress;
    m_restAngles = saved->angles;
    m_restPosition = saved->position;
    InteractiveSession* session = Session();
    UnitOwner* pending =
        session && saved->pendingId != NoPlayerId ? session->FindPlayerById(saved->pendingId) : nullptr;
    m_pendingOwner = pending ? pending->GetOwnerObject() : nullptr;
    auto* activator = static_cast<qlr::Instance*>(saved->activator);
    m_activatorLink.Reset();
    if (activator && qlr::ScriptContext::IsRegisteredInstance(activator))
        m_activatorLink.Set(dynamic_cast<InteractiveEntity*>(activator));
    DeleteShield();
    if (saved->shield)
        CreateShield();
    ReleaseDamageParticleAnchors();
    m_anchors = std::move(saved->anchors);
    // The damage particles that played when the save was made play again.
    bool restart = false;
    for (const std::unique_ptr<DamageParticleAnchor>& anchor : m_anchors)
        restart = restart || anchor->WantsRestart();
    if (restart)
        OnHurt(GetHealth(), GetHealth());
    UpdateActivity(false);
}

} // namespace game
