// Materials: a named, reference-counted instance of a material class. It
// holds one value record per variable the class declares (a constant, or a
// reference to a script variable that is resolved at draw time), the flag
// word, pass mask, sort fields, surface parameters and deform functions.
// The material system owns the materials by name; a material may have
// clones, variants of it for other creation flags that share its variables.
// After Finalize the slot table, the records and the deform functions lie
// in one block.
#pragma once
#include <atomic>

#include "common/qlr_refcount.h"
#include "common/qlr_strings.h"
#include "common/qlr_variabledef.h"
#include "materials/qlr_materialsource.h"
#include "math/qlr_matrix.h"
#include "math/qlr_vector.h"
#include "resources/qlr_skinmaterial.h"

namespace qlr {

class MaterialClass;
struct MaterialVarDef;
class MaterialSystem;
class MaterialHost;
class Texture;
class Variable;
struct IVariable;

// Bits of the material flag word.
enum : uint {
    MF_CASTSHADOW = 0x1,
    MF_SHADOWRECEIVER = 0x2,
    MF_RENDERVIEWBEFORE = 0x8,
    MF_MIRROR = 0x10,
    MF_NEEDRENDERVIEW = 0x100,
    MF_NEEDGUI = 0x200,
    MF_NEEDENVMAP = 0x400,
    MF_NEEDTMAT = 0x800,
    MF_VERTEXPROCESSING = 0x1000,
    MF_SORTNOTOPAQUE = 0x2000,
    MF_ACCEPTREFLECTION = 0x4000,
    MF_ACCEPTSPECULARS = 0x8000,
    MF_CULLING = 0x10000,
    MF_ZWRITE = 0x20000,
    MF_ZENABLE = 0x40000,
    MF_STATICENVMAP = 0x100000,
    MF_INSTANCED = 0x200000,
    MF_PACKED = 0x40000000,
    MF_TEXTURESREADY = 0x80000000u,
    MF_DEFAULT = MF_CULLING | MF_ZWRITE | MF_ZENABLE,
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

// Keyword flags of a texture variable as the material files give them.
enum : uint {
    TKF_ALPHA = 0x1,
    TKF_CUBE = 0x20,
    TKF_NOMIPMAP = 0x80,
    TKF_CLAMPU = 0x200,
    TKF_CLAMPV = 0x400,
    TKF_CLAMP = 0x600,
    TKF_NOFILTER = 0x800,
    TKF_NORESIZE = 0x1000,
    TKF_RENDERVIEW = 0x100000,
    TKF_RENDERTARGET = 0x200000,
    TKF_NEARESTCUBE = 0x400000,
    TKF_CURRENT = 0x800000,
};

// Texture load flags of a texture record.
enum : uint {
    TLF_CLAMPU = 0x10000,
    TLF_CLAMPV = 0x20000,
    TLF_NOFILTER = 0x40000,
    TLF_SPECIAL = 0x80000,
    TLF_STREAMED = 0x4000000,
};

// One value record: the script reference (null for a constant), then the
// constant of the record's type.
struct MaterialVar {
    const Variable* ref;
};
struct MaterialVarScalar : MaterialVar {
    float value;
};
struct MaterialVarInteger : MaterialVar {
    int value;
};
struct MaterialVarBoolean : MaterialVar {
    uchar value;
};
struct MaterialVarPointer : MaterialVar {
    void* value;
};
struct MaterialVarString : MaterialVar {
    BaseString<CStrTraits> value;
};
struct MaterialVarVector : MaterialVar {
    Vector4 value;
};
struct MaterialVarColor : MaterialVar {
    FColor value;
};
struct MaterialVarMatrix : MaterialVar {
    Matrix44 value;
};
// A texture name (interned, no extension; special names begin with '$')
// and the texture, which holds one reference while the material is loaded.
struct TextureMap {
    const char* name;
    Texture* texture;
};
// The reference selects the frame of an animated texture. One entry is
// held inline; more live in an array.
struct MaterialVarTexture : MaterialVar {
    TextureMap entry;
    TextureMap* entries; // count > 1
    ushort count;
    ushort rate; // frames per second x 100
    uint loadFlags;
    uint usage;

    TextureMap* Entry(uint i) { return count > 1 ? &entries[i] : &entry; }
    const TextureMap* Entry(uint i) const { return count > 1 ? &entries[i] : &entry; }
};

class QLR_API Material : public SkinMaterial {
public:
    QLR_MEMORY_OPERATORS

