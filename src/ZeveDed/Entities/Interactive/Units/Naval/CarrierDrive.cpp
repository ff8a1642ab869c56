// The carrier's drive, its hull body and its depth check.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "ZeveDed/Entities/Interactive/Units/Naval/Carrier.h"
#include "ZeveDed/Entities/Interactive/Units/Naval/CarrierServices.h"
#include "ZeveDed/Entities/InteractiveSession.h"
#include "ZeveDed/Entities/Records/CarrierBasic.h"
#include "ZeveDed/Entities/UnitOwner.h"
#include "core/qlr_logseam.h"
#include "datalib/generated/TemplateRecords.h"
#include "physicsapi/qlr_physics.h"
#include "resources/qlr_vobject.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_brush.h"

namespace game {

namespace {

// The trace of the depth probes: its flags, layer and option.
constexpr qlr::uint kCarrierProbeFlags = 96;
constexpr qlr::uint kCarrierProbeLayer = 2;
constexpr qlr::uint kCarrierProbeOption = 4;
// The body flags of a static and of a dynamic hull, and the flags of the
// hull's cylinder.
constexpr qlr::uint kStaticHullFlags = 32;
constexpr qlr::uint kDynamicHullFlags = 64;
constexpr qlr::uint kHullCylinderFlags = 128;

float CarrierDot(const qlr::Vector3& a, const qlr::Vector3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

} // namespace

float Carrier::LerpClamped(float a, float b, float t)
{
    const float v = a + (b - a) * t;
    return a < b ? std::clamp(v, a, b) : std::clamp(v, b, a);
}

float Carrier::SpeedLimited(float force, float speed, float limit, float exponent)
{
    if (!(limit > 0.0f))
        return 0.0f;
    const float share = std::clamp(std::max(limit - std::fabs(speed), 0.0f) / limit, 0.0f, 1.0f);
    return force * (1.0f - std::pow(1.0f - share, exponent));
}

void Carrier::StepThrottles(float& first, float& second, unsigned bits, float dt)
{
    const float a = (bits & CarrierServices::MoveForward) ? 1.0f : 0.0f;
    const float b = (bits & CarrierServices::MoveBackward) ? 1.0f : 0.0f;
    const float c = (bits & CarrierServices::MoveLeft) ? 1.0f : 0.0f;
    const float d = (bits & CarrierServices::MoveRight) ? 1.0f : 0.0f;
    if (b == 0.0f) {
        if (c > 0.0f || d > 0.0f) {
            first = LerpClamped(first, c, dt);
            second = LerpClamped(second, d, dt);
        } else if (a > 0.0f) {
            if (first == second) {
                first = std::clamp(first + a * dt, 0.0f, 1.0f);
                second = std::clamp(second + a * dt, 0.0f, 1.0f);
            } else if (first < second) {
                // Ahead, no throttle stays reversed: a leading throttle that
                // is itself reversed bounds the lagging one at 0.
                first = std::clamp(first + a * dt, 0.0f, std::max(second, 0.0f));
            } else {
                second = std::clamp(second + a * dt, 0.0f, std::max(first, 0.0f));
            }
        } else {
            // A forward setting holds; a reverse one returns to 0.
            if (first < 0.0f)
                first = LerpClamped(first, 0.0f, dt);
            if (second < 0.0f)
                second = LerpClamped(second, 0.0f, dt);
        }
        return;
    }
    if (c > 0.0f || d > 0.0f) {
        first = LerpClamped(first, -d, dt);
        second = LerpClamped(second, -c, dt);
    } else if (first == second) {
        first = std::clamp(first - b * dt, -1.0f, 0.0f);
        second = std::clamp(second - b * dt, -1.0f, 0.0f);
    } else if (first > second) {
        // Back, no throttle stays ahead: a lagging throttle that is itself
        // ahead bounds the leading one at 0.
        first = std::clamp(first - b * dt, std::min(second, 0.0f), 0.0f);
    } else {
        second = std::clamp(second - b * dt, std::min(first, 0.0f), 0.0f);
    }
}

CarrierBasic* Carrier::GetCarrierRecord() const
{
    return dynamic_cast<CarrierBasic*>(GetOwner());
}

bool Carrier::IsControlled() const
{
    InteractiveSession* session = InteractiveSession::Get();
    return session && session->GetLocalCurrentUnit() == this;
}

void Carrier::TakeManualControl()
{
    if (EntityBasic* record = GetOwner(); record && record->IsCruising())
        record->Stop(false);
}

bool Carrier::SimulateDrive(float dt)
{
    const EntityBasic* record = GetOwner();
    if (!record || (record->GetFlags2() & DriveBlocked) || !record->IsShown() || record->IsCruising())
        return false;
    if (!CarrierServices::Get().IsCarrierManualEnabled(record->GetPlayer()))
        return false;
    DriveStep(dt, IsControlled());
    return true;
}

void Carrier::DriveStep(float dt, bool controlled)
{
    // A slice that is no time (or no number) would put NaN or a jump into
    // the throttles and the body's velocity.
    if (!(dt > 0.0f) || !std::isfinite(dt))
        return;
    CarrierBasic* record = GetCarrierRecord();
    if (!record)
        return;
    const UnitOwner* owner = record->GetPlayer();
    CarrierServices& services = CarrierServices::Get();
    float first = record->GetEngineVector().x;
    float second = record->GetEngineVector().z;
    if (controlled)
        StepThrottles(first, second, services.GetMovementBits(owner), dt);
    const float turn = first - second;
    record->SetEngineVector(qlr::Vector3(first, turn, second));

    float thrust = services.IsCurrentUnit(owner, this) ? (first + second) * 0.5f : 0.0f;
    const float power = thrust < 0.0f ? thrust * ReversePower : thrust;
    if (record->GetFuel() <= 0.0f) {
        const CNavalVehicleTemplate* row = GetNavalRow();
        thrust = row && row->Speed != 0.0f ? thrust * row->SlowSpeed / row->Speed : 0.0f;
    }
    thrust *= GetEnginePowerRatio();

    // Grounding, for a controlled carrier or not, once the depth check
    // has measured the water ahead.
    if (m_depthChecked) {
        if (m_clearanceAhead <= 0.0f && !m_grounded) {
            m_grounded = true;
            CallOnGameEvent("grounded");
        } else if (m_clearanceAhead > 0.0f) {
            m_grounded = false;
        }
    }

    qlr::PhysicsController* body = GetPhysics();
    if (!controlled || !body)
        return;
    const float mass = body->GetMass();
    const qlr::Matrix43& matrix = IGetMatrix();
    const qlr::Vector3 forward = matrix.m[0];
    const qlr::Vector3 side = matrix.m[1];
    const qlr::Vector3 up = matrix.m[2];
    const qlr::Vector3 velocity = body->GetVelocity();
    float vx = CarrierDot(velocity, forward);
    float vy = CarrierDot(velocity, side);
    const float vz = CarrierDot(velocity, up);
    const float force = thrust < 0.0f ? -power * thrust * ThrustScale
                                      : SpeedLimited(power * thrust * ThrustScale, vx, SpeedLimit,
                                                     SpeedLimitExponent);
    vx *= std::pow(thrust != 0.0f ? ThrustDamping : CoastDamping, dt);
    vy *= std::pow(SideDamping, dt);
    body->SetVelocity(forward * vx + side * vy + up * vz);
    body->ApplyForce(forward * force);
    body->ApplyTorque(qlr::Vector3(0.0f, 0.0f, turn * mass * TurnTorque));
}

// ---------------------------------------------------------------------------
// The hull body

void Carrier::CreatePhysics(int)
{
    m_elevation = 0.0f;
    qlr::BaseWorld* world = GetWorld();
    qlr::PhysicsWorld* physics = world ? world->GetPhysics() : nullptr;
    if (!physics || GetPhysics())
        return;
    const EntityBasic* record = GetOwner();
    if (record && (record->GetFlags2() & StaticHull)) {
        physics->CreateStaticBody(this, kStaticHullFlags);
        return;
    }
    qlr::PhysicsController* body =
        physics->CreateDynamicBody(this, qlr::Vector3(0.0f, 0.0f, 0.0f), HullMass, kDynamicHullFlags);
    if (!body) {
        qlr::LogSeamF(4, "Carrier '%s' has no hull body", GetSourceName().cstr());
        return;
    }
    if (qlr::ObjectGeometry* geometry = body->GetObjectGeometry()) {
        std::vector<qlr::PhysicsGeomDef> elements(geometry->GetNumElements());
        if (!elements.empty())
            geometry->FillGeomDefs(elements.data(), qlr::uint(elements.size()));
        for (const qlr::PhysicsGeomDef& element : elements)
            if (element.name.cstr() && std::strstr(element.name.cstr(), "ShipHull"))
                body->SetInteractionLayer(HullLayer, int(body->FindElement(element.name)));
    }
    const qlr::VObject* object = GetVObject();
    const qlr::AAB box = object ? object->GetBoundingBox() : qlr::AAB(0, 0, 0, 0, 0, 0);
    const qlr::Vector3 size = box.max - box.min;
    qlr::PhysicsGeomDef cylinder;
    cylinder.geometry = physics->CreateCylinderGeom(size.x * 0.5f, qlr::Vector3(0.0f, 0.0f, size.z * 0.5f));
    cylinder.transform = qlr::Matrix43(true);
    cylinder.transform.m[3] = (box.min + box.max) * 0.5f;
    cylinder.flags = kHullCylinderFlags;
    qlr::PhysicsManager* manager = physics->GetManager();
    if (!manager)
        manager = qlr::PhysicsManager::GetEngineManager();
    if (manager)
        cylinder.material = manager->FindMaterial("material/carriermetal");
    // The body takes the cylinder only with its material; one it did not
    // take is no one's.
    if (cylinder.geometry && !body->AddGeoms(&cylinder, 1, qlr::uint(-1)))
        physics->DestroyGeom(cylinder.geometry);
    body->Synchronize();
    body->SetActive(qlr::AS_ACTIVATE);
    body->SetInertiaTensor(qlr::Vector3(0.0f, 0.0f, HullInertia));
    body->SetCollisionResponse(false);
    body->SetLinearFactor(qlr::Vector3(1.0f, 1.0f, 0.0f));
    body->SetDamping(HullLinearDamping, HullAngularDamping);
}

// ---------------------------------------------------------------------------
// The depth check

float Carrier::TraceProbe(const qlr::Vector3& from, const qlr::Vector3& to)
{
    qlr::BaseWorld* world = GetWorld();
    if (!world)
        return 1.0f;
    qlr::MTrace trace;
    trace.entity = this;
    trace.AddIgnore(this);
    trace.flags = kCarrierProbeFlags;
    trace.entityMask = kCarrierProbeLayer;
    trace.value = kCarrierProbeOption;
    world->TraceMove(nullptr, from, to, &trace);
    return std::isfinite(trace.fraction) ? std::clamp(trace.fraction, 0.0f, 1.0f) : 1.0f;
}

void Carrier::CheckDepth()
{
    const CNavalVehicleTemplate* row = GetNavalRow();
    if (!row)
        return;
    const qlr::Vector3 origin = GetOrigin();
    // Under the keel, from a fixed height down.
    const float depth = row->DepthCheck * 32.0f;
    const qlr::Vector3 top(origin.x, origin.y, ProbeTop);
    m_depthBelow = depth * TraceProbe(top, top - qlr::Vector3(0.0f, 0.0f, depth));
    // Ahead of the bow, below the origin, level.
    const qlr::Vector3 forward = IGetMatrix().m[0];
    const qlr::Vector3 start = origin - qlr::Vector3(0.0f, 0.0f, ProbeDown) + forward * ProbeAhead;
    const qlr::Vector3 level(forward.x, forward.y, 0.0f);
    const float ahead = TraceProbe(start, start + level * (row->CollisionCheck * 32.0f / (1.0f - ProbeMargin)));
    m_clearanceAhead = ahead < 1.0f ? row->CollisionCheck * std::max(ahead - ProbeMargin, 0.0f)
                                    : row->CollisionCheck;
    m_depthChecked = true;
}

} // namespace game
