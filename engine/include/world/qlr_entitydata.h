// Entity data: an entity file in memory, holding one EntitySource per
// entity in creation order with a name map. Two forms exist: run-time data
// (read-only and compact, over the file text it owns) and editable data
// (sources can be made, renamed and destroyed; the data can be written back
// to a file). The entity-file reader and writer of both forms are
// qlr_entityfile.cpp.
#pragma once
#include "common/qlr_containers.h"
#include "common/qlr_hashmap.h"
#include "common/qlr_memoryallocator.h"
#include "common/qlr_refcount.h"
#include "common/qlr_strings.h"
#include "world/qlr_entityfilefault.h"
#include "world/qlr_entitysource.h"

namespace qlr {

class TiXmlNode;
class TiXmlElement;
class TiXmlAttribute;
class COutputStream;
class EntityManager;

// Decides which entities a read creates.
class QLR_API EntityDataFilter {
public:
    EntityDataFilter() = default;
    EntityDataFilter(const EntityDataFilter&) = default;
    EntityDataFilter& operator=(const EntityDataFilter&) = default;
    virtual ~EntityDataFilter() = default;
    virtual bool Accept(const EntityDef* def) const = 0;
};

class QLR_API EntityData : public RefCountObject {
public:
    QLR_MEMORY_OPERATORS

    EntityData(EntityManager* manager, CStr name);
    ~EntityData() override;
    EntityData(const EntityData&) = delete;
    EntityData& operator=(const EntityData&) = delete;

    // The lookups both forms answer from the sources in creation order and
    // the name map.
    virtual uint GetNumEntities() const { return m_Sources.Count(); }
    virtual EntitySource* FindEntity(CStr name) { return FindByName(name); }
    virtual EntitySource* GetEntity(uint index) { return index < m_Sources.Count() ? m_Sources[index] : nullptr; }
    // The first position at or after start whose source has the definition
    // (or whose class is the text), or NONE.
    virtual uint FindEntityByClass(uint start, const EntityDef* def) const { return FindByClass(start, def, CStr()); }
    virtual uint FindEntityByClass(uint start, CStr className) const { return FindByClass(start, nullptr, className); }
    virtual EntitySource* FindEntityByID(uint id) = 0;
    virtual uint CreateID() { return ++m_iLastID; }
    virtual EntitySource* CreateEntity(const EntityDef* def, CStr name, uint id, const EntitySource* tmpl) = 0;
    virtual bool RenameEntity(EntitySource* source, CStr name) = 0;
    virtual bool DestroyEntity(EntitySource* source) = 0;
    virtual bool CommitEntity(EntitySource*) { return true; }
    virtual void Clear() = 0;
    virtual bool Lock() = 0;
    virtual void Unlock() { --m_iLockCount; }
    virtual bool IsLocked() const { return m_iLockCount != 0; }
    virtual bool Save(CStr path) = 0;
    TiXmlNode* FirstXMLNode(const char* name) const;
    TiXmlNode* AddXMLNode(const TiXmlNode& node);
    TiXmlAttribute* FirstXMLAttribute() const;
    void AddXMLAttribute(const TiXmlAttribute& attribute);

    const EntitySource* FindEntity(CStr name) const { return const_cast<EntityData*>(this)->FindEntity(name); }
    const EntitySource* GetEntity(uint index) const { return const_cast<EntityData*>(this)->GetEntity(index); }
    const EntitySource* FindEntityByID(uint id) const { return const_cast<EntityData*>(this)->FindEntityByID(id); }
    EntityManager* GetEntityManager() const { return m_pManager; }
    CStr GetName() const { return CStr(m_Name.cstr()); }
    // Makes child the last child of parent (leaving its former parent).
    bool AddChild(EntitySource* parent, EntitySource* child);
    bool RemoveChild(EntitySource* parent, EntitySource* child);

