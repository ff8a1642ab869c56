#include "ZeveDed/Entities/Interactive/Units/Drone.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "AILib/CollisionRecord.h"
#include "ZeveDed/Core/ValueChecks.h"
#include "ZeveDed/Entities/Interactive/EntityStyleInfo.h"
#include "ZeveDed/Entities/Interactive/Units/AircraftServices.h"
#include "ZeveDed/Entities/Interactive/Units/DroneServices.h"
#include "ZeveDed/Entities/Interactive/UnitCombatSolvers.h"
#include "ZeveDed/Entities/InteractiveSession.h"
#include "ZeveDed/Shell/GameConstants.h"
#include "ZeveDed/Shell/GameSession.h"
#include "ZeveDed/Entities/StandIns/MovementBehaviourMaker.h"
#include "core/qlr_serialize.h"
#include "datalib/generated/TemplateRecords.h"
#include "models/qlr_animationsystem.h"
#include "models/qlr_meshanimatedinstance.h"
#include "models/qlr_meshobject.h"
#include "physicsapi/qlr_physics.h"

namespace game {

namespace {

// The game constant that scales the AI's reaction.
constexpr int ReactionConstant = 11398;
// The AI set-up's movement components and the unit controller's turn
// rates: an ordinary drone's and a carrier drone's.
constexpr int MovementKindOrdinary = 0;
constexpr int MovementKindCarrier = 2;
constexpr float TurnRateOrdinary = 125.66371f;
constexpr float TurnRateCarrier = 3.14159265f;
// The AI filter's kind and the behaviour bit of the set-up.
constexpr int FilterKind = 3;
// The storage record's flag of an enabled AI.
constexpr std::uint32_t RecordAIEnabled = 128;

float g_droneForce = 1.0f;    // "ai_droneFM"
float g_droneDamping = 10.0f; // "ai_droneDamp"
float g_droneDown = 10.0f;    // "drone_down", degrees

const qlr::Vector3 Zero(0.0f, 0.0f, 0.0f);

} // namespace

bool Drone::SetConsoleValue(const char* name, float value)
{
    if (!name || !std::isfinite(value))
        return false;
    if (std::strcmp(name, "ai_droneFM") == 0)
        g_droneForce = value;
    else if (std::strcmp(name, "ai_droneDamp") == 0)
        g_droneDamping = value;
    else if (std::strcmp(name, "drone_down") == 0)
        g_droneDown = value;
    else
        return false;
    return true;
}

float Drone::GetConsoleValue(const char* name)
{
    if (name && std::strcmp(name, "ai_droneFM") == 0)
        return g_droneForce;
    if (name && std::strcmp(name, "ai_droneDamp") == 0)
        return g_droneDamping;
    if (name && std::strcmp(name, "drone_down") == 0)
        return g_droneDown;
    return 0.0f;
}

Drone::Drone(const qlr::Class* cls, const qlr::EntitySource* source) : Aircraft(cls, source)
{
    m_rotorAnimator.SetPhaseSource(&m_rotorPhase);
}

Drone::~Drone()
{
    RemoveRotorAnimator();
    if (m_aiFilter) {
        DroneServices::Get().FreeFilter(m_aiFilter);
        m_aiFilter = nullptr;
    }
}

bool Drone::IsCarrierDrone() const
{
    const EntityStyleInfo* style = GetStyleInfo();
    return style && style->id == CarrierDroneStyle;
}

// ---------------------------------------------------------------------------
// Lifecycle

void Drone::InitFromSource(const qlr::EntitySource* source)
{
    SetFlags(qlr::TFL_VISIBLE | qlr::TFL_SOLID);
    SetEventMask(qlr::EV_INIT);
    Aircraft::InitFromSource(source);
}

void Drone::ApplyModel(const CComponentTemplate* model, std::uint32_t flags)
{
    const GameSession* game = GetGame();
    const bool client = game && game->IsClient();
    if (!client)
        SetEventMask(qlr::EV_PHYSICSMOVE | qlr::EV_CONTACT);
    Forsage(false);
    SetEventMask(qlr::EV_TICK | qlr::EV_VISIBLE | qlr::EV_FRAME);
    if (!client)
        SetEventMask(qlr::EV_SIMULATE);
    RemoveRotorAnimator();
    Aircraft::ApplyModel(model, flags);
    if (IsCarrierDrone() && !IsWreck())
        InstallRotorAnimator();
}

void Drone::InstallRotorAnimator()
{
    auto* instance = qlr::MeshObjectAnimatedInstance::SafeCast(GetInstance());
    const qlr::MeshObject* mesh = instance ? instance->GetMeshObject() : nullptr;
    if (!mesh)
        return;
    qlr::BitField64<128> mask;
    int nodes[2] = {DroneAnimator::NoNode, DroneAnimator::NoNode};
    for (int i = 0; i < 2; ++i) {
        const int bone = qlr::g_pAnimationSystem
                             ? int(qlr::g_pAnimationSystem->GetBoneExternIndex(qlr::CStr(RotorBones[i])))
                             : -1;
        const int node = bone >= 0 ? mesh->GetSkeleton().InternNodeIndex(qlr::uint(bone)) : -1;
        if (node >= 0 && node < 128) {
            nodes[i] = node;
            mask.SetBitSafe(qlr::uint(node));
        }
    }
    m_rotorAnimator.SetRotors(nodes[0], nodes[1]);
    instance->SetAnimator(&m_rotorAnimator, mask);
    m_animatorInstalled = true;
}

void Drone::RemoveRotorAnimator()
{
    if (!m_animatorInstalled)
        return;
    m_animatorInstalled = false;
    auto* instance = qlr::MeshObjectAnimatedInstance::SafeCast(GetInstance());
    if (instance && instance->GetAnimator() == &m_rotorAnimator)
        instance->SetAnimator(nullptr, qlr::BitField64<128>());
}

void Drone::CreatePhysics(int layer)
{
    (void)layer;
    const bool wreck = IsWreck();
    Aircraft::CreatePhysics(wreck ? 1024 : 32);
    if (wreck)
        return;
    if (qlr::PhysicsController* body = GetPhysics())
        body->SetInertiaTensor(Zero);
}

void Drone::OnDelete()
{
    DropFromCarrier();
    RemoveRotorAnimator();
    Aircraft::OnDelete();
}

void Drone::DropFromCarrier()
{
    if (InteractiveSession* session = InteractiveSession::Get())
        session->ForgetEntity(this);
    if (EntityAI* ai = GetAI())
        DroneServices::Get().DropFromCarrier(this, ai);
}

void Drone::Kill()
{
    if (IsCarrierDrone())
        RemoveRotorAnimator();
    m_engineLoad = 0.0f;
    DropFromCarrier();
    if (qlr::PhysicsController* body = GetPhysics())
        body->EnableGravity(true);
    Aircraft::Kill();
}

bool Drone::IsNotOwnedBy(qlr::Instance* player)
{
    return IsCarrierDrone() ? false : Aircraft::IsNotOwnedBy(player);
}

// ---------------------------------------------------------------------------
// Control

void Drone::EnterControl()
{
    Aircraft::EnterControl();
    OnAutoPilotChanged(true);
}

void Drone::AutoPilot(bool)
{
    // The drone is never steered by hand: any request switches the
    // autopilot on.
    const EntityBasic* record = GetOwner();
    if (record && (record->GetFlags() & RecordAIEnabled)) {
        if (IsPlayerControlled())
            OnAutoPilotChanged(false);
        return;
    }
    Aircraft::AutoPilot(true);
}

void Drone::OnAutoPilotChanged(bool on)
{
    if (!IsWreck())
        DroneServices::Get().ShowAutoPilotMessage(this);
    Aircraft::OnAutoPilotChanged(on);
}

void Drone::OnControlTaken()
{
    Aircraft::OnControlTaken();
    DroneServices::Get().SetCameraPostProcess(ViewMaterial, 1.0f);
}

void Drone::OnControlReleased()
{
    DroneServices::Get().SetCameraPostProcess("", 0.0f);
    Aircraft::OnControlReleased();
}

qlr::Matrix43 Drone::GetViewMatrix(const CCameraTemplate& row, const qlr::Matrix43& base)
{
    if (IsWreck())
        return Aircraft::GetViewMatrix(row, base);
    const qlr::Vector3 angles = GetAngles();
    const qlr::Matrix33 frame = HeadingFrame(angles);
    const qlr::Vector3 origin = GetOrigin() + frame.TransformVector(qlr::Vector3(row.X, row.Y, row.Z));
    qlr::Matrix43 view(frame, origin);
    if (IsPlayerControlled()) {
        const CAirVehicleTemplate* air = GetAirRow();
        const float warning = air ? air->MinElevation + air->ElevationWarning : 0.0f;
        DroneServices::Get().SetHUDTelemetry(this, warning, angles.x, GetOrigin().z);
    }
    if (IsAIDriven())
        view = ApplyViewCorrection(view);
    return view;
}

// ---------------------------------------------------------------------------
// The AI set-up

bool Drone::PrepareAI(bool clientMode)
{
    EntityAI* ai = GetAI();
    if (!ai)
        return true;
    DroneServices& services = DroneServices::Get();
    const bool carrier = IsCarrierDrone();
    const CAirVehicleTemplate* row = GetAirRow();
    char line[160];
    if (!clientMode) {
        ai->m_hasMovement = true;
        MovementBehaviourMaker::Attach(ai, false, true);
        std::snprintf(line, sizeof line, "movement kind %d current",
                      carrier ? MovementKindCarrier : MovementKindOrdinary);
        ai->NoteAssembly(line);
        UnitCombatSolvers::Give(*ai, "DroneCombatSolver");
        ai->NoteAssembly("solver DroneCombatSolver");
        if (!IsSaveLoading())
            ai->NoteAssembly("controller object Drone");
    }
    const float ceiling = carrier ? (row ? row->MaxElevation * 32.0f : 0.0f) : 1600.0f;
    const float floor = carrier ? 1600.0f : 0.0f;
    std::snprintf(line, sizeof line, "tuning word1 2 floats3-6 160 float9 %g float10 %g flags 0,1,4",
                  double(ceiling), double(floor));
    ai->NoteAssembly(line);
    ai->m_reaction = ((1.0f - GetSkill()) + 0.5f) * GetGameConstants().Get(ReactionConstant, 1.0f);
    if (!clientMode) {
        ai->NoteAssembly("navedge buffers");
        ai->NoteAssembly("routes 4");
        const float speed = std::max(row ? row->Speed : 1.0f, 1.0f);
        services.CreateUnitController(ai, speed, carrier ? TurnRateCarrier : TurnRateOrdinary);
        ai->NoteAssembly("combat flags 24 value 5");
        if (!m_aiFilter)
            m_aiFilter = services.CreateFilter(ai, FilterKind);
        m_aiSensor = services.CreateSensor(ai, GetAISightRange());
        ai->NoteAssembly("behaviour bit 5");
    }
    ai->m_targetSelector = "DroneTargetSelector";
    ai->NoteAssembly("selector DroneTargetSelector");
    SetUpAISight(GameLineOfSightWorld::UnitClass::Drone);
    InitHitZones();
    return true;
}

void Drone::DestroyAI()
{
    if (GetAI() && m_aiFilter) {
        DroneServices::Get().FreeFilter(m_aiFilter);
        m_aiFilter = nullptr;
    }
    m_aiSensor = nullptr;
    Aircraft::DestroyAI();
}

// ---------------------------------------------------------------------------
// The frame

void Drone::EOnVisible(qlr::Entity*, int)
{
    DirtyFlags(0x10000000u);
}

void Drone::EOnFrame(qlr::Entity*, int)
{
    if (IsWreck()) {
        TickWreck(TimeSlice());
        return;
    }
    UpdateEngineSound();
    UpdatePlanPathDisplay();
    SimulateItems();
    UpdateShakes();
    m_rotorPhase += TimeSlice() * 10.0f;
    if (m_rotorPhase > 1.0f)
        m_rotorPhase = -1.0f;
    if (!IsPositionSent())
        ResumeControl();
    SetDroneFlag(PositionSent, false);
}

void Drone::EOnPhysicsMove(qlr::Entity*, int)
{
    ResumeControl();
    SetDroneFlag(PositionSent, true);
}

void Drone::EOnContact(qlr::Entity* other, const qlr::Contact*)
{
    auto* entity = dynamic_cast<InteractiveEntity*>(other);
    const bool hostile = entity && entity != this && entity->GetPlayer() != GetPlayer();
    if (hostile || !IsActive())
        PostRemovalOnce("Drone contact");
}

void Drone::EOnSimulate(qlr::Entity*, float dt)
{
    m_lastForce = m_lastTorque = Zero;
    if (!IsActive() || IsWreck() || !std::isfinite(dt))
        return;
    TranslationStep(dt);
    RotationStep(dt);
    UpdateEngineLoad(dt);
}

void Drone::UpdateEngineLoad(float dt)
{
    qlr::PhysicsController* body = GetPhysics();
    const float speed = body ? body->GetVelocity().Length() : 0.0f;
    const float load = std::clamp(speed / LoadSpeed, 0.0f, 0.5f) + RestLoad;
    const float rate = load < 0.34f ? RestRate : MovingRate;
    m_engineLoad = Blend(m_engineLoad, load, dt * rate);
}

void Drone::TranslationStep(float dt)
{
    qlr::PhysicsController* body = GetPhysics();
    const CAirVehicleTemplate* row = GetAirRow();
    if (!body || !row)
        return;
    body->EnableGravity(false);
    const qlr::Vector3 velocity = body->GetVelocity();
    EntityAI* ai = GetAI();
    if (ai && IsAIDriven()) {
        const PilotWish pilot = GetPilotWish(ai);
        qlr::Vector3 wish = pilot.velocity;
        if (!IsFinite(wish))
            wish = Zero;
        float length = wish.Length();
        const qlr::Vector3 v = length > 0.0f ? wish * (1.0f / length) : Zero;
        if (length > 0.0f) {
            body->SetDamping(0.0f, 0.0f);
            const float speed = velocity.Length();
            if (!(row->Speed > 0.0f))
                WarnRowOnce(row, "Speed");
            length = LimitThrustBySpeed(length, speed, row->Speed * 32.0f);
            qlr::Vector3 force = v * length;
            const qlr::Vector3 along = speed > 0.0f ? velocity * (1.0f / speed) : Zero;
            const float t = (qlr::Vector3::Dot(v, along) + 1.0f) * 0.5f;
            force = force - velocity * (g_droneForce * (1.0f - t));
            m_lastForce = force * body->GetMass();
            body->ApplyForce(m_lastForce);
        } else if (velocity.LengthSquared() > StopSpeedSquared) {
            body->SetDamping(g_droneDamping, 0.0f);
        } else {
            body->SetVelocity(Zero);
        }
        if (!IsCarrierDrone()) {
            body->SetAngularVelocity(qlr::Vector3(0.0f, 0.0f, Spin));
        } else if (length > 0.0f) {
            const qlr::Vector3 m = pilot.motion;
            const float heading = IsFinite(m) ? HeadingOf(m.x, m.y) : 0.0f;
            SetAngles(qlr::Vector3(g_droneDown, heading, 0.0f));
            Update();
        }
        return;
    }

    // Steered by no one: the altitude band, the drag and the (idle)
    // commands of the translation law.
    m_angles = GetAngles();
    const qlr::Matrix33 frame = HeadingFrame(m_angles);
    const qlr::Vector3 local = InFrame(frame, velocity);
    const float z = GetOrigin().z;
    const float dz = BandCommand(*row, z);
    if (dz != 0.0f) {
        if (!(row->ElevationSpeed > 0.0f))
            WarnRowOnce(row, "ElevationSpeed");
        const float fz = VerticalForce(*row, dz, velocity.z, row->ElevationSpeed * 32.0f);
        body->ApplyForce(qlr::Vector3(0.0f, 0.0f, fz * ForceGain));
    }
    ThrustInput in;
    in.throttle = CompensatedThrottle(*row, m_throttle, IGetMatrix().m[0].z);
    in.strafe = m_strafe;
    in.factor = 1.0f;
    in.afterburner = m_forsageTime;
    in.rizirForm = false;
    in.frame = frame;
    in.local = local;
    in.height = z;
    const qlr::Vector3 force = Thrust(*row, in);
    body->ApplyForce(force);
    body->AddVelocity(DragVelocityChange(velocity, row->InertiaDamper, body->GetMass(), dt));
    m_lastForce = force;
    m_throttleTarget = Approach(m_throttleTarget, m_throttle, dt, 1.0f);
}

void Drone::RotationStep(float dt)
{
    if (IsAIDriven())
        return;
    qlr::PhysicsController* body = GetPhysics();
    const CAirVehicleTemplate* row = GetAirRow();
    if (!body || !row)
        return;
    float yaw = 0.0f;
    float pitch = 0.0f;
    if (EntityAI* ai = GetAI()) {
        const qlr::Vector3 d = GetPilotWish(ai).facing;
        if (IsFinite(d)) {
            const float headingTarget = HeadingOf(d.x, d.y);
            const float elevationTarget = ElevationOf(d);
            const float dh = AngleDelta(headingTarget, m_angles.x);
            const float de = AngleDelta(elevationTarget, m_angles.y);
            yaw = dh == 0.0f || std::fabs(dh) < 1.5f ? 0.0f : Sign(dh) * 99.0f;
            pitch = de == 0.0f ? 0.0f : Sign(de) * 99.0f;
        }
    }
    m_lastTorque = AttitudeTorque(row->BodyCoef, IGetMatrix(), body->GetAngularVelocity(), m_angles, yaw, pitch);
    body->ApplyTorque(m_lastTorque);
    m_strafe = Approach(m_strafe, 0.0f, dt, 2.0f);
    m_throttle = Approach(m_throttle, m_throttleTarget, dt, row->SpdChange);
}

// ---------------------------------------------------------------------------
// Save

void Drone::Serialize(qlr::SerializeOutputAdapter& out)
{
    Aircraft::Serialize(out);
    out.WriteBool(IsActive());
    for (float value : {m_rotorPhase, m_throttle, m_reserved, m_throttleTarget, m_strafe})
        out.WriteFloat(value);
    out.WriteVector3(m_angles);
}

bool Drone::ReadClassRecord(qlr::SerializeInputAdapter& in)
{
    if (!Aircraft::ReadClassRecord(in))
        return false;
    Record record;
    record.active = in.ReadBool();
    for (float& value : record.values)
        value = in.ReadFloat();
    in.ReadVector3(record.angles);
    if (in.HasReadError() || !IsFinite(record.angles))
        return false;
    for (float value : record.values)
        if (!std::isfinite(value))
            return false;
    // The rotor phase runs in -1..1 and the commands in -1..1.
    if (std::fabs(record.values[0]) > 1.0f || std::fabs(record.values[1]) > 1.0f ||
        std::fabs(record.values[3]) > 1.0f || std::fabs(record.values[4]) > 1.0f)
        return false;
    m_read = record;
    return true;
}

void Drone::TakeClassRecord()
{
    Aircraft::TakeClassRecord();
    SetDroneFlag(Active, m_read.active);
    m_rotorPhase = m_read.values[0];
    m_throttle = m_read.values[1];
    m_reserved = m_read.values[2];
    m_throttleTarget = m_read.values[3];
    m_strafe = m_read.values[4];
    m_angles = m_read.angles;
}

std::unique_ptr<tideai::CollisionRecord> Drone::MakeCollisionRecord() const
{
    auto record = std::make_unique<tideai::CollisionRecord>();
    record->defaultSteering = CollisionSteeringEntry::Timed(0, 5.0f, false, true);
    record->probeObstacles = true;
    record->probeBoundary = true;
    return record;
}

} // namespace game
