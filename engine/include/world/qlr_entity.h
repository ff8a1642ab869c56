// The entity: the engine's scene object and at the same time a script
// instance of an entity class. It carries a world matrix, a parent/child
// hierarchy, a flag word and an event mask, an optional visual instance and
// physics body, a world-space bound box and an identifier, and receives the
// engine's events through a fixed set of virtual hooks. The entity class is
// the script class whose instances are entities; the entity event is what
// the dispatcher hands to a world's entity event handler.
#pragma once
#include "core/qlr_handleserial.h"
#include "core/qlr_item.h"
#include "math/qlr_matrix.h"
#include "physicsapi/qlr_physics.h"
#include "resources/qlr_vobjectowner.h"
#include "script/qlr_scriptclass.h"
#include "world/qlr_entitysource.h"

namespace qlr {

class BaseWorld;
class VObject;
class VObjectInstance;
class Texture;
class RTTextureSource;
class SceneTreeLink;
class ModelContext;
class WindInfo;
class SerializeOutputAdapter;
class SerializeInputAdapter;

// Entity flag bits.
enum EntityFlags : uint {
    TFL_VISIBLE = 0x00000001,
    TFL_SOLID = 0x00000002,
    TFL_TRIGGER = 0x00000004,
    TFL_TRANSLUCENT = 0x00000080,
    TFL_ACTIVE = 0x00000200,
    TFL_STATIC = 0x00000400, // exact bound box, the world's static lists
    TFL_AREASPLITTER = 0x00000800,
    TFL_AREACLOSED = 0x00001000,
    TFL_USER1 = 0x00002000,
    TFL_USER2 = 0x00004000,
    TFL_USER6 = 0x00080000,
    TFL_USERBBOX = 0x00200000,       // the box comes from GetUserBoundBox
    TFL_SCALED = 0x04000000,         // some axis of the world matrix is not of unit length
    TFL_FORCEBBOX = 0x08000000,      // store the box at the next update even when inside
    TFL_UPDATEINSTANCE = 0x10000000, // tell the visual instance at the next update
    TFL_RELINK = 0x20000000,         // relink into the world's scene at the next update
    TFL_UPDATE = 0x40000000,         // the entity or a descendant changed
    TFL_DELETED = 0x80000000,        // prepared for deletion
    TFL_LINKBITS = TFL_VISIBLE | TFL_SOLID | TFL_TRIGGER,
};

// Entity event bits; any other value reaches EOnEvent.
enum EntityEventBits : uint {
    EV_TOUCH = 0x00000001,
    EV_INIT = 0x00000008,
    EV_EXTRA = 0x00000010,
    EV_NOTVISIBLE = 0x00000020,
    EV_FRAME = 0x00000040,
    EV_VISIBLE = 0x00000080,
    EV_POSTFRAME = 0x00000100,
    EV_WORLDPROCESS = 0x00000200,
    EV_FLASHLIGHT = 0x00000400,
    EV_ANIMEND = 0x00004000,
    EV_ANIMBLEND = 0x00010000,
    EV_SOUNDEND = 0x00080000,
    EV_TICK = 0x04000000,
    EV_SIMULATE = 0x08000000,
    EV_POSTSIMULATE = 0x10000000,
    EV_JOINTBREAK = 0x20000000,
    EV_PHYSICSMOVE = 0x40000000,
    EV_CONTACT = 0x80000000,
    EV_ALL = 0xFFFFFFFF,
};

// A link of a circular doubly linked list.
struct CLink {
    CLink* next;
    CLink* prev;
    void Init() { next = prev = this; }
    bool IsEmpty() const { return next == this; }
    void Unlink()
    {
        next->prev = prev;
        prev->next = next;
        next = prev = this;
    }
    // Inserts this link right after at.
    void InsertAfter(CLink* at)
    {
        next = at->next;
        prev = at;
        at->next->prev = this;
        at->next = this;
    }
};

class QLR_API Entity : public Instance, public VObjectOwner, public PhysicsBodyOwner {
public:
    // The entity the physics code was handed (null for null).
    static Entity* From(PhysicsBodyOwner* owner) { return static_cast<Entity*>(owner); }
    static Entity* From(VObjectOwner* owner) { return static_cast<Entity*>(owner); }
    // The script context counts this memory; a size header sits in front.
    static void* operator new(size_t size);
    static void* operator new[](size_t size);
    static void* operator new(size_t size, const char* file, int line);
    static void* operator new[](size_t size, const char* file, int line);
    static void* operator new(size_t, void* where) noexcept { return where; }
    static void operator delete(void* block);
    static void operator delete[](void* block);
    static void operator delete(void* block, const char*, int) { operator delete(block); }
    static void operator delete[](void* block, const char*, int) { operator delete(block); }
    static void operator delete(void*, void*) noexcept {}

