// The material system: the module (MaterialSystem) with the global shader
// variables every material class reads (camera, shadow and depth values the
// pipeline publishes) and the mesh draw helpers, and its one implementation
// (IMaterialSystem): the material, class, property and super-shader
// registries, the projection and camera stacks, reverse culling, the depth
// bias, the per-frame calls into every material class (with sort-ID
// renumbering of the materials), a cache of render targets lent per frame,
// the captured render view and the shared colour textures.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/qlr_containers.h"
#include "core/qlr_module.h"
#include "core/qlr_thread.h"
#include "common/qlr_compacthashmap.h"
#include "common/qlr_hashmap.h"
#include "materials/qlr_materialclass.h"
#include "materials/qlr_materialnametraits.h"
#include "materials/qlr_materialsystemkeys.h"
#include "common/qlr_variabledef.h"
#include "math/qlr_matrix.h"

namespace qlr {

class IRenderer;
class Renderer;
class ISuperShader;
class Material;
enum ProfileType : uint;
class RenderTarget;
class Texture;
struct FColor;

// Indexes of the global shader variables, in registration order.
enum MaterialVariable : uint {
    MV_PROJECTVIEW_MATRIX = 0,
    MV_PROJECT_MATRIX,
    MV_PROJECTTRANS_MATRIX,
    MV_VIEW_MATRIX,
    MV_VIEWTRANS_MATRIX,
    MV_BILLBOARD_MATRIX,
    MV_EYE_POS,
    MV_ASPECT,
    MV_NEARPLANE,
    MV_FARPLANE,
    MV_IDENTNORMAL_TEXTURE,
    MV_IDENTNORMALDXT_TEXTURE,
    MV_BLACK_TEXTURE,
    MV_WHITE_TEXTURE,
    MV_GRAY_TEXTURE,
    MV_DEFAULT_SKY_TEXTURE,
    MV_WHITE_CUBE_TEXTURE,
    MV_TIME,
    MV_SHADOWVIEWPROJ_TRANS_MAT,
    MV_SHADOWVIEWPROJ_TERRAIN_TRANS_MAT,
    MV_SHADOW_MIN_DISTANCE,
    MV_SHADOW_MAX_DISTANCE,
    MV_SHADOWMAP_PARAMS,
    MV_CAMERA_MATRIX,
    MV_INVVIEW_MATRIX,
    MV_INVVIEWTRANS_MATRIX,
    MV_DEPTH_RANGE,
    MV_DEPTH_PARAMS,
    MV_TERRAIN_SHADOW,
    MV_TERRAIN_SHADOW_MAP,
    MV_OBJECT_LOD_SCALE,
    MV_COUNT
};

// The name, type and element count of each MV_ variable: the concrete
// system registers them first, in this order.
struct MaterialVariableDecl {
    const char* name;
    DataVarType type;
    uint count;
};
inline constexpr MaterialVariableDecl kMaterialVariables[MV_COUNT] = {
    {"MV_PROJECTVIEW_MATRIX", DVT_MATRIX, 1},
    {"MV_PROJECT_MATRIX", DVT_MATRIX, 1},
    {"MV_PROJECTTRANS_MATRIX", DVT_MATRIX, 1},
    {"MV_VIEW_MATRIX", DVT_MATRIX, 1},
    {"MV_VIEWTRANS_MATRIX", DVT_UNNAMED_6, 1},
    {"MV_BILLBOARD_MATRIX", DVT_MATRIX, 1},
    {"MV_EYE_POS", DVT_VECTOR, 1},
    {"MV_ASPECT", DVT_FLOAT, 1},
    {"MV_NEARPLANE", DVT_FLOAT, 1},
    {"MV_FARPLANE", DVT_FLOAT, 1},
    {"MV_IDENTNORMAL_TEXTURE", DVT_TEXTURE, 1},
    {"MV_IDENTNORMALDXT_TEXTURE", DVT_TEXTURE, 1},
    {"MV_BLACK_TEXTURE", DVT_TEXTURE, 1},
    {"MV_WHITE_TEXTURE", DVT_TEXTURE, 1},
    {"MV_GRAY_TEXTURE", DVT_TEXTURE, 1},
    {"MV_DEFAULT_SKY_TEXTURE", DVT_TEXTURE, 1},
    {"MV_WHITE_CUBE_TEXTURE", DVT_TEXTURE, 1},
    {"MV_TIME", DVT_FLOAT, 1},
    {"MV_SHADOWVIEWPROJ_TRANS_MAT", DVT_UNNAMED_6, 2},
    {"MV_SHADOWVIEWPROJ_TERRAIN_TRANS_MAT", DVT_UNNAMED_6, 2},
    {"MV_SHADOW_MIN_DISTANCE", DVT_FLOAT, 1},
    {"MV_SHADOW_MAX_DISTANCE", DVT_FLOAT, 1},
    {"MV_SHADOWMAP_PARAMS", DVT_VECTOR, 1},
    {"MV_CAMERA_MATRIX", DVT_MATRIX, 1},
    {"MV_INVVIEW_MATRIX", DVT_MATRIX, 1},
    {"MV_INVVIEWTRANS_MATRIX", DVT_MATRIX, 1},
    {"MV_DEPTH_RANGE", DVT_FLOAT, 1},
    {"MV_DEPTH_PARAMS", DVT_VECTOR, 1},
    {"MV_TERRAIN_SHADOW", DVT_VECTOR, 1},
    {"MV_TERRAIN_SHADOW_MAP", DVT_TEXTURE, 1},
    {"MV_OBJECT_LOD_SCALE", DVT_FLOAT, 1},
};

class ScriptContext;

// A deform function as the material files name it: the name, a help text
// (in the entry's second word), the deform type, then the types of its four
// parameters (float, or 0 for none).
struct MaterialDeformDesc {
    ParmEnum parm;
    DataVarType parms[4];
};

class IMaterialSystem;

// The material system module: the global shader variables in typed storage,
// the mesh draw helpers, and the operations the concrete system implements
// (frame, projection and camera stacks, render targets and screen copies,
// materials, classes, properties and super shaders).
class QLR_API MaterialSystem : public Module {
    QLR_TYPE_INFO(MaterialSystem, Module, MODULE_MATERIALSYSTEM)
public:
    static constexpr uint NO_RENDER = 0xFFFFFFFFu;

