// Entity sources: one entity of an entity file, naming its definition and
// giving values to the definition's keys, with parent, sibling and child
// links by ID and an optional template source whose keys stand in for keys
// the source does not set. Two forms exist: run-time sources (read-only and
// compact: names point into the file text, each source's keys sit in one
// block) and editable sources (every key a record that can be set, cleared
// and copied). The entity data that holds them is world/qlr_entitydata.h.
#pragma once
#include "common/qlr_containers.h"
#include "common/qlr_memoryallocator.h"
#include "common/qlr_strings.h"
#include "math/qlr_vector.h"
#include "world/qlr_entitydef.h"

namespace qlr {

class TiXmlNode;
class TiXmlElement;
class TiXmlAttribute;

class QLR_API EntitySource {
public:
    QLR_SMALLBLOCK_OPERATORS

    static constexpr uint NONE = 0xFFFFFFFFu;

    explicit EntitySource(const EntityDef* def) : m_pDef(def) {}
    EntitySource(const EntitySource&) = delete;
    EntitySource& operator=(const EntitySource&) = delete;

    virtual CStr GetName() const = 0;
    virtual void ClearKey(uint position) = 0;
    virtual void ClearKey(CStr name) = 0;
    virtual CStr GetKeyName(uint position) const = 0;
    virtual void SetValue(CStr name, CStr text) = 0;
    virtual CStr GetString(uint position) const = 0;
    virtual CStr GetString(CStr name) const = 0;
    virtual int GetInt(uint position) const = 0;
    virtual int GetInt(CStr name) const = 0;
    virtual float GetFloat(uint position) const = 0;
    virtual float GetFloat(CStr name) const = 0;
    virtual const Vector3& GetVector(uint position) const = 0;
    virtual const Vector3& GetVector(CStr name) const = 0;
    virtual uint GetNumKeys() const = 0;
    virtual VType GetKeyType(uint position) const = 0;
    virtual const EntityDef::Key& GetKeyDef(uint position) const = 0;
    virtual TiXmlNode* FirstXMLNode(const char* name) const = 0;
    virtual TiXmlNode* AddXMLNode(const TiXmlNode& node) = 0;
    virtual TiXmlAttribute* FirstXMLAttribute() const = 0;
    virtual void AddXMLAttribute(const TiXmlAttribute& attribute) = 0;
    virtual uint GetLayerID() const = 0;
    virtual void SetLayerID(uint layer) = 0;
    virtual ~EntitySource() = default;
    virtual void Copy(const EntitySource* other) = 0;
    virtual void ClearKeys() = 0;
    // Position of the first key with that definition key index / name, or
    // NONE.
    virtual uint KeyIndex(uint defKeyIndex) const = 0;
    virtual uint KeyIndex(CStr name) const = 0;

    uint GetID() const { return m_iID; }
    uint GetParentID() const { return m_iParentID; }
    uint GetSiblingID() const { return m_iSiblingID; }
    uint GetChildrenID() const { return m_iChildID; }
    const EntityDef* GetDefinition() const { return m_pDef; }
    const EntitySource* GetTemplate() const { return m_pTemplate; }
    void SetTemplate(const EntitySource* source) { m_pTemplate = source; }
    void* GetUserData() const { return m_pUserData; }
    // Answers the previous user data.
    void* SetUserData(void* data) const
    {
        void* previous = m_pUserData;
        m_pUserData = data;
        return previous;
    }
    CStr GetClass() const { return m_pDef ? m_pDef->GetClass() : CStr(); }

    // Held by the source or, through the template chain, by a template.
    bool IsKeySet(CStr name) const;
    bool IsKeyFromTemplate(CStr name) const;

    // The value when the source holds the key with the wanted type; else,
    // when it does not hold it, the direct template's value of that type;
    // else the default.
    CStr GetStringDef(CStr name, CStr def) const;
    CStr GetStringDef(uint defKeyIndex, CStr def) const;
    int GetIntDef(CStr name, int def) const;
    int GetIntDef(uint defKeyIndex, int def) const;
    float GetFloatDef(CStr name, float def) const;
    float GetFloatDef(uint defKeyIndex, float def) const;
    const Vector3& GetVectorDef(CStr name, const Vector3& def) const;
    const Vector3& GetVectorDef(uint defKeyIndex, const Vector3& def) const;

protected:
    friend class EntityData;
    friend class RTEntityData;
    friend class RWEntityData;
    template <class> friend class EntityFileParser;

    // The source and position that a typed read with a default uses, or
    // null.
    const EntitySource* Locate(uint position, const EntitySource* tmpl, uint tmplPosition, VType type,
                               uint& at) const;

    const EntityDef* m_pDef;
    const EntitySource* m_pTemplate = nullptr;
    mutable void* m_pUserData = nullptr;
    uint m_iID = 0;
    uint m_iParentID = 0;
    uint m_iSiblingID = 0;
    uint m_iChildID = 0;
};

// A read-only source of run-time data: the name points into the file text
// that the data keeps; the keys and their payload sit in one block.
class QLR_API RTEntitySource : public EntitySource {
public:
    struct RTValue {
        uint defKeyIndex;
        const char* text; // may be null
        uint payloadSize; // 12 for a vector key, (length + 4) & ~3 for a string key, else 0
    };

