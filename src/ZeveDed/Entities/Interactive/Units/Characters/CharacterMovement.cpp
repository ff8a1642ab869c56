// The character's frame and physics steps: control input into movement
// flags, the movement force on the capsule with its slope rule, contacts,
// water and lava, hits, death into a plain wreck or a ragdoll, and the
// physics bodies themselves.
#include <algorithm>
#include <cmath>

#include "ZeveDed/Core/ValueChecks.h"
#include "ZeveDed/Entities/Interactive/EntityStyleInfo.h"
#include "ZeveDed/Entities/Interactive/HitRecord.h"
#include "ZeveDed/Entities/Interactive/Units/Characters/Character.h"
#include "ZeveDed/Entities/Interactive/Units/Characters/CharacterAnimController.h"
#include "ZeveDed/Entities/Interactive/Units/Characters/CharacterServices.h"
#include "ZeveDed/Entities/Interactive/Units/Vehicle.h"
#include "ZeveDed/Entities/InteractiveSession.h"
#include "ZeveDed/Shell/GameSession.h"
#include "core/qlr_logseam.h"
#include "datalib/generated/TemplateRecords.h"
#include "math/qlr_random.h"
#include "models/qlr_meshanimatedinstance.h"
#include "models/qlr_meshobject.h"
#include "physics/qlr_bulletragdoll.h"
#include "physicsapi/qlr_physics.h"
#include "world/qlr_baseworld.h"

