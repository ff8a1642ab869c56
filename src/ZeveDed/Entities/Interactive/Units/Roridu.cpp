#include "ZeveDed/Entities/Interactive/Units/Roridu.h"

#include "AILib/UnitAI/MotionController.h"
#include "AILib/CollisionRecord.h"
#include "AILib/IdleStance.h"
#include "AILib/Object.h"
#include "AILib/PilotChain.h"
#include "ZeveDed/Entities/Interactive/Units/RoriduPilotMaker.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ZeveDed/Entities/Interactive/EntityStyleInfo.h"
#include "ZeveDed/Entities/Interactive/EquipmentRack.h"
#include "ZeveDed/Entities/InteractiveSession.h"
#include "ZeveDed/Entities/AngleFunctions.h"
#include "ZeveDed/Entities/Interactive/Units/GroundVehicleServices.h"
#include "ZeveDed/Entities/Interactive/Units/UnitServices.h"
#include "ZeveDed/Entities/Interactive/UnitCombatSolvers.h"
#include "ZeveDed/Entities/StandIns/EntityAI.h"
#include "ZeveDed/Entities/Records/EntityBasic.h"
#include "ZeveDed/Entities/Items/Item.h"
#include "ZeveDed/Shell/GameSession.h"
#include "ZeveDed/Entities/StandIns/MovementBehaviourMaker.h"
#include "core/qlr_serialize.h"
#include "datalib/DataTemplateStore.h"
#include "datalib/generated/TemplateRecords.h"
#include "net/qlr_nethost.h"
#include "world/qlr_baseworld.h"
#include "net/qlr_packetserializeinputadapter.h"
#include "net/qlr_packetserializeoutputadapter.h"

