// Stand-in of the material system until the materials subsystem exists: the
// module with its simple accessors (creation flag, culling inversion, the
// per-frame hook, its static table, materials and material classes), the
// orderings of its render-target and float keys with their predicates, the
// initialisers of the elements of its fixed arrays and the routine that
// frees its block when construction fails. The materials subsystem takes
// these pieces over.
#pragma once
#include "common/qlr_containers.h"
#include "core/qlr_module.h"
#include "math/qlr_matrix.h"

namespace qlr {

class PixelShader;
class Renderer;
class VertexShader;

// The key of a render target in the material system's render-target cache:
// the first seven words are the first seven arguments of the renderer's
// render-target creation, the eighth the cache slot (0 to 63) holding it.
struct RenderTargetKey {
    uint width;
    uint height;
    int colorFormat;
    int depthFormat;
    int multisample;
    uint param1;
    uint param2;
    uint slot;
};

// A key of floats: a leading word outside the ordering, an unsigned value
// and four floats.
struct FloatKey {
    uint lead;
    uint value;
    float f[4];
};

// Orderings: -1 when x orders before y, +1 after, 0 equal. Words are
// compared in order as unsigned or signed (formats and multisampling are
// signed), the first difference deciding.
QLR_API int CompareRenderTargetKey(const RenderTargetKey* x, const RenderTargetKey* y);
// The same over the seven description words (the slot left out).
QLR_API int CompareRenderTargetDesc(const RenderTargetKey* x, const RenderTargetKey* y);
QLR_API bool RenderTargetKeyGreater(const RenderTargetKey* x, const RenderTargetKey* y);
QLR_API bool RenderTargetKeyEqual(const RenderTargetKey* x, const RenderTargetKey* y);
// The value, then the four floats; a float pair that is neither smaller nor
// larger (equal, or a NaN on either side) passes to the next.
QLR_API int CompareFloatKey(const FloatKey* x, const FloatKey* y);
QLR_API bool FloatKeyGreater(const FloatKey* x, const FloatKey* y);
QLR_API bool FloatKeyEqual(const FloatKey* x, const FloatKey* y);

// One of the material system's six records: two words and a counted
// reference that the record's destructor releases.
struct MaterialSystemRecord {
    void* first;
    void* second;
    RefCountObject* reference;
    ~MaterialSystemRecord();
};
// One of the 64 slots of the render-target cache: the time of its last use
// as two halves, a use count and a counted reference to the target.
struct RenderTargetCacheSlot {
    uint lastUseLow;
    uint lastUseHigh;
    uint useCount;
    RefCountObject* target;
};
// A record of 23 words: four zero words, a 4x4 identity matrix row by row,
// three zero words.
struct MaterialMatrixRecord {
    uint lead[4];
    float matrix[16];
    uint tail[3];
};
QLR_API void InitMaterialSystemRecord(MaterialSystemRecord* record);
QLR_API void InitRenderTargetCacheSlot(RenderTargetCacheSlot* slot);
QLR_API void InitMaterialMatrixRecord(MaterialMatrixRecord* record);
// Gives back the block of a material system whose construction failed.
QLR_API void FreeMaterialSystemBlock(void* block);

// Stand-in: a material class as debug drawing uses it: a name, a vertex
// declaration of one float3 position, two vertex shaders (for perspective
// and orthographic cameras) and a pixel shader that outputs the colour of
// pixel register 2. The shaders come from "shaders/vs_enginecommon.hlsl"
// and "shaders/ps_enginecommon.hlsl"; a shader that cannot be had stays
// null (the class still draws through whatever the device has bound).
class QLR_API StandInMaterialClass {
public:
    QLR_MEMORY_OPERATORS
    // The name of the engine's common material class.
    static constexpr const char* ENGINE_COMMON = "__EngineCommon__";

    StandInMaterialClass(const char* name, Renderer* renderer);
    ~StandInMaterialClass();
    StandInMaterialClass(const StandInMaterialClass&) = delete;
    StandInMaterialClass& operator=(const StandInMaterialClass&) = delete;

