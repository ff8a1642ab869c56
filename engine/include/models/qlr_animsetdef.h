// The definition of a family of animation sets: its anim-IDs (the slots every
// set of the kind offers), the typed attributes an animation may carry and
// the actions a hook may trigger, each kept sorted by name (byte-wise, case
// sensitive) so that an entry's index is its position.
#pragma once
#include "common/qlr_containers.h"
#include "common/qlr_refcount.h"
#include "common/qlr_strings.h"
#include "files/qlr_xmlelementtable.h"
#include "models/qlr_animhooks.h"

namespace qlr {

class TiXmlNode;

// Attribute and hook parameter type codes.
enum AnimAttrType : uint { ANIMATTR_NONE = 0, ANIMATTR_BOOL, ANIMATTR_INT, ANIMATTR_FLOAT, ANIMATTR_VECTOR, ANIMATTR_STRING };

// The code of a type text ("bool", "int", "float", "vector", "string"),
// compared exactly; 0 for null or any other text.
QLR_API uint AnimAttrTypeOf(const char* text);

struct AnimAttr {
    const char* name = nullptr; // interned
    uint type = 0;
    bool operator<(const AnimAttr& o) const { return CompareNullFirst(name, o.name) < 0; }
    bool operator==(const AnimAttr& o) const { return CompareNullFirst(name, o.name) == 0; }
};

struct AnimAction {
    const char* name = nullptr;    // interned
    const char* handler = nullptr; // interned, or null
    uint paramType = 0;
    bool operator<(const AnimAction& o) const { return CompareNullFirst(name, o.name) < 0; }
    bool operator==(const AnimAction& o) const { return CompareNullFirst(name, o.name) == 0; }
};

class QLR_API AnimsetDef : public RefCountObject {
public:
    struct Def {
        const char* id = nullptr;    // interned, never empty
        const char* value = nullptr; // interned text of the element, or null
        bool operator<(const Def& o) const { return CompareNullFirst(id, o.id) < 0; }
        bool operator==(const Def& o) const { return CompareNullFirst(id, o.id) == 0; }
    };

    // "anm" elements read from one "setdef" at most.
    static constexpr uint MAX_ANIM_IDS = 256;

    AnimsetDef() = default;
    // With a parent, starts from copies of its actions, attributes and
    // anim-IDs; keeps no link to it.
    AnimsetDef(CStr name, const AnimsetDef* parent);
    AnimsetDef(const AnimsetDef& other);
    AnimsetDef& operator=(const AnimsetDef& other);
    ~AnimsetDef() override = default;

    // Adds what one "setdef" element declares; true when it had an "anm"
    // with an id.
    bool Load(const TiXmlNode* setdef);
    // The same from the "setdef" element of an element table.
    bool Load(const XmlElementTable::Element* setdef);

    CStr GetName() const { return CStr(m_pName); }
    const Set<Def>& GetDefs() const { return m_Defs; }
    uint GetIndex(CStr id) const;
    const Set<AnimAttr>& GetAttributes() const { return m_Attributes; }
    uint GetAttributeIndex(CStr name) const;
    const AnimAttr* GetAttribute(CStr name) const;
    const char* GetAttributeName(uint index) const { return m_Attributes[index].name; }
    const Set<AnimAction>& GetActions() const { return m_Actions; }
    const AnimAction& GetAction(uint index) const { return m_Actions[index]; }
    uint GetActionIndex(CStr name) const;

private:
    friend class AnimInfo;
    friend class Animset;
    // Fills the hook for action number `action`. With resolve, the handler
    // chain resolves its parameter at once (creating script constants, so
    // only on the main thread); without, the hook keeps its texts until
    // AnimInfo::ResolveAnimHooks.
    bool SetupAnimHook(AnimHook& hook, float frame, uint action, CStr param, bool resolve = true) const;
    // Load over either kind of element.
    template <class Node> bool LoadFrom(const Node* setdef);

    const char* m_pName = nullptr;
    Set<Def> m_Defs;
    Set<AnimAttr> m_Attributes;
    Set<AnimAction> m_Actions;
};

} // namespace qlr
