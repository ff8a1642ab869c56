// The render pipeline: everything drawn in one view of one world is filed
// into it as objects (ModelContext) and meshes (MeshItem) with a material
// and a sort key, plus the view's lights, environment maps and ambient
// light records. Every (mesh, object) pair lands in one of a fixed table of
// sets (per pass, sort group, light and environment map) that a concrete
// pipeline sorts and draws. All per-view records come from pools allocated
// once; an exhausted pool answers null or all bits set, never a message.
#pragma once
#include "common/qlr_containers.h"
#include "core/qlr_module.h"
#include "materials/qlr_materialclass.h"
#include "math/qlr_matrix.h"
#include "math/qlr_viewfrustum.h"
#include "render/qlr_renderer.h"
#include "render/qlr_vcache.h"
#include "world/qlr_worldevents.h"

namespace qlr {

class BaseWorld;
class Entity;
class ILight;
class Material;
class Renderer;
class Texture;
class VObjectInstance;
struct MEnvMap;
template <class T, uint N> class SArray;

// An environment map a world offers its objects: the cube texture and the
// point it was captured at; the pipeline keeps the view it was last
// activated for and its slot there.

struct PipelineDescription {
    uint maxObjects = 0;
    uint maxMeshes = 0;
    uint maxMatrices = 0;
    uint instancedMeshes = 1024;
    uint dynamicVertexBytes = 1048576;
    uint dynamicIndexCount = 262144;
    uint dynamicPairs = 1;
    uint staticVertexBytes = 1048576;
    uint staticIndexCount = 262144;
    uint staticPairs = 1;
    uint shadowMapSize = 0;
    uint depthTextureDistance = 3072;
    uint depthRange = 6400;
    uint lightLevel = 0;
    uint reflections = 0;
};

// One drawable mesh of one frame.
struct MeshItem : IMesh {
    // A second vertex stream (stream 1) read beside stream 0, with its
    // stride; none for most meshes.
    VertexBuffer* vertexBuffer2;
    ushort vertexStride2;
    uint meshFlags;
    void* userData;
    Material* material;
    int sortKey;
    uint instanceLimit;
};

// One lighting environment of the frame; colours have RGB times intensity.
struct AmbientLight {
    uint flags;
    Vector3 direction;
    FColor diffuse;
    FColor specular;
    FColor ambient;
    float intensity;
};

struct InstancedMesh {
    uint frame;
    uint mesh;
};

// Object flags.
enum : uint {
    MCF_SHADOWRECEIVER = 0x1,
    MCF_CROSSFADE1 = 0x2,
    MCF_CROSSFADE2 = 0x4,
    MCF_IDENTITY = 0x8,
    MCF_ENVMAP = 0x40,
};

// One drawn thing of a frame: world matrix, lighting and state. The
// material classes hold it as the object they draw.
class QLR_API ModelContext : public DrawnObject {
public:
    QLR_MEMORY_OPERATORS
    ModelContext() = default;

    VObjectInstance* GetInstance() const { return m_pInstance; }
    Entity* GetEntity() const { return m_pEntity; }
    const Matrix34& GetWorldMatrix() const { return m_WorldMatrix; }
    const Vector4& GetInstanceInfo() const { return m_InstanceInfo; }
    Vector4& SetInstanceInfo() { return m_InstanceInfo; }
    void SetAmbientLight(uint index) { m_iAmbientLight = static_cast<uchar>(index); }
    uint GetAmbientLightIndex() const { return m_iAmbientLight; }
    uint GetEnvMapIndex() const { return m_iEnvMap; }
    uint GetFirstMatrix() const { return m_iFirstMatrix; }
    float GetCrossfadeWeight() const { return m_fCrossfade; }
    void SetCrossfadeWeight(float w) { m_fCrossfade = w; }
    int GetShadowDistance() const { return m_iShadowDistance; }
    void SetShadowDistance(int d) { m_iShadowDistance = d; }

    uint GetFlags() const { return m_iFlags; }
    bool IsFlagSet(uint mask) const { return (m_iFlags & mask) != 0; }
    bool IsAllFlagsSet(uint mask) const { return (m_iFlags & mask) == mask; }
    uint SetFlags(uint mask) { return m_iFlags |= mask; }
    uint ClearFlags(uint mask)
    {
        const uint was = m_iFlags & mask;
        m_iFlags &= ~mask;
        return was;
    }

