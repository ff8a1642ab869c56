#include "ZeveDed/Entities/Interactive/Units/Aircraft.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <tuple>
#include <utility>

#include "AILib/AircraftMotionController.h"
#include "AILib/CruiseAltitudePilot.h"
#include "AILib/FlightLookAheadPilot.h"
#include "AILib/Object.h"
#include "AILib/PilotChain.h"
#include "AILib/RizirApproachPilot.h"
#include "AILib/UnitAI/ControlChannel.h"
#include "AILib/UnitAI/MotionOutput.h"
#include "ZeveDed/Core/ValueChecks.h"
#include "ZeveDed/Entities/Interactive/Units/DroneServices.h"
#include "ZeveDed/Entities/Records/EntityBasic.h"
#include "ZeveDed/Entities/StandIns/EntityAI.h"
#include "ZeveDed/Entities/UnitOwner.h"
#include "ZeveDed/Entities/Interactive/Units/AircraftServices.h"
#include "core/qlr_logseam.h"
#include "core/qlr_serialize.h"
#include "datalib/DataTemplateStore.h"
#include "datalib/generated/TemplateRecords.h"
#include "physics/qlr_bulletworld.h"
#include "sound/qlr_xsoundset.h"
#include "sound/qlr_xsoundsetref.h"
#include "sound/qlr_xsoundsystem.h"

