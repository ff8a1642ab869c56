// The raycast vehicle: its ray caster, the wheel data kept beside Bullet's,
// the vehicle step (rays with water, suspension, material friction, spin)
// and the controller the game drives it through.
#include "physics/qlr_bulletvehicle.h"

#include <cfloat>
#include <cmath>

#include <BulletDynamics/ConstraintSolver/btContactConstraint.h>

#include "physics/qlr_bullettrace.h"
#include "world/qlr_baseworld.h"

namespace qlr {

namespace {

constexpr float NO_WATER = -FLT_MAX;
constexpr float MAX_SUSPENSION_FORCE = 6000.0f;
constexpr int RIGHT_AXIS = 1;
constexpr int UP_AXIS = 2;
constexpr int FORWARD_AXIS = 0;

// Gathers the objects whose broadphase bounds meet a box.
class CandidateCollector : public btBroadphaseAabbCallback {
public:
    explicit CandidateCollector(Array<const btCollisionObject*>& out) : m_Out(out) {}
    bool process(const btBroadphaseProxy* proxy) override
    {
        m_Out.Insert(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return true;
    }

private:
    Array<const btCollisionObject*>& m_Out;
};

btVector3 Column(const btMatrix3x3& m, int axis)
{
    return btVector3(m[0][axis], m[1][axis], m[2][axis]);
}

// The rolling friction that stops the wheel's point along a direction,
// shared among the wheels on the ground and limited to the brake.
float RollingFriction(btRigidBody* chassis, btRigidBody* ground, const btVector3& point, const btVector3& direction,
                      float maxImpulse, int wheelsOnGround)
{
    const float denominator =
        chassis->computeImpulseDenominator(point, direction) + ground->computeImpulseDenominator(point, direction);
    if (denominator == 0.0f || wheelsOnGround == 0)
        return 0.0f;
    const btVector3 v1 = chassis->getVelocityInLocalPoint(point - chassis->getCenterOfMassPosition());
    const btVector3 v2 = ground->getVelocityInLocalPoint(point - ground->getCenterOfMassPosition());
    const float relative = direction.dot(v1 - v2);
    float j = -relative * (1.0f / denominator) / float(wheelsOnGround);
    j = std::min(j, maxImpulse);
    j = std::max(j, -maxImpulse);
    return j;
}

// The ray-cast state of a wheel whose ray meets nothing: no ground, the
// suspension at its rest length, the normal against the wheel's direction
// and the contact point at the ray's end.
void ClearWheelContact(btWheelInfo& wheel)
{
    btWheelInfo::RaycastInfo& ray = wheel.m_raycastInfo;
    const float rest = wheel.getSuspensionRestLength();
    ray.m_isInContact = false;
    ray.m_groundObject = nullptr;
    ray.m_suspensionLength = rest;
    ray.m_contactPointWS = ray.m_hardPointWS + ray.m_wheelDirectionWS * (rest + wheel.m_wheelsRadius);
    ray.m_contactNormalWS = -ray.m_wheelDirectionWS;
    wheel.m_suspensionRelativeVelocity = 0.0f;
    wheel.m_clippedInvContactDotSuspension = 1.0f;
}

// One term of the skid test; a zero impulse counts nothing whatever the
// stiffness.
float SkidTerm(float impulse, float stiffness)
{
    return impulse == 0.0f ? 0.0f : impulse / stiffness;
}

} // namespace

// ---------------------------------------------------------------------------
// The ray caster

VehicleRaycaster::VehicleRaycaster(BulletWorld* world, btRigidBody* chassis) : m_pWorld(world), m_pChassis(chassis)
{
}

float VehicleRaycaster::GetWaveHeight(float x, float y) const
{
    const float phase = BulletWorld::GetWavePhase();
    return 0.1f * (std::sin(phase + x) + std::cos(phase + y));
}

void VehicleRaycaster::Prepare(const btRigidBody* chassis, const btVector3& boundsMin, const btVector3& boundsMax)
{
    m_iLayers = chassis ? BulletController::GetLayers(chassis) : 0xFFFFFFFFu;
    m_Candidates.Clear();
    CandidateCollector collector(m_Candidates);
    m_pWorld->GetBulletWorld()->getBroadphase()->aabbTest(boundsMin, boundsMax, collector);
}

const btCollisionObject* VehicleRaycaster::CastRay(const btRigidBody* chassis, const btVector3& from,
                                                   const btVector3& to, VehicleRayResult& result)
{
    const BulletPairCache* cache = m_pWorld->GetPairCache();
    BulletRayHit best;
    const btCollisionObject* hit = nullptr;
    for (const btCollisionObject* object : m_Candidates) {
        if (object == chassis || object == m_pChassis)
            continue;
        const float before = best.fraction;
        RayTestObject(cache, object, from, to, m_iLayers, best);
        if (best.hit && best.fraction < before)
            hit = object;
        if (hit && best.fraction == 0.0f)
            break;
    }
    result.m_distFraction = -1.0f;
    result.material = nullptr;
    if (!hit)
        return nullptr;
    result.m_distFraction = best.fraction;
    result.m_hitPointInWorld = from + (to - from) * best.fraction;
    result.m_hitNormalInWorld = best.normal;
    if (result.m_hitNormalInWorld.length2() > 0.0f)
        result.m_hitNormalInWorld.normalize();
    if (BulletManager* manager = m_pWorld->GetBulletManager())
        result.material = manager->GetRecord(best.record);
    return hit;
}

void* VehicleRaycaster::castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result)
{
    VehicleRayResult own;
    const btCollisionObject* hit = CastRay(m_pChassis, from, to, own);
    result = own;
    return const_cast<btCollisionObject*>(hit);
}

// ---------------------------------------------------------------------------
// The vehicle

// Bullet's wheel data with what the engine keeps per wheel, and the step.
class BulletRaycastVehicle : public btRaycastVehicle {
public:
    struct Wheel {
        BulletMaterialRecord* material = nullptr; // the tyre
        const PhysicsMaterial* engineMaterial = nullptr;
        uint contact = WheelContactInfo::NONE;
        BulletMaterialRecord* ground = nullptr; // of the last contact
        const btCollisionObject* object = nullptr;
        float fraction = 1.0f;
        float travel = 1.0f; // physics units
    };

