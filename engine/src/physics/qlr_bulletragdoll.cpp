// Ragdolls: the builder from a definition and the skeleton's poses, the
// bone bodies with their write-back, traces against the bones, and the
// ragdoll's teardown.
#include "physics/qlr_bulletragdoll.h"

#include <cmath>
#include <cstring>

#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

#include "core/qlr_logseam.h"
#include "models/qlr_meshanimatedinstance.h"
#include "models/qlr_meshobject.h"
#include "physics/qlr_bullettrace.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_brush.h"

namespace qlr {

namespace {

constexpr float DEG_TO_RAD = 0.017453292f;

MeshObjectAnimatedInstance* AnimatedInstanceOf(Entity* entity)
{
    VObjectInstance* instance = entity ? entity->GetInstance() : nullptr;
    if (!instance || !instance->HasType(TYPEID_MESHOBJECTANIMATEDINSTANCE))
        return nullptr;
    return static_cast<MeshObjectAnimatedInstance*>(instance);
}

// The inverse of a rigid transform: transposed rotation, position taken off.
Matrix43 RigidInverse(const Matrix43& m)
{
    Matrix43 r;
    for (int i = 0; i < 3; ++i)
        r.m[i] = Vector3(m.m[0][i], m.m[1][i], m.m[2][i]);
    r.m[3] = r.TransformVector(m.m[3]).Negated();
    return r;
}

Vector3 Normalized(const Vector3& v)
{
    const float length = std::sqrt(Vector3::Dot(v, v));
    return length > 0.0f ? v * (1.0f / length) : v;
}

Vector3 Cross(const Vector3& a, const Vector3& b)
{
    return Vector3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// A world axis made perpendicular to a unit direction.
Vector3 Perpendicular(const Vector3& axis, const Vector3& direction)
{
    return Normalized(axis - direction * Vector3::Dot(axis, direction));
}

// A frame whose third axis is the direction (a capsule's length). Its
// second axis is world Y made perpendicular, or its first world X when the
// direction is too close to Y.
Matrix33 FrameFromZAxis(const Vector3& z)
{
    Matrix33 r;
    r.m[2] = z;
    if (std::fabs(z.y) < 0.9f) {
        r.m[1] = Perpendicular(Vector3(0.0f, 1.0f, 0.0f), z);
        r.m[0] = Cross(r.m[1], z);
    } else {
        r.m[0] = Perpendicular(Vector3(1.0f, 0.0f, 0.0f), z);
        r.m[1] = Cross(z, r.m[0]);
    }
    return r;
}

// A frame whose first axis is the direction (a cone-twist's twist axis). Its
// second axis is world Y made perpendicular when the direction leans more to
// Z than to Y, else its third axis is world Z made perpendicular.
Matrix33 FrameFromXAxis(const Vector3& x)
{
    Matrix33 r;
    r.m[0] = x;
    if (std::fabs(x.y) < std::fabs(x.z)) {
        r.m[1] = Perpendicular(Vector3(0.0f, 1.0f, 0.0f), x);
        r.m[2] = Cross(x, r.m[1]);
    } else {
        r.m[2] = Perpendicular(Vector3(0.0f, 0.0f, 1.0f), x);
        r.m[1] = Cross(r.m[2], x);
    }
    return r;
}

// What the builder gathers from a definition and the skeleton.
struct RagdollBuild {
    struct Bone {
        const char* name;
        int parent;
        int node; // -1 for an added bone
        Matrix43 tpose;
        bool dynamic;
        float mass;
    };
    struct Geometry {
        int first;
        int second;
        float radius;
        float length;
        Matrix43 frame; // the rotation and the centre, model space, T-pose
        PhysicsMaterial* material;
    };
    struct Joint {
        const char* bone;
        int type;
        int index;
        Vector3 axis;
        float values[4];
    };

    Array<Bone> bones;
    Array<Geometry> geometries;
    Array<Joint> joints;
    Matrix43 entity;
};

int BoneRecord(const Array<RagdollBuild::Bone>& bones, const char* name)
{
    if (!name)
        return -1;
    for (uint i = 0; i < bones.Count(); ++i)
        if (bones[i].name == name || (bones[i].name && std::strcmp(bones[i].name, name) == 0))
            return static_cast<int>(i);
    return -1;
}

#if defined(__SSE2__)

static_assert(sizeof(btScalar) == sizeof(float), "the body's transform is read as floats");

// Four-float rows of a matrix; the fourth lane carries whatever lies next to
// the row and is never used. Each product below is Matrix43's own, term for
// term and in the same order, one row per vector, so the results are those
// of the scalar form to the bit.
struct Rows {
    __m128 r[4];
};

Rows LoadRows(const Matrix43& m)
{
    // The last row is read from the three floats before it, so nothing past
    // the matrix is touched.
    const float* src = &m.m[0].x;
    const __m128 tail = _mm_loadu_ps(src + 8); // row 2's z, then row 3
    return Rows{{_mm_loadu_ps(src), _mm_loadu_ps(src + 3), _mm_loadu_ps(src + 6),
                 _mm_shuffle_ps(tail, tail, _MM_SHUFFLE(0, 3, 2, 1))}};
}

void StoreRows(const Rows& rows, Matrix43& m)
{
    // In order, each store's fourth lane overwritten by the next; the last
    // one writes row 2's z with row 3, ending at the matrix's end.
    float* dst = &m.m[0].x;
    _mm_storeu_ps(dst, rows.r[0]);
    _mm_storeu_ps(dst + 3, rows.r[1]);
    _mm_storeu_ps(dst + 6, rows.r[2]);
    const __m128 z = _mm_shuffle_ps(rows.r[2], rows.r[2], _MM_SHUFFLE(2, 2, 2, 2));
    _mm_storeu_ps(dst + 8, _mm_shuffle_ps(_mm_unpacklo_ps(z, rows.r[3]), rows.r[3], _MM_SHUFFLE(2, 1, 1, 0)));
}

// m.TransformVector(v): m0 v.x + m1 v.y, then + m2 v.z.
__m128 TransformVector(const Rows& m, __m128 v)
{
    const __m128 x = _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 0, 0, 0));
    const __m128 y = _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 1, 1, 1));
    const __m128 z = _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 2, 2, 2));
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(m.r[0], x), _mm_mul_ps(m.r[1], y)), _mm_mul_ps(m.r[2], z));
}