namespace game {

namespace {

constexpr float Degrees = 57.29577951308232f;
bool ValidHandle(qlr::uint handle)
{
    return handle != qlr::SOUND_NOT_PLAYING && handle != qlr::SOUND_NO_SHADER;
}

// The rows warned about, by their store's serial and their ID, with the
// column.
std::set<std::tuple<unsigned, int, std::string>>& WarnedRows()
{
    static std::set<std::tuple<unsigned, int, std::string>> rows;
    return rows;
}

unsigned s_airRowWarnings = 0;

} // namespace

Aircraft::Aircraft(const qlr::Class* cls, const qlr::EntitySource* source) : Vehicle(cls, source) {}

void Aircraft::Serialize(qlr::SerializeOutputAdapter& out)
{
    Vehicle::Serialize(out);
    out.WriteFloat(m_engineLoad);
    out.WriteBool(m_autoAdjustFlightLevel);
}

bool Aircraft::ReadClassRecord(qlr::SerializeInputAdapter& in)
{
    if (!Vehicle::ReadClassRecord(in))
        return false;
    m_readEngineLoad = in.ReadFloat();
    m_readAutoAdjust = in.ReadBool();
    return !in.HasReadError() && std::isfinite(m_readEngineLoad);
}

void Aircraft::TakeClassRecord()
{
    Vehicle::TakeClassRecord();
    m_engineLoad = m_readEngineLoad;
    m_autoAdjustFlightLevel = m_readAutoAdjust;
}

void Aircraft::OnDelete()
{
    Unit::OnDelete();
    StopSounds();
}

void Aircraft::EnterControl()
{
    Unit::EnterControl();
    AircraftServices::Get().SetViewTarget(this, IsWreck() ? ViewWreck : ViewAircraft);
}

void Aircraft::ApplyModel(const CComponentTemplate* model, std::uint32_t flags)
{
    Unit::ApplyModel(model, flags);
    m_engineCurveLow = ReadSoundCurve("low");
    m_engineCurveHigh = ReadSoundCurve("high");
}

const CAirVehicleTemplate* Aircraft::GetAirRow() const
{
    const CVehicleTemplate* vehicle = GetVehicleRow();
    const CAirVehicleTemplate* row = vehicle ? vehicle->AirVehicle_idRef : nullptr;
    return row && row->ID != -1 ? row : nullptr;
}

void Aircraft::StopSounds()
{
    StopSound(m_engineSoundLow);
    StopSound(m_engineSoundHigh);
    m_engineSoundLow = m_engineSoundHigh = qlr::SOUND_NOT_PLAYING;
}

qlr::uint Aircraft::StartEngineSound(const char* name)
{
    qlr::XSoundset* set = GetStyleSoundSet();
    const qlr::XSoundSetRef* sound = set ? set->GetSound(qlr::CStr(name)) : nullptr;
    if (!sound || !sound->IsSet())
        return qlr::SOUND_NO_SHADER;
    return PlaySound3D(sound->GetShaderName().cstr(), 0.0f, false);
}

void Aircraft::UpdateEngineSound()
{
    if (!GetSoundSet() || IsWreck())
        return;
    const float x = m_engineLoad;
    const float low = m_engineCurveLow.Volume(x);
    const float high = m_engineCurveHigh.Volume(x);
    if (x > 0.0f) {
        if (low > 0.0f && !ValidHandle(m_engineSoundLow))
            m_engineSoundLow = StartEngineSound("low");
        // A "low" that could not start keeps "high" off in this step.
        if (m_engineSoundLow != qlr::SOUND_NO_SHADER && high > 0.0f && !ValidHandle(m_engineSoundHigh))
            m_engineSoundHigh = StartEngineSound("high");
    }
    const std::pair<qlr::uint*, const SoundCurve*> sounds[] = {{&m_engineSoundLow, &m_engineCurveLow},
                                                               {&m_engineSoundHigh, &m_engineCurveHigh}};
    for (const auto& [handle, curve] : sounds) {
        if (!ValidHandle(*handle))
            continue;
        const float volume = curve->Volume(x);
        if (volume == 0.0f) {
            StopSound(*handle);
            *handle = qlr::SOUND_NOT_PLAYING;
            continue;
        }
        ScaleSoundPitch(*handle, curve->Frequency(x));
        SetSoundVolume(*handle, volume);
    }
}

void Aircraft::DrawDebug()
{
    qlr::Matrix43 camera;
    if (!DrawEngineGraphFrame(m_engineLoad, camera))
        return;
    DrawSoundCurve(m_engineCurveLow, 0xff00ff00u, camera);
    DrawSoundCurve(m_engineCurveHigh, 0xff0000ffu, camera);
}

// ---------------------------------------------------------------------------
// The rate functions

float Aircraft::Sign(float x)
{
    return std::signbit(x) ? -1.0f : 1.0f;
}

float Aircraft::LimitThrustBySpeed(float a, float v, float vmax)
{
    const float t = Clamp01(Sign(a) * Sign(v) * 0.5f + 0.5f);
    // No usable top speed: nothing along the motion.
    const float r = vmax > 0.0f && std::isfinite(vmax) ? Clamp01(std::max(vmax - std::fabs(v), 0.0f) / vmax) : 0.0f;
    return a + (a * r - a) * t;
}

qlr::Vector3 Aircraft::DragVelocityChange(const qlr::Vector3& velocity, float damper, float mass, float dt)
{
    if (!(damper > 0.0f) || !std::isfinite(damper) || !(mass > 0.0f) || !std::isfinite(mass) || !(dt > 0.0f) ||
        !std::isfinite(dt))
        return qlr::Vector3(0.0f, 0.0f, 0.0f);
    // The drag force -v * damper in the body's units changes the velocity
    // (read in the world's units, 32 to the body's) by -v c with
    // c = 32 damper dt / m in a step. Taken as a backward Euler step,
    // v' = v / (1 + c): the change is -v c / (1 + c).
    const float c = qlr::BulletWorld::TO_ENGINE * damper * dt / mass;
    if (!std::isfinite(c))
        return velocity * -1.0f;
    return velocity * -(c / (1.0f + c));
}

float Aircraft::Approach(float current, float target, float dt, float rate)
{
    // A step that is not positive moves nothing.
    const float step = rate * dt;
    if (!(step > 0.0f))
        return current;
    if (current < target)
        return std::min(current + step, target);
    if (current > target)
        return std::max(current - step, target);
    return current;
}

float Aircraft::Blend(float current, float target, float k)
{
    if (current == target)
        return target;
    const float v = current + (target - current) * k;
    if (std::isnan(v))
        return current;
    return current < target ? std::clamp(v, current, target) : std::clamp(v, target, current);
}

float Aircraft::HeadingOf(float x, float y)
{
    if (x == 0.0f && y == 0.0f)
        return 0.0f;
    float h = std::atan2(y, x) * Degrees;
    if (h < 0.0f)
        h += 360.0f;
    return h >= 360.0f ? 0.0f : h + 0.0f;
}

float Aircraft::AngleDelta(float a, float b)
{
    float d = a - b;
    if (!std::isfinite(d))
        return 0.0f;
    d = std::fmod(d, 360.0f);
    if (d < 0.0f)
        d += 360.0f;
    if (d >= 180.0f)
        d -= 360.0f;
    return d;
}

// ---------------------------------------------------------------------------
// The control laws

qlr::Matrix33 Aircraft::HeadingFrame(const qlr::Vector3& angles)
{
    return qlr::Matrix33::FromAngles(0.0f, angles.y, angles.x, 1.0f);
}

qlr::Vector3 Aircraft::InFrame(const qlr::Matrix33& frame, const qlr::Vector3& v)
{
    return qlr::Vector3(qlr::Vector3::Dot(frame.m[0], v), qlr::Vector3::Dot(frame.m[1], v),
                        qlr::Vector3::Dot(frame.m[2], v));
}

float Aircraft::BandCommand(const CAirVehicleTemplate& row, float z)
{
    if (z <= row.MinElevation * 32.0f)
        return 1.0f;
    if (z >= row.MaxElevation * 32.0f)
        return -1.0f;
    return 0.0f;
}

float Aircraft::ElevationOf(const qlr::Vector3& d)
{
    return HeadingOf(std::sqrt(d.x * d.x + d.y * d.y), -d.z);
}

float Aircraft::CompensatedThrottle(const CAirVehicleTemplate& row, float throttle, float zForward)
{
    float f = throttle >= 0.0f ? throttle : row.BackwardMod * throttle;
    return f - row.ElevationMod * zForward * throttle;
}

float Aircraft::VerticalForce(const CAirVehicleTemplate& row, float dz, float vz, float speedLimit)
{
    return LimitThrustBySpeed(dz * row.Elevation * 32.0f, vz, speedLimit);
}

qlr::Vector3 Aircraft::Thrust(const CAirVehicleTemplate& row, const ThrustInput& in)
{
    float fx = row.Speed * 32.0f * in.factor * in.throttle;
    float forwardLimit = row.ForwardSpeed;
    if (in.rizirForm) {
        if (in.afterburner > 0.0f) {
            fx += row.Forsage * 32.0f;
            forwardLimit += row.Forsage;
        }
    } else {
        fx += in.throttle * in.afterburner * row.Forsage * 32.0f;
    }
    if (!(row.ForwardSpeed > 0.0f))
        WarnRowOnce(&row, "ForwardSpeed");
    if (!(row.StrafeSpeed > 0.0f))
        WarnRowOnce(&row, "StrafeSpeed");
    fx = LimitThrustBySpeed(fx, in.local.x, forwardLimit * 32.0f);
    float fy = row.Strafe * 32.0f * in.factor * in.strafe;
    if (!in.rizirForm)
        fy *= 1.0f + in.afterburner;
    fy = LimitThrustBySpeed(fy, in.local.y, row.StrafeSpeed * 32.0f);
    qlr::Vector3 force = in.frame.TransformVector(qlr::Vector3(fx * ForceGain, fy * ForceGain, 0.0f));
    if (in.height >= row.MaxElevation * 32.0f && force.z > 0.0f)
        force.z = 0.0f;
    return force;
}

qlr::Vector3 Aircraft::AttitudeTorque(float bodyCoef, const qlr::Matrix43& matrix, const qlr::Vector3& spin,
                                      const qlr::Vector3& angles, float yaw, float pitch)
{
    const float e = angles.y;
    const float r = angles.z;
    qlr::Vector3 t(0.0f, 0.0f, 0.0f);
    if ((std::fabs(yaw / 2.0f) > std::fabs(spin.x) && std::fabs(yaw / 5.0f) > std::fabs(r)) || Sign(r) == Sign(yaw))
        t.x -= yaw * 120.0f;
    t.x -= r * 400.0f;
    if ((std::fabs(pitch * 0.5f) > std::fabs(spin.y) && std::fabs(e) < 30.0f) || Sign(e) == -Sign(pitch))
        t.y += pitch * 100.0f;
    qlr::Vector3 world = matrix.TransformVector(t);
    // Yaw acts about the world's vertical.
    if (std::fabs(yaw) > std::fabs(spin.z))
        world.z += yaw * 120.0f;
    world.x -= bodyCoef * spin.x;
    world.y -= bodyCoef * spin.y;
    world.z -= bodyCoef * spin.z * 1.5f;
    return world;
}

void Aircraft::WarnRowOnce(const CAirVehicleTemplate* row, const char* column)
{
    if (!WarnedRows()
             .insert({DataTemplateStore::GetInstanceSerial(), row ? row->ID : -1, column ? column : ""})
             .second)
        return;
    ++s_airRowWarnings;
    qlr::LogSeamF(3, "!!! AirVehicle row %d (%s): %s is 0; no thrust is allowed along the motion",
                  row ? row->ID : -1, row ? row->Name.c_str() : "", column);
}

unsigned Aircraft::GetRowWarnings()
{
    return s_airRowWarnings;
}

} // namespace game