namespace game {

namespace {

// The columns of the row whose values divide.
enum DivisorColumn : unsigned { ColumnSurfaceMax = 0, ColumnSurfaceSpan = 1, ColumnDepthSpan = 2 };
// The surface kinds the character reacts to.
// The movement step's constants: world units per metre, the velocity
// damping, the speed cap and the force scale.
constexpr float UnitsPerMetre = 32.0f;
constexpr float VelocityDamping = 30.0f;
constexpr float SpeedCap = 320.0f;
constexpr float ForceScale = 0.41666f;
// Contacts higher than this above the origin do not count as ground.
constexpr float GroundContactHeight = 10.0f;
// The side-step impulse per unit of mass.
constexpr float SideStepImpulse = 48.0f;
// The ragdoll's layers and the instance flags of the dead body.
constexpr qlr::uint RagdollLayers = 0x2000;
constexpr qlr::uint RagdollEvents = 0xc0;


bool NearZero(const qlr::Vector3& v, float limit)
{
    return std::fabs(v.x) <= limit && std::fabs(v.y) <= limit && std::fabs(v.z) <= limit;
}


} // namespace

// ---------------------------------------------------------------------------
// Water and lava

bool Character::GetWaterLevel(float& level)
{
    InteractiveSession* session = InteractiveSession::Get();
    return session && session->GetWaterLevel(level) && std::isfinite(level);
}

bool Character::IsInWater()
{
    float level = 0.0f;
    return GetWaterLevel(level) && level > GetOrigin().z;
}

void Character::UpdateWater(float slice)
{
    float level = 0.0f;
    if (!GetWaterLevel(level) || level <= GetOrigin().z)
        return;
    m_splashTimer -= slice;
    if (m_splashTimer <= 0.0f) {
        const qlr::Vector3 origin = GetOrigin();
        CharacterServices::Get().SpawnWaterSplash(qlr::Vector3(origin.x, origin.y, level));
        m_splashTimer += SplashInterval;
    }
    const CCharactersTemplate* row = GetCharacterRow();
    if (!row)
        return;
    // The depth is how far the origin lies below the water surface, the
    // same in the test and in the damage (as a negative height).
    const float h = GetOrigin().z - level;
    if (h >= row->SafeDepth)
        return;
    if (h < row->DangerDepth) {
        Kill();
        return;
    }
    if (!UsableDivisor(*row, row->DangerDepth - row->SafeDepth, ColumnDepthSpan))
        return;
    const EntityStyleInfo* style = GetStyleInfo();
    const float health = style ? style->maxHealthPlayer : 0.0f;
    const float damage = health * 0.1f * (h - row->SafeDepth) / (row->DangerDepth - row->SafeDepth);
    m_drownTimer -= slice;
    if (m_drownTimer <= 0.0f && damage > 0.0f) {
        HitRecord hit;
        hit.point = GetOrigin();
        hit.damage = damage;
        TakeHit(hit, 1.0f);
        m_drownTimer += DrownInterval;
    }
}

// ---------------------------------------------------------------------------
// The movement step

float Character::ComputeSlopeFactor(const qlr::Vector3& direction)
{
    if (NearZero(m_contactPush, 0.0f))
        return 1.0f;
    const CCharactersTemplate* row = GetCharacterRow();
    const qlr::Vector3 n = m_contactPush.Normalized();
    m_contactPush = qlr::Vector3(0.0f, 0.0f, 0.0f);
    if (!row || !UsableDivisor(*row, row->SurfaceMax, ColumnSurfaceMax))
        return 1.0f;
    const float angle = std::acos(std::clamp(n.z, -1.0f, 1.0f)) * (180.0f / qlr::PI);
    m_slopeFactor = 1.0f - angle / row->SurfaceMax;
    m_flagsA = std::uint8_t(angle < row->SurfaceMin ? (m_flagsA | GentleSlope) : (m_flagsA & ~GentleSlope));
    if (m_slopeFactor < 0.0f)
        return -1.0f;
    const qlr::Vector3 horizontal(n.x, n.y, 0.0f);
    const float along = std::clamp(direction.x * horizontal.x + direction.y * horizontal.y, -1.0f, 0.0f);
    const float k = 1.0f - std::acos(1.0f + along) / (qlr::PI * 0.5f);
    if (m_slopeFactor > 0.0f || (m_flagsA & GentleSlope) || k == 1.0f)
        return 1.0f;
    const float span = row->SurfaceMax - row->SurfaceMin;
    if (!UsableDivisor(*row, span, ColumnSurfaceSpan))
        return 1.0f;
    return 1.0f - std::min(angle - row->SurfaceMin, span) / span;
}

bool Character::MovementForce(qlr::Vector3 wanted, qlr::Vector3 velocity, float length, float keptVertical,
                              qlr::Vector3& force) const
{
    if (m_pushScale < 1.0f)
        wanted = wanted * (m_pushScale * 2.0f - 1.0f);
    velocity.z = 0.0f;
    const float speed = velocity.Length();
    if (length > 0.0f) {
        const float k = std::clamp(std::max(length - speed, 0.0f) / length, 0.0f, 1.0f);
        wanted = wanted * (1.0f - std::pow(1.0f - k, 8.0f));
    }
    if (speed > SpeedCap)
        velocity = velocity * (SpeedCap / speed);
    force = wanted - velocity * VelocityDamping;
    if (NearZero(force, 0.1f))
        return false;
    if (keptVertical > 0.0f)
        force.z -= 10.0f * keptVertical;
    force = force * ForceScale;
    return IsFinite(force);
}

void Character::MovementStep()
{
    EntityAI* ai = GetAI();
    qlr::PhysicsController* body = GetPhysics();
    if (!ai || !ai->m_hasMovement || !body || IsRagdoll())
        return;
    const EntityAI::Movement& movement = ai->m_movement;
    const bool aiDriven = IsAIDriven();
    qlr::Vector3 v = aiDriven ? ai->GetMoveVector() : m_moveDirection.Normalized() * movement.speed;
    const float len = v.Length();
    const bool moving = len > 0.0f;
    const qlr::Vector3 r = body->GetVelocity();
    if (!(std::fabs(v.x) > 0.001f || std::fabs(v.y) > 0.001f || std::fabs(r.z) > 0.02f))
        return;
    if (!body->IsActive())
        m_flagsA |= NeedsControl;
    v.z = 0.0f;
    v = v.Normalized() * (moving ? 1.0f : 0.0f);
    const qlr::Matrix43& m = IGetMatrix();
    const qlr::Vector3 world = v * len;
    const qlr::Vector3 local(world.x * m.m[0].x + world.y * m.m[0].y, world.x * m.m[1].x + world.y * m.m[1].y, 0.0f);
    float fwd = 0.0f;
    float side = 0.0f;
    float h = m_heading;
    if (aiDriven) {
        fwd = moving ? 1.0f : 0.0f;
        const float agreement = movement.direction.x * movement.facing.x + movement.direction.y * movement.facing.y +
                                movement.direction.z * movement.facing.z;
        if (agreement < std::cos(0.9f))
            fwd = len > 0.0f ? local.x / len : 0.0f;
        side = len > 0.0f ? local.y / len : 0.0f;
        h = movement.heading;
    } else {
        fwd = m_inputForward;
        side = -m_inputSide;
    }
    const float forwardSpeed = UnitsPerMetre * std::fabs(local.x) * fwd;
    const float sideSpeed = UnitsPerMetre * std::fabs(local.y) * side;
    qlr::Vector3 wanted(forwardSpeed * std::cos(h) - sideSpeed * std::sin(h),
                        forwardSpeed * std::sin(h) + sideSpeed * std::cos(h), 0.0f);
    const float s = ComputeSlopeFactor(wanted.Normalized());
    if (s >= 0.0f) {
        qlr::Vector3 force;
        if (MovementForce(wanted * s, r, len, r.z, force))
            body->ApplyForce(force);
    }
    if (IsInWater())
        UpdateWater(TimeSlice());
    if ((m_flagsD & Crouching) && ((m_flagsC & InWaterSurface) || IsInWater()))
        Crouch(0.0f, false);
}

void Character::EOnSimulate(qlr::Entity*, float)
{
    MovementStep();
}

// ---------------------------------------------------------------------------
// Contacts

void Character::EOnContact(qlr::Entity* other, const qlr::Contact* contact)
{
    EntityAI* ai = GetAI();
    if (!ai || !contact)
        return;
    const qlr::Vector3 wanted = IsAIDriven() ? ai->GetMoveVector() : m_moveDirection;
    auto* otherCharacter = dynamic_cast<Character*>(other);
    if (otherCharacter && !NearZero(wanted, 1.0f)) {
        if (qlr::PhysicsController* body = GetPhysics()) {
            const qlr::Vector3 impulse = (contact->m_Normal + IGetMatrix().m[1]) * (SideStepImpulse * body->GetMass());
            body->ApplyImpulse(impulse);
        }
        return;
    }
    if (contact->m_Position.z - GetOrigin().z <= GroundContactHeight) {
        if (contact->m_Normal.z > 0.0f)
            m_contactPush = m_contactPush + contact->m_Normal;
        else
            m_contactPush = m_contactPush - contact->m_Normal;
    }
    auto* vehicle = dynamic_cast<Vehicle*>(other);
    if (vehicle && AcceptsDamage()) {
        qlr::PhysicsController* vehicleBody = vehicle->GetPhysics();
        const qlr::Vector3 velocity = vehicleBody ? vehicleBody->GetVelocity() : qlr::Vector3(0.0f, 0.0f, 0.0f);
        const float speedSquared = velocity.x * velocity.x + velocity.y * velocity.y + velocity.z * velocity.z;
        if (speedSquared > RunOverSpeedSquared) {
            m_runOver = true;
            m_contactPush = contact->GetNormalImpulse() * std::sqrt(speedSquared);
            Kill();
            UnitOwner* driver = vehicle->GetOwner() ? vehicle->GetOwner()->GetPlayer() : nullptr;
            UnitOwner* own = GetOwner() ? GetOwner()->GetPlayer() : nullptr;
            if (driver && driver->IsLocalOwner() && !(own && own->IsLocalOwner()))
                CharacterServices::Get().RaiseRoadKill();
        }
    }
    m_flagsA |= OnGround;
}

bool Character::AcceptsDamage()
{
    if ((m_traits & (Wreck | Invincible)) || GetHealth() <= 0.0f)
        return false;
    UnitOwner* owner = GetOwner() ? GetOwner()->GetPlayer() : nullptr;
    return !(owner && owner->IsDamageImmune());
}

// ---------------------------------------------------------------------------
// Hits and death

void Character::TakeHit(const HitRecord& hit, float effectiveness)
{
    if (IsRagdoll()) {
        if (hit.boneIndex >= 0 && unsigned(hit.boneIndex) < GetRagdollBoneCount())
            PushRagdollBone(unsigned(hit.boneIndex), hit.impulseDirection * (hit.damage * -5000.0f), hit.point);
        return;
    }
    Unit::TakeHit(hit, effectiveness);
    if (m_traits & Wreck) {
        const float percent = hit.weapon ? hit.weapon->intactPercent : 0.0f;
        const float r = qlr::NextRandomUnit() * 100.0f;
        if (r > percent)
            m_stateBits &= std::uint8_t(~Intact);
        return;
    }
    if (!(m_flagsA & DroidOff) && m_animController)
        m_animController->PlayHitReaction(hit.vector, 0.0f, hit.boneIndex);
}

void Character::OnDestroyed()
{
    if (IsRagdoll()) {
        Unit::OnDestroyed();
        return;
    }
    if (!m_runOver && (m_stateBits & Intact)) {
        Unit::OnDestroyed();
        return;
    }
    DestroyPhysics();
    const CCharactersTemplate* row = GetCharacterRow();
    if (!IsComplexlyDisabled()) {
        const bool made = CreateRagdoll();
        if (made && row && !NearZero(m_contactPush, 0.0f)) {
            float mass = row->RagdollWeight;
            if (m_runOver)
                mass *= 0.01f;
            float extent = 0.0f;
            if (qlr::AAB box; GetMeshBox(box))
                extent = std::min({box.max.x - box.min.x, box.max.y - box.min.y, box.max.z - box.min.z});
            const float size = std::min(m_contactPush.Length() * mass, 30.0f * mass * extent);
            qlr::Matrix43 transform;
            qlr::Vector3 linear, angular;
            if (GetRagdollBone(0, transform, linear, angular))
                PushRagdollBone(0, m_contactPush.Normalized() * size, transform.m[3]);
        }
    }
    SendPositionToClients();
    m_stateBits &= std::uint8_t(~Intact);
    Unit::OnDestroyed();
}

bool Character::CreateRagdoll()
{
    SetHighlight(false);
    ForceStopFire();
    const CCharactersTemplate* row = GetCharacterRow();
    if (!row || !MakeRagdoll(row->Ragdoll.c_str(), row->RagdollWeight))
        return false;
    if (qlr::VObjectInstance* instance = GetInstance()) {
        instance->SetFlags(16);
        instance->ClearFlags(96);
    }
    ClearEventMask(0xFFFFFFFFu);
    SetEventMask(RagdollEvents);
    m_traits |= NoAI2;
    SetShieldHealth(0.0f);
    return true;
}

// ---------------------------------------------------------------------------
// Physics bodies

void Character::CreatePhysics(int layer)
{
    DestroyPhysics();
    if (IsRagdoll()) {
        CreateRagdoll();
        return;
    }
    if (m_traits & Wreck) {
        Unit::CreatePhysics(1024);
        return;
    }
    if (qlr::VObjectInstance* instance = GetInstance())
        instance->SetFlags(96);
    const CCharactersTemplate* row = GetCharacterRow();
    qlr::AAB box;
    if (!GetMeshBox(box))
        return;
    const float w = std::max(box.max.x - box.min.x, box.max.y - box.min.y) * 0.5f;
    const qlr::AAB capsuleBox(-w, -w, box.min.z, w, w, box.max.z);
    const qlr::Vector3 diagonal = capsuleBox.max - capsuleBox.min;
    if (qlr::VObject* object = GetVObject())
        object->SetBoundingBox(capsuleBox, diagonal.Length() * 0.5f);
    if (!row || IsOnClient())
        return;
    const float h = (box.max.z - box.min.z) * 0.5f;
    const char* material = row->MaterialRef ? row->MaterialRef->Material.c_str() : "";
    if (!MakeCapsuleBody(row->CapsuleRadius, h - row->CapsuleRadius, qlr::Vector3(0.0f, 0.0f, h + 0.5f), row->Weight,
                         material, layer))
        return;
    qlr::BaseWorld* world = GetWorld();
    GameSession* game = GetGame();
    if (!(world && world->IsEditMode()) && !(game && game->IsLoadingGame()) && (m_flagsB & AlignToGround))
        PlaceFeet();
}

void Character::DestroyPhysics()
{
    if (GetPhysics())
        Unit::DestroyPhysics();
}

qlr::PhysicsController* Character::MakeCapsuleBody(float radius, float halfLength, const qlr::Vector3& offset,
                                                   float mass, const char* material, int layer)
{
    qlr::BaseWorld* world = GetWorld();
    qlr::PhysicsWorld* physics = world ? world->GetPhysics() : nullptr;
    if (!physics || !(radius > 0.0f) || !(halfLength > 0.0f) || !(mass > 0.0f))
        return nullptr;
    // The physics takes no geometry without a material: without one the
    // character stays without a body.
    qlr::PhysicsMaterial* found = physics->GetManager() ? physics->GetManager()->FindMaterial(material) : nullptr;
    if (!found) {
        qlr::LogSeamF(3, "!!! Character '%s' has no physics material '%s'", GetSourceName().cstr(),
                      material ? material : "");
        return nullptr;
    }
    qlr::PhysicsGeomDef def;
    def.geometry = physics->CreateCapsuleGeom(radius, qlr::Vector3(0.0f, 0.0f, halfLength));
    if (!def.geometry)
        return nullptr;
    def.material = found;
    def.transform.m[3] = offset;
    qlr::PhysicsController* body =
        physics->CreateDynamicBody(this, qlr::Vector3(0.0f, 0.0f, 0.0f), &def, 1, mass, qlr::uint(layer));
    if (!body)
        return nullptr;
    body->SetInertiaTensor(qlr::Vector3(0.0f, 0.0f, 0.0f));
    body->SetActive(qlr::AS_DEACTIVATE);
    return body;
}

bool Character::MakeRagdoll(const char* name, float mass)
{
    qlr::BaseWorld* world = GetWorld();
    qlr::PhysicsWorld* physics = world ? world->GetPhysics() : nullptr;
    if (!physics || !physics->HasType(qlr::TYPEID_BULLETWORLD))
        return false;
    return static_cast<qlr::BulletWorld*>(physics)->CreateRagdoll(this, qlr::CStr(name), mass, RagdollLayers) !=
           nullptr;
}

namespace {
qlr::BulletRagdollController* RagdollOf(qlr::Entity* entity)
{
    qlr::PhysicsController* body = entity->GetPhysics();
    return body && body->HasType(qlr::TYPEID_BULLETRAGDOLLCONTROLLER) ? static_cast<qlr::BulletRagdollController*>(body)
                                                                       : nullptr;
}
} // namespace

unsigned Character::GetRagdollBoneCount()
{
    qlr::BulletRagdollController* ragdoll = IsRagdoll() ? RagdollOf(this) : nullptr;
    return ragdoll ? ragdoll->GetNumBones() : 0u;
}

bool Character::GetRagdollBone(unsigned index, qlr::Matrix43& transform, qlr::Vector3& linear, qlr::Vector3& angular)
{
    qlr::BulletRagdollController* ragdoll = RagdollOf(this);
    if (!ragdoll || index >= ragdoll->GetNumBones())
        return false;
    qlr::BulletBoneController* bone = ragdoll->GetBone(index);
    transform = bone->GetWorldTransform();
    linear = bone->GetVelocity();
    angular = bone->GetAngularVelocity();
    return true;
}

void Character::SetRagdollBone(unsigned index, const qlr::Matrix43& transform, const qlr::Vector3* linear,
                               const qlr::Vector3* angular)
{
    qlr::BulletRagdollController* ragdoll = RagdollOf(this);
    if (!ragdoll || index >= ragdoll->GetNumBones())
        return;
    qlr::BulletBoneController* bone = ragdoll->GetBone(index);
    bone->SetWorldTransform(transform);
    if (linear)
        bone->SetVelocity(*linear);
    if (angular)
        bone->SetAngularVelocity(*angular);
}

void Character::PushRagdollBone(unsigned index, const qlr::Vector3& impulse, const qlr::Vector3& point)
{
    qlr::BulletRagdollController* ragdoll = RagdollOf(this);
    if (ragdoll && index < ragdoll->GetNumBones())
        ragdoll->GetBone(index)->ApplyImpulseAt(point, impulse);
}

// ---------------------------------------------------------------------------
// Placement

bool Character::GetBonePosition(const char* bone, qlr::Vector3& position)
{
    qlr::VObject* object = GetVObject();
    qlr::MeshObjectAnimatedInstance* instance = qlr::MeshObjectAnimatedInstance::SafeCast(GetInstance());
    if (!object || !instance || !object->HasType(qlr::TYPEID_MESHOBJECT))
        return false;
    const int node = static_cast<qlr::MeshObject*>(object)->GetSkeleton().FindNode(qlr::CStr(bone));
    if (node < 0)
        return false;
    position = IGetMatrix().TransformPoint(instance->GetNodeTransform(qlr::uint(node)).m[3]);
    return true;
}

bool Character::GetMeshBox(qlr::AAB& box)
{
    const qlr::VObject* object = GetVObject();
    if (!object)
        return false;
    box = object->GetBoundingBox();
    return true;
}

bool Character::TraceDown(const qlr::Vector3& from, const qlr::Vector3& to, float& height, bool& startSolid)
{
    InteractiveSession* session = InteractiveSession::Get();
    InteractiveSession::GroundHit hit;
    if (!session || !session->TraceGround(from, to, this, false, hit))
        return false;
    height = hit.point.z;
    startSolid = hit.fraction <= 0.0f;
    return true;
}

void Character::PlaceFeet()
{
    qlr::Vector3 left, right;
    if (!GetBonePosition("lefttoebase", left) || !GetBonePosition("righttoebase", right))
        return;
    float bestDrop = -1.0f;
    float bestHeight = 0.0f;
    for (const qlr::Vector3& toe : {left, right}) {
        float height = 0.0f;
        bool solid = false;
        if (!TraceDown(toe + qlr::Vector3(0.0f, 0.0f, 16.0f), toe - qlr::Vector3(0.0f, 0.0f, 1600.0f), height, solid) ||
            solid)
            return;
        const float drop = toe.z - height;
        if (drop > bestDrop) {
            bestDrop = drop;
            bestHeight = height;
        }
    }
    if (!(bestDrop < 1600.0f))
        return;
    qlr::Vector3 origin = GetOrigin();
    origin.z = bestHeight;
    SetOrigin(origin);
    Update();
}

void Character::PlaceAt(const qlr::Vector3& position, float yaw)
{
    float placed = std::fmod(yaw + 90.0f, 360.0f);
    if (placed < 0.0f)
        placed += 360.0f;
    Unit::PlaceAt(position, placed);
    qlr::BaseWorld* world = GetWorld();
    if ((m_flagsB & AlignToGround) && !(world && world->IsEditMode()))
        PlaceFeet();
    SetOrientation(qlr::Vector3(placed, 0.0f, 0.0f));
}

} // namespace game