    // Built over memory the script context prepared for cls: the fields,
    // then the script members filled from the source's keys.
    Entity(const Class* cls, const EntitySource* source);
    // The class is the root entity class "_entity" of the current context.
    Entity();
    // Copies every field; no effect on the world.
    Entity(const Entity& other);
    Entity& operator=(const Entity& other);
    // Destroys the visual instance and the physics controller when they
    // are still there (PrepareForDelete releases them before).
    ~Entity() override;

    // The entity that holds this chain link.
    static Entity* FromEntityChain(const CLink* link);
    // The entity a visual object's instance was made for (entities are the
    // only owners); null for none.
    static Entity* FromOwner(VObjectOwner* owner) { return static_cast<Entity*>(owner); }
    CLink* GetEntityChain() { return &m_Chain; }

    // ---- virtual operations
    // The save form: the script part (members and threads), then flags,
    // hierarchy references, box, world matrix and event mask.
    void Serialize(SerializeOutputAdapter& out) override;
    // Reads what the saving form wrote. Hierarchy references that name no
    // entity of the save, or that would close a loop of parents or of
    // children and siblings, drop the record.
    void Serialize(SerializeInputAdapter& in) override;
    void Serialize(SerializeOutputAdapter* out)
    {
        if (out)
            Serialize(*out);
    }
    void Serialize(SerializeInputAdapter* in)
    {
        if (in)
            Serialize(*in);
    }
    // The script class name, or null.
    virtual const char* GetTypeName() const;
    // The script member "_name", or null.
    virtual const char* GetName() const;
    virtual AAB GetUserBoundBox() { return ComputeBoundBox(); }
    virtual Texture* GetRTTexture();
    virtual void SetRTTexture(RTTextureSource* widget);
    virtual void PrepareInstanceInfo(ModelContext&) {}
    virtual void PrepareInstanceInfo(const WindInfo&, float, float, float, float, uint, ModelContext&) {}
    virtual void EOnTouch(Entity*, int) {}
    virtual void EOnGround(Entity*, uint) {}
    virtual void EOnInit(Entity*, int) {}
    virtual void EOnExtra(Entity*, int) {}
    virtual void EOnNotVisible(Entity*, int) {}
    virtual void EOnVisible(Entity*, int) {}
    virtual void EOnFrame(Entity*, int) {}
    virtual void EOnPostFrame(Entity*, int) {}
    virtual void EOnWorldProcess(Entity*, int) {}
    virtual void EOnFlashlight(Entity*, int) {}
    virtual void EOnAnimEnd(Entity*, int) {}
    virtual void EOnAnimBlend(Entity*, int) {}
    virtual void EOnSoundEnd(Entity*, int) {}
    virtual void EOnTick(Entity*, int) {}
    virtual void EOnPostSimulate(Entity*, float) {}
    virtual void EOnSimulate(Entity*, float) {}
    virtual void EOnJointBreak(Entity*, int) {}
    virtual void EOnPhysicsMove(Entity*, int) {}
    virtual void EOnContact(Entity*, const Contact*) {}
    virtual void EOnEvent(Entity*, uint, int) {}

    // ---- accessors
    uint GetID() const { return m_iID; }
    // A number no other entity of the run has (never 0; see HandleSerial):
    // what registries that outlive entities know one by, as an entity made
    // later in the memory of one that went has a serial of its own.
    uint GetSerial() const { return m_Serial.Get(); }
    uint GetFlags() const { return m_iFlags; }
    bool IsFlagSet(uint bits) const { return (m_iFlags & bits) != 0; }
    bool IsDeleted() const { return (m_iFlags & TFL_DELETED) != 0; }
    uint GetEventMask() const { return m_iEventMask; }
    BaseWorld* GetWorld() const { return m_pWorld; }
    VObjectInstance* GetInstance() const { return m_pInstance; }
    VObject* GetVObject() const;
    PhysicsController* GetPhysics() const { return m_pPhysics; }
    const AAB& GetBBox() const { return m_BBox; }
    const Matrix43& IGetMatrix() const { return m_Matrix; }
    const Vector3& IGetTranslation() const { return m_Matrix.m[3]; }
    const Vector3& GetOrigin() const { return m_Matrix.m[3]; }
    const Matrix43& GetLocalMatrix() const;
    Entity* GetParent() const { return m_pHierarchy ? m_pHierarchy->parent : nullptr; }
    uint GetParentPivot() const { return m_pHierarchy ? m_pHierarchy->pivot : 0xFFFFFFFFu; }
    Entity* GetSibling() const { return m_pHierarchy ? m_pHierarchy->sibling : nullptr; }
    Entity* GetChildren() const { return m_pHierarchy ? m_pHierarchy->children : nullptr; }
    uint GetRenderFrame() const { return m_iRenderFrame; }
    bool IsRendered(uint frame) const { return m_iRenderFrame == frame; }
    SceneTreeLink* GetSceneTreeLink() const { return m_pSceneLink; }
    void SetSceneTreeLink(SceneTreeLink* link) { m_pSceneLink = link; }
    bool IsShadowCaster() const;
    bool IsPointSize() const
    {
        return m_BBox.min.x == m_BBox.max.x && m_BBox.min.y == m_BBox.max.y && m_BBox.min.z == m_BBox.max.z;
    }
    uint GetTraceCount() const { return m_iTraceCount; }