// ---------------------------------------------------------------------------
// The AI's flight

namespace game {

Aircraft::PilotWish Aircraft::GetPilotWish(EntityAI* ai) const
{
    PilotWish wish;
    if (!ai)
        return wish;
    const Object* object = ai->GetAgentObject();
    const ControlChannel* motion = object ? object->GetChannel(ControlChannel::kMotion) : nullptr;
    const auto* controller =
        motion ? dynamic_cast<const AircraftMotionController*>(motion->GetProcessor()) : nullptr;
    const auto* answer = motion ? dynamic_cast<const MotionOutput*>(motion->GetOutput()) : nullptr;
    if (controller && answer && !controller->GetPlanner().GetGoal().IsEmpty()) {
        wish.fromPilots = true;
        wish.hasTarget = true;
        wish.velocity = answer->GetState().velocity;
        wish.motion = answer->GetDirection();
        wish.facing = MotionGoal::IsSmallVector(answer->GetAxis()) ? answer->GetDirection() : answer->GetAxis();
        return wish;
    }
    AircraftServices& services = AircraftServices::Get();
    wish.velocity = services.GetDesiredVelocity(ai);
    wish.facing = services.GetFacingDirection(ai);
    wish.hasTarget = services.HasMotionTarget(ai);
    wish.motion = DroneServices::Get().GetMotionDirection(ai);
    return wish;
}

std::unique_ptr<MotionController> Aircraft::MakeMotionController(Object& object)
{
    auto controller = std::make_unique<AircraftMotionController>(object, *this);
    // The planner flies at the row's top speed.
    if (const CAirVehicleTemplate* row = GetAirRow(); row && row->Speed > 0.0f)
        object.SetMaxSpeed(row->Speed * 32.0f);
    const PilotedUnit unit = IsRizir() ? PilotedUnit::Rizir : PilotedUnit::Drone;
    if (!PilotChain::Build(unit, object, *this, controller->GetPlanner()))
        return nullptr;
    return controller;
}

std::unique_ptr<MotionModifier> Aircraft::MakePilot(PilotKind kind, Object& object)
{
    switch (kind) {
    case PilotKind::CruiseAltitude:
        return std::make_unique<CruiseAltitudePilot>(object, *this);
    case PilotKind::FlightLookAhead:
        return std::make_unique<FlightLookAheadPilot>(object, *this);
    case PilotKind::RizirApproach:
        if (IsRizir())
            return std::make_unique<RizirApproachPilot>(object, *this);
        return nullptr;
    default:
        return nullptr;
    }
}

std::size_t Aircraft::GetPilotWeaponCount() const
{
    const EntityAI* ai = GetAI();
    return ai ? ai->GetWeapons().size() : 0;
}

const AIWeapon* Aircraft::GetPilotWeapon(std::size_t index) const
{
    const EntityAI* ai = GetAI();
    return ai && index < ai->GetWeapons().size() ? ai->GetWeapons()[index] : nullptr;
}

bool Aircraft::GetPilotCarrier(qlr::Vector3& translation, float& telemetryRange) const
{
    const EntityBasic* record = GetOwner();
    const UnitOwner* owner = record ? record->GetPlayer() : nullptr;
    const qlr::Entity* carrier = owner ? owner->GetCarrierEntity() : nullptr;
    if (!carrier)
        return false;
    translation = carrier->GetOrigin();
    telemetryRange = owner->GetCarrierTelemetryRange();
    return true;
}

} // namespace game