    // The world notes that it has set up the object's lights.
    void MarkLightsSet() { m_iLightsSet = 1; }
    bool AreLightsSet() const { return m_iLightsSet != 0; }

private:
    friend class Pipeline;
    Matrix34 m_WorldMatrix = Matrix34(Matrix43(true));
    Vector4 m_InstanceInfo = Vector4(0.0f, 0.0f, 0.0f, 0.0f);
    uint m_iFlags = 0;
    ushort m_iFirstMatrix = 0;
    uchar m_iAmbientLight = 0;
    uchar m_iEnvMap = 0;
    Entity* m_pEntity = nullptr;
    VObjectInstance* m_pInstance = nullptr;
    int m_iShadowDistance = 0;
    float m_fCrossfade = 0.0f;
    uint m_iLightsSet = 0;
};

// A mirror of the frame: eye point on the plane, the plane, the frustum
// through the mirror's corners and the reflection.
struct QLR_API Mirror {
    Vector3 eye;
    Vector3 normal;
    float dist;
    uint word;
    ViewFrustum frustum;
    Matrix43 reflection;

    // Fills the record for a mirror plane seen from `camera`, the mirror
    // mesh having the world box `box`.
    bool Setup(const Vector3& planeNormal, float planeDist, const AAB& box, const Vector3& camera);
};

// The box of `count` points `stride` bytes apart.
QLR_API AAB BoundsOfPoints(const void* points, uint count, uint stride);
// The plane of the first usable triangle of an indexed list; false when no
// triangle qualifies.
QLR_API bool PlaneOfTriangles(const Vector3* vertices, const ushort* indices, uint indexCount, Vector3& normal,
                              float& dist);

// The unit of a set: 12 bytes on the original 32-bit layout.
struct SetEntry {
    MeshItem* mesh;
    ModelContext* object;
    int key;
};

// Orders entries by key (signed), mesh address, object flags, entity address.
QLR_API bool SetEntryLess(const SetEntry& a, const SetEntry& b);
// The in-place quicksort of a set: runs of up to 8 by selection, median of
// three pivots, an explicit stack, the smaller part first.
QLR_API void SortSetEntries(SetEntry* entries, uint count);

struct PipelineSet {
    Array<SetEntry> entries;
    uint job = 0xFFFFFFFFu;
};

// The pipeline is also the host of the material classes it draws with
// (MaterialHost): it hands itself to their pass calls and answers what they
// ask of its objects, mesh items, lights, targets and world.
class QLR_API Pipeline : public Module, public MaterialHost {
    QLR_TYPE_INFO(Pipeline, Module, MODULE_PIPELINE)
public:
    static constexpr uint OPAQUE_BIAS_SHIFT = 27;
    static constexpr uint OPAQUE_SORTID_SHIFT = 8;
    static constexpr uint TRANSP_DISTANCE_SHIFT = 16;
    static constexpr uint TRANSP_BIAS_SHIFT = 12;
    static constexpr uint TRANSP_CUSTOM_SORT_SHIFT = 12;
    static constexpr uint TRANSP_SORTID_SHIFT = 0;
    static constexpr uint MAX_SORT_NUM = 8;
    static constexpr uint MAX_LIGHTS = 64;
    static constexpr uint MAX_ENVMAPS = 64;
    static constexpr uint MAX_AMBIENT_LIGHTS = 256;
    static constexpr uint MAX_DLIGHTS = 32;
    static constexpr uint MAX_MIRRORS = 32;
    static constexpr uint NO_SLOT = 0xFFFFFFFFu;
    // Set banks.
    static constexpr uint SET_AMBIENT = 0;
    static constexpr uint SET_SHADOW = SET_AMBIENT + MAX_SORT_NUM;
    static constexpr uint SET_AMBIENTDEPTH = SET_SHADOW + MAX_LIGHTS;
    static constexpr uint SET_LIGHT = SET_AMBIENTDEPTH + MAX_SORT_NUM;
    static constexpr uint SET_ENVIRONMENT = SET_LIGHT + MAX_SORT_NUM * MAX_LIGHTS;
    static constexpr uint SET_ENVIRONMENT_NOMAP = SET_ENVIRONMENT + MAX_SORT_NUM * MAX_ENVMAPS;
    static constexpr uint NUM_SETS = SET_ENVIRONMENT_NOMAP + MAX_SORT_NUM;

    Pipeline(Renderer* renderer, const PipelineDescription& description);
    ~Pipeline() override;
    Pipeline(const Pipeline&) = delete;
    Pipeline& operator=(const Pipeline&) = delete;

    void OnEvent(const Event&) override {}
    bool OnChangeSettings(SettingsElement*) override { return true; }