    const char* GetName() const { return m_pName; }
    // A handle for Renderer::SetVertexDeclaration; 0 when the renderer had none.
    uint GetVertexDeclaration() const { return m_iDeclaration; }
    VertexShader* GetVertexShader(bool perspective) const { return m_pVertexShaders[perspective ? 1 : 0]; }
    PixelShader* GetPixelShader() const { return m_pPixelShader; }

private:
    const char* m_pName;
    uint m_iDeclaration = 0;
    VertexShader* m_pVertexShaders[2] = {};
    PixelShader* m_pPixelShader = nullptr;
};

class QLR_API StandInMaterialSystem : public Module {
public:
    static constexpr uint NUM_RECORDS = 6;
    static constexpr uint NUM_CACHE_SLOTS = 64;

    explicit StandInMaterialSystem(bool creationFlag);
    ~StandInMaterialSystem() override;

    bool HasType(uint id) const override { return id == MODULE_MATERIALSYSTEM || Module::HasType(id); }
    uint GetTypeID() const override { return MODULE_MATERIALSYSTEM; }
    const char* GetTypeName() const override { return "MaterialSystem"; }

    // The third argument of the creation.
    virtual bool GetCreationFlag() const { return m_bCreationFlag; }
    // Culling of the opposite winding (clockwise faces instead of
    // counter-clockwise ones).
    virtual void SetInvertCulling(bool invert) { m_bInvertCulling = invert; }
    // Inverts the culling flag and answers its new value.
    virtual bool ToggleInvertCulling()
    {
        m_bInvertCulling = !m_bInvertCulling;
        return m_bInvertCulling;
    }
    // The first step of the per-frame rendering: nothing to do here.
    virtual void PreRender() {}
    // The static table of four pointers to the system's records.
    virtual void* const* GetStaticTable() const { return m_pStaticTable; }
    // The materials, sorted by name.
    virtual Array<Module*>* GetMaterials() { return &m_Materials; }
    // The registered material classes.
    virtual Array<const char*>* GetMaterialClasses() { return &m_MaterialClasses; }

    bool IsCullingInverted() const { return m_bInvertCulling; }

    // The registered material class of that name, or null. The engine's
    // common class "__EngineCommon__" is made on first request over the
    // current renderer when nobody registered it.
    StandInMaterialClass* FindMaterialClass(const char* name);
    // Takes the class over; false (and the class deleted) when one of that
    // name is registered already.
    bool AddMaterialClass(StandInMaterialClass* cls);
    // Stores the depth bias and, when it changes, sets the device's depth
    // bias and slope bias (0 turns both off).
    void SetDepthBias(float bias);
    float GetDepthBias() const { return m_fDepthBias; }
    // The current camera: its projection (4 x 4) and view (3 x 4) matrices,
    // identities until a camera is set.
    void SetCamera(const Matrix44& projection, const Matrix34& view);
    const Matrix44& GetProjection() const { return m_Projection; }
    const Matrix34& GetView() const { return m_View; }
    MaterialSystemRecord* GetRecord(uint index) { return &m_Records[index]; }
    RenderTargetCacheSlot* GetCacheSlot(uint index) { return &m_CacheSlots[index]; }
    const MaterialMatrixRecord& GetMatrixRecord() const { return m_MatrixRecord; }

private:
    bool m_bCreationFlag;
    bool m_bInvertCulling = false;
    MaterialSystemRecord m_Records[NUM_RECORDS];
    RenderTargetCacheSlot m_CacheSlots[NUM_CACHE_SLOTS];
    MaterialMatrixRecord m_MatrixRecord;
    Array<Module*> m_Materials;
    Array<const char*> m_MaterialClasses;
    Array<StandInMaterialClass*> m_Classes;
    float m_fDepthBias = 0.0f;
    Matrix44 m_Projection;
    Matrix34 m_View;
    void* m_StaticRecords[4];
    void* const* m_pStaticTable;
};

// The material system in use (the last one made, until it goes).
QLR_API extern StandInMaterialSystem* g_pMaterialSystem;

// Makes the stand-in in a block of the memory manager, giving the block back
// through FreeMaterialSystemBlock when construction throws.
QLR_API StandInMaterialSystem* CreateStandInMaterialSystem(bool creationFlag);

} // namespace qlr