    // One deform parameter: a script reference or a constant.
    struct FuncParm {
        const Variable* ref;
        float value;
    };
    // One deform function: its type, a reserved word and up to four
    // parameters (null past the function's count). A texture-coordinate
    // modifier whose parameters are all constants keeps its matrix rows,
    // worked out once when the function is made: (a, b, tu, 0) and
    // (c, d, tv, 0) of rows 0 and 1.
    struct CFunc {
        int type;
        uint reserved;
        FuncParm* parms[4];
        bool fixedRows;
        float rows[8];
    };

    Material(MaterialSystem* system, CStr name);
    ~Material() override;
    Material(const Material&) = delete;
    Material& operator=(const Material&) = delete;

    // Resets sort, flags, surface parameters, distance, deform functions
    // and pass mask to the values of a new material.
    void InitDefaults();

    // ---- Clones -------------------------------------------------------------------------
    Material* CreateClone(uint creationFlags);
    void CloneData(Material* dst) const;
    bool IsClone() const { return m_pCloneSource != nullptr; }
    Material* GetCloneSource() const { return m_pCloneSource; }
    Material* GetNextClone() const { return m_pNextClone; }
    Material* GetRoot() { return m_pCloneSource ? m_pCloneSource : this; }
    const Material* GetRoot() const { return m_pCloneSource ? m_pCloneSource : this; }

    // ---- Class and finalisation -------------------------------------------------------
    // Sets the class; false when it refuses the material (the class stays).
    bool SetMaterialClass(MaterialClass* cls);
    // Frees all variables and sets the class with an empty table.
    bool ChangeMaterialClass(MaterialClass* cls);
    // Lets the classes react and packs the records into one block.
    void Finalize();
    // Rebuilds the material (its root) from a source: variables, properties
    // and deform functions; a loaded material stays loaded.
    bool Update(const MaterialSource* source);
    MaterialClass* GetMaterialClass() const { return m_pClass; }
    bool IsRenderable() const { return m_pClass != nullptr; }

    // ---- Fields -----------------------------------------------------------------------
    const char* GetName() const { return m_pName; }
    const char* GetMaterialName() const { return m_pMaterialName; }
    MaterialSystem* GetMaterialSystem() const { return m_pSystem; }
    uint GetFlags() const { return m_iFlags; }
    uint SetFlags(uint mask) { return m_iFlags |= mask; }
    uint ClearFlags(uint mask)
    {
        const uint was = m_iFlags & mask;
        m_iFlags &= ~mask;
        return was;
    }
    bool IsFlagSet(uint mask) const { return (m_iFlags & mask) == mask; }
    bool IsShadowCaster() const { return (m_iFlags & MF_CASTSHADOW) != 0; }
    bool IsShadowReceiver() const { return (m_iFlags & MF_SHADOWRECEIVER) != 0; }
    bool IsMirror() const { return (m_iFlags & MF_MIRROR) != 0; }
    bool NeedsRenderView() const { return (m_iFlags & MF_NEEDRENDERVIEW) != 0; }
    bool NeedsGUI() const { return (m_iFlags & MF_NEEDGUI) != 0; }
    bool NeedsEnvMap() const { return (m_iFlags & MF_NEEDENVMAP) != 0; }
    bool NeedsTMat() const { return (m_iFlags & MF_NEEDTMAT) != 0; }
    bool NeedsVertexProcessing() const { return (m_iFlags & MF_VERTEXPROCESSING) != 0; }
    bool AcceptReflection() const { return (m_iFlags & MF_ACCEPTREFLECTION) != 0; }
    bool AcceptSpeculars() const { return (m_iFlags & MF_ACCEPTSPECULARS) != 0; }
    bool IsCulling() const { return (m_iFlags & MF_CULLING) != 0; }
    bool HasStaticEnvMap() const { return (m_iFlags & MF_STATICENVMAP) != 0; }