    ~MaterialSystem() override;
    MaterialSystem(const MaterialSystem&) = delete;
    MaterialSystem& operator=(const MaterialSystem&) = delete;

    // Makes this the engine's material system.
    void SetCurrent() override;
    void OnInsert(SettingsElement* settings) override = 0;
    bool OnChangeSettings(SettingsElement* settings) override = 0;
    void OnEvent(const Event& event) override = 0;
    IRenderer* GetRenderer() const { return m_pRenderer; }
    uint GetSortVersion() const { return m_iSortVersion; }

    // ---- Global variables ----------------------------------------------------------
    // The variables the material classes bind to shader constants. Each one
    // holds `count` elements in the storage of its type: floats (DVT_FLOAT),
    // vectors (DVT_VECTOR, DVT_COLOR), 4 x 4 matrices (DVT_MATRIX), 3 x 4
    // matrices (DVT_UNNAMED_6), integers (DVT_INT, DVT_BOOL) and textures
    // (DVT_TEXTURE). The MV_ variables are registered first, in their order.
    //
    // The index of the variable of that name when it exists (whatever its
    // type); else a new variable with zero, identity or null elements.
    // 0xFFFFFFFF for a missing name, a zero count or another type.
    uint AddVariable(CStr name, DataVarType type, uint count);
    // The index of the variable of that name, or 0xFFFFFFFF.
    uint GetVariableIndex(CStr name) const;
    uint GetNumVariables() const { return static_cast<uint>(m_VariableDescs.size()); }
    // The pooled name, type and element count of a variable (null, DVT_UNKNOWN
    // and 0 for an unknown index).
    const char* GetVariableName(uint index) const;
    DataVarType GetVariableType(uint index) const;
    uint GetVariableCount(uint index) const;
    // Getters read the first element; a variable of another kind (or an
    // unknown index) reads as zero, identity or null.
    float GetScalar(uint index) const;
    int GetInteger(uint index) const;
    bool GetBoolean(uint index) const { return GetInteger(index) != 0; }
    const Vector4& GetVector(uint index) const;
    const Matrix44& GetMatrix(uint index) const;
    const Matrix34& GetMatrix34(uint index) const;
    // All elements of a 3 x 4 matrix variable.
    const Matrix34* GetMatrix34Array(uint index) const;
    Texture* GetTexture(uint index) const;
    // Setters write the first element (the matrix setters element number
    // `element`); they ignore a variable of another kind and an element past
    // the variable's count.
    void SetScalar(uint index, float value);
    void SetInteger(uint index, int value);
    void SetBoolean(uint index, bool value) { SetInteger(index, value ? 1 : 0); }
    void SetVector(uint index, const Vector4& value);
    void SetMatrix(uint index, const Matrix44& value, uint element = 0);
    void SetMatrix34(uint index, const Matrix34& value, uint element = 0);
    // Texture variables hold a reference to their texture (null for none).
    void SetTexture(uint index, Texture* texture);

