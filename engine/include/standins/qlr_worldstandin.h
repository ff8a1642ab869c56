// The least of the world subsystem that the engine's script context needs
// before the world is written: the entity as a script instance with its
// flags, name and identifier; the class object of the root entity class,
// which builds entities over the instances the context allocates; the
// entity event the script event dispatcher receives; and the world base
// with the current world, its frame time slice and the script threads that
// wait in it. The world subsystem grows these into its own classes.
#pragma once
#include "core/qlr_item.h"
#include "script/qlr_scriptclass.h"

namespace qlr {

class ScriptThread;

// Entity flags the script context reads.
enum EntityFlags : uint {
    TFL_DELETED = 0x80000000u, // the entity is deleted: natives refuse it
};

// Stand-in: an entity, the native part of every instance of the root entity
// class and its script subclasses.
class QLR_API Entity : public Instance {
public:
    explicit Entity(const Class* cls) : Instance(cls) {}
    ~Entity() override = default;

    uint GetFlags() const { return m_iFlags; }
    void SetFlags(uint flags) { m_iFlags |= flags; }
    void ClearFlags(uint flags) { m_iFlags &= ~flags; }
    bool IsDeleted() const { return (m_iFlags & TFL_DELETED) != 0; }
    // The name, interned in the engine's pool, or null.
    const char* GetName() const { return m_pName; }
    void SetName(const char* name) { m_pName = name; }
    int GetID() const { return m_iID; }
    void SetID(int id) { m_iID = id; }

private:
    uint m_iFlags = 0;
    int m_iID = 0;
    const char* m_pName = nullptr;
};

// Stand-in: the class object of the root entity class "_entity" and of its
// script subclasses; its instances are entities.
class QLR_API EntityClass : public Class {
public:
    EntityClass(ScriptModule* module, const char* name, uint nativeSize, Class* super)
        : Class(module, name, nativeSize < sizeof(Entity) ? static_cast<uint>(sizeof(Entity)) : nativeSize, super)
    {
    }
    EntityClass(const EntityClass&) = default;
    EntityClass& operator=(const EntityClass&) = default;
    ~EntityClass() override = default;

    // Builds the entity over the instance the context allocated.
    void Initialize(Instance* instance, const void* arg) const override;
    // Script subclasses are entity classes too.
    Class* NewInheritedClass(ScriptModule* module, const char* name) override;
};

// An event for an entity: the entity, the other entity, the event bit (one
// of the EV_ bits of the scripts) and an extra word.
class QLR_API EntityEvent : public Event {
    QLR_TYPE_INFO(EntityEvent, Event, TYPEID_ENTITYEVENT)
public:
    EntityEvent(Entity* entity, Entity* other, uint bit, std::uintptr_t extra)
        : m_pEntity(entity), m_pOther(other), m_iEvent(bit), m_Extra(extra)
    {
    }
    Entity* m_pEntity;
    Entity* m_pOther;
    uint m_iEvent;
    std::uintptr_t m_Extra;
};

// Stand-in: the world base as far as scripts reach it.
class QLR_API BaseWorld : public Item {
    QLR_TYPE_INFO(BaseWorld, Item, TYPEID_BASEWORLD)
public:
    // The current world; null when none is.
    static BaseWorld* m_pCurrent;

    BaseWorld() = default;
    // No longer current, if it was.
    ~BaseWorld() override;

    // Takes a script thread that started to wait while this world was
    // current: it goes at the head of its owner's thread list (the world's
    // own list without an owner), and this world becomes the key of the
    // thread passes that resume it.
    virtual void AddThread(Instance* owner, ScriptThread* thread);

    void SetCurrent() { m_pCurrent = this; }
    ScriptThread* GetScriptThreads() const { return m_pScriptThreads; }
    // The key the world's thread passes use.
    std::uintptr_t GetThreadKey() const { return reinterpret_cast<std::uintptr_t>(this); }

    // The time slice of the world's frame, in milliseconds.
    double GetTimeSlice() const { return m_dTimeSlice; }
    void SetTimeSlice(double slice) { m_dTimeSlice = slice; }

protected:
    ScriptThread* m_pScriptThreads = nullptr; // waiting threads without an owner
    double m_dTimeSlice = 0.0;
};

} // namespace qlr
