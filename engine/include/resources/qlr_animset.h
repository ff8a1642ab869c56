// The resource-side records of animation sets: an animation set's definition
// (its named defs, attributes and actions), the reference from a set to one
// animation, and the counted link from a set to its definition. The files
// they come from are read by the model subsystem, which fills them.
#pragma once
#include <cstring>

#include "common/qlr_containers.h"
#include "common/qlr_memoryallocator.h"
#include "common/qlr_refcount.h"

namespace qlr {

class VObjectResource;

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

} // namespace qlr