    // ---- Drawing for the material classes -------------------------------------------
    // Marks the render target as changed: the screen copy made from it is
    // stale, and the next GetViewTexture copies the image again.
    void DirtyCurrentRender() { m_iCurrentRender = NO_RENDER; }
    // The screen copy that holds the current image (NO_RENDER: none).
    uint GetCurrentRender() const { return m_iCurrentRender; }
    void SetCurrentRender(uint id) { m_iCurrentRender = id; }
    void DrawIndexedMesh(const IMesh* mesh, bool reset);
    void DrawMesh(const IMesh* mesh, bool reset);
    void DrawIndexedInstancedMesh(const IMesh* mesh, uint instances, bool reset);
    void DrawInstancedMesh(const IMesh* mesh, uint instances, bool reset);


    // ---- Operations of the concrete system ---------------------------------------------
    virtual bool GetCreationFlag() const = 0;
    virtual void SetReverseCulling(bool reverse) = 0;
    virtual bool ToggleReverseCulling() = 0;
    virtual void PrepareFrame() = 0;
    virtual void BeginFrame(const Matrix43& camera, uint renderType) = 0;
    virtual void EndFrame() = 0;
    virtual bool PushProjection(int x, int y, int width, int height, const Matrix44& projection, float nearPlane,
                                float farPlane) = 0;
    virtual void PopProjection() = 0;
    virtual bool PushCamera(const Matrix43& camera, const Matrix43& view) = 0;
    virtual void PopCamera() = 0;
    virtual Texture* GetViewTexture() = 0;
    virtual RenderTarget* GetRenderTarget(uint width, uint height, uint colorFormat, uint depthFormat,
                                          uint multisample, uint param6, uint param7, uint* slot, uint flags) = 0;
    virtual void ReleaseRenderTarget(uint slot) = 0;
    // Cached targets by name: a lent slot takes a name ("SkyDome"), and the
    // look-up answers the target of the slot that holds it, or null.
    virtual bool NameRenderTarget(uint slot, CStr name) = 0;
    virtual RenderTarget* FindRenderTarget(CStr name) const = 0;
    virtual Texture* GetColorTexture(const FColor& color, uint flags) = 0;
    virtual ISuperShader* CreateSuperShader(CStr name, ProfileType profile, const char* const* options,
                                            const char* const* defines) = 0;
    virtual void SetDepthBias(float bias) = 0;
    virtual const MaterialDeformDesc* const* GetDeformFuncs() const = 0;
    virtual Material* GetMaterial(CStr name) = 0;
    virtual void RemoveMaterial(Material* material) = 0;
    virtual Material* FindMaterial(CStr name) = 0;
    virtual Material* FindMaterialClone(CStr name, uint creationFlags) = 0;
    virtual bool HasMaterial(CStr name) = 0;
    virtual const Set<Material*>& GetMaterialList() const = 0;
    virtual MaterialClass* FindCompatibleClass(const MaterialDescription* description, CStr typeName) const = 0;
    virtual MaterialClass* FindMaterialClass(CStr name) const = 0;
    virtual bool RegisterMaterialClass(MaterialClass* cls) = 0;
    virtual const Array<MaterialClass*>& GetMaterialClassList() const = 0;
    virtual uint AddProperty(const MaterialVarDef& def) = 0;
    virtual const MaterialVarDef* FindProperty(CStr name) const = 0;
    virtual const MaterialVarDef* GetProperty(uint index) const = 0;
    virtual int GetPropertyIndex(CStr name) const = 0;
    virtual uint GetNumProperties() const = 0;

