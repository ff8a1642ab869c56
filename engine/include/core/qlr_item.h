// The object model: typed engine objects (BaseItem), named reference-counted
// objects (Item), events and their handlers, and factories that create items
// by type name or type id.
#pragma once
#include "common/qlr_containers.h"
#include "common/qlr_memory.h"
#include "common/qlr_refcount.h"
#include "common/qlr_strings.h"
#include "core/qlr_typeids.h"

namespace qlr {

class SerializeOutputAdapter;
class SerializeInputAdapter;

// The type-information members every typed engine class carries: its own id
// and name, HasType true for its id and for every id its base accepts,
// unchecked Cast and SafeCast (null unless HasType holds).
#define QLR_TYPE_INFO_MEMBERS(Class, Base, Id)                                                                      \
public:                                                                                                             \
    static constexpr ::qlr::uint TYPE_ID = (Id);                                                                    \
    bool HasType(::qlr::uint id) const override                                                                     \
    {                                                                                                               \
        return id == (Id) || Base::HasType(id);                                                                     \
    }                                                                                                               \
    ::qlr::uint GetTypeID() const override                                                                          \
    {                                                                                                               \
        return (Id);                                                                                                \
    }                                                                                                               \
    const char* GetTypeName() const override                                                                        \
    {                                                                                                               \
        return #Class;                                                                                              \
    }                                                                                                               \
    static Class* Cast(::qlr::BaseItem* item)                                                                       \
    {                                                                                                               \
        return static_cast<Class*>(item);                                                                           \
    }                                                                                                               \
    static const Class* Cast(const ::qlr::BaseItem* item)                                                           \
    {                                                                                                               \
        return static_cast<const Class*>(item);                                                                     \
    }                                                                                                               \
    static Class* SafeCast(::qlr::BaseItem* item)                                                                   \
    {                                                                                                               \
        return item && item->HasType(Id) ? static_cast<Class*>(item) : nullptr;                                     \
    }                                                                                                               \
    static const Class* SafeCast(const ::qlr::BaseItem* item)                                                       \
    {                                                                                                               \
        return item && item->HasType(Id) ? static_cast<const Class*>(item) : nullptr;                               \
    }

// The type-information members with class-level allocation on the memory
// manager.
#define QLR_TYPE_INFO(Class, Base, Id)                                                                              \
    QLR_TYPE_INFO_MEMBERS(Class, Base, Id)                                                                          \
    QLR_MEMORY_OPERATORS

class QLR_API BaseItem {
public:
    QLR_MEMORY_OPERATORS
    static constexpr uint TYPE_ID = 0;

    BaseItem() = default;
    BaseItem(const BaseItem&) = default;
    BaseItem& operator=(const BaseItem&) = default;

    virtual bool HasType(uint) const { return false; }
    virtual uint GetTypeID() const { return 0; }
    virtual const char* GetTypeName() const { return "BaseItem"; }
    virtual void Serialize(SerializeOutputAdapter&) {}
    virtual void Serialize(SerializeInputAdapter&) {}
    virtual ~BaseItem() = default;

    static BaseItem* Cast(BaseItem* item) { return item; }
    static const BaseItem* Cast(const BaseItem* item) { return item; }
    static BaseItem* SafeCast(BaseItem* item) { return item; }
    static const BaseItem* SafeCast(const BaseItem* item) { return item; }
};

// A named, reference-counted item with a user-data pointer it does not own.
class QLR_API Item : public BaseItem, public RefCountObject {
public:
    QLR_MEMORY_OPERATORS
    static constexpr uint TYPE_ID = 0;

    Item() = default;
    Item(const Item&) = default;
    Item& operator=(const Item&) = default;
    ~Item() override = default;

    bool HasType(uint id) const override { return id == 0; }
    uint GetTypeID() const override { return 0; }
    const char* GetTypeName() const override { return "Item"; }
    // User data (as a reference tagged "UDTA"), reference count, name.
    void Serialize(SerializeOutputAdapter& out) override;
    void Serialize(SerializeInputAdapter& in) override;
    virtual void SetName(const char* name);

    static constexpr uint USERDATA_TAG = 0x41544455; // "UDTA"

    CStr GetName() const { return CStr(m_Name.cstr()); }
    void* GetUserData() const { return m_pUserData; }
    void SetUserData(void* data) { m_pUserData = data; }
    // Exchanges user data and name; reference counts stay.
    void Swap(Item& other);

    static Item* Cast(BaseItem* item) { return static_cast<Item*>(item); }
    static const Item* Cast(const BaseItem* item) { return static_cast<const Item*>(item); }
    static Item* SafeCast(BaseItem* item) { return item && item->HasType(0) ? static_cast<Item*>(item) : nullptr; }
    static const Item* SafeCast(const BaseItem* item)
    {
        return item && item->HasType(0) ? static_cast<const Item*>(item) : nullptr;
    }

private:
    void* m_pUserData = nullptr;
    BaseString<CStrTraits> m_Name;
};

class QLR_API Event : public BaseItem {
    QLR_TYPE_INFO(Event, BaseItem, TYPEID_EVENT)
public:
    Event() = default;
};

// Sent around a shader reload; carries no data.
class QLR_API ReloadShadersEvent : public Event {
    QLR_TYPE_INFO(ReloadShadersEvent, Event, TYPEID_RELOADSHADERSEVENT)
};

class QLR_API EventHandler {
public:
    QLR_MEMORY_OPERATORS
    virtual ~EventHandler() = default;
    virtual int HandleEvent(const Event&) { return 0; }
};

class QLR_API ItemFactory {
public:
    QLR_MEMORY_OPERATORS
    virtual BaseItem* CreateItem() { return nullptr; }
    virtual ~ItemFactory() = default;

    const char* GetTypeName() const { return m_pTypeName; }
    uint GetTypeID() const { return m_iTypeID; }

protected:
    ItemFactory(const char* name, uint id) : m_pTypeName(name), m_iTypeID(id) {}

private:
    const char* m_pTypeName;
    uint m_iTypeID;
};

// Creates empty objects of one class under its name and type id.
template <class T> class InstanceFactory : public ItemFactory {
public:
    explicit InstanceFactory(const char* typeName) : ItemFactory(typeName, T::TYPE_ID) {}
    BaseItem* CreateItem() override { return new T(); }
};

// Factories in registration order, with an index sorted by factory address.
// The collection owns none of them.
class QLR_API ClassFactoryCollection {
public:
    QLR_MEMORY_OPERATORS

    void Register(ItemFactory& factory);
    void Unregister(ItemFactory& factory);
    BaseItem* Create(CStr typeName) const;
    BaseItem* Create(uint typeId) const;
    uint GetNumFactories() const { return m_List.Count(); }
    ItemFactory* GetFactory(uint position) const { return m_List[position]; }

private:
    struct IndexEntry {
        ItemFactory* factory = nullptr;
        uint position = 0;
        bool operator<(const IndexEntry& other) const { return factory < other.factory; }
        bool operator==(const IndexEntry& other) const { return factory == other.factory; }
    };

    Set<IndexEntry> m_Index;
    Array<ItemFactory*> m_List;
};

// Part of the interface; nothing in the engine raises it.
class QLR_API ModuleInitFailed {
public:
    explicit ModuleInitFailed(const char* name) : m_pName(name) {}
    const char* GetName() const { return m_pName; }

private:
    const char* m_pName;
};

} // namespace qlr