    RTEntitySource(const EntityDef* def, CStr name) : EntitySource(def), m_Name(name.cstr()) {}
    ~RTEntitySource() override { ClearKeys(); }

    // False, with no keys, when memory refuses their block.
    bool SetKeys(uint count, const RTValue* values, uint payloadSize);

    CStr GetName() const override { return CStr(m_Name ? m_Name : ""); }
    void ClearKey(uint) override {}
    void ClearKey(CStr) override {}
    CStr GetKeyName(uint position) const override;
    void SetValue(CStr, CStr) override {}
    CStr GetString(uint position) const override;
    CStr GetString(CStr name) const override;
    int GetInt(uint position) const override;
    int GetInt(CStr name) const override;
    float GetFloat(uint position) const override;
    float GetFloat(CStr name) const override;
    const Vector3& GetVector(uint position) const override;
    const Vector3& GetVector(CStr name) const override;
    uint GetNumKeys() const override { return m_iCount; }
    VType GetKeyType(uint position) const override;
    const EntityDef::Key& GetKeyDef(uint position) const override;
    TiXmlNode* FirstXMLNode(const char*) const override { return nullptr; }
    TiXmlNode* AddXMLNode(const TiXmlNode&) override { return nullptr; }
    TiXmlAttribute* FirstXMLAttribute() const override { return nullptr; }
    void AddXMLAttribute(const TiXmlAttribute&) override {}
    uint GetLayerID() const override { return 0; }
    void SetLayerID(uint) override {}
    void Copy(const EntitySource*) override {}
    void ClearKeys() override;
    uint KeyIndex(uint defKeyIndex) const override;
    uint KeyIndex(CStr name) const override;

private:
    // One key: its definition key index and a value word (the int, the
    // float's bits, or the offset of the vector or text in the payload).
    struct Pair {
        uint defKeyIndex;
        uint value;
    };
    const char* Payload() const { return reinterpret_cast<const char*>(m_pKeys + m_iCount); }

    const char* m_Name;
    uint m_iCount = 0;
    Pair* m_pKeys = nullptr;
};

// An editable source: every key is a record of its own.
class QLR_API RWEntitySource : public EntitySource {
public:
    struct KeyRecord {
        QLR_SMALLBLOCK_OPERATORS
        int defKeyIndex; // -1: a key the definition does not declare
        int i = 0;
        float f = 0.0f;
        Vector3 v{0.0f, 0.0f, 0.0f};
        String s;    // string keys and undeclared keys
        String name; // the name of an undeclared key
    };

    RWEntitySource(const EntityDef* def, CStr name);
    // No definition and an empty name: a search key by ID.
    RWEntitySource() : EntitySource(nullptr) {}
    ~RWEntitySource() override;

    // Clears the keys and sets count (name, text) pairs; names the
    // definition does not declare are skipped. False, with no keys, when
    // memory refuses a key.
    bool SetKeys(uint count, const char* const* pairs);
    const String& GetDString(uint position) const { return m_Keys[position]->s; }
    // The definition key index of the key at position (-1: undeclared).
    int GetKeyDefIndex(uint position) const { return m_Keys[position]->defKeyIndex; }
    void SetName(CStr name) { m_Name = CStr(name.cstr() ? name.cstr() : ""); }
    uint GetOwnLayerID() const { return m_iLayer; }

    CStr GetName() const override { return CStr(m_Name.cstr()); }
    void ClearKey(uint position) override;
    void ClearKey(CStr name) override;
    CStr GetKeyName(uint position) const override;
    void SetValue(CStr name, CStr text) override;
    CStr GetString(uint position) const override;
    CStr GetString(CStr name) const override;
    int GetInt(uint position) const override;
    int GetInt(CStr name) const override;
    float GetFloat(uint position) const override;
    float GetFloat(CStr name) const override;
    const Vector3& GetVector(uint position) const override;
    const Vector3& GetVector(CStr name) const override;
    uint GetNumKeys() const override { return m_Keys.Count(); }
    VType GetKeyType(uint position) const override;
    const EntityDef::Key& GetKeyDef(uint position) const override;
    TiXmlNode* FirstXMLNode(const char* name) const override;
    TiXmlNode* AddXMLNode(const TiXmlNode& node) override;
    TiXmlAttribute* FirstXMLAttribute() const override;
    void AddXMLAttribute(const TiXmlAttribute& attribute) override;
    uint GetLayerID() const override;
    void SetLayerID(uint layer) override { m_iLayer = static_cast<uchar>(layer & 0xFF); }
    void Copy(const EntitySource* other) override;
    void ClearKeys() override;
    uint KeyIndex(uint defKeyIndex) const override;
    uint KeyIndex(CStr name) const override;

private:
    // A record of the definition key's type with the value read from text
    // (the number conversions of the engine string when byString is set,
    // else atol/atof); null when memory is refused.
    KeyRecord* MakeRecord(uint defKeyIndex, const char* text, bool byString) const;

    String m_Name;
    Array<KeyRecord*> m_Keys;
    TiXmlElement* m_pElement = nullptr;
    uchar m_iLayer = 0;
};

// Reads three floats from a text (blanks, tabs or commas between; missing
// components 0).
QLR_API Vector3 VectorFromText(const char* text);

} // namespace qlr