    // ---- Names other parts of the engine use for the same operations ----------------
    bool AddMaterialClass(MaterialClass* cls) { return RegisterMaterialClass(cls); }
    MaterialClass* FindCompatibleMaterialClass(const MaterialDescription* description, CStr typeName) const
    {
        return FindCompatibleClass(description, typeName);
    }
    Material* GetMaterialForFormat(CStr name, uint format) { return FindMaterialClone(name, format); }
    ISuperShader* GetSuperShader(CStr name, ProfileType profile, const char* const* options,
                                 const char* const* defines)
    {
        return CreateSuperShader(name, profile, options, defines);
    }
    Texture* GetRenderViewTexture() { return GetViewTexture(); }
    void SetInvertCulling(bool invert) { SetReverseCulling(invert); }
    bool ToggleInvertCulling() { return ToggleReverseCulling(); }
    void PreRender() { PrepareFrame(); }
    // Called before each set is drawn: nothing to do.
    void BeginSet() {}
    const Set<Material*>* GetMaterials() const { return &GetMaterialList(); }
    const Array<MaterialClass*>* GetMaterialClasses() const { return &GetMaterialClassList(); }

    // ---- What materials, classes and super shaders ask of their system --------------
    // (answered by the concrete system, the only one there is)
    void Lock() const;
    void Unlock() const;
    uint GetFrameNumber() const;
    uint GetFilterWord(uint slot) const;
    const char* GetSpecialName(uint i) const;
    void RemoveSuperShader(ISuperShader* shader);
    // The last depth bias sent.
    float GetDepthBias() const;

protected:
    explicit MaterialSystem(IRenderer* renderer);

    // The storage of an MV_ variable, for the frame state's setters: the
    // concrete system registers those variables first, so their places in
    // the typed storage are known without a lookup.
    template <MaterialVariable V> Matrix44& FrameMatrix() { return Frame<V, DVT_MATRIX>(m_Matrices); }
    template <MaterialVariable V> Matrix34& FrameMatrix34() { return Frame<V, DVT_UNNAMED_6>(m_Matrices34); }
    template <MaterialVariable V> Vector4& FrameVector() { return Frame<V, DVT_VECTOR>(m_Vectors); }
    template <MaterialVariable V> float& FrameScalar() { return Frame<V, DVT_FLOAT>(m_Floats); }

    IRenderer* m_pRenderer;
    uint m_iCurrentRender = NO_RENDER;
    uint m_iSortVersion = 0;

private:
    // The storage an MV_ variable's type takes, and its place there.
    static constexpr int FrameStorage(DataVarType type)
    {
        switch (type) {
        case DVT_FLOAT:
            return 0;
        case DVT_VECTOR:
        case DVT_COLOR:
            return 1;
        case DVT_MATRIX:
            return 2;
        case DVT_UNNAMED_6:
            return 3;
        case DVT_INT:
        case DVT_BOOL:
            return 4;
        default:
            return 5;
        }
    }
    static constexpr uint FrameSlot(MaterialVariable v)
    {
        uint slot = 0;
        for (uint i = 0; i < v; ++i)
            if (FrameStorage(kMaterialVariables[i].type) == FrameStorage(kMaterialVariables[v].type))
                slot += kMaterialVariables[i].count;
        return slot;
    }
    template <MaterialVariable V, DataVarType Type, class T> static T& Frame(std::vector<T>& storage)
    {
        static_assert(kMaterialVariables[V].type == Type);
        constexpr uint slot = FrameSlot(V);
        return storage[slot];
    }