    // Bit n enables pass type n (1 depth ... 7 environment).
    bool IsPassEnabled(uint pass) const { return pass < 16 && ((m_iPassMask >> pass) & 1u); }
    bool CheckPassMask(uint mask) const { return (m_iPassMask & mask) != 0; }
    void EnablePass(uint pass) { m_iPassMask = static_cast<ushort>(m_iPassMask | (1u << (pass & 15))); }
    void DisablePass(uint pass) { m_iPassMask = static_cast<ushort>(m_iPassMask & ~(1u << (pass & 15))); }
    ushort GetPassMask() const { return m_iPassMask; }
    void SetPassMask(ushort mask) { m_iPassMask = mask; }

    uint GetSortType() const { return m_iSortType; }
    // Types above 7 have no group: they act as the last one.
    void SetSortType(uint type) { m_iSortType = type > 7 ? 7 : type; }
    int GetSortBias() const { return m_iSortBias; }
    // Clamped to -16..15.
    void SetSortBias(int bias) { m_iSortBias = static_cast<short>(bias < -16 ? -16 : (bias > 15 ? 15 : bias)); }
    uint GetSortID() const { return m_iSortID; }
    void SetSortID(uint id) { m_iSortID = static_cast<ushort>(id); }
    int GetMaxDistance() const { return m_iMaxDistance; }
    void SetMaxDistance(int distance) { m_iMaxDistance = distance; }
    uint GetSurfParms() const { return m_iSurfParms; }
    void SetSurfParms(uint parms) { m_iSurfParms = parms; }
    bool IsSurfParmSet(uint mask) const { return (m_iSurfParms & mask) != 0; }
    uint GetCreationFlags() const { return m_iCreationFlags; }
    bool IsCreationFlagSet(uint mask) const { return (m_iCreationFlags & mask) != 0; }
    uint GetNumDeformFuncs() const { return m_iNumDeforms; }
    // The texture-coordinate matrices of the two coordinate sets, two rows
    // each; false (out untouched) without deform functions.
    bool GetTCMatrix(Vector4* out) const
    {
        if (m_iNumDeforms == 0 || !m_pDeforms)
            return false;
        _GetTCMatrix(out);
        return true;
    }
    const CFunc* GetDeformFunc(uint index) const { return index < m_iNumDeforms ? &m_pDeforms[index] : nullptr; }
    // Bytes of the packed block (0 when not packed).
    uint GetBlockSize() const { return m_iBlockSize; }

    // ---- Variables ----------------------------------------------------------------------
    uint GetNumVariables() const { return m_iNumVariables; }
    // The record of a slot; null for an empty slot or an index past the table.
    MaterialVar* GetVariable(uint index) const { return index < m_iNumVariables ? m_pVariables[index] : nullptr; }
    bool IsVariableSet(uint index) const { return GetVariable(index) != nullptr; }
    bool IsVariableFromScript(uint index) const
    {
        const MaterialVar* v = GetVariable(index);
        return v && v->ref;
    }
    MaterialVarTexture* GetTexture(uint index) const;
    // Whether the class's definition at index has that type.
    bool IsType(uint index, DataVarType type) const;
    // Whether a record lies inside the packed block.
    bool IsInBlock(const void* p) const;

    MaterialVarScalar* SetScalar(uint index, float value);
    MaterialVarInteger* SetInteger(uint index, int value);
    MaterialVarBoolean* SetBoolean(uint index, bool value);
    MaterialVarPointer* SetPointer(uint index, void* value);
    MaterialVarColor* SetColor(uint index, const FColor& value);
    MaterialVarVector* SetVector(uint index, const Vector4& value);
    MaterialVarMatrix* SetMatrix(uint index, const Matrix44& value);
    MaterialVarString* SetString(uint index, CStr value);
    // Binds a slot to a script variable; an empty slot gets a record for
    // float, integer, pointer, vector, colour and boolean types only.
    MaterialVar* SetVariable(uint index, DataVarType type, const Variable* ref);
    // Sets the variable from the class's default text.
    MaterialVar* SetDefaultValue(uint index);
    // Texture names with keyword flags; null when a name is too long.
    MaterialVarTexture* SetTexture(uint index, const char** names, uint count, uint keywordFlags);
    // Takes over the caller's reference to the texture.
    MaterialVarTexture* SetTexture(uint index, Texture* texture);
    void UnsetVariable(uint index);
    void DeleteVariable(uint index) { UnsetVariable(index); }