    // True when the stored value changed.
    bool SetTraceCount(uint count);
    bool SetRenderFrame(uint frame);
    // The next trace of the world skips this entity.
    void FilterNextTrace();
    // Stores the world matrix (translation clamped, scaled flag recomputed)
    // and nothing else.
    void ISetMatrix(const Matrix43& matrix);
    // Stores the translation of the placement the setters change, unclamped.
    void ISetOrigin(const Vector3& origin);

    // ---- placement
    bool SetMatrix(const Matrix43& matrix);
    bool SetOrigin(const Vector3& origin);
    bool SetOrigin(float x, float y, float z) { return SetOrigin(Vector3(x, y, z)); }
    bool SetAngles(const Vector3& angles);
    bool SetAngles(float x, float y, float z) { return SetAngles(Vector3(x, y, z)); }
    Vector3 GetAngles() const { return AnglesOf(m_Matrix); }
    Vector3 GetLocalAngles() const { return AnglesOf(GetLocalMatrix()); }
    float GetPitchAngle() const;
    float GetYawAngle() const;
    float GetRollAngle() const;
    Matrix43 IGetNormalizedMatrix() const;
    Vector3 VectorToParent(const Vector3& v) const { return m_Matrix.TransformVector(v); }
    Vector3 CoordToParent(const Vector3& v) const { return m_Matrix.TransformPoint(v); }
    Vector3 VectorToLocal(const Vector3& v) const;
    Vector3 CoordToLocal(const Vector3& v) const;
    // The same four as entry points taking the result first.
    static void _VectorToParent(Vector3* out, const Entity* e, const Vector3* v) { *out = e->VectorToParent(*v); }
    static void _CoordToParent(Vector3* out, const Entity* e, const Vector3* v) { *out = e->CoordToParent(*v); }
    static void _VectorToLocal(Vector3* out, const Entity* e, const Vector3* v) { *out = e->VectorToLocal(*v); }
    static void _CoordToLocal(Vector3* out, const Entity* e, const Vector3* v) { *out = e->CoordToLocal(*v); }

    // ---- hierarchy
    bool AddChild(Entity* child, uint pivot);
    bool RemoveChild(Entity* child, bool keepWorldPlacement);
    void RemoveFromHierarchy();
    bool IsHierarchy(const Entity* other) const;
    // After the entities of a whole save are read: keeps only the hierarchy
    // links both ends agree on. A child stays in a parent's chain of
    // children while it names that parent and no chain took it before; the
    // chain is cut before the first one that does not. An entity in no chain
    // keeps neither parent nor next sibling. Links to entities outside the
    // list are cut the same way. Without this pass, a damaged save could
    // leave a parent listing a child that does not know it, and deleting
    // either would leave the other pointing at freed memory.
    static void CheckLoadedHierarchy(Entity* const* entities, uint count);
    // Forgets the hierarchy record without touching the entities it names:
    // for entities whose links cannot be trusted, as after a failed load.
    void DropHierarchyRecord()
    {
        delete m_pHierarchy;
        m_pHierarchy = nullptr;
    }

    // ---- update and bound box
    void DirtyFlags(uint bits);
    uint Update();
    uint r_Update(const Matrix43* parentMatrix);
    AAB ComputeBoundBox();
    bool UpdateBBox();

    // ---- flags and events
    uint SetFlags(uint bits, bool children = false);
    uint ClearFlags(uint bits, bool children = false);
    uint SetEventMask(uint bits);
    uint ClearEventMask(uint bits);
    int ThrowEvent(Entity* other, uint event, void* extra = nullptr)
    {
        return (m_iEventMask & event) ? _ThrowEvent(other, event, extra) : 0;
    }
    int _ThrowEvent(Entity* other, uint event, void* extra);
    void SetTick(float interval);
    void SetTickEx(float interval, float second);
    void RemoveTick();
    bool GetTick(float& interval, float& second) const;