    struct VariableDesc {
        const char* pooled = nullptr; // null without a string pool: the copy holds the name
        std::string copy;
        const char* Name() const { return pooled ? pooled : copy.c_str(); }
        DataVarType type;
        uint count;
    };
    // The element `element` of a variable of one of the types, or null.
    template <class T>
    T* Element(std::vector<T>& storage, uint index, DataVarType a, DataVarType b, uint element);
    template <class T>
    const T* Element(const std::vector<T>& storage, uint index, DataVarType a, DataVarType b, uint element) const;
    std::vector<VariableDesc> m_VariableDescs;
    std::vector<uint> m_VariableSlots;
    std::vector<float> m_Floats;
    std::vector<int> m_Integers;
    std::vector<Matrix44> m_Matrices;
    std::vector<Matrix34> m_Matrices34;
    std::vector<Vector4> m_Vectors;
    std::vector<Texture*> m_Textures;

    // The scratch buffer in which Material::Update builds a material's
    // records before it packs them: taken and given back under the lock,
    // kept from one update to the next, freed with the system.
    friend class Material;
    uchar* m_pUpdateScratch = nullptr;
    uint m_iUpdateScratchSize = 0;
};

// The material system: the one implementation of the module above.
class QLR_API IMaterialSystem : public MaterialSystem, public FlushableObject {
public:
    QLR_MEMORY_OPERATORS
    static constexpr uint STACK_DEPTH = 16;
    static constexpr uint MAX_RENDERVIEW_TEXTURES = 6;
    static constexpr uint MAX_CACHED_TARGETS = 64;
    static constexpr uint NUM_FILTER_SLOTS = NUM_FILTERSLOTS;
    // Answers the frame time in milliseconds.
    using FrameClock = std::function<uint64()>;

    explicit IMaterialSystem(IRenderer* renderer, bool creationFlag = false, ScriptContext* script = nullptr);
    // False when memory refused part of the set-up (a special name, a
    // physical material or a property): such a system is only deleted.
    bool IsComplete() const { return m_bComplete; }
    ~IMaterialSystem() override;
    // Applies the settings the engine inserts the system with.
    void OnInsert(SettingsElement* settings) override { OnChangeSettings(settings); }
    // Reads the texture filtering of "video" and the geometric detail of
    // "render" (writing missing attributes back with their defaults) into
    // the 13 filter presets and MV_OBJECT_LOD_SCALE, then hands the settings
    // to every class.
    bool OnChangeSettings(SettingsElement* settings) override;
    // MV_TIME: the clock's time in seconds.
    void OnBeginFrame() override;
    // The system keeps nothing the memory manager could have back.
    void Flush(uint) override {}
    // A shader reload reaches every class; other events are ignored.
    void OnEvent(const Event& event) override;

    // ---- Frame ------------------------------------------------------------------------
    // Nothing to prepare: BeginFrame calls it first.
    void PrepareFrame() override {}
    // Starts a pipeline frame: takes the frame time, turns reverse culling
    // off, renumbers the sort IDs when materials changed, publishes the
    // view of the camera, resets the depth bias and the frame's render
    // states for the render type (3 mirrored, 101 wireframe), then tells
    // every class in registration order.
    void BeginFrame(const Matrix43& camera, uint renderType) override;
    // Tells every class in registration order.
    void EndFrame() override;
    // The EndFrame calls so far (GetFrameNumber counts the BeginFrame calls).
    uint GetEndedFrames() const { return m_iFramesEnded; }
    uint GetRenderType() const { return m_iRenderType; }
    // The clock BeginFrame and OnBeginFrame read (milliseconds); an empty
    // one brings back the timer.
    void SetFrameClock(FrameClock clock) { m_Clock = std::move(clock); }
    // The frame time BeginFrame took, in milliseconds.
    uint64 GetFrameTime() const { return m_iFrameTime; }
    // The renderer's view of an engine camera: maps the camera position to
    // the origin and the camera axes to the view axes.
    static Matrix43 ViewFromCamera(const Matrix43& camera);

