// Material classes: the shader families materials are drawn with. A class
// declares the variables its materials carry (MaterialVarDef), keeps a
// name-to-index map of them and knows the object it is drawing, so that a
// material variable bound to a member of a script instance resolves to that
// object's value. The pipeline drives a class through its per-pass
// protocol for every entry of a set: OnSet once for a run of entries,
// SetModel per object, BeginPass per material set-up, RenderPass per mesh,
// or BeginInstanced and RenderInstances for a batch of objects sharing one
// mesh, then OnUnset; it hands itself to every call as the host the class
// asks about the drawn objects, the view and its world (MaterialHost). The
// base also sets the sampler address and filter modes of a material's
// texture variables.
#pragma once
#include <cstdint>
#include <initializer_list>
#include "common/qlr_containers.h"
#include "common/qlr_hashmap.h"
#include "common/qlr_memoryallocator.h"
#include "common/qlr_strings.h"
#include "common/qlr_variabledef.h"
#include "materials/qlr_drawnobject.h"
#include "materials/qlr_materialhost.h"
#include "qlr_api.h"
#include "render/qlr_materialtextures.h"

namespace qlr {

struct IVariable;
class Material;
class MaterialSystem;
class Texture;
class TiXmlElement;
class IndexBuffer;
class Variable;
class VertexBuffer;

// Pass types handed to every material-class operation.
enum PassType : uint {
    PASS_DEPTH = 1,
    PASS_SHADOW = 2,
    PASS_SHADOWOMNI = 3,
    PASS_AMBIENT = 4,
    PASS_AMBIENTDEPTH = 5,
    PASS_DIFFUSESPECULAR = 6,
    PASS_ENVIRONMENT = 7,
};

// The shared drawing record a material draws a mesh from.
struct IMesh {
    ushort primitiveType;
    ushort vertexStride;
    IndexBuffer* indexBuffer;
    VertexBuffer* vertexBuffer;
    uint instanceStreamOffset;
    uint streamOffset;
    int baseVertex;
    int startIndex;
    int vertexCount;
    int primitiveCount;
    ushort firstMatrix;
    uchar matrixCount;
    uchar weightsPerVertex;
};

// A variable a material class declares: the property definition, then the
// texture usage (texture variables) and the texture parameter handed to
// the resource manager (0x7FFFFFFF: the texture is not streamed).
struct QLR_API MaterialVarDef : public BaseVariableDef {
    static constexpr int NOT_STREAMED = 0x7FFFFFFF;

    MaterialVarDef() = default;
    MaterialVarDef(DataVarType type, const char* name, const char* defaultValue, const char* editor,
                   const char* editorParams, const char* label, const ParmEnum* const* enums = nullptr,
                   uint usage = 0, int textureParam = 0)
        : BaseVariableDef(type, name, defaultValue, editor, editorParams, label, enums), m_iUsage(usage),
          m_iTextureParam(textureParam)
    {
    }

    uint m_iUsage = 0;
    int m_iTextureParam = 0;
};

// What the material system asks a class for when it looks for a class for
// a material variant: a class name (null in the system's own requests) and
// the creation flags of the variant.
struct MaterialDescription {
    const char* className = nullptr;
    uint creationFlags = 0;
};

// The named-value lists material variables share. Each is built once, the
// first time a class asks for it, and is null-terminated.
struct QLR_API MaterialEnums {
    // "$renderview", "$rendertarget" (diffuse maps).
    static const ParmEnum* const* RenderTextures();
    // "$nearestcube", "$current" (environment maps).
    static const ParmEnum* const* EnvironmentSources();
    // "colormodulate", "additive_alphamodulate", "alphablend", "additive",
    // "replace_alphamodulate": packed blend words, colour and alpha alike.
    static const ParmEnum* const* BlendModes();
    // "$nmapalpha" = 1.0: specular from the normal map's alpha.
    static const ParmEnum* const* SpecularFromAlpha();
    // "$nmapalpha" = -1.0: reflection from the normal map's alpha.
    static const ParmEnum* const* ReflectionFromAlpha();

