// The engine's entity: memory, construction, names, matrices and
// placement, the parent and child hierarchy, the bound box, flags and
// events, identifiers, deletion, saves and the entity class. An entity is
// both a scene object and a script instance, so it is allocated together
// with room for the script members of its class (the root entity class of
// the current context decides the size), and a change of its matrix or of
// its place in the hierarchy carries on to its children and to the world
// that indexes it. A reference to another entity read from a save names an
// entity of that save or nothing, never an address of an earlier run.
#include "world/qlr_entity.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>
#include <unordered_set>
#include <vector>

#include "core/qlr_logseam.h"
#include "core/qlr_serialize.h"
#include "resources/qlr_vobject.h"
#include "script/qlr_scriptcontext.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_worldvisual.h"
#include "world/qlr_worldvisualinstance.h"

namespace qlr {

namespace {

constexpr float kPi = 3.1415927f;
constexpr uint kRelinkBits = TFL_USERBBOX | TFL_LINKBITS;
constexpr uint kUpdateClearBits = TFL_FORCEBBOX | TFL_UPDATEINSTANCE | TFL_RELINK | TFL_UPDATE;

ScriptContext* ContextOf(const Instance* instance)
{
    const Class* cls = instance ? instance->GetClass() : nullptr;
    ScriptModule* module = cls ? cls->GetModule() : nullptr;
    ScriptContext* context = module ? module->GetContext() : nullptr;
    return context ? context : ScriptContext::m_pCurrent;
}

float Clamp(float v, float lo, float hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

Vector3 ClampCoord(const Vector3& v)
{
    return Vector3(Clamp(v.x, -Entity::MAX_COORD, Entity::MAX_COORD), Clamp(v.y, -Entity::MAX_COORD, Entity::MAX_COORD),
                   Clamp(v.z, -Entity::MAX_COORD, Entity::MAX_COORD));
}

float Degrees(double radians)
{
    return static_cast<float>(radians) * (180.0f / kPi);
}

bool SameRotation(const Matrix43& m, const Matrix33& r)
{
    return m.m[0] == r[0] && m.m[1] == r[1] && m.m[2] == r[2];
}

// The block that the latest plain allocation of a single entity handed
// out, until the entity built in it takes it over: the size asked for and
// the size allocated (room for the root entity class's script members).
struct PlainBlock {
    const void* block = nullptr;
    size_t object = 0;
    size_t total = 0;
};
PlainBlock g_PlainBlock;

// The root entity class of the current context, the lookup kept.
const Class* RootEntityClass()
{
    static ScriptModule::KeptClass s_root;
    ScriptContext* context = ScriptContext::m_pCurrent;
    return context ? context->FindClassKept("_entity", s_root) : nullptr;
}

void* AllocEntity(size_t size, bool single, const char* file, int line)
{
    ScriptContext* context = ScriptContext::m_pCurrent;
    // An entity made with plain new is an instance of the root entity
    // class: its script members lie behind the object.
    const Class* root = single ? RootEntityClass() : nullptr;
    const size_t total = size + (root ? root->GetVariablesSize() : 0);
    void* block = context && total <= 0xFFFFFFF0u ? context->AllocMem(static_cast<uint>(total), nullptr, file, line)
                                                    : nullptr;
    if (!block) {
        if (context)
            context->Error("Out of memory!");
        throw std::bad_alloc();
    }
    if (single)
        g_PlainBlock = PlainBlock{block, size, total};
    return block;
}

uint RoundToPointer(uint bytes)
{
    return (bytes + static_cast<uint>(sizeof(void*)) - 1) & ~static_cast<uint>(sizeof(void*) - 1);
}

} // namespace

// ---------------------------------------------------------------------------
// Memory

void* Entity::operator new(size_t size)
{
    return AllocEntity(size, true, "qlr_entity", __LINE__);
}

void* Entity::operator new[](size_t size)
{
    return AllocEntity(size, false, "qlr_entity", __LINE__);
}

void* Entity::operator new(size_t size, const char* file, int line)
{
    return AllocEntity(size, true, file, line);
}

void* Entity::operator new[](size_t size, const char* file, int line)
{
    return AllocEntity(size, false, file, line);
}

void Entity::operator delete(void* block)
{
    if (g_PlainBlock.block == block)
        g_PlainBlock = PlainBlock{};
    if (block && ScriptContext::m_pCurrent)
        ScriptContext::m_pCurrent->FreeMem(block);
}

void Entity::operator delete[](void* block)
{
    operator delete(block);
}

// ---------------------------------------------------------------------------
// Construction

Entity::Entity(const Class* cls, const EntitySource* source) : Instance(cls)
{
    InitFields();
    PlaceScriptMembers(false);
    InitScriptVariables(source);
}

Entity::Entity() : Instance(RootEntityClass())
{
    InitFields();
    PlaceScriptMembers(true);
}

void Entity::PlaceScriptMembers(bool rootClass)
{
    const bool plain = g_PlainBlock.block == this;
    const PlainBlock block = g_PlainBlock;
    if (plain)
        g_PlainBlock = PlainBlock{};
    const Class* cls = m_pClass;
    if (!cls)
        return;
    if (!plain) {
        // Built over memory the script context prepared for the class, with
        // the members laid out: nothing to do. Only the root class of a
        // default-built entity has no such memory behind it.
        if (!rootClass || cls->GetNumVariables() == 0)
            return;
    } else if (block.object >= cls->GetNativeSize() && block.total >= block.object + cls->GetVariablesSize()) {
        // Our own block: the members go behind the object, laid out and
        // cleared the way the context lays out a new instance.
        m_iSizeof = static_cast<uint>(block.object);
        const uint count = cls->GetNumVariables();
        char* slots = reinterpret_cast<char*>(GetIVariable(0u));
        std::memset(slots, 0, cls->GetVariablesSize());
        char* storage = slots + count * sizeof(IVariable);
        for (uint i = 0; i < count; ++i) {
            const Variable* member = cls->GetVariable(i);
            IVariable* slot = GetIVariable(i);
            if (member->IsPtr()) {
                slot->SetPtr(storage);
                storage += RoundToPointer(member->StorageBytes());
            }
            member->Clear(slot);
        }
        return;
    }
    // No room for what the class needs: the entity stays without class, so
    // that nothing reads or writes members past its memory.
    LogSeamF(4, "Entity: no room for the members of class %s", cls->GetName() ? cls->GetName() : "");
    m_pClass = nullptr;
}

Entity::Entity(const Entity& other) : Instance(other)
{
    if (g_PlainBlock.block == this)
        g_PlainBlock = PlainBlock{};
    InitFields();
    *this = other;
}

Entity& Entity::operator=(const Entity& other)
{
    if (this == &other)
        return *this;
    Instance::operator=(other);
    m_Chain = other.m_Chain;
    m_iFlags = other.m_iFlags;
    m_iEventMask = other.m_iEventMask;
    m_iTraceCount = other.m_iTraceCount;
    m_iRenderFrame = other.m_iRenderFrame;
    m_pInstance = other.m_pInstance;
    m_BBox = other.m_BBox;
    m_Matrix = other.m_Matrix;
    m_pWorld = other.m_pWorld;
    m_pSceneLink = other.m_pSceneLink;
    m_iID = other.m_iID;
    m_pHierarchy = other.m_pHierarchy;
    m_pPhysics = other.m_pPhysics;
    return *this;
}

Entity::~Entity()
{
    // What the entity owns and PrepareForDelete did not release already (an
    // entity deleted bare).
    if (m_pInstance) {
        m_pInstance->Destroy();
        m_pInstance = nullptr;
    }
    delete m_pPhysics;
    m_pPhysics = nullptr;
}

void Entity::InitFields()
{
    m_Chain.Init();
    m_iFlags = TFL_UPDATE;
    m_iEventMask = 0;
    m_iTraceCount = 0;
    m_iRenderFrame = 0;
    m_pInstance = nullptr;
    m_BBox = AAB(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    m_Matrix.SetIdentity();
    m_pWorld = nullptr;
    m_pSceneLink = nullptr;
    m_iID = 0;
    m_pHierarchy = nullptr;
    m_pPhysics = nullptr;
}

Entity* Entity::FromEntityChain(const CLink* link)
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    constexpr std::size_t offset = offsetof(Entity, m_Chain);
#pragma GCC diagnostic pop
    return reinterpret_cast<Entity*>(reinterpret_cast<std::uintptr_t>(link) - offset);
}

// ---------------------------------------------------------------------------
// Names and objects

const char* Entity::GetTypeName() const
{
    return m_pClass ? m_pClass->GetName() : nullptr;
}

const char* Entity::GetName() const
{
    if (!m_pClass)
        return nullptr;
    const int index = m_pClass->GetVariableIndex("_name");
    if (index < 0)
        return nullptr;
    const Variable* member = m_pClass->GetVariable(static_cast<uint>(index));
    if (!member || member->kind != VT_STRING || member->memberIndex < 0 || member->IsPtr())
        return nullptr;
    return GetIVariable(static_cast<uint>(index))->GetString();
}

Texture* Entity::GetRTTexture()
{
    WorldVisualInstance* instance = WorldVisualInstance::Of(m_pInstance);
    return instance ? instance->GetRTTexture() : nullptr;
}

void Entity::SetRTTexture(RTTextureSource* widget)
{
    if (WorldVisualInstance* instance = WorldVisualInstance::Of(m_pInstance))
        instance->SetRTTexture(widget);
}

VObject* Entity::GetVObject() const
{
    return m_pInstance ? m_pInstance->GetVObject() : nullptr;
}

bool Entity::IsShadowCaster() const
{
    return m_pInstance && m_pInstance->IsShadowCaster();
}

bool Entity::SetTraceCount(uint count)
{
    if (m_iTraceCount == count)
        return false;
    m_iTraceCount = count;
    return true;
}

bool Entity::SetRenderFrame(uint frame)
{
    if (m_iRenderFrame == frame)
        return false;
    m_iRenderFrame = frame;
    return true;
}

void Entity::FilterNextTrace()
{
    if (m_pWorld)
        m_iTraceCount = m_pWorld->GetTraceCount() + 1;
}

uint Entity::GetNumFramesSinceRendered() const
{
    if (!m_pWorld)
        return 0;
    const uint frame = m_pWorld->GetFrameCount();
    const uint since = frame - m_iRenderFrame;
    return frame < m_iRenderFrame ? since - 1 : since;
}

VObjectInstance* Entity::SetObject(VObject* object, const char* name)
{
    BaseWorld* world = m_pWorld;
    if (world)
        world->GetMutex().Lock();
    // The old instance may hold the last reference to the object that
    // replaces it (the same object shown again).
    if (object)
        object->AddRef();
    if (m_pInstance) {
        m_pInstance->Destroy();
        m_pInstance = nullptr;
    }
    if (object) {
        m_pInstance = object->AllocInstance(this, CStr(name));
        if (m_pInstance) {
            WorldVisual::Of(object)->UpdateAnim(this, m_pInstance, 0.0f, 0, nullptr);
            m_pInstance->Update(this);
        }
        object->Release();
    }
    if ((m_iFlags & TFL_STATIC) && world)
        world->Unlink(this, false);
    DirtyFlags(TFL_RELINK | TFL_FORCEBBOX);
    UpdateBBox();
    if (world)
        world->GetMutex().Unlock();
    return m_pInstance;
}

void Entity::SetPhysicsController(PhysicsController* controller)
{
    delete m_pPhysics;
    m_pPhysics = controller;
}

// ---------------------------------------------------------------------------
// Matrices and placement

void Entity::ISetMatrix(const Matrix43& matrix)
{
    m_Matrix.m[0] = matrix.m[0];
    m_Matrix.m[1] = matrix.m[1];
    m_Matrix.m[2] = matrix.m[2];
    m_Matrix.m[3] = ClampCoord(matrix.m[3]);
    bool unit = true;
    for (int i = 0; i < 3; ++i) {
        const Vector3& a = m_Matrix.m[i];
        if (!(std::fabs(1.0f - (a.x * a.x + a.y * a.y + a.z * a.z)) < 0.0001f))
            unit = false;
    }
    if (unit)
        m_iFlags &= ~TFL_SCALED;
    else
        m_iFlags |= TFL_SCALED;
}

void Entity::ISetOrigin(const Vector3& origin)
{
    if (GetParent())
        m_pHierarchy->local.m[3] = origin;
    else
        m_Matrix.m[3] = origin;
}

const Matrix43& Entity::GetLocalMatrix() const
{
    return GetParent() ? m_pHierarchy->local : m_Matrix;
}

Matrix43 Entity::ParentMatrixFor(const Entity* child) const
{
    Matrix43 pivot;
    if (m_pInstance && m_pInstance->GetVObject() && child->m_pHierarchy &&
        WorldVisual::Of(m_pInstance->GetVObject())->MultiplyPivot(this, child->m_pHierarchy->pivot, pivot))
        return pivot;
    return m_Matrix;
}

void Entity::DeriveWorldMatrix()
{
    Entity* parent = GetParent();
    if (!parent)
        return;
    ISetMatrix(m_pHierarchy->local * parent->ParentMatrixFor(this));
}

void Entity::AfterPlacement()
{
    if (m_pPhysics)
        m_pPhysics->ForceUpdateFrame(m_Matrix);
    DirtyFlags(0);
}

bool Entity::SetMatrix(const Matrix43& matrix)
{
    if (GetParent()) {
        if (matrix == m_pHierarchy->local)
            return false;
        m_pHierarchy->local = matrix;
        DeriveWorldMatrix();
    } else {
        if (matrix == m_Matrix)
            return false;
        ISetMatrix(matrix);
    }
    AfterPlacement();
    return true;
}

bool Entity::SetOrigin(const Vector3& origin)
{
    if (GetParent()) {
        if (origin == m_pHierarchy->local.m[3])
            return false;
        m_pHierarchy->local.m[3] = origin;
        DeriveWorldMatrix();
    } else {
        if (origin == m_Matrix.m[3])
            return false;
        m_Matrix.m[3] = ClampCoord(origin);
    }
    AfterPlacement();
    return true;
}

bool Entity::SetAngles(const Vector3& angles)
{
    const Matrix33 rotation = Matrix33::FromAngles(angles.z, angles.x, angles.y, 1.0f);
    if (GetParent()) {
        if (SameRotation(m_pHierarchy->local, rotation))
            return false;
        m_pHierarchy->local.SetMatrix33(rotation);
        DeriveWorldMatrix();
    } else {
        if (SameRotation(m_Matrix, rotation))
            return false;
        m_Matrix.SetMatrix33(rotation);
        ClearFlags(TFL_SCALED, false);
    }
    AfterPlacement();
    return true;
}

Vector3 Entity::AnglesOf(const Matrix43& m)
{
    const double z = Clamp(m.m[0].z, -1.0f, 1.0f);
    return Vector3(Degrees(std::atan2(static_cast<double>(m.m[0].y), static_cast<double>(m.m[0].x))),
                   -Degrees(std::asin(z)),
                   Degrees(std::atan2(static_cast<double>(m.m[1].z), static_cast<double>(m.m[2].z))));
}

float Entity::GetPitchAngle() const
{
    return GetAngles().x;
}

float Entity::GetYawAngle() const
{
    return GetAngles().y;
}

float Entity::GetRollAngle() const
{
    return GetAngles().z;
}

Matrix43 Entity::IGetNormalizedMatrix() const
{
    Matrix43 m = m_Matrix;
    if (m_iFlags & TFL_SCALED) {
        for (int i = 0; i < 3; ++i)
            m.m[i].Normalize();
    }
    return m;
}

Vector3 Entity::VectorToLocal(const Vector3& v) const
{
    if (m_iFlags & TFL_SCALED)
        return m_Matrix.Inverse().TransformVector(v);
    return Vector3(Vector3::Dot(v, m_Matrix.m[0]), Vector3::Dot(v, m_Matrix.m[1]), Vector3::Dot(v, m_Matrix.m[2]));
}

Vector3 Entity::CoordToLocal(const Vector3& v) const
{
    if (m_iFlags & TFL_SCALED)
        return m_Matrix.Inverse().TransformPoint(v);
    return m_Matrix.InverseTransformPoint(v);
}

// ---------------------------------------------------------------------------
// Hierarchy

Entity::Hierarchy* Entity::MakeHierarchy()
{
    if (!m_pHierarchy)
        m_pHierarchy = new Hierarchy();
    return m_pHierarchy;
}

void Entity::FreeHierarchyIfLone()
{
    if (m_pHierarchy && !m_pHierarchy->parent && !m_pHierarchy->children) {
        delete m_pHierarchy;
        m_pHierarchy = nullptr;
    }
}

bool Entity::AddChild(Entity* child, uint pivot)
{
    if (!child || child == this)
        return false;
    for (Entity* c = GetChildren(); c; c = c->GetSibling()) {
        if (c == child)
            return false;
    }
    // An ancestor cannot become its own descendant's child.
    for (Entity* a = GetParent(); a; a = a->GetParent()) {
        if (a == child)
            return false;
    }
    const Matrix43 before = child->m_Matrix;
    if (!MakeHierarchy() || !child->MakeHierarchy())
        return false;
    if (Entity* old = child->GetParent())
        old->RemoveChild(child, false);
    if (!child->MakeHierarchy())
        return false;
    child->m_pHierarchy->sibling = nullptr;
    Entity** tail = &m_pHierarchy->children;
    while (*tail && (*tail)->m_pHierarchy)
        tail = &(*tail)->m_pHierarchy->sibling;
    *tail = child;
    child->m_pHierarchy->pivot = pivot;
    child->m_pHierarchy->parent = this;
    child->SetMatrix(before);
    return true;
}

bool Entity::RemoveChild(Entity* child, bool keepWorldPlacement)
{
    if (!m_pHierarchy || !child || !child->m_pHierarchy)
        return false;
    Entity** link = &m_pHierarchy->children;
    while (*link && *link != child && (*link)->m_pHierarchy)
        link = &(*link)->m_pHierarchy->sibling;
    if (*link != child)
        return false;
    if (!*link)
        return false;
    const Matrix43 local = child->m_pHierarchy->local;
    *link = child->m_pHierarchy->sibling;
    child->m_pHierarchy->sibling = nullptr;
    child->m_pHierarchy->parent = nullptr;
    child->FreeHierarchyIfLone();
    if (!keepWorldPlacement)
        child->SetMatrix(local);
    FreeHierarchyIfLone();
    return true;
}

void Entity::RemoveFromHierarchy()
{
    if (!m_pHierarchy)
        return;
    Entity* child = m_pHierarchy->children;
    while (child && child->m_pHierarchy) {
        Entity* next = child->m_pHierarchy->sibling;
        child->m_pHierarchy->parent = nullptr;
        child->m_pHierarchy->sibling = nullptr;
        child->FreeHierarchyIfLone();
        child->DirtyFlags(0);
        child = next;
    }
    m_pHierarchy->children = nullptr;
    if (Entity* parent = m_pHierarchy->parent)
        parent->RemoveChild(this, false);
    if (m_pHierarchy) {
        delete m_pHierarchy;
        m_pHierarchy = nullptr;
    }
}

bool Entity::IsHierarchy(const Entity* other) const
{
    if (!other || !m_pHierarchy || !other->m_pHierarchy)
        return false;
    const Entity* a = this;
    while (a->GetParent())
        a = a->GetParent();
    const Entity* b = other;
    while (b->GetParent())
        b = b->GetParent();
    return a == b;
}

// ---------------------------------------------------------------------------
// Update and bound box

void Entity::DirtyFlags(uint bits)
{
    m_iFlags |= bits | TFL_UPDATE;
    for (Entity* p = GetParent(); p && !(p->m_iFlags & TFL_UPDATE); p = p->GetParent())
        p->m_iFlags |= TFL_UPDATE;
}

uint Entity::Update()
{
    if ((m_iFlags & TFL_DELETED) || !(m_iFlags & TFL_UPDATE))
        return 0;
    Entity* root = this;
    while (root->GetParent())
        root = root->GetParent();
    return root->r_Update(nullptr);
}

uint Entity::r_Update(const Matrix43* parentMatrix)
{
    if (parentMatrix && m_pHierarchy)
        ISetMatrix(m_pHierarchy->local * *parentMatrix);
    uint result = TFL_UPDATE;
    if (m_pWorld && parentMatrix && m_pPhysics) {
        m_pPhysics->ForceUpdateFrame(m_Matrix);
        m_pPhysics->SetActive(0);
        if (m_pPhysics->IsDynamic()) {
            m_pPhysics->SetAngularVelocity(Vector3(0.0f, 0.0f, 0.0f));
            m_pPhysics->SetVelocity(Vector3(0.0f, 0.0f, 0.0f));
        }
    }
    if (m_iFlags & TFL_UPDATEINSTANCE) {
        result = TFL_UPDATE | TFL_UPDATEINSTANCE;
        if (m_pInstance)
            m_pInstance->Update(this);
    }
    const bool changed = UpdateBBox();
    if (changed && m_pInstance)
        m_pInstance->RemoveAllInteractions(true);
    if (m_pWorld && (changed || (m_iFlags & TFL_RELINK))) {
        m_pWorld->Unlink(this, false);
        if ((m_iFlags & TFL_LINKBITS) && m_pWorld->GetWorldEntity() != this &&
            (!m_pInstance || !m_pInstance->HasType(TYPEID_TERRAININSTANCE)))
            m_pWorld->Link(this, m_BBox);
    }
    m_iFlags &= ~kUpdateClearBits;
    for (Entity* child = GetChildren(); child; child = child->GetSibling()) {
        const Matrix43 parent = ParentMatrixFor(child);
        result |= child->r_Update(&parent);
    }
    return result;
}

AAB Entity::ComputeBoundBox()
{
    if (m_pInstance) {
        AAB box = m_pInstance->ComputeWorldBoundBox(m_Matrix, m_pInstance->GetFlags());
        const Vector3 grow(0.1f, 0.1f, 0.1f);
        return AAB(box.min - grow, box.max + grow);
    }
    if (m_pPhysics)
        return m_pPhysics->GetBoundBox();
    return AAB(m_Matrix.m[3], m_Matrix.m[3]);
}

bool Entity::UpdateBBox()
{
    const AAB box = (m_iFlags & TFL_USERBBOX) ? GetUserBoundBox() : ComputeBoundBox();
    bool inside = !(m_iFlags & TFL_FORCEBBOX);
    for (int i = 0; i < 3 && inside; ++i) {
        if (!(box.min[i] >= m_BBox.min[i] && box.max[i] <= m_BBox.max[i]))
            inside = false;
    }
    if (m_iFlags & TFL_STATIC) {
        m_BBox = box;
        return !inside;
    }
    if (!inside) {
        for (int i = 0; i < 3; ++i) {
            m_BBox.min[i] = std::floor(box.min[i] / 32.0f) * 32.0f - 16.0f;
            m_BBox.max[i] = std::ceil(box.max[i] / 32.0f) * 32.0f + 16.0f;
        }
    }
    return !inside;
}

// ---------------------------------------------------------------------------
// Flags and events

uint Entity::SetFlags(uint bits, bool children)
{
    const uint old = m_iFlags;
    const uint next = old | bits;
    if (m_pWorld && (bits & TFL_AREACLOSED) && !(old & TFL_AREACLOSED))
        m_pWorld->PVSChanged();
    if ((next & ~old) & kRelinkBits)
        DirtyFlags(TFL_RELINK);
    if (m_pWorld && ((next & ~old) & TFL_ACTIVE))
        m_pWorld->m_ActiveSet.Insert(this);
    if ((next ^ old) & TFL_STATIC) {
        if (m_pWorld)
            m_pWorld->Unlink(this, true);
        DirtyFlags(TFL_RELINK);
    }
    if (((next ^ old) & TFL_VISIBLE) && m_pInstance)
        m_pInstance->SetVisible((next & TFL_VISIBLE) != 0);
    m_iFlags |= bits;
    if (children) {
        for (Entity* c = GetChildren(); c; c = c->GetSibling())
            c->SetFlags(bits, true);
    }
    return m_iFlags;
}

uint Entity::ClearFlags(uint bits, bool children)
{
    const uint cleared = m_iFlags & bits;
    if (m_pWorld && (cleared & TFL_AREACLOSED))
        m_pWorld->PVSChanged();
    if (cleared & kRelinkBits)
        DirtyFlags(TFL_RELINK);
    if (m_pWorld && (cleared & TFL_ACTIVE))
        m_pWorld->m_ActiveSet.Remove(this);
    if (cleared & TFL_STATIC) {
        if (m_pWorld)
            m_pWorld->Unlink(this, true);
        DirtyFlags(TFL_RELINK);
    }
    m_iFlags &= ~bits;
    if (children) {
        for (Entity* c = GetChildren(); c; c = c->GetSibling())
            c->ClearFlags(bits, true);
    }
    return cleared;
}

uint Entity::SetEventMask(uint bits)
{
    const uint old = m_iEventMask;
    if (m_pWorld) {
        if ((bits & EV_NOTVISIBLE) && !(old & EV_NOTVISIBLE))
            m_pWorld->m_NotVisibleSet.Insert(this);
        if ((bits & EV_TICK) && !(old & EV_TICK))
            m_pWorld->SetEntityTick(this, 0.06666667f, -1.0f);
    }
    m_iEventMask |= bits;
    if (m_pPhysics)
        m_pPhysics->UpdateEntityEvents(this, old, m_iEventMask);
    return m_iEventMask;
}

uint Entity::ClearEventMask(uint bits)
{
    const uint old = m_iEventMask;
    const uint cleared = old & bits;
    if (m_pWorld) {
        if (cleared & EV_NOTVISIBLE)
            m_pWorld->m_NotVisibleSet.Remove(this);
        if (cleared & EV_TICK)
            m_pWorld->RemoveEntityTick(this);
    }
    m_iEventMask &= ~bits;
    if (m_pPhysics)
        m_pPhysics->UpdateEntityEvents(this, old, m_iEventMask);
    return cleared;
}

void Entity::SetTick(float interval)
{
    SetTickEx(interval, -1.0f);
}

void Entity::SetTickEx(float interval, float second)
{
    if (!m_pWorld)
        return;
    m_iEventMask |= EV_TICK;
    m_pWorld->SetEntityTick(this, interval, second);
}

void Entity::RemoveTick()
{
    if (m_pWorld && (m_iEventMask & EV_TICK)) {
        m_pWorld->RemoveEntityTick(this);
        m_iEventMask &= ~EV_TICK;
    }
}

bool Entity::GetTick(float& interval, float& second) const
{
    if (!m_pWorld || !(m_iEventMask & EV_TICK))
        return false;
    return m_pWorld->GetEntityTick(const_cast<Entity*>(this), interval, second);
}

int Entity::_ThrowEvent(Entity* other, uint event, void* extra)
{
    if (!(m_iEventMask & event))
        return 0;
    if (other && ((m_iFlags & TFL_DELETED) || (other->m_iFlags & TFL_DELETED)))
        return 0;
    const auto word = reinterpret_cast<std::uintptr_t>(extra);
    const int value = static_cast<int>(static_cast<uint>(word));
    const uint low = static_cast<uint>(word);
    float real;
    std::memcpy(&real, &low, sizeof real);
    switch (event) {
    case EV_TOUCH: EOnTouch(other, value); break;
    case EV_INIT: EOnInit(other, value); break;
    case EV_EXTRA: EOnExtra(other, value); break;
    case EV_NOTVISIBLE: EOnNotVisible(other, value); break;
    case EV_FRAME: EOnFrame(other, value); break;
    case EV_VISIBLE: EOnVisible(other, value); break;
    case EV_POSTFRAME: EOnPostFrame(other, value); break;
    case EV_WORLDPROCESS: EOnWorldProcess(other, value); break;
    case EV_FLASHLIGHT: EOnFlashlight(other, value); break;
    case EV_ANIMEND: EOnAnimEnd(other, value); break;
    case EV_ANIMBLEND: EOnAnimBlend(other, value); break;
    case EV_SOUNDEND: EOnSoundEnd(other, value); break;
    case EV_TICK: EOnTick(other, value); break;
    case EV_SIMULATE: EOnSimulate(other, real); break;
    case EV_POSTSIMULATE: EOnPostSimulate(other, real); break;
    case EV_JOINTBREAK: EOnJointBreak(other, value); break;
    case EV_PHYSICSMOVE: EOnPhysicsMove(other, value); break;
    case EV_CONTACT: EOnContact(other, static_cast<const Contact*>(extra)); break;
    default: EOnEvent(other, event, value); break;
    }
    if (m_pWorld) {
        if (EventHandler* handler = m_pWorld->GetEntityEventHandler())
            return handler->HandleEvent(EntityEvent(this, other, event, word));
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Identifier, script members and deletion

void Entity::SetID(uint id)
{
    if (!m_pWorld) {
        m_iID = id;
        return;
    }
    if (m_iID)
        m_pWorld->RemoveIDEntry(this);
    m_iID = id;
    if (id)
        m_pWorld->InsertIDEntry(this);
}

void Entity::StoreString(Instance* instance, IVariable* slot, const char* text)
{
    ScriptContext* context = ContextOf(instance);
    if (!context || !slot)
        return;
    char* current = static_cast<char*>(slot->p);
    // A static text is shared; any other text is copied into script string
    // storage (the member's own buffer when it is big enough).
    const bool isStatic = text && context->IsStatic(text);
    context->CopyString(text, &current, !isStatic);
    slot->p = current;
}

void Entity::InitScriptVariables(const EntitySource* source)
{
    if (!source || !m_pClass || source->GetNumKeys() == 0 || m_pClass->GetNumVariables() == 0)
        return;
    for (uint k = 0; k < source->GetNumKeys(); ++k) {
        const char* name = source->GetKeyName(k).cstr();
        if (!name)
            continue;
        const int index = m_pClass->GetVariableIndex(name);
        if (index < 0)
            continue;
        const Variable* member = m_pClass->GetVariable(static_cast<uint>(index));
        if (!member || member->memberIndex < 0)
            continue;
        IVariable* slot = GetIVariable(static_cast<uint>(index));
        const VType keyType = source->GetKeyType(k);
        switch (member->kind) {
        case VT_INT:
            if (member->IsPtr())
                break;
            if (keyType == VT_INT)
                slot->SetInt(source->GetInt(k));
            else if (keyType == VT_FLOAT)
                slot->SetInt(static_cast<int>(source->GetFloat(k)));
            break;
        case VT_FLOAT:
            if (member->IsPtr())
                break;
            if (keyType == VT_FLOAT)
                slot->SetFloat(source->GetFloat(k));
            else if (keyType == VT_INT)
                slot->SetFloat(static_cast<float>(source->GetInt(k)));
            break;
        case VT_VECTOR:
            if (keyType == VT_VECTOR && member->arrayLength <= 1 && slot->p) {
                const Vector3& v = source->GetVector(k);
                const float xyz[3] = {v.x, v.y, v.z};
                std::memcpy(slot->p, xyz, sizeof xyz);
            }
            break;
        case VT_STRING:
            if (keyType == VT_STRING && !member->IsPtr())
                StoreString(this, slot, source->GetString(k).cstr());
            break;
        default: break;
        }
    }
}

void Entity::KillThreads()
{
    while (ScriptThread* thread = GetThreads())
        thread->Kill();
}

void Entity::PrepareForDelete()
{
    RemoveFromHierarchy();
    KillThreads();
    BaseWorld* world = m_pWorld;
    if (world) {
        world->Unlink(this, true);
        if (m_iID)
            world->RemoveIDEntry(this);
        if (world->m_DeleteList.Find(this) < 0)
            world->m_DeleteList.Insert(this);
        if (world->m_pWorldEntity == this)
            world->m_pWorldEntity = nullptr;
    }
    m_iFlags = TFL_DELETED;
    ClearEventMask(0xFFFFFFFFu);
    if (m_pInstance) {
        m_pInstance->Destroy();
        m_pInstance = nullptr;
    }
    delete m_pPhysics;
    m_pPhysics = nullptr;
    if (!world) {
        if (ScriptContext* context = ContextOf(this))
            context->FreeInstance(this, true);
    }
}

// ---------------------------------------------------------------------------
// Saves

void Entity::Serialize(SerializeOutputAdapter& out)
{
    Instance::Serialize(out);
    out.WriteUInt32(m_iFlags);
    out.WriteBool(m_pHierarchy != nullptr);
    if (m_pHierarchy) {
        out.WriteReference(INSTANCE_TAG, m_pHierarchy->parent);
        out.WriteUInt32(m_pHierarchy->pivot);
        out.WriteReference(INSTANCE_TAG, m_pHierarchy->sibling);
        out.WriteReference(INSTANCE_TAG, m_pHierarchy->children);
    }
    out.WriteAAB(m_BBox);
    out.WriteMatrix43(m_Matrix);
    out.WriteUInt32(m_iEventMask);
}

namespace {

bool AllFinite(const float* values, int count)
{
    for (int i = 0; i < count; ++i) {
        if (!std::isfinite(values[i]))
            return false;
    }
    return true;
}

// A reference read from a save: an entity of that save, or null.
Entity* ReadEntityReference(SerializeInputAdapter& in, bool& valid)
{
    void* object = in.ReadReference(Entity::INSTANCE_TAG);
    if (!object)
        return nullptr;
    auto* instance = static_cast<Instance*>(object);
    if (!ScriptContext::IsRegisteredInstance(instance) || !dynamic_cast<EntityClass*>(instance->GetClass())) {
        valid = false;
        return nullptr;
    }
    return static_cast<Entity*>(instance);
}

} // namespace

bool Entity::ClosesLoop(const Entity* parent, const Entity* sibling, const Entity* children) const
{
    // Entities read earlier form no loop, so a loop made by this record runs
    // through this entity. The walks keep a visited list all the same, so
    // that they end whatever the other records hold.
    std::vector<const Entity*> seen;
    auto visited = [&seen](const Entity* e) {
        for (const Entity* s : seen) {
            if (s == e)
                return true;
        }
        seen.push_back(e);
        return false;
    };
    for (const Entity* a = parent; a; a = a->GetParent()) {
        if (a == this)
            return true;
        if (visited(a))
            break;
    }
    // Children and siblings: every entity reachable from the first child or
    // the next sibling.
    seen.clear();
    std::vector<const Entity*> pending;
    if (sibling)
        pending.push_back(sibling);
    if (children)
        pending.push_back(children);
    while (!pending.empty()) {
        const Entity* e = pending.back();
        pending.pop_back();
        if (e == this)
            return true;
        if (visited(e))
            continue;
        if (e->m_pHierarchy) {
            if (e->m_pHierarchy->sibling)
                pending.push_back(e->m_pHierarchy->sibling);
            if (e->m_pHierarchy->children)
                pending.push_back(e->m_pHierarchy->children);
        }
    }
    return false;
}

void Entity::CheckLoadedHierarchy(Entity* const* entities, uint count)
{
    std::unordered_set<const Entity*> listed(entities, entities + count);
    std::unordered_set<const Entity*> chained;
    for (uint i = 0; i < count; ++i) {
        Entity* parent = entities[i];
        if (!parent || !parent->m_pHierarchy)
            continue;
        Entity** link = &parent->m_pHierarchy->children;
        while (Entity* child = *link) {
            if (!listed.count(child) || !child->m_pHierarchy || child->m_pHierarchy->parent != parent ||
                !chained.insert(child).second) {
                *link = nullptr;
                break;
            }
            link = &child->m_pHierarchy->sibling;
        }
    }
    for (uint i = 0; i < count; ++i) {
        Entity* entity = entities[i];
        if (!entity || !entity->m_pHierarchy || chained.count(entity))
            continue;
        entity->m_pHierarchy->parent = nullptr;
        entity->m_pHierarchy->sibling = nullptr;
    }
    for (uint i = 0; i < count; ++i) {
        if (entities[i])
            entities[i]->FreeHierarchyIfLone();
    }
}

void Entity::Serialize(SerializeInputAdapter& in)
{
    Instance::Serialize(in);
    m_iFlags = in.ReadUInt32();
    if (in.ReadBool()) {
        bool valid = true;
        Entity* parent = ReadEntityReference(in, valid);
        const uint pivot = in.ReadUInt32();
        Entity* sibling = ReadEntityReference(in, valid);
        Entity* children = ReadEntityReference(in, valid);
        // A reference that names no entity of the save, or a record that
        // would let the hierarchy walks run in circles, drops the record.
        if (valid && !ClosesLoop(parent, sibling, children)) {
            Hierarchy* record = new Hierarchy();
            if (record) {
                delete m_pHierarchy;
                m_pHierarchy = record;
                record->parent = parent;
                record->pivot = pivot;
                record->sibling = sibling;
                record->children = children;
            }
        }
    }
    AAB box;
    in.ReadAAB(box);
    m_BBox = AllFinite(&box.min.x, 3) && AllFinite(&box.max.x, 3) ? box : AAB(0, 0, 0, 0, 0, 0);
    Matrix43 matrix;
    in.ReadMatrix43(matrix);
    // Stored the way every world matrix is: a matrix that is not finite
    // becomes the identity, the translation is clamped.
    if (!AllFinite(&matrix.m[0].x, 12))
        matrix.SetIdentity();
    ISetMatrix(matrix);
    m_iEventMask = in.ReadUInt32();
    DirtyFlags(TFL_RELINK | TFL_UPDATEINSTANCE);
}

// ---------------------------------------------------------------------------
// The entity class

EntityClass::EntityClass(ScriptModule* module, const char* name, uint nativeSize, Class* super)
    : Class(module, name, nativeSize, super)
{
}

Class* EntityClass::NewInheritedClass(ScriptModule* module, const char* name)
{
    return new EntityClass(module, name, static_cast<uint>(sizeof(Entity)), this);
}

void EntityClass::Initialize(Instance* instance, const void* data) const
{
    if (!instance)
        return;
    const auto* source = static_cast<const EntitySource*>(data);
    auto* entity = ::new (static_cast<void*>(instance)) Entity(this, source);
    AfterConstruct(entity, source);
}

void EntityClass::AfterConstruct(Entity* entity, const EntitySource* source) const
{
    BaseWorld* world = BaseWorld::Current();
    // Without a current world the entity stays without world.
    if (world)
        world->AddEntity(entity);
    if (source) {
        const char* name = source->GetName().cstr();
        const int index = GetVariableIndex("_name");
        if (name && *name && index >= 0) {
            const Variable* member = GetVariable(static_cast<uint>(index));
            if (member && member->kind == VT_STRING && member->memberIndex >= 0 && !member->IsPtr())
                Entity::StoreString(entity, entity->GetIVariable(static_cast<uint>(index)), name);
        }
    }
    const char* type = entity->GetTypeName();
    if (world && type && std::strcmp(type, "World") == 0 && world->GetWorldEntity() != entity)
        world->SetWorldEntity(entity);
}

void EntityClass::Delete(Instance* instance) const
{
    if (!instance)
        return;
    auto* entity = static_cast<Entity*>(instance);
    ScriptContext* context = ContextOf(instance);
    if (entity->IsDeleted()) {
        if (context)
            context->Error("Entity is already deleted");
        return;
    }
    if (context)
        context->CallDestructors(instance->GetClass(), instance);
    entity->PrepareForDelete();
}

} // namespace qlr