    // ---- Materials and classes ------------------------------------------------------
    // The root material of that name (any letter case) with one more
    // reference, created without a class when absent: the reference of a
    // created material is the registry's, released at shutdown.
    Material* GetMaterial(CStr name) override;
    // Forgets a material that goes (its destructor calls this).
    void RemoveMaterial(Material* material) override;
    // The root material of that name with one more reference, or null.
    Material* FindMaterial(CStr name) override;
    // The variant of a named material for a set of creation flags: an
    // existing one with one more reference, else a new clone whose only
    // reference is the caller's; null without a name or a class for it.
    Material* FindMaterialClone(CStr name, uint creationFlags) override;
    bool HasMaterial(CStr name) override;
    // The same lookups by a name hashed once (the file reader's): whether
    // a root material of that name exists, and the root material of that
    // name, created without a class when absent, with no reference for the
    // caller (the registry holds it); null when memory refuses a new one.
    bool HasMaterial(const HashedMaterialName& name);
    Material* FindOrCreateMaterial(const HashedMaterialName& name);
    // The root materials, sorted by address.
    const Set<Material*>& GetMaterialList() const override { return m_Materials; }
    uint GetNumMaterials() const { return m_Materials.Count(); }
    // OnInit with the root element of the settings document the system was
    // last given; false (class not taken, the caller keeps it) when it
    // refuses. The system owns a registered class.
    bool RegisterMaterialClass(MaterialClass* cls) override;
    // The first registered class of that name (exact), or null.
    MaterialClass* FindMaterialClass(CStr name) const override;
    // The first registered class that has the type (any class without a
    // type name) and accepts the description.
    MaterialClass* FindCompatibleClass(const MaterialDescription* description, CStr typeName) const override;
    const Array<MaterialClass*>& GetMaterialClassList() const override { return m_Classes; }
    // Names other parts of the engine use for the registries and lookups.
    const Set<Material*>* GetMaterials() const { return &m_Materials; }
    const Array<MaterialClass*>* GetMaterialClasses() const { return &m_Classes; }
    // A table of four pointers to the system's records: the screen copies,
    // the render-target cache, the materials and the classes.
    void* const* GetStaticTable() const { return m_StaticTable; }
    uint GetNumMaterialClasses() const { return m_Classes.Count(); }

    // ---- Projections and cameras ------------------------------------------------------
    // Both stacks hold a base entry and up to 15 pushed ones: a push on a
    // full stack answers false and changes nothing; a pop re-applies the
    // entry below, and a pop of the base entry does nothing. The projection
    // leaves MV_PROJECTVIEW_MATRIX alone: only a camera recomputes it.
    bool PushProjection(int x, int y, int width, int height, const Matrix44& projection, float nearPlane,
                        float farPlane) override;
    void PopProjection() override;
    bool PushCamera(const Matrix43& camera, const Matrix43& view) override;
    void PopCamera() override;
    uint GetProjectionDepth() const { return m_iViews; }
    uint GetCameraDepth() const { return m_iCameras; }
    // Culling of the opposite winding (clockwise faces), for mirrored views.
    void SetReverseCulling(bool reverse) override { m_bInvertCulling = reverse; }
    // Inverts reverse culling and answers its new state.
    bool ToggleReverseCulling() override { return m_bInvertCulling = !m_bInvertCulling; }
    bool GetReverseCulling() const { return m_bInvertCulling; }
    // The cull mode a material draws with: none when it does not cull, else
    // counter-clockwise (clockwise while reverse culling is on).
    uint GetMaterialCulling(const Material* material) const;
    uint GetDefaultCulling() const { return m_bInvertCulling ? 2u : 3u; }
    // Send those cull modes through the renderer's state cache.
    void SetMaterialCulling(const Material* material);
    void SetDefaultCulling();

    // ---- Material support ---------------------------------------------------------------
    // Guards the material registry, clone creation and material destruction.
    void Lock() const { m_Lock.Lock(); }
    void Unlock() const { m_Lock.Unlock(); }
    // Textures of usage 7 load only when the flag given at creation is set.
    bool GetCreationFlag() const override { return m_bCreationFlag; }
    // Advanced by every BeginFrame; materials touch their textures once per number.
    uint GetFrameNumber() const { return m_iFrame; }
    // The texture filter word of one of the 13 filter slots.
    uint GetFilterWord(uint slot) const { return slot < NUM_FILTER_SLOTS ? m_FilterWords[slot] : 0; }
    void SetFilterWord(uint slot, uint word)
    {
        if (slot < NUM_FILTER_SLOTS)
            m_FilterWords[slot] = word;
    }
    // The pooled special texture names "$renderview", "$rendertarget" and
    // "$nearestcube" (null while no string pool exists).
    const char* GetSpecialName(uint i) const { return i < 3 ? m_SpecialNames[i] : nullptr; }