    // The blend words of the list, by name.
    static uint ColorModulate();
    static uint AdditiveAlphaModulate();
    static uint AlphaBlend();
    static uint Additive();
    static uint ReplaceAlphaModulate();
};

class QLR_API MaterialClass {
public:
    QLR_MEMORY_OPERATORS
    explicit MaterialClass(MaterialSystem* system);
    MaterialClass(const MaterialClass& other);
    MaterialClass& operator=(const MaterialClass& other);
    virtual ~MaterialClass() = default;

    virtual const char* GetName() const = 0;
    // Abstract classes draw nothing; their materials keep sort ID 0.
    virtual bool IsAbstract() const { return false; }
    virtual bool HasType(CStr) const { return false; }
    // The creation flags as unsigned numbers: -1, 0 or 1.
    virtual int CompareMaterials(const Material* a, const Material* b) const;
    // 0 accepts the class; anything else refuses it.
    virtual int OnInit(TiXmlElement*) { return 0; }
    virtual void OnReloadShaders() {}
    // All textures of the material's texture variables ready (true when it
    // has none).
    virtual bool TouchTextures(Material* material);
    virtual bool OnChangeSettings(TiXmlElement*) { return true; }
    // False refuses the material.
    virtual bool OnMaterialSet(Material*) { return true; }
    virtual void OnMaterialDelete(Material*) {}
    virtual void OnMaterialLoaded(Material*) {}
    virtual void BeforeMaterialUnload(Material*) {}
    virtual void OnMaterialFinalize(Material*) {}

    virtual void OnSet(const MaterialHost*, PassType) {}
    virtual void OnUnset(const MaterialHost*, PassType) {}
    // Sets what depends on the material alone; answers 1 when the material
    // is set up for drawing in the pass, 0 when it draws nothing there (the
    // pipeline does not read the answer).
    virtual uint BeginPass(const MaterialHost*, PassType, Material*, void*) { return 0; }
    virtual void SetModel(const MaterialHost* host, PassType, DrawnObject* object)
    {
        m_pHost = host;
        m_pContext = object;
    }
    virtual void RenderPass(const MaterialHost*, PassType, Material*, IMesh*, void*) {}
    virtual void BeginInstanced(const MaterialHost*, PassType, DrawnObject*, Material*, IMesh*, void*) {}
    virtual void RenderInstances(const MaterialHost*, PassType, IMesh*, DrawnObject**, uint) {}
    virtual bool IsCompatible(uint) const { return false; }
    virtual bool IsCompatible(const MaterialDescription&) { return false; }
    virtual bool CanCrossfade() { return false; }
    virtual uint GetMaxInstances() { return 1; }
    virtual void BeginFrame() { ForgetContext(); }
    virtual void EndFrame() { ForgetContext(); }
    virtual void GetTilesCount(const Material*, uint& x, uint& y)
    {
        x = 0;
        y = 0;
    }
    virtual Texture* GetDiffuseTexture(const Material*) { return nullptr; }

    // Appends a copy (texts interned) and answers its index; 0xFFFFFFFF,
    // the class then incomplete, when memory refuses the entry.
    uint AddVarDef(const MaterialVarDef& def);
    // False once memory refused a variable: the material system takes no
    // such class.
    bool IsComplete() const { return m_bComplete; }
    // The "zenable" and "zwrite" switches of the classes that offer them,
    // both on by default; answer the index.
    uint AddZEnableVar();
    uint AddZWriteVar();
    // The index of the definition of that name (exact), or 0xFFFFFFFF.
    uint GetVariableIndex(CStr name) const;
    // The same for a pooled name that the caller expects at hint (the
    // position of the definition it was made from): answered without a
    // lookup when the definition there has that name, which then no other
    // definition of this class shares.
    uint GetVariableIndex(CStr name, uint hint) const
    {
        const char* text = name.cstr();
        if (hint < m_VarDefs.Count() && !m_bSharedNames && text && text[0] && m_VarDefs[hint].m_Name == text)
            return hint;
        if (!text || !text[0] || !MayDeclare(text))
            return 0xFFFFFFFFu;
        return GetVariableIndex(name);
    }
    uint GetNumVariables() const { return m_VarDefs.Count(); }
    const MaterialVarDef* GetVariableDef(uint index) const
    {
        return index < m_VarDefs.Count() ? &m_VarDefs[index] : nullptr;
    }
    const MaterialVarDef* GetVariableDef(CStr name) const { return GetVariableDef(GetVariableIndex(name)); }
    DataVarType GetVariableType(uint index) const
    {
        return index < m_VarDefs.Count() ? m_VarDefs[index].Type() : DVT_UNKNOWN;
    }

