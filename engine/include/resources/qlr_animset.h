// The resource-side records of animation sets and lip-sync definitions: an
// animation set's definition (its named defs, attributes and actions), the
// reference from a set to one animation, the animation set resource with its
// per-def animation lists, and the lip-sync definition resource. The files
// they come from are read by the model subsystem, which fills them.
#pragma once
#include <cstring>

#include "common/qlr_containers.h"
#include "common/qlr_memoryallocator.h"
#include "common/qlr_refcount.h"
#include "resources/qlr_vobjectresource.h"

namespace qlr {

// What the model subsystem keeps of one animation's hooks and attribute
// values; opaque here.
struct AnimInfo {
    uint hooks = 0;
    uint attributes = 0;
};

// One animation of a set: its info, two values of the set's loader and a
// counted pointer to the animation.
class QLR_API AnimRef : public AnimInfo {
public:
    QLR_SMALLBLOCK_OPERATORS
    AnimRef() = default;
    explicit AnimRef(VObjectResource* animation); // takes one more reference
    AnimRef(const AnimRef& other);
    AnimRef& operator=(const AnimRef& other);
    ~AnimRef();

    VObjectResource* GetAnimation() const { return m_pAnimation; }
    const char* GetAnimationName() const { return ""; }

    uint m_iValue1 = 0;
    uint m_iValue2 = 0;

private:
    VObjectResource* m_pAnimation = nullptr;
};

// The definition of a kind of animation set, shared by the sets of that kind.
class QLR_API AnimsetDef : public RefCountObject {
public:
    struct Def {
        using QlrRelocatable = void;
        const char* name;
        bool operator<(const Def& o) const { return std::strcmp(name, o.name) < 0; }
        bool operator==(const Def& o) const { return std::strcmp(name, o.name) == 0; }
    };
    struct AnimAttr {
        const char* name;
        uint value;
        bool operator<(const AnimAttr& o) const { return std::strcmp(name, o.name) < 0; }
        bool operator==(const AnimAttr& o) const { return std::strcmp(name, o.name) == 0; }
    };
    struct AnimAction {
        uint values[3];
        bool operator<(const AnimAction& o) const { return std::memcmp(values, o.values, sizeof(values)) < 0; }
        bool operator==(const AnimAction& o) const { return std::memcmp(values, o.values, sizeof(values)) == 0; }
    };

    const char* GetName() const { return m_pName; }
    void SetName(const char* name) { m_pName = name; }
    Set<Def>& GetDefs() { return m_Defs; }
    // The def's index, or -1.
    int GetIndex(const char* name) const;
    int GetAttributeIndex(const char* name) const;
    const AnimAttr* GetAttribute(const char* name) const;
    const char* GetAttributeName(uint index) const;
    Set<AnimAttr>& GetAttributes() { return m_Attributes; }
    Set<AnimAction>& GetActions() { return m_Actions; }
    const AnimAction* GetAction(uint index) const;

private:
    const char* m_pName = nullptr;
    Set<Def> m_Defs;
    Set<AnimAttr> m_Attributes;
    Set<AnimAction> m_Actions;
};

// An animation set: for each def of its definition, the list of its
// animations for that def.
class QLR_API Animset : public VObjectResource {
    QLR_TYPE_INFO(Animset, VObjectResource, TYPEID_ANIMSET)
public:
    // The animations of one def. Copies of a set share the entries.
    struct AnimList {
        AnimRef* anims = nullptr;
        uint capacity = 0;
        uint count = 0;
    };

    Animset() = default;
    // Copies the lists entry by entry, shares the parent and the definition.
    Animset(const Animset& other);
    Animset& operator=(const Animset& other);
    ~Animset() override;

    AnimsetDef* GetAnimsetDef() const { return m_pDef; }
    // Takes a reference to the definition (releasing the previous one) and
    // gives the set one empty list for each of its defs.
    bool SetAnimsetDef(AnimsetDef* def);
    Animset* GetParent() const { return m_pParent; }
    void SetParent(Animset* parent) { m_pParent = parent; }
    uint GetNumLists() const { return m_iNumLists; }
    AnimList* GetList(uint def) const { return def < m_iNumLists ? &m_pLists[def] : nullptr; }

    // The file format is the model subsystem's: until it reads the file
    // here, a set loads without contents.
    bool Load(CInputStream* stream) override;
    LoadResource* CreateResourceLoader() override;
    void Unload() override;
    uint GetSize() override;

    // Exchanges lists, parent and definition with another set.
    void SwapContents(Animset& other);

private:
    bool CopyLists(const Animset& other);

    AnimList* m_pLists = nullptr;
    uint m_iNumLists = 0;
    Animset* m_pParent = nullptr; // not counted
    AnimsetDef* m_pDef = nullptr; // counted
};

// One channel of a lip-sync definition; the model subsystem derives its
// channel kinds from it. Copies of a definition share their channels.
class QLR_API LipsyncChannel : public RefCountObject {
public:
    LipsyncChannel() = default;
};

// A lip-sync definition: its channels, a record the loader fills and the
// time length.
class QLR_API LipsyncDef : public VObjectResource {
public:
    QLR_SMALLBLOCK_OPERATORS
    static constexpr uint TYPE_ID = TYPEID_LIPSYNCDEF;
    bool HasType(uint id) const override { return id == TYPE_ID || VObjectResource::HasType(id); }
    uint GetTypeID() const override { return TYPE_ID; }
    const char* GetTypeName() const override { return "LipsyncDef"; }
    static LipsyncDef* Cast(BaseItem* item) { return static_cast<LipsyncDef*>(item); }
    static LipsyncDef* SafeCast(BaseItem* item)
    {
        return item && item->HasType(TYPE_ID) ? static_cast<LipsyncDef*>(item) : nullptr;
    }

    // Copied whole with the definition; its layout is the loader's.
    struct Record {
        uint values[4] = {};
    };

    LipsyncDef() = default;
    LipsyncDef(const LipsyncDef& other);
    LipsyncDef& operator=(const LipsyncDef& other);
    ~LipsyncDef() override;

    uint GetNumChannels() const { return m_iNumChannels; }
    LipsyncChannel* GetChannel(uint index) const { return index < m_iNumChannels ? m_pChannels[index] : nullptr; }
    // Takes over the caller's reference.
    bool AddChannel(LipsyncChannel* channel);
    Record& GetRecord() { return m_Record; }
    uint GetTimeLength() const { return m_iTimeLength; }
    void SetTimeLength(uint length) { m_iTimeLength = length; }

    // The file format is the model subsystem's: until it reads the file
    // here, a definition loads without contents.
    bool Load(CInputStream* stream) override;
    LoadResource* CreateResourceLoader() override;
    void Unload() override;
    uint GetSize() override;

    // Exchanges channels, record and time length with another definition.
    void SwapContents(LipsyncDef& other);

private:
    bool CopyChannels(const LipsyncDef& other);

    LipsyncChannel** m_pChannels = nullptr; // counted
    uint m_iNumChannels = 0;
    Record m_Record;
    uint m_iTimeLength = 0;
};

} // namespace qlr
