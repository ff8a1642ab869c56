// Entity definitions: for each class that entity files may use, the keys
// those files may set (with types, defaults and editor hints), the methods
// an entity's own game scripts may implement, the definition it extends and
// a priority the entity-file writer sorts by. The entity manager loads them
// from "scripts/entities.xml" and owns them.
#pragma once
#include "common/qlr_containers.h"
#include "common/qlr_hashmap.h"
#include "common/qlr_memoryallocator.h"
#include "common/qlr_strings.h"
#include "script/qlr_scriptvariable.h"

namespace qlr {

class TiXmlElement;

class QLR_API EntityDef {
public:
    QLR_SMALLBLOCK_OPERATORS

    static constexpr uint NONE = 0xFFFFFFFFu;

    struct Key {
        const char* name = nullptr;
        const char* defaultValue = nullptr;
        VType type = VT_VOID; // VT_INT, VT_FLOAT, VT_VECTOR or VT_STRING
        const char* gui = nullptr; // "script" marks a key holding script code
        const char* params = nullptr;
        TiXmlElement* element = nullptr;
    };
    struct MethodDef {
        const char* name = nullptr;
        const char* params = nullptr;
        uint reserved = 0;
        TiXmlElement* element = nullptr;
    };

    // The class text is interned; no keys, no methods, priority 0.
    EntityDef(CStr cls, const EntityDef* parent, bool superDef);
    EntityDef(const EntityDef&) = default;
    EntityDef& operator=(const EntityDef&) = default;

    // Interns the texts and appends the key; a name already present keeps
    // its first index in the key map.
    uint AddKey(const Key& key);
    uint AddMethod(const MethodDef& method);
    // Room for n more keys.
    void ReserveKeys(uint n)
    {
        if (m_Keys.Count() + n > m_Keys.Capacity())
            m_Keys.SetCapacity(m_Keys.Count() + n);
    }

    // The index of the first key of that name, or NONE.
    uint GetKeyIndex(CStr name) const;
    uint KeyIndex(CStr name) const { return GetKeyIndex(name); }

    CStr GetClass() const { return CStr(m_Class); }
    uint GetNumKeys() const { return m_Keys.Count(); }
    VType GetKeyType(uint index) const { return m_Keys[index].type; }
    CStr GetKeyName(uint index) const { return CStr(m_Keys[index].name); }
    const Key& GetKey(uint index) const { return m_Keys[index]; }
    Key& GetKey(uint index) { return m_Keys[index]; }
    uint GetNumMethodDefs() const { return m_Methods.Count(); }
    const MethodDef& GetMethodDef(uint index) const { return m_Methods[index]; }
    TiXmlElement* GetElement() const { return m_pElement; }
    void SetElement(TiXmlElement* element) { m_pElement = element; }
    const EntityDef* GetParent() const { return m_pParent; }
    bool IsSuperDef() const { return m_bSuperDef; }
    int GetPriority() const { return m_iPriority; }
    void SetPriority(int priority) { m_iPriority = priority; }
    void* GetUserData() const { return m_pUserData; }
    void SetUserData(void* data) const { m_pUserData = data; }

    // Whether this definition or one of its ancestors has the class (or is
    // the definition).
    bool IsInheritedFrom(const char* cls) const;
    bool IsInheritedFrom(const EntityDef* def) const;

    // The text interned in the global string pool (kept as given while no
    // pool exists); null stays null.
    static const char* Intern(const char* text);

private:
    mutable void* m_pUserData = nullptr;
    int m_iPriority = 0;
    TiXmlElement* m_pElement = nullptr;
    const char* m_Class;
    Array<Key> m_Keys;
    HashMap<const char*, uint> m_KeyMap;
    Array<MethodDef> m_Methods;
    const EntityDef* m_pParent;
    bool m_bSuperDef;
};

} // namespace qlr