    // The value cell of a script reference for the current draw: a global
    // itself, a member in the drawn object's instance, else a shared
    // fallback by the reference's kind.
    const IVariable* GetVariable(const Variable* v) const;
    // The member a script reference names in the drawn object's instance
    // (as the host answers it), or null.
    const IVariable* GetContextMember(const Variable* v) const;

    // Whether type names the class called name or a class it derives from
    // (exact, case-sensitive), by the engine's table of material class
    // bases; false without a type. Each class's HasType asks it with its
    // own name.
    static bool IsTypeOf(CStr type, const char* name);

    // Applies the address mode of the material's texture variable `index`.
    static void SetAddressMode(uint sampler, const Material* material, uint index);
    // Applies the filter word of the usage's filter slot.
    static void SetFilterMode(uint sampler, uint usage);
    // The same with the slot of the record's usage (slot 0 for an empty
    // slot or a "nofilter" texture).
    static void SetFilterMode(uint sampler, const Material* material, uint index);

    MaterialSystem* GetMaterialSystem() const { return m_pSystem; }
    DrawnObject* GetContext() const { return m_pContext; }
    // The host that handed over the current context.
    const MaterialHost* GetHost() const { return m_pHost; }

    // The renderer's address-state ids: wrap, clamp U, clamp V, clamp both.
    static uint m_AddressStates[4];
    // The filter slot of each texture usage.
    static const uint m_TextureUsage2Filter[NUM_TEXUSAGES];

protected:
    // The first non-zero Material::CompareVariable of the two materials over
    // the variables in that order, else 0: the sort keys of a class's
    // CompareMaterials.
    static int CompareVariables(const Material* a, const Material* b, std::initializer_list<uint> order);

    void ForgetContext()
    {
        m_pHost = nullptr;
        m_pContext = nullptr;
    }

    MaterialSystem* m_pSystem;
    const MaterialHost* m_pHost = nullptr;
    DrawnObject* m_pContext = nullptr;
    Array<MaterialVarDef> m_VarDefs;
    HashMap<CStr, uint> m_VarMap;
    // The same indices by the address of the pooled name text (a
    // definition's name lives in the string pool, as does every material
    // source variable's): a lookup by a pooled name needs no hash of its
    // text. Only names the text map took fresh are entered, so an answer
    // here is always the text map's; a miss asks the text map.
    HashMap<std::uintptr_t, uint> m_VarByPooledName;
    bool m_bComplete = true;
    bool m_bSharedNames = false; // two definitions have one name
    // One bit for each pair of first two characters among the mapped
    // names: a name whose bit is clear is declared by no definition, which
    // answers a name the class does not declare (the material properties
    // that material files set beside the class's variables) without
    // hashing it.
    uint64_t m_NamePairs[4] = {};

private:
    static uint NamePairBit(const char* name)
    {
        return (static_cast<unsigned char>(name[0]) * 31u + static_cast<unsigned char>(name[1])) & 255u;
    }
    bool MayDeclare(const char* name) const
    {
        const uint bit = NamePairBit(name);
        return (m_NamePairs[bit >> 6] >> (bit & 63)) & 1u;
    }
};

// Replaces the float and colour values of the material's own (not
// script-bound) variables that are no finite numbers: a NaN by the
// declared default, an infinity by the end of the declared range on its
// side (the default without a range). Answers whether anything changed.
QLR_API bool ClampNonFiniteValues(const MaterialClass* cls, Material* material);
// The one level-4 line of a finalisation that had to clamp values of the
// material (non-finite ones, or ranges that give non-finite constants).
QLR_API void LogClampedMaterial(const Material* material);

} // namespace qlr