    // ---- Properties ------------------------------------------------------------------------
    // The general keywords every material understands ("cull", "sort",
    // "sortbias", ...), registered at construction. A name added twice keeps
    // mapping to its first definition. 0xFFFFFFFF when memory refuses the
    // entry.
    uint AddProperty(const MaterialVarDef& def) override;
    const MaterialVarDef* FindProperty(CStr name) const override { return GetProperty(uint(GetPropertyIndex(name))); }
    const MaterialVarDef* GetProperty(uint index) const override
    {
        return index < m_Properties.Count() ? &m_Properties[index] : nullptr;
    }
    int GetPropertyIndex(CStr name) const override;
    uint GetNumProperties() const override { return m_Properties.Count(); }
    // The deform functions, null-terminated.
    const MaterialDeformDesc* const* GetDeformFuncs() const override;
    // The physical materials read from the script globals "MATERIAL_<name>"
    // at construction, null-terminated.
    const ParmEnum* const* GetPhysicalMaterials() const { return m_PhysicalList.GetData(); }
    // Reads the physical materials from the context's integer globals and
    // registers the properties (done by the constructor with the context
    // given then); false when memory refused an entry.
    bool RegisterProperties(ScriptContext* script);

    // ---- Super shaders ---------------------------------------------------------------------
    // The shared super shader of that name, profile, options and defines
    // (null-terminated lists, either may be null), with one reference for
    // the caller; null (and an error line) for more than seven options or
    // more than 27 defines and options together.
    ISuperShader* CreateSuperShader(CStr name, ProfileType profile, const char* const* options,
                                    const char* const* defines) override;
    // Forgets a super shader that goes.
    void RemoveSuperShader(ISuperShader* shader);
    uint GetNumSuperShaders() const { return m_SuperShaders.Count(); }

    // ---- Device helpers ---------------------------------------------------------------
    // Sends depth bias x 0.000001 and a slope bias of +-1 (0 with a 0 bias)
    // when the bias differs from the last one given; a device without
    // slope-scaled bias gets only a zero bias (and only with depth-bias
    // support).
    void SetDepthBias(float bias) override;
    // The last bias given (-1 before the first).
    float GetDepthBias() const { return m_fDepthBias; }
    // A 1 x 1 texture of that colour for the flags 0x400 (cube) and 0x100,
    // shared and kept until shutdown; the caller takes no reference. Null
    // when the renderer cannot make it (nothing is kept then).
    Texture* GetColorTexture(const FColor& color, uint flags) override;
    uint GetNumColorTextures() const { return static_cast<uint>(m_ColorTextures.size()); }

    // ---- Render-target cache -------------------------------------------------------
    // A target of that description (size, formats, multisampling and the
    // renderer's two further creation words) that nobody holds, made when
    // none is free (the flags go to the renderer then); `slot` receives the
    // number (1 to 64) that gives it back. With 64 targets cached, the one
    // given back longest ago (before this frame) is made again for the new
    // description. Null (slot 0) when the renderer cannot make the target,
    // or when all 64 are lent or used this frame (logged).
    RenderTarget* GetRenderTarget(uint width, uint height, uint colorFormat, uint depthFormat, uint multisample,
                                  uint param6, uint param7, uint* slot, uint flags) override;
    // Gives back a lent target; other numbers change nothing.
    void ReleaseRenderTarget(uint slot) override;
    // Names the target of a slot that is lent (1 to 64); false for another
    // number or an empty name. A name given again moves to the new slot; a
    // slot whose target is made again for another description loses its
    // name.
    bool NameRenderTarget(uint slot, CStr name) override;
    RenderTarget* FindRenderTarget(CStr name) const override;
    uint GetNumCachedTargets() const { return m_iNumTargetSlots; }