    virtual void BeginFrame(BaseWorld* world, RenderType type, uint camera, const ViewFrustum& frustum);
    virtual void EndFrame();
    virtual void Render() {}
    virtual void UtilVisualizeOverdraw() {}
    virtual void UtilRenderTexture(Texture*, const RRect&) {}
    virtual void UtilRenderTexture(const Vector4&, const Matrix44&, Texture*, const RRect&, int) {}

    // ---- Objects ------------------------------------------------------------------------
    uint AllocObject();
    ModelContext* BeginObject(Entity* entity, int unused, SArray<const ILight*, 64>* lights, uint flags,
                              uint matrices);
    ModelContext* BeginObject(uint index, Entity* entity, int unused, SArray<const ILight*, 64>* lights,
                              uint flags, uint matrices);
    // A copy of the source object with new flags (the blend-in object of a
    // cross-fade). With matrices, the copy gets a block of that many bone
    // matrices of its own (null when they do not fit); without, it shares
    // the source's.
    ModelContext* BeginObject(const ModelContext* source, uint flags, uint matrices = 0);
    void SetObject(ModelContext* object) { m_pCurrentObject = object; }
    void EndObject() { m_pCurrentObject = nullptr; }
    ModelContext* GetCurrentObject() const { return m_pCurrentObject; }

    // ---- Meshes -------------------------------------------------------------------------
    MeshItem* BeginMesh(uint primitiveType, int subKey, Material* material, uint firstMatrix, uint matrixCount,
                        Matrix34** matrices);
    void EndMesh() {}
    static int MakeSortKey(const Material* material, int subKey);
    // The distance key of translucent model meshes.
    int MakeTranslucentKey(const Material* material, const AAB& box) const;

    // ---- Filing -------------------------------------------------------------------------
    void InsertToAmbientSet(MeshItem* mesh);
    void InsertToAmbientSet(int key, MeshItem* mesh);
    void InsertToAmbientDepthSet(MeshItem* mesh);
    void InsertToAmbientDepthSet(int key, MeshItem* mesh);
    void InsertToShadowSet(MeshItem* mesh, const ILight* light);
    void InsertToShadowSet(MeshItem* mesh, const ILight* light, const AAB& box);
    void InsertToLightSet(uint key, MeshItem* mesh, const ILight* light);
    void InsertToEnvironmentSet(uint key, MeshItem* mesh, MEnvMap* map);
    void AddShadowCasterBounds(const ILight* light, const AAB& box);

    // ---- Lights, maps, ambient records, mirrors -----------------------------------------
    uint InsertLight(const ILight* light);
    bool AddDLight(const ILight* light);
    Mirror* AddMirror();
    // Null when the frame has no room for another record (256).
    AmbientLight* SetAmbientLight();
    const AmbientLight& GetAmbientLight() const { return m_AmbientLights[1]; }
    uint GetAmbientLightCount() const { return m_AmbientLights.Count(); }
    const AmbientLight& GetAmbientLight(const ModelContext* object) const
    {
        return m_AmbientLights[object->GetAmbientLightIndex() < m_AmbientLights.Count() ? object->GetAmbientLightIndex() : 0];
    }

    // ---- Matrices and instanced records ----------------------------------------------
    Matrix34* GetMatrix(const ModelContext* object, const IMesh* mesh) const;
    // The first of count new records; NO_SLOT when the table cannot grow.
    uint AllocInstancedMeshes(uint count);
    InstancedMesh* GetInstancedMeshes(uint index) { return &m_pInstanced[index]; }