    // Getters resolve a script reference first; the slot must hold a record
    // (except for the ...Def forms); an empty or missing slot reads 0.
    float GetScalar(uint index) const;
    float GetScalarDef(uint index, float def) const;
    float GetScalarConst(uint index) const;
    int GetInteger(uint index) const;
    int GetIntegerConst(uint index) const;
    bool GetBoolean(uint index) const;
    FColor GetColor(uint index) const;
    FColor GetColorDef(uint index, const FColor& def) const;
    Vector4 GetVector(uint index) const;
    Matrix44 GetMatrix(uint index) const;
    const char* GetString(uint index) const;
    void* GetPointer(uint index) const;
    float _GetScalar(const Variable* ref, float def) const;
    int _GetInteger(const Variable* ref, int def) const;
    FColor _GetColor(const Variable* ref, const FColor& def) const;
    // The resolved script variable, or null for a member reference that
    // does not resolve.
    const IVariable* GetIVariable(const Variable* ref) const;
    // The entry to bind for a texture variable (special names replaced for
    // this draw as the host answers them; without a host an animation shows
    // its first frame and the object's own cube and view are not asked
    // for), or null for an empty slot.
    const TextureMap* GetTextureMap(uint index, const MaterialHost* host, const void* texture) const;

    int CompareVariable(const Material* other, uint index) const;
    void CopyVariables(Material* dst) const;
    void LerpVariables(Material* dst, const Material* other, float t) const;

    // ---- Textures -----------------------------------------------------------------------
    // The first load loads the textures; answers the root's count.
    int Load() override;
    // The last unload releases them; answers the root's count.
    int Unload() override;
    // Shadow caster and receiver, environment map, light and ambient
    // passes, cross-fading class, instance-independent.
    uint GetInstanceFlags() const override;
    int GetLoadCount() const { return GetRoot()->m_iLoadCount.load(); }
    bool IsLoaded() const { return GetLoadCount() != 0; }
    // Once per material-system frame asks the class whether the textures
    // are ready; the answer is kept in bit 31 of every material of the chain.
    bool Touch(float);
    bool TouchTexture(uint index);

    // The shared empty slot table.
    static MaterialVar* m_pEmptyVariables[64];

private:
    friend class MaterialSystem;
    void InternalFinalize();
    void _GetTCMatrix(Vector4* out) const;
    // Fills the function's fixed rows when it is a texture-coordinate
    // modifier of constants.
    static void FixTCRows(CFunc& f);
    void SetFromSource(uint index, const MaterialVarDef& def, const MaterialSource::MatSrcVar& var);
    void SetPropertyFromSource(const MaterialVarDef& property, const MaterialSource::MatSrcVar& var);
    float DeformParm(const FuncParm* parm) const;
    void AllocVariables(uint n);
    // With keepBlock, the table (the packed block) is handed over there
    // with its size instead of freed.
    void FreeVariables(void** keepBlock = nullptr, uint* keepSize = nullptr);
    void FreeRecord(MaterialVar* record, DataVarType type);
    DataVarType SlotType(uint index) const;
    template <class R> R* NewRecord(uint index);
    void ReleaseTextures(MaterialVarTexture* record);
    void LoadTextures();

    MaterialSystem* m_pSystem;
    MaterialClass* m_pClass = nullptr;
    MaterialVar** m_pVariables;
    uint m_iBlockSize = 0;
    ushort m_iNumVariables = 0;
    ushort m_iPassMask = 0xFFFF;
    uint m_iFlags = MF_DEFAULT;
    uint m_iSurfParms = 0;
    std::atomic<int> m_iTouchFrame{-1};
    uint m_iSortType = SORT_OPAQUE;
    short m_iSortBias = 0;
    ushort m_iSortID = 0;
    uint m_iNumDeforms = 0;
    std::atomic<int> m_iLoadCount{0};
    uint m_iCreationFlags = 0;
    const char* m_pName = nullptr;
    const char* m_pMaterialName = nullptr;
    int m_iMaxDistance = 0x7FFFFFFF;
    CFunc* m_pDeforms = nullptr;
    Material* m_pNextClone = nullptr;
    Material* m_pCloneSource = nullptr;
    BaseString<CStrTraits> m_NameCopy; // the name while no string pool exists
};

// The material behind a skin's entry (every SkinMaterial is a Material).
inline Material* AsMaterial(SkinMaterial* material) { return static_cast<Material*>(material); }
inline const Material* AsMaterial(const SkinMaterial* material) { return static_cast<const Material*>(material); }

} // namespace qlr
