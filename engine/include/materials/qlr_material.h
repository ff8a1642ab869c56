// Materials: a reference-counted named record that a material class draws.
// The pipeline reads the class, the flag word, the pass mask and the sort
// fields (type, bias, ID); the world loads and unloads it with the objects
// that use it.
#pragma once
#include "common/qlr_refcount.h"
#include "common/qlr_strings.h"

namespace qlr {

class MaterialClass;

// Bits of the material flag word.
enum : uint {
    MF_CASTSHADOW = 0x1,
    MF_SHADOWRECEIVER = 0x2,
    MF_RENDERVIEWBEFORE = 0x8,
    MF_MIRROR = 0x10,
    MF_NEEDRENDERVIEW = 0x100,
    MF_NEEDGUI = 0x200,
    MF_NEEDENVMAP = 0x400,
    MF_CULLING = 0x10000,
    MF_INSTANCED = 0x200000,
    MF_TEXTURESREADY = 0x80000000u,
};

// Sort types (the sort groups of the pipeline).
enum : uint {
    SORT_OPAQUE = 0,
    SORT_MARK = 2,
    SORT_DECAL = 3,
    SORT_TRANSLUCENT = 4,
    SORT_NEAR = 5,
    SORT_OVERLAY = 6,
    SORT_OVERALL = 7,
};

class QLR_API Material : public RefCountObject {
public:
    QLR_MEMORY_OPERATORS
    explicit Material(const char* name = nullptr) : m_Name(name) {}
    ~Material() override;

    virtual void Load() { ++m_iLoadCount; }
    virtual void Unload() { --m_iLoadCount; }
    int GetLoadCount() const { return m_iLoadCount; }
    const char* GetName() const { return m_Name.cstr(); }

    MaterialClass* GetMaterialClass() const { return m_pClass; }
    void SetMaterialClass(MaterialClass* cls) { m_pClass = cls; }
    bool IsRenderable() const { return m_pClass != nullptr; }

    uint GetFlags() const { return m_iFlags; }
    uint SetFlags(uint mask) { return m_iFlags |= mask; }
    uint ClearFlags(uint mask)
    {
        const uint was = m_iFlags & mask;
        m_iFlags &= ~mask;
        return was;
    }
    bool IsFlagSet(uint mask) const { return (m_iFlags & mask) == mask; }
    bool NeedsRenderView() const { return (m_iFlags & MF_NEEDRENDERVIEW) != 0; }
    bool IsShadowCaster() const { return (m_iFlags & MF_CASTSHADOW) != 0; }
    bool IsShadowReceiver() const { return (m_iFlags & MF_SHADOWRECEIVER) != 0; }

    // Bit n enables pass type n (1 depth ... 7 environment).
    bool IsPassEnabled(uint pass) const { return pass < 16 && ((m_iPassMask >> pass) & 1u); }
    void EnablePass(uint pass) { m_iPassMask = static_cast<ushort>(m_iPassMask | (1u << (pass & 15))); }
    void DisablePass(uint pass) { m_iPassMask = static_cast<ushort>(m_iPassMask & ~(1u << (pass & 15))); }
    ushort GetPassMask() const { return m_iPassMask; }

    uint GetSortType() const { return m_iSortType; }
    // Types above 7 have no group: they act as the last one.
    void SetSortType(uint type) { m_iSortType = type > 7 ? 7 : type; }
    int GetSortBias() const { return m_iSortBias; }
    // Clamped to -16..15.
    void SetSortBias(int bias) { m_iSortBias = static_cast<short>(bias < -16 ? -16 : (bias > 15 ? 15 : bias)); }
    uint GetSortID() const { return m_iSortID; }
    void SetSortID(uint id) { m_iSortID = static_cast<ushort>(id); }

    // Marks the material as used this frame.
    void Touch(float) { m_iFlags |= MF_TEXTURESREADY; }

private:
    BaseString<CStrTraits> m_Name;
    int m_iLoadCount = 0;
    MaterialClass* m_pClass = nullptr;
    uint m_iFlags = 0;
    ushort m_iPassMask = 0xFFFE;
    uint m_iSortType = SORT_OPAQUE;
    short m_iSortBias = 0;
    ushort m_iSortID = 0;
};

} // namespace qlr