    // ---- Accessors ----------------------------------------------------------------------
    uint GetMaxObjects() const { return m_Description.maxObjects; }
    const PipelineDescription& GetDescription() const { return m_Description; }
    uint CameraMask() const { return m_iCameraMask; }
    RenderType GetRenderType() const { return m_RenderType; }
    BaseWorld* GetWorld() const { return m_pWorld; }
    uint GetCamera() const { return m_iCamera; }
    const Vector3& GetQuantizedCameraPos() const { return m_QuantizedCamera; }
    const Matrix43& GetCameraMatrix() const { return m_CameraMatrix; }
    const ViewFrustum& GetViewFrustum() const { return m_ViewFrustum; }
    ViewFrustum& GetViewFrustum() { return m_ViewFrustum; }
    const ViewFrustum& GetShadowViewFrustum() const { return m_ShadowFrustum; }
    float GetMaxShadowCasterDistance() const { return m_fMaxShadowCasterDistance; }
    // The mask of the view-frustum planes that the shadow-caster frustum
    // moved along the sun (0 without shadow maps).
    uint GetShadowPlanes() const { return m_iShadowPlanes; }
    uint GetNumMirrors() const { return m_iMirrors; }
    const Mirror& GetMirror(uint i) const { return m_Mirrors[i]; }
    uint GetNumDLights() const { return m_iDLights; }
    const ILight* GetDLight(uint i) const { return i < m_iDLights ? m_DLights[i] : nullptr; }
    uint GetNumLights() const { return m_LightRecords.Count(); }
    const ILight* GetLight(uint slot) const { return m_LightRecords[slot].light; }
    const AAB& GetCasterBounds(uint slot) const { return m_LightRecords[slot].casters; }
    bool IsShadowCaster(uint slot) const { return GetShadowSet(slot).entries.Count() != 0; }
    Renderer* GetRender() const { return m_pRenderer; }
    VCache* GetStaticCache() { return &m_StaticCache; }
    VCache* GetDynamicCache() { return &m_DynamicCache; }
    // Decals: the shared index buffer that keeps the indices of finished
    // decals across frames, the per-frame one that growing strips write
    // every frame, the draw distance (world units) and the counters of one
    // frame (decals drawn, index and vertex bytes written).
    IndexBuffer* GetDecalIndexBuffer() const { return m_StaticCache.GetIndexBuffer(); }
    IndexBuffer* GetFrameIndexBuffer() const { return m_DynamicCache.GetIndexBuffer(); }
    int GetDecalDistance() const { return m_iDecalDistance; }
    void SetDecalDistance(int distance) { m_iDecalDistance = distance; }
    struct DecalStats {
        uint decals = 0;
        uint indexBytes = 0;
        uint vertexBytes = 0;
    };
    DecalStats& GetDecalStats() { return m_DecalStats; }
    uint GetNumMeshes() const { return m_iMeshes; }
    MeshItem* GetMesh(uint i) { return &m_pMeshes[i]; }
    uint GetNumObjects() const { return m_iObjects; }
    ModelContext* GetObject(uint i) { return &m_pObjects[i]; }
    uint GetFrameCount() const { return m_iFrame; }
    MEnvMap* GetEnvMap(const ModelContext* object) const;
    const Array<MEnvMap*>& GetActiveEnvMaps() const { return m_ActiveEnvMaps; }
    uint GetUsedGroups() const { return m_iUsedGroups; }
    float GetTargetWidth() const { return m_fTargetWidth; }
    float GetTargetHeight() const { return m_fTargetHeight; }
    void SetTargetExtents(float width, float height)
    {
        m_fTargetWidth = width;
        m_fTargetHeight = height;
    }
    void UpdateCurrentTargetExtents();
    void PrintStats() {}
    uint GetLastFrameObjects() const { return m_iLastFrameObjects; }

    // ---- Sets ---------------------------------------------------------------------------
    PipelineSet& GetSet(uint index) { return m_Sets[index]; }
    const PipelineSet& GetSet(uint index) const { return m_Sets[index]; }
    PipelineSet& GetAmbientSet(uint group) { return m_Sets[SET_AMBIENT + group]; }
    PipelineSet& GetAmbientDepthSet(uint group) { return m_Sets[SET_AMBIENTDEPTH + group]; }
    PipelineSet& GetShadowSet(uint slot) { return m_Sets[SET_SHADOW + slot]; }
    const PipelineSet& GetShadowSet(uint slot) const { return m_Sets[SET_SHADOW + slot]; }
    PipelineSet& GetLightSet(uint group, uint slot) { return m_Sets[SET_LIGHT + group * MAX_LIGHTS + slot]; }
    PipelineSet& GetEnvironmentSet(uint group, uint slot)
    {
        return m_Sets[SET_ENVIRONMENT + group * MAX_ENVMAPS + slot];
    }
    PipelineSet& GetEnvironmentSetNoMap(uint group) { return m_Sets[SET_ENVIRONMENT_NOMAP + group]; }

