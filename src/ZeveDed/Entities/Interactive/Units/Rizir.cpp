#include "ZeveDed/Entities/Interactive/Units/Rizir.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "AILib/CollisionRecord.h"
#include "ZeveDed/Core/ScriptEvent.h"
#include "ZeveDed/Core/ValueChecks.h"
#include "ZeveDed/Entities/Interactive/EntityStyleInfo.h"
#include "ZeveDed/Entities/InteractiveSession.h"
#include "ZeveDed/Entities/Records/EntityBasic.h"
#include "ZeveDed/Entities/Interactive/EquipmentRack.h"
#include "ZeveDed/Entities/Items/Item.h"
#include "ZeveDed/Entities/Items/RizirHook.h"
#include "ZeveDed/Entities/Projectiles/Projectile.h"
#include "ZeveDed/Entities/UnitOwner.h"
#include "ZeveDed/Entities/Interactive/Units/AircraftServices.h"
#include "ZeveDed/Entities/Interactive/Units/UnitCall.h"
#include "ZeveDed/Entities/Interactive/UnitCombatSolvers.h"
#include "ZeveDed/Shell/GameConstants.h"
#include "ZeveDed/Shell/GameSession.h"
#include "ZeveDed/Entities/StandIns/MovementBehaviourMaker.h"
#include "core/qlr_serialize.h"
#include "datalib/generated/TemplateRecords.h"
#include "math/qlr_random.h"
#include "models/qlr_animation.h"
#include "models/qlr_meshanimatedinstance.h"
#include "net/qlr_nethost.h"
#include "net/qlr_packetserializeinputadapter.h"
#include "net/qlr_packetserializeoutputadapter.h"
#include "physicsapi/qlr_physics.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_entitysource.h"