// a * b: a then b.
Rows Multiply(const Rows& a, const Rows& b)
{
    return Rows{{TransformVector(b, a.r[0]), TransformVector(b, a.r[1]), TransformVector(b, a.r[2]),
                 _mm_add_ps(TransformVector(b, a.r[3]), b.r[3])}};
}

// The node's model-space matrix from the body's transform: bodyToNode
// applied to the body taken into the entity's frame.
void NodeFromBody(const btTransform& in, const Matrix43& entity, const Matrix43& bodyToNode, Matrix43& node)
{
    // The body's rows are its basis columns; its origin in engine units.
    const btMatrix3x3& basis = in.getBasis();
    __m128 c0 = _mm_loadu_ps(static_cast<const btScalar*>(basis[0]));
    __m128 c1 = _mm_loadu_ps(static_cast<const btScalar*>(basis[1]));
    __m128 c2 = _mm_loadu_ps(static_cast<const btScalar*>(basis[2]));
    __m128 c3 = _mm_setzero_ps();
    _MM_TRANSPOSE4_PS(c0, c1, c2, c3);
    const Rows body{{c0, c1, c2,
                     _mm_mul_ps(_mm_loadu_ps(static_cast<const btScalar*>(in.getOrigin())),
                                _mm_set1_ps(BulletWorld::TO_ENGINE))}};
    // The entity's rigid inverse: transposed rotation, position taken off.
    const Rows e = LoadRows(entity);
    __m128 t0 = e.r[0], t1 = e.r[1], t2 = e.r[2], t3 = _mm_setzero_ps();
    _MM_TRANSPOSE4_PS(t0, t1, t2, t3);
    Rows inverse{{t0, t1, t2, _mm_setzero_ps()}};
    inverse.r[3] = _mm_xor_ps(TransformVector(inverse, e.r[3]), _mm_set1_ps(-0.0f));
    StoreRows(Multiply(LoadRows(bodyToNode), Multiply(body, inverse)), node);
}

#else

void NodeFromBody(const btTransform& in, const Matrix43& entity, const Matrix43& bodyToNode, Matrix43& node)
{
    const Matrix43 body = BulletWorld::btTransform2Matrix(in);
    const Matrix43 relative = body * RigidInverse(entity);
    node = bodyToNode * relative;
}