    // A copy of the current render target's image, made at most once per
    // size until DirtyCurrentRender; up to six sizes are kept, the one used
    // longest ago replaced. Null when the texture cannot be made.
    Texture* GetViewTexture() override;
    uint GetNumScreenCopies() const { return m_iNumCopies; }

private:
    // A new root material of that name entered in the registry (the lock
    // held); null when memory refuses it or its entries.
    Material* CreateMaterial(const HashedMaterialName& name);

    struct ViewEntry {
        int x, y, width, height;
        Matrix44 projection;
        float nearPlane, farPlane;
    };
    struct CameraEntry {
        Matrix43 camera;
        Matrix43 view;
    };
    struct TargetSlot {
        uint64 lastUse;
        int useCount;
        RenderTarget* target;
    };
    struct ScreenCopy {
        uint64 lastUse;
        Texture* texture;
    };
    struct ColorTextureEntry {
        Texture* texture;
        uint flags;
        float color[4];
    };
    struct SuperShaderTraits {
        static uint Hash(const ISuperShader* s);
        static bool Equal(const ISuperShader* a, const ISuperShader* b);
    };
    void ApplyProjection();
    void ApplyCamera();
    void RenumberMaterials();
    TiXmlElement* GetSettingsRoot() const;
    uint64 ReadClock() const;
    RenderTarget* LendSlot(uint slotIndex, uint* slot);
    void ReadFilterSettings(TiXmlElement* settings);
    void ReleaseCaches();

    bool m_bCreationFlag;
    bool m_bComplete = true;
    CMutex m_Lock;
    uint m_FilterWords[NUM_FILTER_SLOTS] = {};
    const char* m_SpecialNames[3] = {};
    Array<MaterialVarDef> m_Properties;
    HashMap<CStr, uint> m_PropertyMap;
    // The same indices by the address of the pooled name text, as the
    // material classes keep theirs: entered only for names the text map
    // took fresh; a miss asks the text map.
    HashMap<std::uintptr_t, uint> m_PropertyByPooledName;
    Array<ParmEnum> m_Physical;
    Array<const ParmEnum*> m_PhysicalList;
    Set<ISuperShader*> m_SuperShaders;
    HashMap<const ISuperShader*, ISuperShader*, SuperShaderTraits> m_SuperShaderSet;
    Set<Material*> m_Materials;
    // Keyed by each material's own name text.
    CompactHashMap<HashedMaterialName, Material*, HashedMaterialNameTraits> m_MaterialNames;
    Array<MaterialClass*> m_Classes;
    TiXmlElement* m_pSettings = nullptr;
    bool m_bMaterialsChanged = false;
    uint m_iRenderType = 0;
    uint m_iFrame = 0;
    uint m_iFramesEnded = 0;
    FrameClock m_Clock;
    uint64 m_iFrameTime = 0;
    ViewEntry m_Views[STACK_DEPTH];
    uint m_iViews = 0;
    CameraEntry m_Cameras[STACK_DEPTH];
    uint m_iCameras = 0;
    bool m_bInvertCulling = false;
    float m_fDepthBias = -1.0f;
    // The render-target cache: the slots made so far and their keys, sorted.
    TargetSlot m_TargetSlots[MAX_CACHED_TARGETS] = {};
    uint m_iNumTargetSlots = 0;
    std::vector<RenderTargetOrder> m_TargetKeys;
    std::string m_TargetNames[MAX_CACHED_TARGETS];
    ScreenCopy m_Copies[MAX_RENDERVIEW_TEXTURES] = {};
    uint m_iNumCopies = 0;
    // Sorted by flags, then the colour.
    std::vector<ColorTextureEntry> m_ColorTextures;
    void* m_StaticTable[4] = {};
};

// The engine's material system (null while none exists).
QLR_API MaterialSystem* GetMaterialSystem();

// The engine's material system over the renderer (which must be the
// engine's IRenderer, or null), reading the physical materials from the
// script context's globals; textures of usage 7 load only with the flag.
// The result becomes the global material system; null (and no global
// system) when it cannot be allocated.
QLR_API MaterialSystem* CreateMaterialSystem(Renderer* renderer, ScriptContext* script, bool flag);

} // namespace qlr