    // ---- objects and life
    VObjectInstance* SetObject(VObject* object, const char* name) override;
    void SetPhysicsController(PhysicsController* controller);
    uint GetNumFramesSinceRendered() const;
    void SetID(uint id);
    void InitScriptVariables(const EntitySource* source);
    void KillThreads();
    void PrepareForDelete();

    // The world sets these when it takes or gives up the entity.
    void SetWorld(BaseWorld* world) { m_pWorld = world; }
    void SetPhysicsPointer(PhysicsController* controller) { m_pPhysics = controller; }

    static constexpr float MAX_COORD = 3276800.0f;
    // The reference tag of entities in saves.
    static constexpr uint INSTANCE_TAG = 0x494E5354; // "INST"

private:
    struct Hierarchy {
        QLR_SMALLBLOCK_OPERATORS
        Entity* parent = nullptr;
        uint pivot = 0;
        Entity* sibling = nullptr;
        Entity* children = nullptr;
        Matrix43 local = Matrix43(true);
    };

    void InitFields();
    // Gives an entity built in a block of our own operator new its class's
    // members behind the object; an entity whose memory cannot hold them
    // (or, for the root class, whose memory is not known) gets no class.
    void PlaceScriptMembers(bool rootClass);
    Hierarchy* MakeHierarchy();
    void FreeHierarchyIfLone();
    // The matrix a child's local matrix is relative to.
    Matrix43 ParentMatrixFor(const Entity* child) const;
    // World = parent matrix x local, stored with ISetMatrix.
    void DeriveWorldMatrix();
    void AfterPlacement();
    static Vector3 AnglesOf(const Matrix43& m);
    // Whether a hierarchy record with these references would put this
    // entity among its own ancestors, or among the entities reachable from
    // its first child and next sibling.
    bool ClosesLoop(const Entity* parent, const Entity* sibling, const Entity* children) const;
    // Stores text into the string slot by the script string rules.
    static void StoreString(Instance* instance, IVariable* slot, const char* text);

    friend class EntityClass;
    friend class BaseWorld;

    alignas(16) CLink m_Chain; // keeps the entity 16-byte aligned
    uint m_iFlags;
    uint m_iEventMask;
    uint m_iTraceCount;
    uint m_iRenderFrame;
    VObjectInstance* m_pInstance;
    AAB m_BBox;
    Matrix43 m_Matrix;
    BaseWorld* m_pWorld;
    SceneTreeLink* m_pSceneLink;
    uint m_iID;
    HandleSerial m_Serial;
    Hierarchy* m_pHierarchy;
    PhysicsController* m_pPhysics;
};

// The event the dispatcher hands to a world's entity event handler. The
// extra value is pointer-sized: a contact's address travels in it.
class QLR_API EntityEvent : public Event {
public:
    QLR_MEMORY_OPERATORS
    static constexpr uint TYPE_ID = TYPEID_ENTITYEVENT;

    EntityEvent(Entity* entity, Entity* other, uint bit, std::uintptr_t extra)
        : m_pEntity(entity), m_pOther(other), m_iEvent(bit), m_Extra(extra)
    {
    }
    bool HasType(uint id) const override { return id == TYPEID_ENTITYEVENT || Event::HasType(id); }
    // Entity events answer as plain events by id and name.
    uint GetTypeID() const override { return TYPEID_EVENT; }
    const char* GetTypeName() const override { return "Event"; }
    static const EntityEvent* SafeCast(const BaseItem* item)
    {
        return item && item->HasType(TYPEID_ENTITYEVENT) ? static_cast<const EntityEvent*>(item) : nullptr;
    }

    Entity* m_pEntity;
    Entity* m_pOther;
    uint m_iEvent;
    std::uintptr_t m_Extra;
};

// The script class whose instances are entities.
class QLR_API EntityClass : public Class {
public:
    QLR_MEMORY_OPERATORS

    EntityClass(ScriptModule* module, const char* name, uint nativeSize, Class* super);
    EntityClass(const EntityClass&) = default;
    EntityClass& operator=(const EntityClass&) = default;
    ~EntityClass() override = default;

    // Builds the entity over the instance, enters it into the current world,
    // names it from the source, and makes a "World" entity the world entity.
    void Initialize(Instance* instance, const void* source) const override;
    // Script destructors, then PrepareForDelete; a deleted entity reports
    // "Entity is already deleted" instead.
    void Delete(Instance* instance) const override;
    // Script subclasses are entity classes with the entity's native size.
    Class* NewInheritedClass(ScriptModule* module, const char* name) override;
    // Receives the class's entity definition; nothing here.
    virtual void InitEntityDef(const EntityDef*) {}

protected:
    // Enters a freshly built entity into the current world and names it.
    void AfterConstruct(Entity* entity, const EntitySource* source) const;
};

} // namespace qlr