#endif

} // namespace

// ---------------------------------------------------------------------------
// Bones

void BulletBoneController::setWorldTransform(const btTransform& in)
{
    // Runs for every moved bone after every step: the node is worked out
    // only when the instance takes it (an animated instance managing it).
    Entity* entity = OwnerOf(m_pObject);
    MeshObjectAnimatedInstance* instance = AnimatedInstanceOf(entity);
    if (!instance || m_iNode >= instance->GetNumNodes() || !instance->GetManaged().IsSetBit(m_iNode))
        return;
    Matrix43 node;
    NodeFromBody(in, entity->IGetMatrix(), m_BodyToNode, node);
    instance->SetNodeTransform(entity, m_iNode, node);
}

void BulletBoneController::SetWorldTransform(const Matrix43& m)
{
    const btTransform t = BulletWorld::Matrix2btTransform(m);
    setWorldTransform(t);
    GetRigidBody()->setCenterOfMassTransform(t);
}

// ---------------------------------------------------------------------------
// The ragdoll

BulletRagdollController::~BulletRagdollController()
{
    for (btTypedConstraint* joint : m_Joints)
        if (m_pWorld)
            m_pWorld->DestroyJoint(BulletPhysicsJoint(joint));
    m_Joints.Clear();
    for (BulletBoneController* bone : m_Bones)
        delete bone;
    m_Bones.Clear();
    if (MeshObjectAnimatedInstance* instance = AnimatedInstanceOf(m_pOwner))
        instance->SetManaged(BitField64<128>());
}

bool BulletRagdollController::IsActive()
{
    for (BulletBoneController* bone : m_Bones)
        if (bone->IsActive())
            return true;
    return false;
}

Matrix43 BulletRagdollController::GetWorldTransform()
{
    return m_pOwner ? m_pOwner->IGetMatrix() : Matrix43(true);
}

void BulletRagdollController::AddBone(BulletBoneController* bone)
{
    if (!bone)
        return;
    m_Bones.Insert(bone);
    bone->m_pRagdoll = this;
}

BulletBoneController* BulletRagdollController::FindBoneByNodeIndex(uint node) const
{
    for (BulletBoneController* bone : m_Bones)
        if (bone->m_iNode == node)
            return bone;
    return nullptr;
}

BulletBoneController* BulletRagdollController::FindBoneByName(CStr name) const
{
    for (BulletBoneController* bone : m_Bones) {
        const char* own = bone->m_Name.cstr();
        if (own == name.cstr() || (own && !name.IsNull() && std::strcmp(own, name.cstr()) == 0))
            return bone;
    }
    return nullptr;
}

bool BulletRagdollController::Intersects(const Vector3& from, const Vector3& to, uint layers)
{
    const BulletPairCache* cache = m_pWorld ? m_pWorld->GetPairCache() : nullptr;
    if (cache && !cache->LayersInteract(layers, m_iLayers))
        return false;
    const btVector3 a = BulletWorld::Point2btVector(from);
    const btVector3 b = BulletWorld::Point2btVector(to);
    for (BulletBoneController* bone : m_Bones) {
        BulletRayHit hit;
        RayTestObject(cache, bone->GetCollisionObject(), a, b, layers, hit);
        if (hit.hit)
            return true;
    }
    return false;
}