namespace game {

namespace {

// The game constant that scales the AI's reaction.
constexpr int ReactionConstant = 11398;
// Below this share of the speed an AI velocity part is no command.
constexpr float DeadZone = 0.01f;
// The AI controller's turn rate (a third of a turn a second) and the AI
// zone's two radii.
constexpr float TurnRate = 2.0943952f;
constexpr float ZoneInner = 1.2f * 240.0f;
constexpr float ZoneOuter = 2.5f * 240.0f;
// The radio message of a use refused while cargo hangs.
constexpr int CargoRefusal = 40;

// A part of the AI's velocity as a command: over the speed, within -1..1,
// 0 inside the dead zone.
float CommandOf(float part, float divisor)
{
    const float c = divisor > 0.0f ? std::clamp(part / divisor, -1.0f, 1.0f) : 0.0f;
    return std::fabs(c) < DeadZone ? 0.0f : c;
}

// Advances a phase by its rate; past pi it turns back by pi and takes a
// new rate in 1..4.
void AdvancePhase(float& phase, float& rate, float dt)
{
    phase += dt * rate * 0.25f;
    if (phase > qlr::PI) {
        phase -= qlr::PI;
        rate = 1.0f + qlr::NextRandomUnit() * 3.0f;
    }
}

// What the unit's collision damage and crash reaction read of a contact
// with another entity (none: the world).
Unit::Contact ContactOf(qlr::Entity* other, const qlr::Contact& contact)
{
    Unit::Contact c;
    c.point = contact.m_Position;
    c.normalBefore = contact.GetRelativeVelocityBefore(c.velocityBefore);
    c.normalAfter = contact.GetRelativeVelocityAfter(c.velocityAfter);
    c.tangentBefore = contact.GetRelativeTangentialVelocityBefore();
    c.tangentAfter = contact.GetRelativeTangentialVelocityAfter();
    if (other) {
        qlr::PhysicsController* body = other->GetPhysics();
        c.otherMass = body && body->IsDynamic() ? body->GetMass() : 0.0f;
        const auto* entity = dynamic_cast<InteractiveEntity*>(other);
        c.otherIsCharacter = entity && entity->IsCharacter();
        c.otherMatrix = other->IGetMatrix();
    }
    return c;
}

} // namespace

Rizir::Rizir(const qlr::Class* cls, const qlr::EntitySource* source) : Aircraft(cls, source), m_cargoHook(this) {}

Rizir::~Rizir()
{
    // A Rizir freed without its deletion step still takes its effects.
    DeleteFlames();
    ReleaseGearAnimation();
}

// ---------------------------------------------------------------------------
// Lifecycle

void Rizir::InitFromSource(const qlr::EntitySource* source)
{
    SetEventMask(qlr::EV_INIT);
    if (source && source->GetIntDef(qlr::CStr("StartLanded"), 0) != 0)
        m_flags |= Landed;
    Aircraft::InitFromSource(source);
    qlr::BaseWorld* world = GetWorld();
    m_downwash.Register(world ? world : qlr::BaseWorld::Current());
}

void Rizir::ApplyModel(const CComponentTemplate* model, std::uint32_t flags)
{
    const GameSession* game = GetGame();
    const bool client = game && game->IsClient();
    if (!client)
        SetEventMask(qlr::EV_PHYSICSMOVE | qlr::EV_CONTACT);
    Forsage(false);
    if (!IsWreck()) {
        SetEventMask(qlr::EV_TICK | qlr::EV_VISIBLE | qlr::EV_FRAME);
        if (!client)
            SetEventMask(qlr::EV_SIMULATE);
    }
    Aircraft::ApplyModel(model, flags);
    m_restPoint = GetOrigin();
    InstallAnimator();
    CreateFlames();
    if (!IsDummyUnit() && !IsLanded())
        SetEngineRunning(true);
    Update();
}

void Rizir::OnDelete()
{
    // The cargo goes off the hook before anything of the Rizir goes.
    m_cargoHook.ReleaseCargo();
    m_downwash.Unregister();
    StopDustEffect(true);
    DeleteFlames();
    DisableAnimator(this);
    ReleaseGearAnimation();
    Aircraft::OnDelete();
    m_flameFlags = 0;
}

void Rizir::DestroyEntity()
{
    m_cargoHook.ReleaseCargo();
    Aircraft::DestroyEntity();
}

void Rizir::Kill()
{
    if (qlr::PhysicsController* body = GetPhysics())
        body->EnableGravity(true);
    if (IsCarrierUnit() && IsPlayerControlled())
        m_stateBits = std::uint8_t(m_stateBits & ~Intact);
    m_downwash.Unregister();
    Aircraft::Kill();
    m_cargoHook.SetGrabTarget(nullptr);
}

void Rizir::EnableComplex()
{
    Aircraft::EnableComplex();
    // A held cargo hangs on a fresh joint.
    if (InteractiveEntity* cargo = m_cargoHook.GetCargo()) {
        m_cargoHook.ReleaseCargo();
        m_cargoHook.GrabCargoInstant(cargo);
    }
    m_flameFlags |= 3;
    RefreshFlames();
}

void Rizir::DisableComplex()
{
    m_cargoHook.ReleaseCargo();
    Aircraft::DisableComplex();
    m_flameFlags = std::uint8_t(m_flameFlags & ~3);
    RefreshFlames();
}

void Rizir::CreatePhysics(int layer)
{
    Aircraft::CreatePhysics(IsWreck() ? 1024 : 32);
    (void)layer;
    qlr::PhysicsController* body = GetPhysics();
    if (!body)
        return;
    body->EnableGravity(false);
    body->SetActive(IsLanded() ? 0 : 2);
}

void Rizir::EnterControl()
{
    Aircraft::EnterControl();
    OnAutoPilotChanged(true);
    SetLanded(false);
}

void Rizir::DisableAI()
{
    Aircraft::DisableAI();
    if (!IsPlayerControlled()) {
        m_forsageTime = 0.0f;
        m_throttle = 0.0f;
    }
}

void Rizir::OnDocked()
{
    Aircraft::OnDocked();
    // A docked Rizir blows no wind into the world.
    m_downwash.Unregister();
    StopDustEffect(true);
    SetEngineRunning(false);
    StopSounds();
}

void Rizir::OnUndocked()
{
    Aircraft::OnUndocked();
    if (qlr::PhysicsController* body = GetPhysics())
        body->SetActive(IsSelected() ? 2 : 1);
    if (EntityBasic* record = GetOwner())
        record->SetEntityFlag(EntityBasic::EntityPhysics, false);
    m_restPoint = GetOrigin();
    m_flags = std::uint8_t(m_flags & ~Landed);
    if (!IsWreck())
        m_downwash.Register(GetWorld() ? GetWorld() : qlr::BaseWorld::Current());
    EnableComplex();
}

bool Rizir::CanForsage()
{
    const EntityBasic* record = GetOwner();
    return record && (record->GetFlags() & 2048u) != 0;
}

void Rizir::OnImpactShake(float remaining)
{
    m_throttle = IsLanded() ? 0.0f : std::max(m_throttle - remaining, 0.0f);
}

void Rizir::GetLabel(char* text, std::size_t size)
{
    if (text && size)
        std::snprintf(text, size, "%s", IsLanded() ? "landed" : "active");
}

void Rizir::SetFireTrigger(float value, bool forced)
{
    const Item* item = GetCurrentItem();
    if (item && EquipmentRack::ClassRecordOf(item) == EquipmentRack::HookRecord && !m_cargoHook.GetCargo() &&
        !m_cargoHook.GetGrabTarget())
        return;
    Aircraft::SetFireTrigger(value, forced);
}

bool Rizir::IsReadyForRelease()
{
    m_restPoint = GetOrigin();
    return !IsLanded();
}

void Rizir::PrepareForBay()
{
    m_cargoHook.ReleaseCargo();
    m_gearPosition = 1.0f;
    UpdateGear();
    if (EntityBasic* record = GetOwner())
        record->SetEntityFlag(EntityBasic::EntityPhysics, true);
    ClearEventMask(qlr::EV_CONTACT | qlr::EV_TICK);
    StopDustEffect(false);
}

void Rizir::FoldForBay()
{
    SetGearPhase(1.0f);
    m_throttle = 0.0f;
    m_flameFlags |= 3;
    RefreshFlames();
}

void Rizir::UnfoldFromBay()
{
    SetGearPhase(0.0f);
    CreatePhysics(32);
    m_restPoint = GetOrigin();
    if (IsSelected())
        return;
    if (HasPlan() && !IsPlanSuspended())
        PlanEnable();
    AutoPilot(true);
}

void Rizir::RequestForsage(bool request)
{
    if (request && m_cargoHook.GetCargo()) {
        Forsage(false);
        if (IsCarrierUnit())
            if (InteractiveSession* session = InteractiveSession::Get())
                session->RaiseCarrierUnitEvent(this, "forsagecargo");
        return;
    }
    Forsage(request);
}

void Rizir::SetLanded(bool on)
{
    if (IsLanded() == on)
        return;
    SetFlag(Landed, on);
    SetEngineRunning(!on);
    if (!on)
        m_restPoint = GetOrigin() + qlr::Vector3(0.0f, 0.0f, TakeOffHeight);
}

void Rizir::EnableIdleHoover(bool on)
{
    if (EntityAI* ai = GetAI())
        AircraftServices::Get().SetIdleHover(ai, on);
}

void Rizir::DisableAnimator(GameEntity* entity)
{
    auto* instance = entity ? dynamic_cast<qlr::MeshObjectAnimatedInstance*>(entity->GetInstance()) : nullptr;
    if (instance)
        instance->SetAnimator(nullptr, qlr::BitField64<128>());
}

bool Rizir::PrepareAI(bool clientMode)
{
    EntityAI* ai = GetAI();
    if (!ai)
        return true;
    // A set-up run again starts from nothing of the last one.
    ReleaseAIParts();
    AircraftServices& services = AircraftServices::Get();
    const CAirVehicleTemplate* row = GetAirRow();
    char line[160];
    if (!clientMode) {
        ai->m_hasMovement = true;
        MovementBehaviourMaker::Attach(ai, true, true);
        ai->NoteAssembly("movement kind 0 current");
        for (int kind = 1; kind <= 3; ++kind) {
            std::snprintf(line, sizeof line, "movement kind %d", kind);
            ai->NoteAssembly(line);
        }
        UnitCombatSolvers::Give(*ai, "RizirCombatSolver");
        ai->NoteAssembly("solver RizirCombatSolver");
        if (!IsSaveLoading())
            ai->NoteAssembly("controller object Rizir");
        if (IsLanded()) {
            EnableIdleHoover(false);
            SetLanded(true);
        }
    }
    const float ceiling = row ? row->MaxElevation * 32.0f - 320.0f : -320.0f;
    std::snprintf(line, sizeof line, "tuning word1 2 floats3-4 240 floats5-6 320 float9 %g float10 480 flags 0,1 clear",
                  double(ceiling));
    ai->NoteAssembly(line);
    ai->NoteAssembly("setting word8 3");
    ai->m_reaction = ((1.0f - GetSkill()) + 0.5f) * GetGameConstants().Get(ReactionConstant, 1.0f);
    if (!clientMode) {
        ai->NoteAssembly("navedge buffers");
        const float speed = std::max(row && std::isfinite(row->Speed) ? row->Speed * 32.0f : 1.0f, 1.0f);
        ai->m_movement.speedSetting = speed;
        ai->m_movement.turnRate = TurnRate;
        std::snprintf(line, sizeof line, "controller speed %g turn %g", double(speed), double(TurnRate));
        ai->NoteAssembly(line);
        ai->NoteAssembly("combat flags 24 value 5 entry 4 3.5 0 1 0");
        m_aiZone = services.RegisterZone(ai, ZoneInner, ZoneOuter);
        m_aiAttribute = true;
        ai->NoteAssembly("attribute kind 1 active");
        ai->AddPresence();
        std::snprintf(line, sizeof line, "sensor 0 range %g", double(GetTelemetryRange()));
        ai->NoteAssembly(line);
        ai->NoteAssembly("sensor 1");
        ai->NoteAssembly("sensor 2 range 640");
        AddAISightSensor(true);
        ai->NoteAssembly("behaviour bits 5 3 2 1 0");
    }
    ai->NoteAssembly("filter default");
    ai->m_targetSelector = "RizirTargetSelector";
    ai->NoteAssembly("selector RizirTargetSelector");
    SetUpAISight(GameLineOfSightWorld::UnitClass::Rizir);
    InitHitZones();
    services.RegisterAIUnit(this);
    return true;
}

void Rizir::ReleaseAIParts()
{
    AircraftServices& services = AircraftServices::Get();
    if (m_aiZone)
        services.UnregisterZone(m_aiZone);
    m_aiZone = nullptr;
    m_aiAttribute = false;
}

std::unique_ptr<tideai::CollisionRecord> Rizir::MakeCollisionRecord() const
{
    auto record = std::make_unique<tideai::CollisionRecord>();
    record->defaultSteering = CollisionSteeringEntry::Timed(0, 5.0f, false, true);
    record->AddSteering(CollisionSteeringEntry::Timed(4, 3.5f, false, true));
    record->probeObstacles = true;
    record->probeBoundary = true;
    return record;
}

void Rizir::DestroyAI()
{
    ReleaseAIParts();
    Aircraft::DestroyAI();
}

// ---------------------------------------------------------------------------
// The player's use action

bool Rizir::UseItemOn(GameEntity* target, bool strict, bool queue)
{
    // A Rizir with cargo on its hook does not go back to the carrier.
    if (m_cargoHook.GetCargo()) {
        AnnounceSlot(CargoRefusal);
        return false;
    }
    if (target && IsNearDockingBay(target)) {
        if (target->IsInteractiveEntity())
            static_cast<InteractiveEntity*>(target)->RequestDock(this);
        return true;
    }
    if (strict)
        return false;
    return ReturnToDock(target, queue);
}

bool Rizir::CanDeployCargo()
{
    return !m_cargoHook.GetCargo() && GetSquadInfo() != -1;
}

// ---------------------------------------------------------------------------
// The frame

void Rizir::EOnSimulate(qlr::Entity*, float dt)
{
    const EntityBasic* record = GetOwner();
    if (record && (record->m_entityFlags & RecordSuspended))
        return;
    TranslationStep(dt);
    AttitudeStep(dt);
}

void Rizir::EOnFrame(qlr::Entity*, int)
{
    const GameSession* game = GetGame();
    const bool client = game && game->IsClient();
    qlr::BaseWorld* world = GetWorld();
    const float dt = TimeSlice();
    if (IsDummyUnit())
        Forsage(false);
    if (IsSelected())
        RefreshCameraMode();
    if (client)
        OnViewChanged();
    else
        UpdateEngineValues();
    UpdateCrashTimers();
    EntityBasic* record = GetOwner();
    if (record && (record->m_entityFlags & RecordSuspended))
        return;
    // Out of its bay the Rizir burns the fuel of its record.
    if (record && record->IsActive() && !IsDummyUnit())
        record->ConsumeFuel(dt);
    if (IsAIDriven() && GetAI()) {
        UpdateAIWeapons();
        UpdateAIAim();
    }
    SimulateItems();
    UpdateStrategicPath(32.0f);
    if (m_cargoHook.GetCargo() ||
        (IsPlayerControlled() && !IsWreck() && GetHookItem()))
        m_cargoHook.WatchCargoArea(dt);
    UpdateEngineSound();
    qlr::PhysicsController* body = GetPhysics();
    if (!body && !client)
        UpdateHUDTarget();
    if (!IsWreck() && body && body->IsActive() && world && m_visibleFrame == world->GetFrameCount())
        UpdateGroundEffect(1.0f);
    if (m_dustActive)
        UpdateDustEffect();
    UpdateShakes();
    if (m_wreckTime > 0.0f) {
        TickWreck(dt);
        return;
    }
    const UnitOwner* owner = record ? record->GetPlayer() : nullptr;
    if (body && owner && owner->IsActiveSide()) {
        UpdateClimateDamage(false);
        // Read, not advanced: the simulation step advances the failure.
        const float w = GetFailureProgress(0.0f);
        if (w > 0.0f)
            ApplyClimateImpulse(w);
    }
    if (HasTelemetry())
        return;
    UpdateDestructCountdown();
}

void Rizir::EOnTick(qlr::Entity*, int)
{
    UpdateMotion(true);
}

void Rizir::EOnPhysicsMove(qlr::Entity*, int)
{
    if (IsLanded())
        SetLanded(false);
    if (GetPhysics() && IsPlayerControlled())
        UpdateHUDTarget();
    if (IsOnServer())
        if (qlr::NetHost* host = GetNetServer(); host && GetNetObjectId() > 0)
            host->UpdateNetObject(static_cast<unsigned short>(GetNetObjectId()), this, 0);
}

void Rizir::EOnContact(qlr::Entity* other, const qlr::Contact* contact)
{
    // Only the player's own flying takes contact damage.
    if (contact && IsPlayerControlled() && !IsAIDriven() && m_crashCooldown <= 0.0f) {
        const Contact hit = ContactOf(other, *contact);
        TakeCollision(hit, 0.0f);
        OnCrash(hit);
    }
    if (IsLanded())
        SetLanded(false);
}

bool Rizir::IsFuelledOut() const
{
    const EntityBasic* record = GetOwner();
    return record && record->GetFuel() <= 0.0f;
}

float Rizir::GetFailureProgress(float dt)
{
    if (IsFuelledOut() && IsCarrierUnit()) {
        m_failureTimer = std::clamp(m_failureTimer + dt, 0.0f, FailureTime);
        return m_failureTimer / FailureTime;
    }
    return Unit::GetFailureProgress();
}

void Rizir::TranslationStep(float dt)
{
    const CAirVehicleTemplate* row = GetAirRow();
    qlr::PhysicsController* body = GetPhysics();
    if (!row || !body)
        return;
    AircraftServices& services = AircraftServices::Get();
    EntityAI* ai = GetAI();
    const bool aiDriven = IsAIDriven() && ai;
    const qlr::Matrix43& matrix = IGetMatrix();
    float throttle = CompensatedThrottle(*row, m_throttle, matrix.m[0].z);
    const bool alive = !(m_wreckTime > 0.0f);

    float wanted = IsFuelledOut() ? 0.25f : 1.0f;
    if (m_cargoHook.GetCargo())
        wanted *= m_cargoHook.GetSlowDown();
    if (wanted != m_thrustFactor)
        m_thrustFactor = Blend(m_thrustFactor, wanted, dt);
    const float k = m_thrustFactor;
    float speed = row->Speed * k;
    float elevation = row->Elevation;
    const float elevationSpeed = row->ElevationSpeed * k * 32.0f;
    if (!(row->ElevationSpeed > 0.0f))
        WarnRowOnce(row, "ElevationSpeed");
    float vz = 0.0f;

    const bool frozen = IsBayHold() || !HasTelemetry();
    if (frozen || !alive) {
        m_forsageTime = 0.0f;
        m_throttle = 0.0f;
        throttle = 0.0f;
        elevation = 0.0f;
        speed = 0.0f;
    }
    if (!aiDriven && !IsAIDriven()) {
        if (!IsSelected()) {
            m_throttle = 0.0f;
        } else {
            const AircraftServices::ControlInput input = services.GetControlInput(this, false);
            float target = m_throttle;
            float mark = 0.0f;
            if (input.throttle != 0.0f) {
                if (input.reverse && m_throttle <= 0.0f)
                    target = mark = -1.0f;
                else
                    target = mark = std::clamp(m_throttle + input.throttle, -1.0f, 1.0f);
            } else if (m_throttle < 0.0f) {
                target = 0.0f;
            }
            if (mark != 0.0f || m_throttle != 0.0f)
                m_throttle = Blend(m_throttle, target, dt);
            vz = std::isfinite(input.vertical) ? input.vertical : 0.0f;
        }
    }
    if (frozen) {
        vz = 0.0f;
        m_throttle = 0.0f;
    }

    m_angles = GetAngles();
    const qlr::Matrix33 frame = HeadingFrame(m_angles);
    const qlr::Vector3 velocity = body->GetVelocity();
    const qlr::Vector3 local = InFrame(frame, velocity);
    const qlr::Vector3 position = GetOrigin();
    const float z = position.z;
    if (const float band = BandCommand(*row, z); band != 0.0f)
        vz = band;

    const float failure = GetFailureProgress(dt);
    auto vertical = [&](float command) {
        float fz = LimitThrustBySpeed(command * elevation * 32.0f, velocity.z, elevationSpeed);
        if (failure > 0.0f)
            fz *= 1.0f - failure;
        return fz;
    };

    if (!aiDriven && !IsLanded()) {
        if (std::fabs(vz) > 0.0f)
            body->ApplyForce(qlr::Vector3(0.0f, 0.0f, vertical(vz) * ForceGain));
        m_restPoint = position;
    }

    bool useRest = false;
    if (aiDriven) {
        const PilotWish pilot = GetPilotWish(ai);
        qlr::Vector3 wish = pilot.velocity;
        if (!IsFinite(wish))
            wish = qlr::Vector3(0.0f, 0.0f, 0.0f);
        if (IsLanded() && !IsZero(wish)) {
            SetLanded(false);
            const EntityBasic* record = GetOwner();
            const UnitOwner* owner = record ? record->GetPlayer() : nullptr;
            if (!owner || !owner->IsLocalOwner())
                EnableIdleHoover(true);
        }
        useRest = IsZero(wish) && !pilot.hasTarget;
        if (!(row->Speed > 0.0f))
            WarnRowOnce(row, "Speed");
        const qlr::Vector3 inLocal = VectorToLocal(wish);
        const float divisor = speed * 32.0f;
        m_throttle = Blend(m_throttle, CommandOf(inLocal.x, divisor), dt);
        m_strafe = CommandOf(inLocal.y, divisor);
        vz = CommandOf(inLocal.z, divisor);
    }
    if (aiDriven || IsLanded()) {
        if (useRest) {
            const float h = std::sin(m_hoverPhase) + m_restPoint.z;
            if (z <= h - row->Hoovering)
                m_hoverDirection = 1.0f;
            else if (z >= h + row->Hoovering)
                m_hoverDirection = -1.0f;
            vz = m_hoverDirection * 0.01f;
            if (m_hoverDirection == 0.0f)
                m_hoverDirection = 1.0f;
        }
        if (IsLanded() && !aiDriven && ai) {
            // The take-off climb ends at the rest height: the Rizir takes
            // off (its engine starts) and holds where it is.
            if (m_restPoint.z <= z) {
                SetLanded(false);
                m_restPoint = position;
                EnableIdleHoover(true);
            } else {
                vz = ClimbCommand;
            }
        }
        const float fz = vertical(vz);
        if (!IsLanded())
            body->ApplyForce(qlr::Vector3(0.0f, 0.0f, fz * ForceGain));
        if (!useRest && !IsLanded())
            m_restPoint = position;
    }

    qlr::Vector3 force(0.0f, 0.0f, 0.0f);
    if (!IsLanded() && !frozen) {
        ThrustInput in;
        in.throttle = throttle;
        in.strafe = m_strafe;
        in.factor = k;
        in.afterburner = m_forsageTime;
        in.rizirForm = true;
        in.frame = frame;
        in.local = local;
        in.height = z;
        force = Thrust(*row, in);
    }
    // The AI hears the Rizir by its throttle.
    if (m_aiAttribute && ai) {
        const CEntityTemplate* entity = GetStyleInfo() ? GetStyleInfo()->entity : nullptr;
        const float noise = entity ? float(entity->MotionNoiseDistance) : 0.0f;
        ai->m_noise = std::isfinite(noise) ? 2.0f * noise * 32.0f * m_throttle : 0.0f;
    }
    if (failure > 0.0f) {
        force.x *= 1.0f - failure;
        force.y *= 1.0f - failure;
        force.z += (FailurePull - force.z) * failure;
    }
    m_lastForce = qlr::Vector3(0.0f, 0.0f, 0.0f);
    if (!IsLanded() && alive) {
        body->ApplyForce(force);
        body->AddVelocity(DragVelocityChange(velocity, row->InertiaDamper, body->GetMass(), dt));
        m_lastForce = force;
    }
    m_smoothThrottle = Approach(m_smoothThrottle, m_throttle, dt, 1.0f);
}

void Rizir::AttitudeStep(float dt)
{
    const CAirVehicleTemplate* row = GetAirRow();
    qlr::PhysicsController* body = GetPhysics();
    if (!row || !body || m_wreckTime > 0.0f || !HasTelemetry())
        return;
    AircraftServices& services = AircraftServices::Get();
    float yaw = 0.0f;
    float pitch = 0.0f;
    float strafeTarget = 0.0f;
    if (!IsAIDriven() && IsSelected()) {
        // A client's look input goes to the server with its input.
        const GameSession* game = GetGame();
        const AircraftServices::ControlInput input = services.GetControlInput(this, !(game && game->IsClient()));
        RequestForsage(input.afterburner);
        strafeTarget = std::isfinite(input.strafe) ? -input.strafe : 0.0f;
        yaw = std::isfinite(input.yaw) ? input.yaw * 99.0f : 0.0f;
        pitch = std::isfinite(input.pitch) ? input.pitch * 99.0f : 0.0f;
    } else if (EntityAI* ai = GetAI()) {
        Forsage(false);
        const qlr::Vector3 d = GetPilotWish(ai).facing;
        if (!IsZero(d) && IsFinite(d)) {
            float headingTarget = HeadingOf(d.x, d.y);
            float elevationTarget = ElevationOf(d);
            if (IsBayHold())
                headingTarget = elevationTarget = 0.0f;
            const float dh = AngleDelta(headingTarget, m_angles.x);
            const float de = AngleDelta(elevationTarget, m_angles.y);
            yaw = std::fabs(dh) >= 2.0f ? Sign(dh) * 99.0f : 0.0f;
            pitch = std::fabs(de) >= 2.0f ? Sign(de) * 99.0f : 0.0f;
            if (std::fabs(dh) < 1.5f)
                yaw = 0.0f;
        }
        if (IsBayHold()) {
            strafeTarget = 0.0f;
            yaw = 0.0f;
        }
    }
    if (!IsLanded() && m_throttle == 0.0f) {
        AdvancePhase(m_hoverPhase, m_hoverPhaseRate, dt);
        AdvancePhase(m_wobblePhase, m_wobblePhaseRate, dt);
        pitch += std::cos(m_wobblePhase) * 6.8f;
    }
    const qlr::Vector3 torque =
        AttitudeTorque(row->BodyCoef, IGetMatrix(), body->GetAngularVelocity(), m_angles, yaw, pitch);
    m_lastTorque = qlr::Vector3(0.0f, 0.0f, 0.0f);
    if (!IsLanded()) {
        body->ApplyTorque(torque);
        m_lastTorque = torque;
    }
    if (IsBayHold()) {
        strafeTarget = 0.0f;
        m_smoothThrottle = 0.0f;
    }
    m_strafe = Approach(m_strafe, strafeTarget, dt, 2.0f);
    m_throttle = Approach(m_throttle, m_smoothThrottle, dt, row->SpdChange);
    m_animValues[2] = Approach(m_animValues[2], m_smoothThrottle, dt, row->SpdAnim);
    m_animValues[3] = Approach(m_animValues[3], 1.0f, dt, row->ForAnim);
}

void Rizir::UpdateEngineValues()
{
    m_animValues[5] = std::clamp(m_angles.z * 0.05f - m_strafe, -0.5f, 0.5f);
    m_animValues[4] = (m_animValues[2] + m_animValues[2] * m_animValues[3] * 0.5f) * 0.5f;
    qlr::PhysicsController* body = GetPhysics();
    const float speed = body ? body->GetVelocity().Length() : 0.0f;
    m_engineLoad = body ? std::min(speed + 768.0f, 5120.0f) / 5120.0f : 0.0f;
}

// ---------------------------------------------------------------------------
// The cargo hook's side of the Rizir

void Rizir::GoAndGrab(GameEntity* cargo, int mode)
{
    auto* target = cargo && cargo->IsInteractiveEntity() ? static_cast<InteractiveEntity*>(cargo) : nullptr;
    auto* kept = new TrackingRef<InteractiveEntity>();
    kept->Set(target);
    const bool given = cargo != nullptr;
    PostUnitCall(new UnitCall(
        "GoAndGrab", this,
        [kept, mode, given](Unit& unit) {
            EntityAI* ai = unit.GetAI();
            InteractiveEntity* cargo = kept->Get();
            if (!ai || !given || !cargo)
                return;
            AircraftServices::Get().AddGrabAction(ai, cargo, mode < 2, mode == 0);
        },
        kept));
}

GameEntity* Rizir::GetCargo()
{
    return m_cargoHook.GetCargo();
}

RizirHook* Rizir::GetHookItem() const
{
    const EquipmentRack* rack = GetRack();
    return rack ? dynamic_cast<RizirHook*>(rack->m_hookItem) : nullptr;
}

GameEntity* Rizir::GetCargoCandidate()
{
    return m_cargoHook.GetGrabTarget();
}

void Rizir::RaiseCargoEvent(const char* name, GameEntity* cargo)
{
    static ScriptEvent canGrab("OnCanGrabCargo");
    static ScriptEvent canRelease("OnCanReleaseCargo");
    static ScriptEvent leftArea("OnLeftCargoArea");
    const std::string event = name ? name : "";
    if (event == "OnCanGrabCargo")
        canGrab.Raise(this, static_cast<qlr::Instance*>(cargo));
    else if (event == "OnCanReleaseCargo")
        canRelease.Raise(this, static_cast<qlr::Instance*>(cargo));
    else if (event == "OnLeftCargoArea")
        leftArea.Raise(this);
}

// ---------------------------------------------------------------------------
// Save and network

void Rizir::Serialize(qlr::SerializeOutputAdapter& out)
{
    out.WriteUInt8(m_byteA);
    out.WriteUInt8(m_byteB);
    out.WriteBool(IsLanded());
    out.WriteBool(IsCargoAttached());
    out.WriteBool(IsBayHold());
    out.WriteBool(IsCargoSearchAllowed());
    out.WriteFloat(m_throttle);
    out.WriteFloat(m_thrustFactor);
    for (float value : {m_hoverDirection, m_hoverPhase, m_wobblePhase, m_hoverPhaseRate, m_wobblePhaseRate,
                        m_cargoAreaTimer, m_gustTimer})
        out.WriteFloat(value);
    out.WriteVector3(m_restPoint);
    out.WriteUInt8(static_cast<unsigned char>(m_cameraMode));
    out.WriteFloat(m_candidateViewBlend);
    out.WriteFloat(m_cargoViewBlend);
    for (int i = 6; i <= 10; ++i)
        out.WriteFloat(m_animValues[i]);
    out.WriteBool((m_flameFlags & 1) != 0);
    out.WriteBool((m_flameFlags & 2) != 0);
    out.WriteBool(m_dustActive);
    Aircraft::Serialize(out);
    m_cargoHook.Write(out);
}

void Rizir::Serialize(qlr::SerializeInputAdapter& in)
{
    auto saved = std::make_unique<SavedRizir>();
    SavedRizir& r = *saved;
    r.byteA = in.ReadUInt8();
    r.byteB = in.ReadUInt8();
    for (bool& bit : r.bits)
        bit = in.ReadBool();
    r.throttle = in.ReadFloat();
    r.thrustFactor = in.ReadFloat();
    for (float& value : r.phases)
        value = in.ReadFloat();
    in.ReadVector3(r.restPoint);
    r.cameraMode = in.ReadUInt8();
    r.candidateBlend = in.ReadFloat();
    r.cargoBlend = in.ReadFloat();
    for (float& value : r.anim)
        value = in.ReadFloat();
    r.flame0 = in.ReadBool();
    r.flame1 = in.ReadBool();
    r.dust = in.ReadBool();
    bool ok = !in.HasReadError() && r.cameraMode <= 2 && IsFinite(r.restPoint) && std::isfinite(r.throttle) &&
              std::isfinite(r.thrustFactor) && std::isfinite(r.candidateBlend) && std::isfinite(r.cargoBlend);
    for (float value : r.phases)
        ok = ok && std::isfinite(value);
    for (float value : r.anim)
        ok = ok && std::isfinite(value);
    if (!ok) {
        in.SetReadError();
        return;
    }
    // The aircraft's record and the hook's follow; all of it is taken
    // together (TakeClassRecord) once it proved sound.
    m_savedRizir = std::move(saved);
    Aircraft::Serialize(in);
    m_savedRizir.reset();
}

bool Rizir::ReadClassRecord(qlr::SerializeInputAdapter& in)
{
    if (!Aircraft::ReadClassRecord(in))
        return false;
    // A record read without the Rizir's own fields in front is none of its.
    return m_savedRizir && CargoHook::Read(in, m_savedRizir->hook);
}

void Rizir::TakeClassRecord()
{
    Aircraft::TakeClassRecord();
    std::unique_ptr<SavedRizir> saved = std::move(m_savedRizir);
    if (!saved)
        return;
    const SavedRizir& r = *saved;
    m_cargoHook.Take(r.hook);
    m_byteA = r.byteA;
    m_byteB = r.byteB;
    m_flags = std::uint8_t((r.bits[0] ? Landed : 0) | (r.bits[1] ? CargoAttached : 0) | (r.bits[2] ? BayHold : 0) |
                           (r.bits[3] ? CargoSearchAllowed : 0));
    m_throttle = std::clamp(r.throttle, -1.0f, 1.0f);
    m_thrustFactor = r.thrustFactor;
    m_hoverDirection = r.phases[0];
    m_hoverPhase = r.phases[1];
    m_wobblePhase = r.phases[2];
    m_hoverPhaseRate = r.phases[3];
    m_wobblePhaseRate = r.phases[4];
    m_cargoAreaTimer = r.phases[5];
    m_gustTimer = r.phases[6];
    m_restPoint = r.restPoint;
    m_cameraMode = r.cameraMode;
    m_candidateViewBlend = r.candidateBlend;
    m_cargoViewBlend = r.cargoBlend;
    for (int i = 0; i < 5; ++i)
        m_animValues[6 + i] = r.anim[i];
    m_flameFlags = std::uint8_t((r.flame0 ? 1 : 0) | (r.flame1 ? 2 : 0));
    m_dustActive = r.dust;
    m_cargoHook.SetGrabTarget(nullptr);
}

void Rizir::WriteNetworkUpdate(qlr::PacketSerializeOutputAdapter& writer)
{
    writer.WriteFloat(m_engineLoad);
    writer.WriteFloat(m_animValues[5]);
    writer.WriteFloat(m_animValues[4]);
    Unit::WriteNetworkUpdate(writer);
}

bool Rizir::ReadNetworkUpdate(qlr::uint peer, Rizir* rizir, qlr::PacketSerializeInputAdapter& reader)
{
    if (peer != qlr::NetHost::SERVER_PEER || !rizir)
        return Unit::ReadNetworkUpdate(peer, rizir, reader);
    const float load = reader.ReadFloat();
    const float tilt = reader.ReadFloat();
    const float power = reader.ReadFloat();
    if (reader.HasError() || !std::isfinite(load) || !std::isfinite(tilt) || !std::isfinite(power)) {
        // The unit's reader counts the drop; it reads nothing of a bad one.
        return Unit::ReadNetworkUpdate(qlr::NetHost::SERVER_PEER, nullptr, reader);
    }
    if (!Unit::ReadNetworkUpdate(peer, rizir, reader))
        return false;
    rizir->m_engineLoad = load;
    rizir->m_animValues[5] = tilt;
    rizir->m_animValues[4] = power;
    return true;
}

void Rizir::WarnOfMissile(Projectile& missile)
{
    if (UpdateLockWarning(&missile))
        missile.StopNotify();
}

} // namespace game
