// Material classes: the shader families materials are drawn with. A class
// declares the variables its materials carry (MaterialVarDef), keeps a
// name-to-index map of them and knows the object it is drawing, so that a
// material variable bound to a member of a script instance resolves to that
// object's value. The pipeline drives a class through its per-pass
// protocol for every entry of a set: OnSet once for a run of entries,
// SetModel per object, BeginPass per material set-up, RenderPass per mesh,
// or BeginInstanced and RenderInstances for a batch of objects sharing one
// mesh, then OnUnset. The base also sets the sampler address and filter
// modes of a material's texture variables.
#pragma once
#include "common/qlr_containers.h"
#include "common/qlr_hashmap.h"
#include "common/qlr_memoryallocator.h"
#include "common/qlr_strings.h"
#include "common/qlr_variabledef.h"
#include "qlr_api.h"

namespace qlr {

class Instance;
struct IVariable;
class Material;
class MaterialSystem;
class ModelContext;
class Pipeline;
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

// What the materials need of the objects being drawn and of the pipeline,
// which live in the world above this layer; the world installs these.
// Every entry may be null (the answer is then "none").
struct MaterialDrawHooks {
    // The script instance whose members material variables may be bound to.
    Instance* (*contextInstance)(const ModelContext* context) = nullptr;
    // The world time (seconds) of the pipeline's world.
    double (*worldTime)(const Pipeline* pipeline) = nullptr;
    // The environment cube of the object (null when it has none or its
    // index is past the pipeline's cubes).
    Texture* (*environmentCube)(const Pipeline* pipeline, const ModelContext* context) = nullptr;
    // The render-target texture of the drawn object, or null.
    Texture* (*objectRenderTarget)(const ModelContext* context) = nullptr;
    // The render target of the world camera the drawn object names, or null.
    Texture* (*cameraRenderTarget)(const Pipeline* pipeline, const ModelContext* context) = nullptr;
};
QLR_API void SetMaterialDrawHooks(const MaterialDrawHooks& hooks);
QLR_API const MaterialDrawHooks& GetMaterialDrawHooks();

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

    virtual void OnSet(Pipeline*, PassType) {}
    virtual void OnUnset(Pipeline*, PassType) {}
    // Sets what depends on the material alone; answers 1 when the material
    // is set up for drawing in the pass, 0 when it draws nothing there (the
    // pipeline does not read the answer).
    virtual uint BeginPass(Pipeline*, PassType, Material*, void*) { return 0; }
    virtual void SetModel(Pipeline*, PassType, ModelContext* object) { m_pContext = object; }
    virtual void RenderPass(Pipeline*, PassType, Material*, IMesh*, void*) {}
    virtual void BeginInstanced(Pipeline*, PassType, ModelContext*, Material*, IMesh*, void*) {}
    virtual void RenderInstances(Pipeline*, PassType, IMesh*, ModelContext**, uint) {}
    virtual bool IsCompatible(uint) const { return false; }
    virtual bool IsCompatible(const MaterialDescription&) { return false; }
    virtual bool CanCrossfade() { return false; }
    virtual uint GetMaxInstances() { return 1; }
    virtual void BeginFrame() { m_pContext = nullptr; }
    virtual void EndFrame() { m_pContext = nullptr; }
    virtual void GetTilesCount(const Material*, uint& x, uint& y)
    {
        x = 0;
        y = 0;
    }
    virtual Texture* GetDiffuseTexture(const Material*) { return nullptr; }

    // Appends a copy (texts interned) and answers its index.
    uint AddVarDef(const MaterialVarDef& def);
    // The index of the definition of that name (exact), or 0xFFFFFFFF.
    uint GetVariableIndex(CStr name) const;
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

    // Applies the address mode of the material's texture variable `index`.
    static void SetAddressMode(uint sampler, const Material* material, uint index);
    // Applies the filter word of the usage's filter slot.
    static void SetFilterMode(uint sampler, uint usage);
    // The same with the slot of the record's usage (slot 0 for an empty
    // slot or a "nofilter" texture).
    static void SetFilterMode(uint sampler, const Material* material, uint index);

    MaterialSystem* GetMaterialSystem() const { return m_pSystem; }
    ModelContext* GetContext() const { return m_pContext; }

    // The renderer's address-state ids: wrap, clamp U, clamp V, clamp both.
    static uint m_AddressStates[4];
    // The filter slot of each texture usage.
    static const uint m_TextureUsage2Filter[9];

protected:
    MaterialSystem* m_pSystem;
    ModelContext* m_pContext = nullptr;
    Array<MaterialVarDef> m_VarDefs;
    HashMap<CStr, uint> m_VarMap;
};

} // namespace qlr