bool BulletRagdollController::TraceMove(PhysicsTrace* given)
{
    BaseTrace* trace = BaseTrace::From(given);
    if (!trace || trace->length == 0.0f || !(trace->flags & TRACE_RAGDOLLS))
        return false;
    const uint layers = trace->value;
    const BulletPairCache* cache = m_pWorld ? m_pWorld->GetPairCache() : nullptr;
    if (cache && !cache->LayersInteract(layers, m_iLayers))
        return false;
    const btVector3 from = BulletWorld::Point2btVector(trace->start);
    const btVector3 to = BulletWorld::Point2btVector(trace->end);
    bool filled = false;
    for (uint i = 0; i < m_Bones.Count(); ++i) {
        BulletRayHit hit;
        hit.fraction = trace->fraction;
        RayTestObject(cache, m_Bones[i]->GetCollisionObject(), from, to, layers, hit);
        if (!hit.hit || !(hit.fraction < trace->fraction))
            continue;
        const Vector3 normal = BulletWorld::btVector2Vector(hit.normal);
        trace->plane.normal = normal;
        trace->plane.dist = Vector3::Dot(normal, trace->start + (trace->end - trace->start) * hit.fraction);
        trace->contents = 1;
        uint surface = 0;
        if (BulletManager* manager = m_pWorld ? m_pWorld->GetBulletManager() : nullptr)
            if (BulletMaterialRecord* record = manager->GetRecord(hit.record))
                if (record->owner)
                    surface = record->owner->GetFlags();
        trace->surfaceFlags = surface;
        trace->hitEntity = m_pOwner;
        trace->bone = static_cast<int>(i);
        trace->fraction = hit.fraction;
        filled = true;
    }
    return filled;
}

// ---------------------------------------------------------------------------
// The world's makers

BulletBoneController* BulletWorld::CreateRagdollBone(Entity* entity, const Matrix43& world,
                                                     const Matrix43& bodyToNode, uint node, float radius,
                                                     float length, PhysicsMaterial* material, float mass,
                                                     uint layerMask)
{
    PhysicsController* physics = entity ? entity->GetPhysics() : nullptr;
    if (!physics || !physics->HasType(TYPEID_BULLETRAGDOLLCONTROLLER))
        return nullptr;
    auto* ragdoll = static_cast<BulletRagdollController*>(physics);

    btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, nullptr);
    info.m_linearDamping = 0.3f;
    info.m_angularDamping = 0.6f;
    info.m_linearSleepingThreshold = 0.9f;
    info.m_angularSleepingThreshold = 1.1f;
    auto* body = new btRigidBody(info);
    body->setCollisionFlags(btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    BulletController::SetBodyFlags(body, 0);

    auto* bone = new BulletBoneController(body, bodyToNode, node);
    bone->m_pPhysicsWorld = this;
    body->setUserPointer(entity);
    body->setMotionState(bone);

    btCollisionShape* shape = nullptr;
    if (length != 0.0f)
        shape = new btCapsuleShapeZ(radius * TO_PHYSICS, length * TO_PHYSICS);
    else
        shape = new btSphereShape(radius * TO_PHYSICS);
    BulletController::GiveMaterial(shape, material);
    body->setCollisionShape(shape);
    BulletController::SetLayers(body, layerMask);
    if (mass != 0.0f) {
        btVector3 inertia(0.0f, 0.0f, 0.0f);
        shape->calculateLocalInertia(mass, inertia);
        body->setMassProps(mass, inertia);
        body->updateInertiaTensor();
    } else {
        body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    }
    body->setCenterOfMassTransform(Matrix2btTransform(world));
    m_pDynamicsWorld->addRigidBody(body);
    body->activate(true);
    ragdoll->AddBone(bone);
    return bone;
}