    static constexpr uint NONE = 0xFFFFFFFFu;

protected:
    // Shared by both forms: the sources in creation order and the name map.
    uint FindByClass(uint start, const EntityDef* def, CStr className) const;
    EntitySource* FindByName(CStr name) const;
    // Enters the name (when not empty); a taken name is reported and stays
    // with its holder. False when memory refuses the entry.
    bool EnterName(EntitySource* source);
    void LeaveName(EntitySource* source);
    void DeleteSources();
    // Before a source is destroyed: it leaves its parent's chain, and its
    // children become roots (no parent, no siblings), so that no chain
    // names its ID once it is gone.
    void UnlinkFamily(EntitySource* source);

    Array<EntitySource*> m_Sources;
    HashMap<const char*, EntitySource*> m_Names;
    uint m_iLastID = 0;
    int m_iLockCount = 0;

private:
    EntityManager* m_pManager;
    TiXmlElement* m_pElement = nullptr;
    String m_Name;
};

class QLR_API RTEntityData : public EntityData {
public:
    // text: length bytes followed by a NUL, from the memory manager (as the
    // file system's Load with its terminator gives it), owned by the data.
    RTEntityData(EntityManager* manager, CStr name, char* text, uint length);
    ~RTEntityData() override;

    // The fault, when asked for, tells why the read fell short (NONE when
    // the whole text was read; ENDS_EARLY may come with true).
    bool Parse(const EntityDataFilter* filter, EntityFileFault* fault = nullptr);
    bool Parse(char* text, uint length, const EntityDataFilter* filter, EntityFileFault* fault = nullptr);

    EntitySource* FindEntityByID(uint id) override;
    EntitySource* CreateEntity(const EntityDef* def, CStr name, uint id, const EntitySource* tmpl) override;
    bool RenameEntity(EntitySource*, CStr) override { return false; }
    bool DestroyEntity(EntitySource* source) override;
    void Clear() override { DeleteSources(); }
    bool Lock() override;
    bool Save(CStr) override { return false; }

private:
    void ReleaseText();

    char* m_pText = nullptr;
    uint m_iLength = 0;
};

class QLR_API RWEntityData : public EntityData {
public:
    struct SortEntity {
        RWEntitySource* source;
    };

    RWEntityData(EntityManager* manager, CStr name);
    ~RWEntityData() override;

    // Reads a copy of the text; the text stays the caller's. The fault as
    // for the run-time data.
    bool Parse(const char* text, uint length, const EntityDataFilter* filter, EntityFileFault* fault = nullptr);
    void SaveEntity(COutputStream& stream, const RWEntitySource* source, bool inGroup) const;
    // Sorts the array and writes it, runs of like entities as groups.
    void SaveEntityArray(Array<SortEntity>& array, COutputStream& stream) const;
    // The length of the run of like entities that begins at index.
    uint CountEqual(const Array<SortEntity>& array, uint index) const;
    // Writes all entities and the XML trailer to the stream.
    void Write(COutputStream& stream) const;

    EntitySource* FindEntityByID(uint id) override;
    const EntitySource* FindEntityByID(uint id) const { return const_cast<RWEntityData*>(this)->FindEntityByID(id); }
    // Null unless locked, and for a name that an entity file cannot hold
    // (a blank, a control byte or a byte above 0x7F, a brace, "_layer").
    EntitySource* CreateEntity(const EntityDef* def, CStr name, uint id, const EntitySource* tmpl) override;
    bool RenameEntity(EntitySource* source, CStr name) override;
    bool DestroyEntity(EntitySource* source) override;
    void Clear() override;
    bool Lock() override;
    bool Save(CStr path) override;

    // Whether an entity file can hold the name (empty names included).
    static bool IsWritableName(CStr name);

private:
    template <class> friend class EntityFileParser;

    // CreateEntity without the name check, for the reader: whatever it read
    // as a token is written back as one.
    EntitySource* Create(const EntityDef* def, CStr name, uint id, const EntitySource* tmpl);
    bool Alike(const RWEntitySource* a, const RWEntitySource* b) const;

    Array<EntitySource*> m_ByID; // sorted by ascending ID
};

} // namespace qlr