    BulletRaycastVehicle(const btVehicleTuning& tuning, btRigidBody* chassis, VehicleRaycaster* raycaster)
        : btRaycastVehicle(tuning, chassis, raycaster), m_pRaycaster(raycaster)
    {
    }

    void updateVehicle(btScalar step) override;

    Array<Wheel> m_Wheels;
    float m_fSpeed = 0.0f;
    float m_fWaterLevel = NO_WATER;
    BulletMaterialRecord* m_pWaterMaterial = nullptr;
    const btCollisionObject* m_pWaterBody = nullptr;

private:
    void CastWheel(int index);
    void UpdateWheelFriction(float step);

    VehicleRaycaster* m_pRaycaster;
    btAlignedObjectArray<btVector3> m_Forward;
    btAlignedObjectArray<btVector3> m_Axle;
    btAlignedObjectArray<btScalar> m_ForwardImpulse;
    btAlignedObjectArray<btScalar> m_SideImpulse;
};

void BulletRaycastVehicle::CastWheel(int index)
{
    btWheelInfo& wheel = m_wheelInfo[index];
    Wheel& own = m_Wheels[static_cast<uint>(index)];
    btRigidBody* chassis = getRigidBody();
    const float rest = wheel.getSuspensionRestLength();
    const float length = rest + wheel.m_wheelsRadius;
    const btVector3 from = wheel.m_raycastInfo.m_hardPointWS;
    const btVector3 to = from + wheel.m_raycastInfo.m_wheelDirectionWS * length;
    wheel.m_raycastInfo.m_contactPointWS = to;

    VehicleRayResult ray;
    const btCollisionObject* object = m_pRaycaster->CastRay(chassis, from, to, ray);
    uint type = object ? WheelContactInfo::GROUND : WheelContactInfo::NONE;
    float fraction = object ? ray.m_distFraction : 1.0f;

    if (to[UP_AXIS] <= m_fWaterLevel + 1.0f) {
        const float surface = m_fWaterLevel + m_pRaycaster->GetWaveHeight(from.x(), from.y());
        if (surface > to[UP_AXIS]) {
            // The share of the ray above the surface; a ray that does not
            // fall is under water from its start.
            const float drop = from[UP_AXIS] - to[UP_AXIS];
            float t = drop > 0.0f ? (from[UP_AXIS] - surface) / drop : 0.0f;
            t = std::min(std::max(t, 0.0f), 1.0f);
            if (!(type == WheelContactInfo::GROUND && fraction <= t)) {
                type = WheelContactInfo::WATER;
                fraction = t;
            }
        }
    }

    own.contact = type;
    own.fraction = fraction;
    if (type == WheelContactInfo::NONE) {
        ClearWheelContact(wheel);
        own.object = nullptr;
        return;
    }
    if (type == WheelContactInfo::GROUND) {
        wheel.m_raycastInfo.m_contactPointWS = ray.m_hitPointInWorld;
        wheel.m_raycastInfo.m_contactNormalWS = ray.m_hitNormalInWorld;
        own.ground = ray.material;
        own.object = object;
    } else {
        wheel.m_raycastInfo.m_contactPointWS = from + (to - from) * fraction;
        wheel.m_raycastInfo.m_contactNormalWS = btVector3(0.0f, 0.0f, 1.0f);
        own.ground = m_pWaterMaterial;
        own.object = m_pWaterBody;
    }
    wheel.m_raycastInfo.m_isInContact = true;
    // The ground answers as the fixed world, as in the library's vehicle.
    wheel.m_raycastInfo.m_groundObject = &btTypedConstraint::getFixedBody();
    float suspension = fraction * length - wheel.m_wheelsRadius;
    suspension = std::max(suspension, rest - own.travel);
    suspension = std::min(suspension, rest + own.travel);
    wheel.m_raycastInfo.m_suspensionLength = suspension;

    const float denominator = wheel.m_raycastInfo.m_contactNormalWS.dot(wheel.m_raycastInfo.m_wheelDirectionWS);
    const btVector3 relative = wheel.m_raycastInfo.m_contactPointWS - chassis->getCenterOfMassPosition();
    const float projected = wheel.m_raycastInfo.m_contactNormalWS.dot(chassis->getVelocityInLocalPoint(relative));
    if (denominator >= -0.1f) {
        wheel.m_suspensionRelativeVelocity = 0.0f;
        wheel.m_clippedInvContactDotSuspension = 10.0f;
    } else {
        const float inverse = -1.0f / denominator;
        wheel.m_suspensionRelativeVelocity = projected * inverse;
        wheel.m_clippedInvContactDotSuspension = inverse;
    }
}

void BulletRaycastVehicle::UpdateWheelFriction(float step)
{
    const int count = getNumWheels();
    if (count == 0)
        return;
    btRigidBody* chassis = getRigidBody();
    m_Forward.resize(count);
    m_Axle.resize(count);
    m_ForwardImpulse.resize(count);
    m_SideImpulse.resize(count);

    int onGround = 0;
    for (int i = 0; i < count; ++i) {
        if (m_wheelInfo[i].m_raycastInfo.m_groundObject)
            ++onGround;
        m_SideImpulse[i] = 0.0f;
        m_ForwardImpulse[i] = 0.0f;
    }
    for (int i = 0; i < count; ++i) {
        btWheelInfo& wheel = m_wheelInfo[i];
        auto* ground = static_cast<btRigidBody*>(wheel.m_raycastInfo.m_groundObject);
        if (!ground)
            continue;
        const btMatrix3x3& basis = getWheelTransformWS(i).getBasis();
        const btVector3& normal = wheel.m_raycastInfo.m_contactNormalWS;
        m_Axle[i] = -Column(basis, getRightAxis());
        m_Axle[i] -= normal * m_Axle[i].dot(normal);
        m_Axle[i].normalize();
        m_Forward[i] = normal.cross(m_Axle[i]);
        m_Forward[i].normalize();
        resolveSingleBilateral(*chassis, wheel.m_raycastInfo.m_contactPointWS, *ground,
                               wheel.m_raycastInfo.m_contactPointWS, 0.0f, m_Axle[i], m_SideImpulse[i], step);
    }

    for (int i = 0; i < count; ++i) {
        btWheelInfo& wheel = m_wheelInfo[i];
        const Wheel& own = m_Wheels[static_cast<uint>(i)];
        auto* ground = static_cast<btRigidBody*>(wheel.m_raycastInfo.m_groundObject);
        wheel.m_skidInfo = 1.0f;
        if (!ground)
            continue;
        // The tyre against the ground: the product of the frictions and the
        // tyre's stiffness, unless the two materials name a combination.
        float friction = (own.material ? own.material->friction : 1.0f) * (own.ground ? own.ground->friction : 1.0f);
        float lateral = own.material ? own.material->factors[1] : 1.0f;
        float longitudinal = own.material ? own.material->factors[0] : 1.0f;
        if (own.material && own.ground) {
            if (const BulletMaterialRecord* pair = own.material->FindPair(own.ground)) {
                friction = pair->friction;
                lateral = pair->factors[1];
                longitudinal = pair->factors[0];
            }
        }
        if (wheel.m_engineForce != 0.0f)
            m_ForwardImpulse[i] = -wheel.m_engineForce * step;
        else
            m_ForwardImpulse[i] = RollingFriction(chassis, ground, wheel.m_raycastInfo.m_contactPointWS,
                                                  m_Forward[i], wheel.m_brake, onGround);

        const float maximum = wheel.m_wheelsSuspensionForce * step * friction;
        const float x = SkidTerm(m_ForwardImpulse[i], longitudinal);
        const float y = SkidTerm(m_SideImpulse[i], lateral);
        const float squared = x * x + y * y;
        if (squared > maximum * maximum) {
            wheel.m_skidInfo = maximum / std::sqrt(squared);
            if (wheel.m_skidInfo < 1.0f && m_SideImpulse[i] != 0.0f) {
                m_ForwardImpulse[i] *= wheel.m_skidInfo;
                m_SideImpulse[i] *= wheel.m_skidInfo;
            }
        }
    }

    for (int i = 0; i < count; ++i) {
        btWheelInfo& wheel = m_wheelInfo[i];
        btVector3 relative = wheel.m_raycastInfo.m_contactPointWS - chassis->getCenterOfMassPosition();
        if (m_ForwardImpulse[i] != 0.0f)
            chassis->applyImpulse(m_Forward[i] * m_ForwardImpulse[i], relative);
        if (m_SideImpulse[i] != 0.0f) {
            auto* ground = static_cast<btRigidBody*>(wheel.m_raycastInfo.m_groundObject);
            const btVector3 groundRelative =
                wheel.m_raycastInfo.m_contactPointWS - ground->getCenterOfMassPosition();
            const btVector3 side = m_Axle[i] * m_SideImpulse[i];
            // The roll influence lowers the point the side impulse acts at
            // towards the centre of mass along the chassis's up axis.
            const btVector3 up = Column(chassis->getCenterOfMassTransform().getBasis(), getUpAxis());
            relative -= up * (up.dot(relative) * (1.0f - wheel.m_rollInfluence));
            chassis->applyImpulse(side, relative);
            ground->applyImpulse(-side, groundRelative);
        }
    }
}

void BulletRaycastVehicle::updateVehicle(btScalar step)
{
    btRigidBody* chassis = getRigidBody();
    const int count = getNumWheels();

    m_fSpeed = 3.6f * chassis->getLinearVelocity().length();
    if (getForwardVector().dot(chassis->getLinearVelocity()) < 0.0f)
        m_fSpeed = -m_fSpeed;

    auto asleep = [chassis] {
        const int state = chassis->getActivationState();
        return state == ISLAND_SLEEPING || state == DISABLE_SIMULATION;
    };
    if (asleep()) {
        for (int i = 0; i < count; ++i) {
            if (std::fabs(m_wheelInfo[i].m_engineForce) > 1.0f) {
                chassis->activate();
                break;
            }
        }
    }
    for (Wheel& wheel : m_Wheels)
        wheel.object = nullptr;
    if (asleep())
        return;

    btVector3 lo(FLT_MAX, FLT_MAX, FLT_MAX);
    btVector3 hi(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    for (int i = 0; i < count; ++i) {
        updateWheelTransform(i, false);
        const btWheelInfo& wheel = m_wheelInfo[i];
        const btVector3& hard = wheel.m_raycastInfo.m_hardPointWS;
        const btVector3 end =
            hard + wheel.m_raycastInfo.m_wheelDirectionWS * (wheel.getSuspensionRestLength() + wheel.m_wheelsRadius);
        lo.setMin(hard);
        lo.setMin(end);
        hi.setMax(hard);
        hi.setMax(end);
    }
    if (count > 0)
        m_pRaycaster->Prepare(chassis, lo, hi);
    for (int i = 0; i < count; ++i)
        CastWheel(i);

    // Suspension.
    const float inverseMass = chassis->getInvMass();
    for (int i = 0; i < count; ++i) {
        btWheelInfo& wheel = m_wheelInfo[i];
        const bool water = m_Wheels[static_cast<uint>(i)].contact == WheelContactInfo::WATER;
        float force = 0.0f;
        if (wheel.m_raycastInfo.m_isInContact && inverseMass != 0.0f) {
            const float compression = wheel.getSuspensionRestLength() - wheel.m_raycastInfo.m_suspensionLength;
            if (std::fabs(compression) > 0.01f) {
                const float relative = wheel.m_suspensionRelativeVelocity;
                float damping = relative < 0.0f ? wheel.m_wheelsDampingCompression : wheel.m_wheelsDampingRelaxation;
                if (water)
                    damping *= 0.75f;
                force = wheel.m_suspensionStiffness * compression * wheel.m_clippedInvContactDotSuspension -
                        damping * relative;
                force *= 1.0f / inverseMass;
                force = std::max(force, 0.0f);
                const float cap = wheel.m_maxSuspensionForce * (water ? 0.85f : 1.0f);
                force = std::min(force, cap);
            }
        }
        wheel.m_wheelsSuspensionForce = force;
        if (inverseMass != 0.0f && wheel.m_raycastInfo.m_isInContact && force != 0.0f) {
            const btVector3 relative = wheel.m_raycastInfo.m_contactPointWS - chassis->getCenterOfMassPosition();
            chassis->applyImpulse(wheel.m_raycastInfo.m_contactNormalWS * force * step, relative);
        }
    }

    UpdateWheelFriction(step);

    // Rotation: the ground turns a wheel in contact; engine force may spin
    // it further, half way between the two.
    const btVector3 forward = Column(chassis->getCenterOfMassTransform().getBasis(), getForwardAxis());
    for (int i = 0; i < count; ++i) {
        btWheelInfo& wheel = m_wheelInfo[i];
        float ground = 0.0f;
        if (wheel.m_raycastInfo.m_isInContact) {
            const btVector3& normal = wheel.m_raycastInfo.m_contactNormalWS;
            const btVector3 along = forward - normal * forward.dot(normal);
            const btVector3 velocity = chassis->getVelocityInLocalPoint(wheel.m_raycastInfo.m_hardPointWS -
                                                                        chassis->getCenterOfMassPosition());
            ground = along.dot(velocity) * step / wheel.m_wheelsRadius;
        }
        const float spin = wheel.m_engineForce * step / wheel.m_wheelsRadius * 0.005f;
        float change = 0.0f;
        if (spin == ground || (spin > 0.0f && spin <= ground) || (spin <= 0.0f && spin >= ground))
            change = ground;
        else
            change = 0.5f * (spin + ground);
        wheel.m_rotation += change;
        wheel.m_deltaRotation = change * 0.999f;
    }
}

// ---------------------------------------------------------------------------
// The controller

BulletVehicleController::~BulletVehicleController()
{
    if (m_pVehicle) {
        if (m_pPhysicsWorld)
            m_pPhysicsWorld->GetBulletWorld()->removeAction(m_pVehicle);
        delete m_pVehicle;
        m_pVehicle = nullptr;
    }
    delete m_pRaycaster;
    m_pRaycaster = nullptr;
}

btRaycastVehicle* BulletVehicleController::GetVehicle() const
{
    return m_pVehicle;
}

void BulletVehicleController::AddWheel(const Vector3& connectionPoint, const Vector3& direction, const Vector3& axle,
                                       float radius, const VehicleWheelParams& params,
                                       const PhysicsMaterial* material)
{
    const btVector3 along = BulletWorld::Vector2btVector(direction);
    const float rest = along.length() * BulletWorld::TO_PHYSICS;
    const btVector3 unit = along.length2() > 0.0f ? along / along.length() : btVector3(0.0f, 0.0f, 0.0f);
    const float travel = params.maxSuspensionTravel * BulletWorld::TO_PHYSICS;

    btRaycastVehicle::btVehicleTuning tuning;
    tuning.m_suspensionStiffness = params.suspensionStiffness;
    tuning.m_suspensionCompression = params.suspensionCompression;
    tuning.m_suspensionDamping = params.suspensionDamping;
    // The library's field is in centimetres of its units; the step reads the
    // wheel's own travel.
    tuning.m_maxSuspensionTravelCm = travel * 100.0f;
    tuning.m_maxSuspensionForce = MAX_SUSPENSION_FORCE;
    btWheelInfo& wheel =
        m_pVehicle->addWheel(BulletWorld::Point2btVector(connectionPoint), unit, BulletWorld::Vector2btVector(axle),
                             rest, radius * BulletWorld::TO_PHYSICS + 0.0125f, tuning, false);
    wheel.m_rollInfluence = params.rollInfluence;
    // The library leaves a new wheel's ray-cast results unset, its
    // suspension length among them, and places the wheel's transform by that
    // length. Until the first step casts its ray the wheel touches nothing.
    ClearWheelContact(wheel);
    wheel.m_wheelsSuspensionForce = 0.0f;
    wheel.m_skidInfo = 1.0f;
    m_pVehicle->updateWheelTransform(m_pVehicle->getNumWheels() - 1, false);

    BulletRaycastVehicle::Wheel own;
    own.engineMaterial = material;
    own.material = material ? static_cast<const BulletPhysicsMaterial*>(material)->GetRecord() : nullptr;
    own.travel = travel;
    m_pVehicle->m_Wheels.Insert(own);
}

void BulletVehicleController::ApplyEngineForce(uint index, float force)
{
    if (index >= GetNumWheels())
        return;
    m_pVehicle->applyEngineForce(force, static_cast<int>(index));
}

void BulletVehicleController::SetBrake(uint index, float brake)
{
    if (index >= GetNumWheels())
        return;
    m_pVehicle->setBrake(brake, static_cast<int>(index));
}

void BulletVehicleController::SetSteering(uint index, float angle)
{
    if (index >= GetNumWheels())
        return;
    m_pVehicle->setSteeringValue(angle, static_cast<int>(index));
}

float BulletVehicleController::GetSteering(uint index) const
{
    if (index >= GetNumWheels())
        return 0.0f;
    return m_pVehicle->getSteeringValue(static_cast<int>(index));
}

uint BulletVehicleController::GetNumWheels() const
{
    return static_cast<uint>(m_pVehicle->getNumWheels());
}

float BulletVehicleController::GetSpeed() const
{
    return m_pVehicle->m_fSpeed;
}

float BulletVehicleController::GetWheelAngle(uint index) const
{
    if (index >= GetNumWheels())
        return 0.0f;
    return m_pVehicle->getWheelInfo(static_cast<int>(index)).m_rotation;
}

float BulletVehicleController::GetWheelAngularVelocity(uint index) const
{
    return GetWheelAngle(index);
}

float BulletVehicleController::GetWheelSuspensionLength(uint index) const
{
    if (index >= GetNumWheels())
        return 0.0f;
    return m_pVehicle->getWheelInfo(static_cast<int>(index)).m_raycastInfo.m_suspensionLength;
}

Entity* BulletVehicleController::HasWheelContact(uint index) const
{
    if (index >= GetNumWheels())
        return nullptr;
    const btCollisionObject* object = m_pVehicle->m_Wheels[index].object;
    return object ? static_cast<Entity*>(object->getUserPointer()) : nullptr;
}

bool BulletVehicleController::GetWheelContact(uint index, WheelContactInfo& info) const
{
    info.type = WheelContactInfo::NONE;
    if (index >= GetNumWheels())
        return false;
    const btWheelInfo& wheel = m_pVehicle->getWheelInfo(static_cast<int>(index));
    const BulletRaycastVehicle::Wheel& own = m_pVehicle->m_Wheels[index];
    info.point = BulletWorld::btVector2Point(wheel.m_raycastInfo.m_contactPointWS);
    info.suspensionLength = wheel.m_raycastInfo.m_suspensionLength * BulletWorld::TO_ENGINE;
    info.type = WheelContactInfo::NONE;
    if (own.contact == WheelContactInfo::NONE || !own.object)
        return false;
    auto* owner = static_cast<Entity*>(own.object->getUserPointer());
    if (!owner)
        return false;
    info.fraction = own.fraction;
    info.normal = BulletWorld::btVector2Vector(wheel.m_raycastInfo.m_contactNormalWS);
    info.material = own.ground ? own.ground->owner : nullptr;
    info.entity = owner;
    info.type = own.contact;
    return true;
}

Vector3 BulletVehicleController::GetWheelEndPosition(uint index) const
{
    if (index >= GetNumWheels())
        return Vector3(0.0f, 0.0f, 0.0f);
    const btWheelInfo& wheel = m_pVehicle->getWheelInfo(static_cast<int>(index));
    const btTransform& chassis = GetRigidBody()->getCenterOfMassTransform();
    const btVector3 hard = chassis(wheel.m_chassisConnectionPointCS);
    const btVector3 down = chassis.getBasis() * wheel.m_wheelDirectionCS;
    return BulletWorld::btVector2Point(hard + down * (wheel.getSuspensionRestLength() + wheel.m_wheelsRadius));
}

void BulletVehicleController::SetWaterLevel(float level, const PhysicsMaterial* material, PhysicsController* water)
{
    if (!material) {
        m_pVehicle->m_fWaterLevel = NO_WATER;
        m_pVehicle->m_pWaterMaterial = nullptr;
        m_pVehicle->m_pWaterBody = nullptr;
        return;
    }
    m_pVehicle->m_fWaterLevel = level * BulletWorld::TO_PHYSICS;
    m_pVehicle->m_pWaterMaterial = static_cast<const BulletPhysicsMaterial*>(material)->GetRecord();
    m_pVehicle->m_pWaterBody = water && water->HasType(TYPEID_BULLETCONTROLLER)
                                   ? static_cast<BulletController*>(water)->GetCollisionObject()
                                   : nullptr;
}

// ---------------------------------------------------------------------------
// The world's maker

BulletVehicleController* BulletWorld::CreateVehicle(Entity* entity, const Vector3& centerOfMass, float mass,
                                                    uint layerMask)
{
    if (!entity || !entity->GetInstance())
        return nullptr;
    BulletObjectGeometry* geometry = GetObjectGeometry(entity);
    if (!geometry)
        return nullptr;

    btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, nullptr);
    info.m_linearDamping = 0.2f;
    info.m_angularDamping = 0.2f;
    info.m_linearSleepingThreshold = 1.0f;
    info.m_angularSleepingThreshold = 1.0f;
    auto* body = new btRigidBody(info);
    body->setCollisionFlags(btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    BulletController::SetBodyFlags(body, 0);
    BulletController::SetLayers(body, 0xFFFFFFFFu);

    BaseWorld* world = entity->GetWorld();
    if (world)
        world->GetMutex().Lock();
    auto* controller = new BulletVehicleController(body, centerOfMass);
    controller->m_pPhysicsWorld = this;
    controller->SetGeometry(geometry);
    body->setUserPointer(entity);
    entity->SetPhysicsController(controller);
    body->setMotionState(controller);
    btTransform start;
    controller->getWorldTransform(start);
    body->setCenterOfMassTransform(start);

    Array<PhysicsGeomDef> defs;
    defs.SetCapacity(geometry->GetNumElements());
    for (uint i = 0; i < geometry->GetNumElements(); ++i)
        defs.Insert(PhysicsGeomDef());
    geometry->FillGeomDefs(defs.GetData(), defs.Count());
    controller->AddGeoms(defs.GetData(), defs.Count(), layerMask);
    controller->SetElementChildren(defs.GetData(), defs.Count());
    btCollisionShape* shape = body->getCollisionShape();
    if (shape) {
        btVector3 inertia(0.0f, 0.0f, 0.0f);
        shape->calculateLocalInertia(mass, inertia);
        body->setMassProps(mass, inertia);
        body->updateInertiaTensor();
    }

    controller->m_pRaycaster = new VehicleRaycaster(this, body);
    controller->m_pVehicle =
        new BulletRaycastVehicle(btRaycastVehicle::btVehicleTuning(), body, controller->m_pRaycaster);
    m_pDynamicsWorld->addAction(controller->m_pVehicle);
    controller->m_pVehicle->setCoordinateSystem(RIGHT_AXIS, UP_AXIS, FORWARD_AXIS);
    // A body without a shape cannot enter the broadphase.
    if (shape)
        m_pDynamicsWorld->addRigidBody(body);
    controller->UpdateEntityFlags(entity, 0, entity->GetFlags());
    controller->UpdateEntityEvents(entity, 0, entity->GetEventMask());
    if (world)
        world->GetMutex().Unlock();
    return controller;
}

} // namespace qlr