    // ---- What the material classes ask (MaterialHost) ------------------------------------
    Instance* ObjectInstance(const DrawnObject* object) const override;
    void WorldRows(const DrawnObject* object, float out[3][4]) const override;
    Vector4 InstanceInfo(const DrawnObject* object) const override;
    uint ObjectFlags(const DrawnObject* object) const override;
    float Crossfade(const DrawnObject* object) const override;
    const float* Bones(const DrawnObject* object, const IMesh* mesh, uint count) const override;
    bool AmbientColors(const DrawnObject* object, MaterialAmbientColors* out) const override;
    Vector3 AmbientDirection(const DrawnObject* object) const override;
    Texture* EnvironmentCube(const DrawnObject* object) const override;
    Texture* ObjectRenderTarget(const DrawnObject* object) const override;
    Texture* CameraRenderTarget(const DrawnObject* object) const override;
    bool SpriteSize(const DrawnObject* object, Vector2* out) const override;
    TerrainDrawSource* DrawnTerrain(const DrawnObject* object) const override;
    uint MeshFlags(const IMesh* mesh) const override;
    void* MeshUserData(const IMesh* mesh) const override;
    bool MeshSecondStream(const IMesh* mesh, VertexBuffer** buffer, uint* stride) const override;
    bool DecalFade(const void* record, float* fade, float* lifeTime) const override;
    bool Occluder(const void* record, AAB* box, Matrix43* placement) const override;
    bool ParticleEmitter(const void* record, Texture** parameters, float values[3]) const override;
    bool TerrainInfo(const void* record, MaterialTerrainInfo* out) const override;
    bool PassLight(const void* passData, MaterialLightParams* out) const override;
    bool LightExtras(const void* passData, MaterialLightExtras* out) const override;
    bool DepthTextureDistance(uint* out) const override;
    uint ViewRenderType() const override;
    uint FrameCount() const override;
    bool CameraMatrix(Matrix43* out) const override;
    bool TargetSize(float* width, float* height) const override;
    uint Reflections() const override;
    bool Sun(MaterialSun* out) const override;
    bool SunDirection(Vector3* out) const override;
    double WorldTime() const override;
    double ElapsedTime() const override;
    bool FogParams(MaterialFogParams* out) const override;
    float HeightFogAt(float height) const override;
    bool Wind(float* power, Vector3* direction) const override;
    bool WorldBox(AAB* out) const override;
    bool Sea(MaterialSea* out) const override;
    bool SkyLight(MaterialSkyLight* out) const override;
    bool SkyDomeColor(FColor* out) const override;
    bool SkySpecularIntensity(float* out) const override;
    uint TextureDetail() const override;
    bool OceanWorld(MaterialOceanWorld* out) const override;

protected:
    struct LightRecord {
        AAB casters;
        const ILight* light;
    };

    ModelContext* BeginObjectInternal(uint index, Entity* entity, int unused, SArray<const ILight*, 64>* lights,
                                      uint flags, uint matrices);
    uint InsertEnvMap(MEnvMap* map);
    MeshItem* AllocMeshItem() { return m_iMeshes < m_Description.maxMeshes ? &m_pMeshes[m_iMeshes++] : nullptr; }
    // Doubles the table; false (the table kept) when memory is refused.
    bool GrowInstancedMeshes();
    void File(PipelineSet& set, MeshItem* mesh, int key);
    static uint GroupOf(const MeshItem* mesh);

    Renderer* m_pRenderer;
    ViewFrustum m_ViewFrustum;
    ViewFrustum m_ShadowFrustum;
    uint m_iShadowPlanes = 0;
    float m_fMaxShadowCasterDistance = 0.0f;
    RenderType m_RenderType = RENDER_NORMAL;
    BaseWorld* m_pWorld = nullptr;
    uint m_iCamera = 0;
    Matrix43 m_CameraMatrix = Matrix43(true);
    Vector3 m_QuantizedCamera = Vector3(0.0f, 0.0f, 0.0f);
    PipelineDescription m_Description;
    ModelContext* m_pCurrentObject = nullptr;
    ModelContext* m_pObjects = nullptr;
    uint m_iObjects = 0;
    Array<AmbientLight> m_AmbientLights;
    uint m_iMeshes = 0;
    MeshItem* m_pMeshes = nullptr;
    uint m_iFrame = 0;
    Matrix34* m_pMatrices = nullptr;
    uint m_iMatrices = 0;
    InstancedMesh* m_pInstanced = nullptr;
    uint m_iInstancedUsed = 0;
    uint m_iInstancedCapacity = 0;
    uint m_iCameraMask = 0;
    float m_fTargetWidth = 0.0f;
    float m_fTargetHeight = 0.0f;
    PipelineSet* m_Sets = nullptr;
    uint m_iUsedGroups = 0;
    VCache m_StaticCache;
    VCache m_DynamicCache;
    uint m_iDLights = 0;
    const ILight* m_DLights[MAX_DLIGHTS] = {};
    Array<LightRecord> m_LightRecords;
    Array<MEnvMap*> m_ActiveEnvMaps;
    uint m_iMirrors = 0;
    Mirror m_Mirrors[MAX_MIRRORS];
    uint m_iLastFrameObjects = 0;
    uint m_iLightStat = 0;
    int m_iDecalDistance = 1000;
    DecalStats m_DecalStats;
};

} // namespace qlr