namespace game {

namespace {

float Finite(float v)
{
    return std::isfinite(v) ? v : 0.0f;
}

} // namespace

Roridu::Roridu(const qlr::Class* cls, const qlr::EntitySource* source) : GroundVehicle(cls, source) {}

Roridu::~Roridu() = default;

std::uint32_t Roridu::UpgradeFlags() const
{
    const EntityBasic* record = GetOwner();
    return record ? record->GetUpgradeFlags() : 0u;
}

float Roridu::GetFuelLeft() const
{
    const EntityBasic* record = GetOwner();
    return record ? record->GetFuel() : 1.0f;
}

GameEntity* Roridu::GetCargoTransfer()
{
    return m_hooker.Get();
}

// ---------------------------------------------------------------------------
// Set-up and life

void Roridu::ApplyModel(const CComponentTemplate* model, std::uint32_t flags)
{
    const EntityStyleInfo* style = GetStyleInfo();
    const CCargoTemplate* cargo = style && style->model ? style->model->CargoRef : nullptr;
    m_cargoTemplate = cargo && cargo->ID != -1 ? cargo : nullptr;
    m_groundContactShare = 0.0f;
    m_aimReadiness = 0.0f;
    CreateWheelEntities();
    const GameSession* game = GetGame();
    qlr::uint mask = 0xC40000C0u;
    if (!(game && game->IsClient()))
        mask |= 0x18000000u;
    SetEventMask(mask);
    BuildGroundContacts();
    GroundVehicle::ApplyModel(model, flags);
    if (GetWheeledBody())
        SetDriveState(RoriduDriveState::Stopping);
    for (unsigned i = 0; i < WheelCount; ++i)
        if (m_wheels[i])
            m_wheels[i]->SetAngles(qlr::Vector3(-m_wheelAngle[i] * 57.29578f, 90.0f, (i & 1) ? 180.0f : 0.0f));
}

void Roridu::InitFromSource(const qlr::EntitySource* source)
{
    GroundVehicle::InitFromSource(source);
    if (GetMissionTime(1.0f) == 0.0f)
        SetLanded(true);
    for (unsigned i = 0; i < WheelCount; ++i)
        EndTrack(i, 0.0f);
    ClearGroundFlags(0x303);
}

void Roridu::EnableComplex()
{
    GroundVehicle::EnableComplex();
    SetFlags(qlr::TFL_VISIBLE | qlr::TFL_SOLID);
    SetDriveState(RoriduDriveState::Braked);
    if (m_flags & PlaceOnGround) {
        SettleOnGround(GetOrigin(), GetAngles().x);
        SetFlagBit(PlaceOnGround, false);
    }
}

void Roridu::DisableComplex()
{
    if (IsCargo())
        ReleaseFromHook();
    StopContactEffects();
    GroundVehicle::DisableComplex();
    ClearFlags(qlr::TFL_VISIBLE | qlr::TFL_SOLID);
    SetDriveState(RoriduDriveState::Parked);
    m_cameraBlend = 0.0f;
}

void Roridu::EOnVisible(qlr::Entity*, int)
{
    const GameSession* game = GetGame();
    qlr::BaseWorld* world = GetWorld();
    if (world && world->IsEditMode())
        return;
    if (!(game && game->IsServer()) && world)
        m_visibleFrame = world->GetFrameCount();
}

void Roridu::EOnTick(qlr::Entity*, int)
{
    if (!IsCargo())
        UpdateMotion(true);
}

void Roridu::DisableAI()
{
    GroundVehicle::DisableAI();
    if (IsPlayerControlled() || m_driveState == std::int32_t(RoriduDriveState::Driving))
        SetDriveState(RoriduDriveState::Braked);
}

void Roridu::OnDestroyed()
{
    SetDriveState(RoriduDriveState::Braked);
    if (GetRack() && GetRack()->Find(DeployingCapsule)) {
        if (m_linkedObject.Get())
            UnlinkObject(true);
        else if (Item* capsule = GetRack()->Find(DeployingCapsule))
            capsule->ReleaseTrigger(true);
    }
    StopContactEffects();
    GroundVehicle::OnDestroyed();
}

void Roridu::Teleport(const qlr::Vector3& position, float yaw)
{
    GroundVehicle::Teleport(position, yaw);
    SettleOnGround(position, yaw);
    ResetFallTracking();
    ResetGroundContacts();
}

void Roridu::OnWaterLanding()
{
    const CGroundVehicleTemplate* row = GetGroundVehicleRow();
    const float height = (row ? row->WaterSail : 0.0f) - 32.0f;
    for (GroundContact& record : GetGroundContacts())
        record.contactPoint.z = height;
    SetGroundFlags(InWater);
}

void Roridu::BeginAnimatedMotion()
{
    GroundVehicle::BeginAnimatedMotion();
    DisableAI();
    SetDriveState(RoriduDriveState::Braked);
}

void Roridu::EndAnimatedMotion()
{
    GroundVehicle::EndAnimatedMotion();
    SetDriveState(RoriduDriveState::Stopping);
}

void Roridu::OnDelete()
{
    if (IsCargo())
        ReleaseFromHook();
    GroundVehicle::OnDelete();
    DestroyWheelEntities();
    UnlinkObject(false);
    m_linkedObject.Reset();
}

void Roridu::ReleaseFromHook()
{
    // The hook lets the cargo go; what the lifter keeps is its own.
    if (m_hooker.Get())
        OnUnhooked();
}

unsigned Roridu::OwnerKey() const
{
    const UnitOwner* player = GetOwner() ? GetOwner()->GetPlayer() : nullptr;
    return player ? player->GetOwnerSerial() : 0;
}

void Roridu::EnableCameraExterior(bool on)
{
    const unsigned owner = OwnerKey();
    if (on != GroundVehicleServices::Get().GetExteriorCamera(owner)) {
        GroundVehicleServices::Get().SetExteriorCamera(owner, !GroundVehicleServices::Get().GetExteriorCamera(owner));
        OnCameraModeChanged();
    }
}

bool Roridu::IsInHostileClimate()
{
    static constexpr std::uint32_t masks[3] = {0x10100u, 0x20200u, 0x40400u};
    const int kind = GroundVehicleServices::Get().GetCurrentClimateKind();
    const std::uint32_t mask = kind >= 4 && kind <= 6 ? masks[kind - 4] : 0u;
    return (mask & UpgradeVolcanic) && !(UpgradeFlags() & UpgradeVolcanic);
}

bool Roridu::CanForsage()
{
    return (UpgradeFlags() & UpgradeAfterburner) != 0;
}

bool Roridu::CanMove()
{
    const float up = IGetMatrix().m[2].z;
    return !(up < 0.5f || up < 0.0f || GetFuelLeft() <= 0.0f);
}

qlr::Vector3 Roridu::GetWheelPosition(unsigned index)
{
    qlr::Entity* wheel = index < WheelCount ? m_wheels[index] : nullptr;
    return wheel ? wheel->GetOrigin() : GetOrigin();
}

void Roridu::SetFireTrigger(float value, bool forced)
{
    GroundVehicle::SetFireTrigger(IsCargo() ? 0.0f : value, forced);
}

void Roridu::DropActor()
{
    if (IsInWater()) {
        GroundVehicleServices::Get().QueueRadio(RadioCantLeaveInWater);
        CallOnGameEvent("actordropwater");
        return;
    }
    GroundVehicle::DropActor();
}

Item* Roridu::Unequip(int templateId, bool notify)
{
    // A dummy item is not replaced when it goes.
    Item* usable = GetUsableTypeOneItem();
    const bool removing = usable && usable->GetTemplateId() == templateId && !usable->GetTemplateFlag();
    Item* answer = GroundVehicle::Unequip(templateId, notify);
    if (removing)
        EnsureDefaultItem();
    return answer;
}

void Roridu::EnsureDefaultItem()
{
    if (IsCarrierUnit() && !GetUsableTypeOneItem())
        AddEquipmentByTemplate(DefaultToolItem, false);
}

// ---------------------------------------------------------------------------
// Cameras

int Roridu::ChooseCameraMode()
{
    if (!GetUsableTypeOneItem())
        return 0;
    const EntityBasic* record = GetOwner();
    const bool dummyRecord = record && (record->IsDummy() || (record->GetFlags() & 0x2000u));
    if (IsDummyUnit() || (dummyRecord && m_cameraMode != 1) || !GroundVehicleServices::Get().GetExteriorCamera(OwnerKey()))
        return 1;
    return 2;
}

void Roridu::ToggleCamera(bool toggle)
{
    const int kept = m_cameraMode;
    if (!(IsDummyUnit() && GetUsableTypeOneItem()))
        GroundVehicleServices::Get().SetExteriorCamera(OwnerKey(), !GroundVehicleServices::Get().GetExteriorCamera(OwnerKey()));
    m_cameraMode = ChooseCameraMode();
    OnCameraModeChanged();
    if (toggle && IsPlayerControlled()) {
        // The switch itself happens at the next refresh; the event names
        // the mode being left.
        m_cameraMode = kept;
        if (kept != 0)
            if (GameSession* game = GetGame())
                game->OnGameEvent(kept == 2 ? "unit_cam3rd" : "unit_cam1st");
    }
}

void Roridu::RefreshCameraMode()
{
    const int mode = ChooseCameraMode();
    if (mode != m_cameraMode) {
        m_cameraMode = mode;
        OnCameraModeChanged();
    }
}

void Roridu::OnCameraModeChanged()
{
    if (IsWreckNow())
        return;
    m_cameraBlend = 1.0f;
    const CEntityTemplate* entity = GetStyleInfo() ? GetStyleInfo()->entity : nullptr;
    const CCameraTemplate* row = nullptr;
    if (entity)
        row = m_cameraMode == 2 ? entity->CameraExteriorRef : entity->CameraWeaponRef;
    const int hud = row && row->ID != -1 && row->HudRef ? row->Hud : -1;
    UnitServices::Get().ShowHUDMessage(hud);
    OnAutoPilotChanged(true);
}

const CCameraTemplate* Roridu::GetCameraDefinition()
{
    const CEntityTemplate* entity = GetStyleInfo() ? GetStyleInfo()->entity : nullptr;
    if (!entity)
        return nullptr;
    const CCameraTemplate* row = nullptr;
    if (IsWreckNow())
        row = entity->CameraDeathRef;
    else if (m_cameraMode == 2)
        row = entity->CameraExteriorRef;
    else if (m_cameraMode == 1)
        row = entity->CameraWeaponRef;
    else
        row = entity->CameraCockpitRef;
    return row && row->ID != -1 ? row : nullptr;
}

// ---------------------------------------------------------------------------
// Aim

float Roridu::AimReadinessOf(float ballisticPitch, float viewPitch)
{
    const float difference = std::fabs(ballisticPitch + WrapAngle180(viewPitch));
    if (!std::isfinite(difference))
        return 0.0f;
    return 1.0f - std::clamp(difference / 8.0f, 0.0f, 1.0f);
}

void Roridu::UpdateAimReadiness(bool hasTarget, float ballisticPitch)
{
    m_aimReadiness = hasTarget && GetCurrentItem() ? AimReadinessOf(ballisticPitch, m_viewPitch) : 0.0f;
}

// ---------------------------------------------------------------------------
// Carried by a Rizir

bool Roridu::CanBeHooked(qlr::Instance* player, bool force)
{
    const GameSession* game = GetGame();
    if (game && game->IsLoadingGame())
        return true;
    qlr::PhysicsController* body = GetPhysics();
    if (!body)
        return false;
    if (!force && !IsHighlighted())
        return false;
    if (!body->IsActive())
        return false;
    if (player && player != GetPlayer())
        return false;
    if (m_groundContactShare <= 0.0f && !IsInWater())
        return false;
    if (IsCargo() || m_linkedObject.Get())
        return false;
    return true;
}

void Roridu::OnHooked(GameEntity* lifter)
{
    auto* rizir = dynamic_cast<InteractiveEntity*>(lifter);
    if (rizir == m_hooker.Get())
        return;
    ResetGroundContacts();
    AutoPilot(false);
    if (EntityAI* ai = GetAI()) {
        ai->StopCurrentAction();
        m_savedAIActive = ai->IsEnabled();
        m_savedAIBlock = ai->m_blocked;
        ai->Enable(false);
        ai->m_blocked = false;
    }
    m_hooker.Set(rizir);
}

void Roridu::OnUnhooked()
{
    m_hooker.Reset();
    ResetFallTracking();
    ResetGroundContacts();
    if (!IsPlayerControlled())
        AutoPilot(true);
    if (EntityAI* ai = GetAI()) {
        if (m_savedAIActive)
            ai->Enable(true);
        ai->m_blocked = m_savedAIBlock;
    }
}

// ---------------------------------------------------------------------------
// Linked object

bool Roridu::SetLinkedObject(InteractiveEntity* object)
{
    m_linkedObject.Set(object);
    return true;
}

bool Roridu::OnObjectRemoved(InteractiveEntity* object)
{
    if (!object || object != m_linkedObject.Get())
        return false;
    UnlinkObject(true);
    return true;
}

void Roridu::UnlinkObject(bool reason)
{
    InteractiveEntity* linked = m_linkedObject.Get();
    if (!linked)
        return;
    linked->CancelActivation();
    GroundVehicleServices::Get().DropLinkedPair(this);
    SetLinkedObject(nullptr);
    if (EquipmentRack* rack = GetRack())
        if (Item* capsule = rack->Find(DeployingCapsule))
            capsule->ReleaseTrigger(reason);
}

// ---------------------------------------------------------------------------
// Equipment actions

void Roridu::ConsumeCapsuleItem()
{
    if (EquipmentRack* rack = GetRack()) {
        for (int id : CapsuleItems) {
            if (rack->Find(id)) {
                rack->RackRemove(id);
                break;
            }
        }
    }
    m_flags &= std::uint8_t(~CapsuleUsePending);
}

// ---------------------------------------------------------------------------
// AI

std::unique_ptr<MotionController> Roridu::MakeMotionController(Object& object)
{
    auto controller = std::make_unique<MotionController>();
    RoriduPilotMaker pilots(*this);
    if (!PilotChain::Build(PilotedUnit::Roridu, object, pilots, controller->GetPlanner()))
        return nullptr;
    return controller;
}

std::unique_ptr<tideai::CollisionRecord> Roridu::MakeCollisionRecord() const
{
    auto record = std::make_unique<tideai::CollisionRecord>();
    record->defaultSteering = CollisionSteeringEntry::Timed(0, 1.0f, false, true);
    record->AddSteering(CollisionSteeringEntry::Timed(3, 5.0f, false, false));
    record->AddSteering(CollisionSteeringEntry::Ignored(2));
    record->AddSteering(CollisionSteeringEntry::Ignored(8));
    return record;
}

bool Roridu::PrepareAI(bool clientMode)
{
    EntityAI* ai = GetAI();
    GroundVehicleServices& services = GroundVehicleServices::Get();
    const float skill = GetSkill();
    const EntityBasic* record = GetOwner();
    const UnitOwner* owner = record ? record->GetPlayer() : nullptr;
    const float difficulty = services.GetAimDifficulty(owner && owner->IsLocalOwner());
    m_aimError = Finite(GetOverAim() * difficulty * (1.0f - skill));
    if (!ai)
        return true;
    char line[160];
    const GameSession* game = GetGame();
    if (!clientMode) {
        UnitCombatSolvers::Give(*ai, "RoriduCombatSolver");
        ai->NoteAssembly("solver RoriduCombatSolver");
        if (!(game && game->IsLoadingGame())) {
            ai->NoteAssembly("plan 32");
            // Who gives way between two Roridus is decided by this value.
            Object* object = ai->GetAgentObject();
            object->SetRandomValue(3.0f, 4.0f);
            object->AddStance(new IdleStance(*object, IdleStance::kIdentifier), false);
        }
    }
    ai->NoteAssembly("tuning 1 size 116 48");
    ai->NoteAssembly("avoidance 3 4 lookahead 2.5");
    ai->m_reaction = (1.0f - skill + 0.5f) * services.GetAIReactionConstant();
    std::snprintf(line, sizeof line, "reaction %g", double(ai->m_reaction));
    ai->NoteAssembly(line);
    if (!clientMode) {
        ai->NoteAssembly("navedge 0 nodes 104 edges 96 pilot 8 driver 256 behaviours 12 92");
        std::snprintf(line, sizeof line, "navedge 2 nodes 36 edges 36 UnitController aim %g", double(m_aimError));
        ai->NoteAssembly(line);
        const CGroundVehicleTemplate* row = GetGroundVehicleRow();
        const float speed = row ? Finite(row->ForwardSpeed) * KmhToUnits : 0.0f;
        std::snprintf(line, sizeof line, "speed %g turn 6.28319", double(speed));
        ai->NoteAssembly(line);
        ai->m_hasMovement = true;
        MovementBehaviourMaker::Attach(ai, true, true);
        ai->m_movement.speedSetting = speed;
        ai->m_movement.turnRate = 6.2831855f;
        ai->NoteAssembly("perception 3 range 5, 2, 8");
        const qlr::Vector3 at = GetOrigin();
        std::snprintf(line, sizeof line, "obstacle 116 at %g %g %g kind 3 flag 4", double(at.x), double(at.y),
                      double(at.z));
        ai->NoteAssembly(line);
        ai->m_obstacleMode = 5;
        ai->NoteAssembly("sensor 0 size 28 flag 1");
        ai->NoteAssembly("sensor 1 size 16");
        ai->NoteAssembly("sensor 2 size 8");
        ai->NoteAssembly("sensor 3 size 12");
        AddAISightSensor(false);
        ai->NoteAssembly("ai-enabled hook");
        ai->NoteAssembly("noise attribute 40 kind 1");
        ai->AddPresence();
        m_aiHelper = std::make_unique<AIHelper>();
        m_aiHelper->roridu = this;
        const float radius = GetWeaponRange();
        EntityAI::TargetFilter* threat = ai->AddFilter(0, 76, radius, m_aiHelper.get());
        ai->AddFilter(1, 32, 0.0f, threat);
        ai->AddFilter(2, 36, 640.0f, nullptr);
        std::snprintf(line, sizeof line, "filter 0 threat 76 radius %g helper", double(radius));
        ai->NoteAssembly(line);
        ai->NoteAssembly("filter 1 target 32 linked threat");
        ai->NoteAssembly("filter 2 range 36 record 40 range 640");
    }
    ai->NoteAssembly("selection table");
    ai->NoteAssembly("selector RoriduTargetSelector");
    SetUpAISight(GameLineOfSightWorld::UnitClass::Roridu);
    InitHitZones();
    if (EquipmentRack::IsHealer(GetUsableTypeOneItem()))
        EnableBehavior("Healer");
    services.RegisterAIUnit(this);
    return true;
}

void Roridu::DestroyAI()
{
    if (GetAI())
        m_aiHelper.reset();
    GroundVehicle::DestroyAI();
}

// ---------------------------------------------------------------------------
// Save record

void Roridu::Serialize(qlr::SerializeOutputAdapter& out)
{
    GroundVehicle::Serialize(out);
    out.WriteFloat(m_mountAim.pitch);
    out.WriteFloat(m_mountAim.yaw);
    out.WriteUInt8(std::uint8_t(m_cameraMode));
    out.WriteUInt8(std::uint8_t(m_driveState));
    for (std::uint8_t bit : {PlaceOnGround, Amphibious, CapsuleUsePending, AimUpdatePending})
        out.WriteBool((m_flags & bit) != 0);
    out.WriteBool(m_savedAIActive);
    out.WriteBool(m_savedAIBlock);
    out.WriteFloat(m_aimReadiness);
    out.WriteReference(qlr::Entity::INSTANCE_TAG, static_cast<qlr::Instance*>(m_hooker.Get()));
    out.WriteUInt32(m_cargoTemplate ? std::uint32_t(m_cargoTemplate->ID) : 0xFFFFFFFFu);
    out.WriteReference(qlr::Entity::INSTANCE_TAG, static_cast<qlr::Instance*>(m_linkedObject.Get()));
}

bool Roridu::ReadClassRecord(qlr::SerializeInputAdapter& in)
{
    if (!GroundVehicle::ReadClassRecord(in))
        return false;
    ReadRecord r;
    r.mountAim.pitch = in.ReadFloat();
    r.mountAim.yaw = in.ReadFloat();
    r.cameraMode = in.ReadUInt8();
    r.driveState = in.ReadUInt8();
    for (bool& flag : r.flags)
        flag = in.ReadBool();
    r.savedAI[0] = in.ReadBool();
    r.savedAI[1] = in.ReadBool();
    r.aimReadiness = in.ReadFloat();
    auto* hooker = static_cast<qlr::Instance*>(in.ReadReference(qlr::Entity::INSTANCE_TAG));
    r.cargo = in.ReadUInt32();
    auto* linked = static_cast<qlr::Instance*>(in.ReadReference(qlr::Entity::INSTANCE_TAG));
    r.hooker = hooker ? dynamic_cast<InteractiveEntity*>(hooker) : nullptr;
    r.linked = linked ? dynamic_cast<InteractiveEntity*>(linked) : nullptr;
    if (in.HasReadError() || !std::isfinite(r.mountAim.pitch) || !std::isfinite(r.mountAim.yaw) ||
        !std::isfinite(r.aimReadiness) || r.cameraMode > 2 || r.driveState > 5)
        return false;
    m_read = r;
    return true;
}

void Roridu::TakeClassRecord()
{
    GroundVehicle::TakeClassRecord();
    m_mountAim = m_read.mountAim;
    m_cameraMode = m_read.cameraMode;
    static constexpr std::uint8_t bits[4] = {PlaceOnGround, Amphibious, CapsuleUsePending, AimUpdatePending};
    for (int i = 0; i < 4; ++i)
        SetFlagBit(bits[i], m_read.flags[i]);
    m_savedAIActive = m_read.savedAI[0];
    m_savedAIBlock = m_read.savedAI[1];
    m_aimReadiness = std::clamp(m_read.aimReadiness, 0.0f, 1.0f);
    m_hooker.Set(m_read.hooker);
    m_cargoTemplate = nullptr;
    if (m_read.cargo != 0xFFFFFFFFu) {
        const DataTemplateStore* store = DataTemplateStore::GetInstance();
        const CCargoTemplateList* list = store ? store->GetCargoList() : nullptr;
        const CCargoTemplate* row = list ? list->GetById(int(m_read.cargo)) : nullptr;
        m_cargoTemplate = row && row->ID != -1 ? row : nullptr;
    }
    m_linkedObject.Set(m_read.linked);
    if (m_read.linked)
        GroundVehicleServices::Get().RegisterLinkedPair(this, m_read.linked);
    if (m_read.driveState != 0)
        SetDriveState(RoriduDriveState(m_read.driveState));
    else
        m_driveState = 0;
}

// ---------------------------------------------------------------------------
// Network update

void Roridu::WriteRoriduUpdate(qlr::PacketSerializeOutputAdapter& writer)
{
    writer.WriteFloat(m_steering);
    const bool physics = GetWheeledBody() != nullptr;
    writer.WriteUByte(physics ? 1 : 0);
    if (physics) {
        for (unsigned i = 0; i < WheelCount; ++i) {
            writer.WriteFloatAsByte(m_wheelAngle[i], -10.0f, 10.0f);
            writer.WriteFloatAsByte(0.0f, -32.0f, 32.0f);
        }
    }
    writer.WriteFloat(m_viewHeading);
    writer.WriteFloat(m_viewPitch);
    WriteNetworkUpdate(writer);
}

bool Roridu::ReadRoriduUpdate(qlr::uint peer, Roridu* roridu, qlr::PacketSerializeInputAdapter& reader)
{
    if (peer != qlr::NetHost::SERVER_PEER || !roridu) {
        ++s_droppedUpdates;
        return false;
    }
    const float steering = reader.ReadFloat();
    const unsigned char physics = reader.ReadUByte();
    float roll[WheelCount] = {};
    float suspension[WheelCount] = {};
    if (physics) {
        for (unsigned i = 0; i < WheelCount; ++i) {
            roll[i] = reader.ReadFloatAsByte(-10.0f, 10.0f);
            suspension[i] = reader.ReadFloatAsByte(-32.0f, 32.0f);
        }
    }
    const float heading = reader.ReadFloat();
    const float pitch = reader.ReadFloat();
    bool ok = !reader.HasError() && physics <= 1 && std::isfinite(steering) && std::isfinite(heading) &&
              std::isfinite(pitch) && std::fabs(steering) <= MaxSteering;
    for (unsigned i = 0; ok && i < WheelCount; ++i)
        ok = std::isfinite(roll[i]) && std::isfinite(suspension[i]) && std::fabs(roll[i]) <= 10.0f &&
             std::fabs(suspension[i]) <= 32.0f;
    if (!ok) {
        ++s_droppedUpdates;
        return false;
    }
    // The unit's part is read whole before anything is taken.
    if (!Unit::ReadNetworkUpdate(peer, roridu, reader))
        return false;
    roridu->m_steering = steering;
    if (physics) {
        for (unsigned i = 0; i < WheelCount; ++i) {
            roridu->m_wheelAngle[i] = roll[i];
            roridu->UpdateWheelPose(i, roll[i], suspension[i]);
        }
    }
    roridu->m_viewHeading = WrapAngle360(heading);
    roridu->m_viewPitch = WrapAngle360(pitch);
    return true;
}

} // namespace game