BulletRagdollController* BulletWorld::CreateRagdoll(Entity* entity, CStr name, float mass, uint layerMask)
{
    if (!entity)
        return nullptr;
    const RagdollDef* def = m_pManager ? m_pManager->FindRagdoll(name.cstr()) : nullptr;
    if (!def) {
        LogSeamF(4, "Can't found ragdoll definition %s", name.IsNull() ? "" : name.cstr());
        return nullptr;
    }
    MeshObjectAnimatedInstance* instance = AnimatedInstanceOf(entity);
    VObject* object = instance ? instance->GetVObject() : nullptr;
    if (!instance || !object || !object->HasType(TYPEID_MESHOBJECT)) {
        LogSeamF(4, "Can't create %s ragdoll from other than animated MeshObject", def->name.cstr());
        return nullptr;
    }
    const Skeleton& skeleton = static_cast<MeshObject*>(object)->GetSkeleton();
    const uint nodes = skeleton.GetNumNodes();
    if (nodes == 0 || nodes > Skeleton::MAX_NODES || instance->GetNumNodes() < nodes) {
        LogSeamF(4, "Can't create %s ragdoll from other than animated MeshObject", def->name.cstr());
        return nullptr;
    }

    // The current pose and the bind pose, evaluated without the animator.
    NodeTarget keys[Skeleton::MAX_NODES];
    Matrix43 current[Skeleton::MAX_NODES];
    Matrix43 tpose[Skeleton::MAX_NODES];
    for (uint i = 0; i < Skeleton::MAX_NODES; ++i) {
        keys[i].key.SetIdentity();
        current[i].SetIdentity();
        tpose[i].SetIdentity();
    }
    for (uint i = 0; i < nodes; ++i)
        keys[i] = instance->GetNodeTargets()[i];
    skeleton.UpdateNodes(instance, keys, current, Matrix43(true), 0);
    skeleton.GetTPose(keys);
    BitField64<128> animatorNodes;
    MeshObjectAnimator* animator = instance->GetAnimator(&animatorNodes);
    instance->SetAnimator(nullptr, BitField64<128>());
    skeleton.UpdateNodes(instance, keys, tpose, Matrix43(true), 0);
    instance->SetAnimator(animator, animatorNodes);

    RagdollBuild build;
    build.entity = entity->IGetMatrix();
    BitField64<128> managed;
    for (const RagdollBoneDef& b : def->bones) {
        RagdollBuild::Bone bone;
        bone.name = b.name;
        bone.node = -1;
        bone.dynamic = b.dynamic;
        bone.mass = b.mass;
        if (b.added) {
            const int parent = b.parent ? skeleton.FindNode(CStr(b.parent)) : -1;
            if (parent < 0) {
                LogSeamF(4, "RagdollCreate: %s can't found bone '%s'", def->name.cstr(), b.parent ? b.parent : "");
                return nullptr;
            }
            bone.tpose = tpose[parent];
            bone.tpose.m[3] = bone.tpose.m[3] + b.offset;
        } else {
            const int node = skeleton.FindNode(CStr(b.name));
            if (node < 0) {
                LogSeamF(4, "RagdollCreate: %s can't found bone '%s'", def->name.cstr(), b.name ? b.name : "");
                return nullptr;
            }
            bone.node = node;
            bone.tpose = tpose[node];
            if (b.dynamic)
                managed.SetBit(static_cast<uint>(node));
        }
        bone.parent = BoneRecord(build.bones, b.parent);
        build.bones.Insert(bone);
    }

    for (const RagdollGeomDef& g : def->geometries) {
        const int first = BoneRecord(build.bones, g.first);
        const int second = BoneRecord(build.bones, g.second);
        if (first < 0 || second < 0)
            continue;
        RagdollBuild::Geometry geometry;
        geometry.first = first;
        geometry.second = second;
        geometry.radius = g.radius;
        geometry.material = g.material;
        const Vector3 a = build.bones[static_cast<uint>(first)].tpose.m[3];
        const Vector3 direction = build.bones[static_cast<uint>(second)].tpose.m[3] - a;
        geometry.length = std::sqrt(Vector3::Dot(direction, direction));
        // Bones at one point (a sphere) give no direction: the identity.
        const Matrix33 rotation =
            geometry.length > 0.0f ? FrameFromZAxis(direction * (1.0f / geometry.length)) : Matrix33::Identity();
        geometry.frame = Matrix43(rotation, a + rotation.m[2] * (geometry.length * 0.5f));
        build.geometries.Insert(geometry);
    }

    for (const RagdollJointDef& j : def->joints) {
        if (!j.bone || skeleton.FindNode(CStr(j.bone)) < 0) {
            LogSeamF(4, "RagdollCreate: %s can't found bone '%s'", def->name.cstr(), j.bone ? j.bone : "");
            return nullptr;
        }
        RagdollBuild::Joint joint;
        joint.bone = j.bone;
        joint.type = j.type;
        joint.index = BoneRecord(build.bones, j.bone);
        joint.axis = j.vector;
        joint.values[0] = j.a;
        joint.values[1] = j.b;
        joint.values[2] = j.c;
        joint.values[3] = 0.0f;
        build.joints.Insert(joint);
    }

    instance->SetManaged(managed);

    // Mass shares of the dynamic bones; without any mass they share
    // equally.
    float sum = 0.0f;
    uint dynamicCount = 0;
    for (const RagdollBuild::Bone& bone : build.bones) {
        if (bone.dynamic) {
            sum += bone.mass;
            ++dynamicCount;
        }
    }
    for (RagdollBuild::Bone& bone : build.bones)
        if (bone.dynamic)
            bone.mass = sum != 0.0f ? bone.mass / sum : 1.0f / float(dynamicCount);

    BaseWorld* world = entity->GetWorld();
    if (world)
        world->GetMutex().Lock();
    auto* ragdoll = new BulletRagdollController(entity, layerMask, this);
    entity->SetPhysicsController(ragdoll);

    Array<BulletBoneController*> byBone;
    for (uint i = 0; i < build.bones.Count(); ++i)
        byBone.Insert(nullptr);
    for (const RagdollBuild::Geometry& geometry : build.geometries) {
        const int index = geometry.first < geometry.second ? geometry.first : geometry.second;
        const RagdollBuild::Bone& bone = build.bones[static_cast<uint>(index)];
        if (bone.node < 0) {
            LogSeamF(4, "RagdollCreate: %s: no body on added bone '%s'", def->name.cstr(), bone.name);
            continue;
        }
        const uint node = static_cast<uint>(bone.node);
        const Matrix43 bodyFrame = geometry.frame * bone.tpose.Inverse();
        const Matrix43 placed = bodyFrame * current[node] * build.entity;
        BulletBoneController* body =
            CreateRagdollBone(entity, placed, bodyFrame.Inverse(), node, geometry.radius, geometry.length,
                              geometry.material, bone.mass * mass, layerMask);
        if (!body)
            continue;
        body->m_Name = CStr(bone.name);
        byBone[static_cast<uint>(index)] = body;
    }

    for (const RagdollBuild::Joint& joint : build.joints) {
        if (joint.index < 0)
            continue;
        const RagdollBuild::Bone& bone = build.bones[static_cast<uint>(joint.index)];
        if (bone.parent < 0)
            continue;
        BulletBoneController* child = byBone[static_cast<uint>(joint.index)];
        BulletBoneController* parent = byBone[static_cast<uint>(bone.parent)];
        if (!child || !parent || bone.node < 0) {
            LogSeamF(4, "RagdollCreate: %s: joint of bone '%s' without a body", def->name.cstr(), joint.bone);
            continue;
        }
        // The joint's bone carried from the bind pose to the current pose,
        // then into the world.
        const uint node = static_cast<uint>(bone.node);
        const Matrix43 carry = bone.tpose.Inverse() * current[node] * build.entity;
        const Vector3 pivot = carry.TransformPoint(bone.tpose.m[3]);
        const Vector3 axis = Normalized(carry.TransformVector(joint.axis));
        const Matrix43 childFrame = child->GetWorldTransform();
        const Matrix43 parentFrame = parent->GetWorldTransform();
        BulletPhysicsJoint made;
        if (joint.type == RAGDOLL_JOINT_HINGE) {
            PhysicsHingeJoint hinge = CreateHingeJoint(child, parent, childFrame.InverseTransformPoint(pivot),
                                                       RigidInverse(childFrame).TransformVector(axis),
                                                       parentFrame.InverseTransformPoint(pivot),
                                                       RigidInverse(parentFrame).TransformVector(axis), true);
            if (!hinge.IsNull())
                hinge.SetLimit(joint.values[0] * DEG_TO_RAD, joint.values[1] * DEG_TO_RAD, joint.values[2], 0.3f,
                               1.0f);
            made = hinge;
        } else if (joint.type == RAGDOLL_JOINT_BALL) {
            const Matrix43 frame(FrameFromXAxis(axis), pivot);
            PhysicsConeTwistJoint cone = CreateConeTwistJoint(child, parent, frame * RigidInverse(childFrame),
                                                              frame * RigidInverse(parentFrame), true);
            if (!cone.IsNull())
                cone.SetLimit(joint.values[0] * DEG_TO_RAD, joint.values[0] * DEG_TO_RAD,
                              joint.values[1] * DEG_TO_RAD, joint.values[2], 0.3f, 1.0f);
            made = cone;
        } else if (joint.type == RAGDOLL_JOINT_FIXED) {
            made = CreateFixedJoint(child, parent, childFrame.InverseTransformPoint(pivot),
                                    parentFrame.InverseTransformPoint(pivot), true);
        }
        if (!made.IsNull())
            ragdoll->AddJoint(made);
    }
    if (world)
        world->GetMutex().Unlock();
    return ragdoll;
}

} // namespace qlr
