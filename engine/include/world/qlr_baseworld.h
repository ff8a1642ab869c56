// The world base: the entities of one scene with their indexes (by
// identifier, by name, active, not visible, ticking), 32 cameras, the world
// light and fog, the sky and water renderers, the per-camera post-process
// slots, the clock, the script threads bound to the world and the hooks of
// the spatial structure a derived world supplies. One world at a time is
// current.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "common/qlr_compacthashmap.h"
#include "common/qlr_hashmap.h"
#include "core/qlr_handleserial.h"
#include "core/qlr_thread.h"
#include "materials/qlr_material.h"
#include "resources/qlr_instanceenvmap.h"
#include "terrain/qlr_terrainworld.h"
#include "world/qlr_pipeline.h"
#include "world/qlr_camera.h"
#include "world/qlr_entity.h"
#include "world/qlr_entityset.h"
#include "world/qlr_fog.h"
#include "world/qlr_light.h"
#include "world/qlr_postprocesseffect.h"
#include "world/qlr_wind.h"
#include "world/qlr_shapes.h"
#include "world/qlr_visibleentity.h"
#include "world/qlr_worldevents.h"
#include "world/qlr_worldrenderers.h"

namespace qlr {

class Renderer;
class ScriptThread;
class ScriptModule;
class Terrain;
class OcclusionQuery;
class EntityData;
class GameEditorAPI;
class WorldManager;
class EntityTraceFilter;
class WorldOccluder;
class MTrace;
struct BSPCreateObstacleInfo;
struct _WNode;
struct MLeaf;
class Texture;
class Decal;
class LandMarkDecal;

// One registered environment map: where it was captured, its cube texture
// (the world holds one reference), the texture version last captured, the
// leaf that holds the position (null when the world has no nodes), and the
// frame stamp and slot the pipeline gives it while it files a view.
// Instances keep the one chosen for them as its InstanceEnvMap.
struct MEnvMap : InstanceEnvMap {
    Vector3 position = Vector3(0.0f, 0.0f, 0.0f);
    Texture* texture = nullptr;
    uint version = 0;
    MLeaf* leaf = nullptr;
    uint stamp = 0;
    uint slot = 0;
};

// One post-process slot: the effect (one reference), its material (one
// reference and one load) and what the effect made for that material.
struct PostProcessRef {
    PostProcessEffect* effect;
    Material* material;
    void* userData;
};

class ModelContext;

class QLR_API BaseWorld : public Item, public PhysicsWorldOwner, public TerrainWorld {
    QLR_TYPE_INFO(BaseWorld, Item, TYPEID_BASEWORLD)
public:
    // The world the physics code was handed (null for null).
    static BaseWorld* From(PhysicsWorldOwner* world) { return static_cast<BaseWorld*>(world); }
    static constexpr uint NUM_CAMERAS = 32;
    static constexpr uint NUM_POSTPROCESS = 8;
    static constexpr uint NUM_DLIGHTS = 256;
    static constexpr uint MAX_OBJECT_LIGHTS = 64;
    static constexpr uint MAX_ACTIVE_WIND = 32;
    // The highest z of the world light's direction: -sin(15 degrees), so that
    // the light always falls at least 15 degrees downwards.
    static const float MIN_DIRECT_LIGHT_ANGLE;

    // The current world; null when none is.
    static BaseWorld* m_pCurrent;
    static float m_fTickStart;
    static float m_fRadiusLODScale;
    static float m_fUserRadiusLODScale;

    BaseWorld();
    BaseWorld(const BaseWorld&) = delete;
    BaseWorld& operator=(const BaseWorld&) = delete;
    // Does not run Cleanup.
    ~BaseWorld() override;

    static BaseWorld* Current() { return m_pCurrent; }
    // A number no other world of the run has (never 0; see HandleSerial):
    // what keeps a world made later in the memory of one that went apart
    // from it.
    uint GetSerial() const { return m_Serial.Get(); }
    // The script context's step for one frame of a world, installed by the
    // engine's script context; null without one.
    using ScriptFrameHook = void (*)(BaseWorld*);
    static void SetScriptFrameHook(ScriptFrameHook hook) { s_pScriptFrame = hook; }
    static ScriptFrameHook GetScriptFrameHook() { return s_pScriptFrame; }
    // This world and its shape collection become current.
    void SetCurrent()
    {
        m_pCurrent = this;
        ShapeCollection::m_pCurrent = m_pShapes;
    }
    // Makes the world current (its shape collection with it), or none.
    static void MakeCurrent(BaseWorld* world);
    ShapeCollection* GetShapeCollection() const { return m_pShapes; }
    // The renderer the worlds draw with (viewport, clearing, render
    // targets); null draws nothing of its own.
    static void SetRenderer(Renderer* renderer) { s_pRenderer = renderer; }
    static Renderer* GetRenderer() { return s_pRenderer; }

    // Name, then time and time slice.
    void Serialize(SerializeOutputAdapter& out) override;
    void Serialize(SerializeInputAdapter& in) override;

    // ---- the virtual operations a derived world supplies
    virtual void MarkWindEmitter(uint, const WindEmitterDesc&) {}
    virtual void Cleanup();
    virtual void Unload() {}
    virtual void InternalUpdateEntities() {}
    virtual void Link(Entity*, const AAB&) {}
    virtual void Link(StaticLight*) {}
    virtual void Unlink(Entity*, bool) {}
    virtual void Unlink(StaticLight*) {}
    virtual void PVSChanged() {}
    virtual void UnlinkEnvMap(uint) {}
    virtual void LinkEnvMaps() {}
    virtual void UpdateEntities() {}
    virtual bool Create(CStr name, const AAB& box, const Vector3& cell, uint flags,
                        const Array<BSPCreateObstacleInfo>* obstacles, bool edit) = 0;
    virtual bool Load(CStr, EntityData*, bool) { return false; }
    virtual bool ReloadEntities(EntityData*) { return false; }
    virtual bool Play(double, double) { return false; }
    virtual VObject* GetInternalObject(CStr) { return nullptr; }
    virtual Terrain* LoadTerrain(uint, CStr) { return nullptr; }
    virtual void UnloadTerrain(Terrain*) {}
    bool RemoveTerrainFromList(Terrain*) override { return false; }
    // A terrain block's decal list goes with the block.
    void ReleaseTerrainDecals(void* list) override { DestroyDecalList(static_cast<List<Decal>*>(list)); }
    // What the terrains ask of their world (qlr_baseworldterrain.cpp): the
    // water renderer's level, the sky's sun direction (its stamp counts the
    // changes seen) and the link walk of their blocks.
    bool GetTerrainWaterLevel(float& level) const override;
    float GetTerrainWaterDepthVisibility() const override;
    uint GetTerrainSunDirection(Vector3& direction) const override;
    double GetTerrainWorldTime() const override { return GetTime(); }
    void LinkTerrainBlock(const AAB& terrainBox, TerrainBlock* block, bool link) override;
    virtual void RenderPass(Pipeline*, uint, const ViewFrustum*, RenderType) {}
    virtual void ApplyWorldLight(SkyRenderer* sky) = 0;
    virtual bool Render(Pipeline* pipeline, uint camera);
    // ---- occlusion queries (qlr_occlusionquery.cpp)
    // A new query of this world with every view idle; null when memory is
    // refused.
    OcclusionQuery* CreateOcclusionQuery(const Vector3& position, float size);
    // Issues every query whose slot for the view is requested, in one batch
    // drawn with the engine-common class's "vs_occlusion" and "ps_color",
    // colour writes off; colour writes are on again afterwards. The pipeline
    // calls it after sort group 1 with the camera index of its frame.
    virtual void RenderOcclusionQueries(Pipeline* pipeline, uint view);
    uint GetNumOcclusionQueries() const { return m_OcclusionQueries.Count(); }
    // Takes a script thread that started to wait while this world was
    // current: it goes at the head of its owner's thread list (the world's
    // own list without an owner), and this world becomes the key of the
    // thread passes that resume it.
    virtual void AddThread(Instance* owner, ScriptThread* thread);
    virtual bool IsPointInSolid(const Vector3&) const { return false; }
    virtual bool QueryEntitiesByLine(_WNode*, const Vector3&, const Vector3&, EntityIterator*, uint) = 0;
    virtual bool QueryEntitiesByAABB(_WNode*, const AAB&, EntityIterator*, uint) = 0;
    virtual bool QueryEntitiesBySphere(_WNode*, const Vector3&, float, EntityIterator*, uint) = 0;
    virtual bool QueryEntitiesByBeveledLine(_WNode*, const Vector3&, const Vector3&, const Vector3&,
                                            EntityIterator*, uint) = 0;
    virtual bool QueryEntitiesByOBB(_WNode*, const AAB&, const Matrix43&, EntityIterator*, uint) = 0;
    virtual bool QuerySceneByLine(_WNode*, const Vector3&, const Vector3&, SceneIterator*) = 0;
    virtual bool QuerySceneByAABB(_WNode*, const AAB&, SceneIterator*) = 0;
    virtual bool QuerySceneBySphere(_WNode*, const Vector3&, float, SceneIterator*) = 0;
    virtual bool QuerySceneByBeveledLine(_WNode*, const Vector3&, const Vector3&, const Vector3&,
                                         SceneIterator*) = 0;
    virtual bool QuerySceneByOBB(_WNode*, const AAB&, const Matrix43&, SceneIterator*) = 0;
    virtual bool QuerySceneByCone(_WNode*, const Vector3&, const Vector3&, float, float, SceneIterator*) = 0;
    virtual bool QuerySceneByFrustum(_WNode*, const ViewFrustum&, SceneIterator*) = 0;
    virtual void FindLightInteractions(Entity*) {}
    // The light's camera-mask bit.
    virtual bool IsLightVisible(const StaticLight* light, uint camera) const
    {
        return light->IsVisibleInCamera(camera);
    }
    // A dynamic light in the first free slot: its handle 1-256, or null when
    // all slots are taken.
    virtual void* CreateDLight(LightType type, Entity* owner, uint flags, float range, const FColor& colour);
    virtual void UpdateEntity(Entity*) {}
    virtual void UnloadEntities();
    virtual void FreeSceneLink(Entity*) = 0;
    virtual void AllocSceneLink(Entity*) = 0;
    virtual void RemoveEntity(Entity* entity);
    virtual void AddEntity(Entity* entity);
    virtual bool IsHearable(const Entity*) const { return true; }
    virtual bool IsSoundOccluded(const Entity*) const { return false; }
    virtual uint GetHearabilityVersion() const { return 0; }
    virtual uint InsertEnvMap(const Vector3&, Texture*) { return 0xFFFFFFFFu; }
    virtual uint FindEnvMapIndex(const Entity*, const Vector3&) { return 0xFFFFFFFFu; }
    virtual uint GetNumEnvMaps() const { return 0; }
    // The registered map at the index; null past the last one. A record
    // keeps its address for the world's life, so instances may hold it.
    virtual MEnvMap* GetEnvMap(uint) { return nullptr; }
    virtual bool TraceMove(_WNode*, const Vector3&, const Vector3&, MTrace*) = 0;
    virtual bool TraceLine(_WNode*, const Vector3&, const Vector3&, uint, EntityTraceFilter*, float*, uint) = 0;
    virtual _WNode* FindBBoxTopNode(_WNode*, const AAB&) = 0;
    virtual const _WNode* GetRootNode() const = 0;
    virtual _WNode* GetRootNode() = 0;
    virtual WorldOccluder* AddOccluder(const Matrix43&, const AAB&) = 0;
    virtual void RemoveOccluder(WorldOccluder*) = 0;

    // ---- entities and indexes
    // The entity after `after` (null: the first) in order of addition,
    // skipping deleted ones and, with cls, entities not of that class.
    Entity* GetNextEntity(const Entity* after, const Class* cls) const;
    Entity* FindEntityByID(uint id) const { return m_IDMap.Find(id); }
    uint GetNumEntities() const { return m_iNumEntities; }
    Entity* GetWorldEntity() const { return m_pWorldEntity; }
    void SetWorldEntity(Entity* entity);
    // The table keeps a copy of the name; the first entity given a name
    // keeps it.
    void InsertNamedEntity(CStr name, Entity* entity);
    // The name goes only when it names that entity.
    void RemoveNamedEntity(CStr name, Entity* entity);
    Entity* FindNamedEntity(CStr name) const;
    uint GetNumNamedEntities() const { return m_NamedSet.Count(); }
    Entity* GetNamedEntity(uint i) const { return m_NamedSet[i]; }
    uint GetNumActiveEntities() const { return m_ActiveSet.Count(); }
    Entity* GetActiveEntity(uint i) const { return m_ActiveSet[i]; }
    uint GetNumNotVisibleEntities() const { return m_NotVisibleSet.Count(); }
    Entity* GetNotVisibleEntity(uint i) const { return m_NotVisibleSet[i]; }
    void SetEntityTick(Entity* entity, float interval, float elapsed);
    void RemoveEntityTick(Entity* entity);
    bool GetEntityTick(Entity* entity, float& interval, float& elapsed) const;
    uint GetNumEntityTicks() const { return m_Ticks.Count(); }

    // Entities prepared for deletion wait here until they are freed.
    uint GetNumDeletedEntities() const { return m_DeleteList.Count(); }
    // Takes every queued entity out of the world and frees it, then empties
    // the queue.
    void FreeDeletedEntities();

    // ---- handlers
    void SetEntityEventHandler(EventHandler* handler) { m_pEntityEventHandler = handler; }
    EventHandler* GetEntityEventHandler() const { return m_pEntityEventHandler; }
    void SetWorldEventHandler(EventHandler* handler) { m_pWorldEventHandler = handler; }
    EventHandler* GetWorldEventHandler() const { return m_pWorldEventHandler; }
    int HandleEvent(const Event& e) { return m_pWorldEventHandler ? m_pWorldEventHandler->HandleEvent(e) : 0; }

    // ---- clock
    double UpdateTimer(double slice, double time);
    // Safe to read on any thread (the AI's path-finding thread reads it).
    double GetTime() const { return m_dTime.load(std::memory_order_relaxed); }
    double GetElapsedTime() const { return m_dElapsedTime; }
    double GetTimeSlice() const { return m_dTimeSlice; }
    double GetClientTime() const { return m_dClientTime; }
    void SetClientTime(double t) { m_dClientTime = t; }
    double GetServerTime() const { return m_dServerTime; }
    void SetServerTime(double t) { m_dServerTime = t; }

    // ---- counters and locks
    uint GetTraceCount() const { return m_iTraceCount; }
    uint GetFrameCount() const { return m_iFrameCount; }
    uint GetLightCount() const { return m_iLightCount; }
    uint GetLightInteractionCount() const { return m_iLightInteractionCount; }
    uint GetCubeCount() const { return m_iCubeCount; }
    uint GetWindCount() const { return m_iWindCount; }
    uint GetNextTraceCount() { return ++m_iTraceCount; }
    uint GetNextFrameCount() { return ++m_iFrameCount; }
    uint GetNextLightCount() { return ++m_iLightCount; }
    uint GetNextLightInteractionCount() { return ++m_iLightInteractionCount; }
    uint GetNextCubeCount() { return ++m_iCubeCount; }
    uint GetNextWindCount() { return ++m_iWindCount; }
    void Lock() { ++m_iLockCount; }
    void Unlock() { --m_iLockCount; }
    bool IsLocked() const { return m_iLockCount > 0; }
    void DisableRender() { ++m_iRenderDisable; }
    void EnableRender() { --m_iRenderDisable; }
    bool IsRenderDisabled() const { return m_iRenderDisable > 0; }
    bool IsRendering() const { return m_iRendering > 0; }
    int GetRecursionLevel() const { return m_iRecursionLevel; }
    CMutex& GetMutex() { return m_Mutex; }

    // ---- rendering
    void RenderSkyBox(Pipeline* pipeline, uint camera, RenderType type);
    void SetSkyBoxEnabled(bool enabled) { m_bSkyBox = enabled; }
    void SetSkyRenderer(SkyRenderer* sky);
    SkyRenderer* GetSkyRenderer() const { return m_pSkyRenderer; }
    // The material occluders draw with: made on first use, of the class
    // "OccluderMat" and finalised; null when there was no such class at the
    // first use with a material system (the class is looked up once).
    Material* GetOccluderMat();
    void SetWaterSurfaceRenderer(WaterSurfaceRenderer* water);
    WaterSurfaceRenderer* GetWaterSurfaceRenderer() const { return m_pWaterRenderer; }
    // Hands a wake to the world's ocean renderer; nothing for a null
    // description or a world whose water is no ocean. The entity is not
    // used.
    void AddWaterDecal(const WaterDecalDesc* desc, float lifetime, Entity* entity);
    // Clips a trace from start to end against the water plane (the water
    // surface's level): true when the water is hit closer than the trace's
    // current fraction, the trace then describing the water hit. A trace
    // entirely under water is all-solid at fraction 0. No water surface,
    // no hit.
    bool TraceWaterSurface(const Vector3& start, const Vector3& end, MTrace* trace) const;
    void SetPostprocessEffect(uint slot, PostProcessEffect* effect, uint cameraMask, Material* material);
    bool SetCameraPostProcessEffect(uint camera, uint slot, CStr effectName, CStr materialName);
    // The stage of the index-th of `count` active effects of a camera's
    // chain: the first, the last of several, or one between.
    static PPStage GetPostProcessStage(uint index, uint count)
    {
        return count == 1 || index == 0 ? PPSTAGE_FIRST : (index + 1 == count ? PPSTAGE_LAST : PPSTAGE_MIDDLE);
    }
    PostProcessEffect* GetPostprocessEffect(uint camera, uint slot) const
    {
        return m_PostProcess[camera][slot].effect;
    }
    Material* GetPostprocessMaterial(uint camera, uint slot) const { return m_PostProcess[camera][slot].material; }
    bool EnableShapes(bool enable) { return Exchange(m_bShapes, enable); }
    bool EnableClearRT(bool enable) { return Exchange(m_bClearRT, enable); }
    bool EnableBackgroundPreserve(bool enable) { return Exchange(m_bBackgroundPreserve, enable); }
    void SetEditMode(bool edit) { m_bEditMode = edit; }
    bool IsEditMode() const { return m_bEditMode; }
    static void SetLODScale(float f) { m_fUserRadiusLODScale = f; }
    static float GetLODScale() { return m_fRadiusLODScale; }

    // ---- cameras (indices 32 and above change nothing and read a free
    // camera)
    const CameraParams& GetCamera(uint i) const;
    uint GetCurrentCameraID() const { return m_iCurrentCamera; }
    uint AllocCamera(uint i);
    void FreeCamera(uint i);
    void SetCameraType(uint i, ProjType type);
    void SetCamera(uint i, const Vector3& angles, const Vector3& position);
    void SetCamera(uint i, const Matrix43& transform);
    void SetCamera(uint i, const CameraParams& params);
    void SetCameraVerticalFOV(uint i, float degrees);
    void SetCameraFarPlane(uint i, float f);
    void SetCameraNearPlane(uint i, float n);
    void SetCameraRenderTarget(uint i, uint size);
    RenderTarget* GetCameraRenderTarget(uint i) const;
    ViewCamera::Aperture* GetCameraAperture(uint i);
    const Vector3& GetCurrentCameraPosition() const { return m_CurrentCameraPos; }
    uint GetListenerCamera() const { return m_iListenerCamera; }
    void SetListenerCamera(uint c) { m_iListenerCamera = c; }
    uint GetListenerScene() const { return m_iListenerScene; }
    void SetListenerScene(uint s) { m_iListenerScene = s; }

    // ---- light and fog
    // ---- lights. A handle from 1 to 256 names a dynamic-light slot; any
    // other value names a static light (or the world light) by address. A
    // handle that names no light changes nothing and reads 0, false or a
    // zero value.
    void SetWorldLight(const FColor& ambient, const FColor& diffuse, const FColor& specular,
                       const Vector3& direction, float hdrMultiplier, bool castShadow);
    const WorldLight* GetWorldLight() const { return m_pWorldLight; }
    // Brightness values outside [0.25, 4] are ignored.
    void UpdateWorldLight(float brightness);
    // The camera aperture's brightness into the world light; 1 without one.
    float UpdateWorldLightHDR(uint camera);

    void* CreatePointLight(const Vector3& position, uint flags, float range, const FColor& colour);
    void* CreateSpotLight(const Vector3& position, const Vector3& direction, float coneDegrees, uint flags,
                          float range, const FColor& colour);
    void* CreateDirectionalLight(const Vector3& direction, uint flags, const FColor& colour);
    void* CreateLight(LightType type, const Vector3& position, const Vector3& direction, uint flags, float range,
                      const FColor& colour);
    // Takes a light made elsewhere into the static lights and links it.
    StaticLight* AddLight(StaticLight* light);
    DynamicLight* GetDLight(uint handle) const
    {
        return handle >= 1 && handle <= NUM_DLIGHTS ? m_DLights[handle - 1] : nullptr;
    }
    uint GetNumDLights() const { return m_iNumDLights; }
    uint GetNumStaticLights() const { return m_StaticLights.Count(); }
    StaticLight* GetStaticLight(uint i) const { return m_StaticLights[i]; }

    bool IsLightValid(void* handle) const { return Handle2Light(handle) != nullptr; }
    // Scripts hold a light by its serial (see HandleSerial), never by the
    // world's handle, whose slots and addresses later lights take over:
    // the script handle of the light a world handle names (null for none),
    // and the world handle of the live light a script handle names (null
    // for a light that went or a made-up value).
    void* GetLightScriptHandle(void* handle) const;
    void* FindLightHandle(const void* scriptHandle) const;
    bool GetLightParams(void* handle, LightParams& out) const;
    void DestroyLight(void* handle);
    // Loads a cube texture as the light's light cube (an empty name: none).
    void SetLightLUPTexture(void* handle, CStr name);
    uint SetLightCameraMask(void* handle, uint mask);
    uint GetLightCameraMask(void* handle) const;
    void SetLightLightingLevel(void* handle, uint level);
    void SetLightDiffuseColor(void* handle, const FColor& colour);
    void SetLightSpecularColor(void* handle, const FColor& colour);
    void SetLightAmbientColor(void* handle, const FColor& colour);
    const FColor& GetLightDiffuseColor(void* handle) const;
    const FColor& GetLightSpecularColor(void* handle) const;
    const FColor& GetLightAmbientColor(void* handle) const;
    void SetLightRange(void* handle, float range);
    float GetLightRange(void* handle) const;
    uint SetLightFlags(void* handle, uint flags);
    uint ClearLightFlags(void* handle, uint flags);
    void SetLightPosition(void* handle, const Vector3& position);
    const Vector3& GetLightPosition(void* handle) const;
    void SetLightDirection(void* handle, const Vector3& direction);
    const Vector3& GetLightDirection(void* handle) const;
    // Static lights only: position, orientation and direction from the
    // matrix.
    void SetLightOrientation(void* handle, const Matrix43& m);
    void SetLightCone(void* handle, float degrees);
    float GetLightCone(void* handle) const;

    // Gathers the lights of one object for the pipeline: its static-light
    // interactions (rebuilt first when the instance asks), then the dynamic
    // lights that touched it this frame, at most 64.
    void SetupLights(Pipeline* pipeline, ModelContext* context, VObjectInstance* instance, Entity* entity,
                     SArray<const ILight*, MAX_OBJECT_LIGHTS>* lights);
    void SetWorldFog(const FColor& colour, const FColor& back, float linearScale, float linearOffset,
                     const Vector3& direction, float value, float fallOff, float density, float bias);
    const AerialFog& GetWorldFog() const { return m_Fog; }
    float GetFogVisibility(const Vector3& from, const Vector3& to) const { return m_Fog.GetVisibility(from, to); }

    // ---- wind. The registered emitters are kept by address and never
    // owned; up to 32 of those that blow are prepared once per frame.
    void AddWindEmitter(WindEmitter* emitter) { m_WindEmitters.Insert(emitter); }
    void RemoveWindEmitter(WindEmitter* emitter) { m_WindEmitters.Remove(emitter); }
    uint GetNumWindEmitters() const { return m_WindEmitters.Count(); }
    // The secondary value is only kept.
    void SetWindPower(float power, float secondary, float angle);
    float GetWindPower() const { return m_fWindPower; }
    float GetWindSecondary() const { return m_fWindSecondary; }
    Vector3 GetWindDir() const { return Vector3(m_fWindCos, m_fWindSin, 0.0f); }
    void WindPrepare(WindInfo& info, float amplitude) const;
    void WindPrepare(WindInfo& info) const;
    // Bit i: active emitter i reaches the point (strictly inside its radius).
    uint GetActiveWindEmitters(const Vector3& p) const;
    // Bit i: active emitter i reaches the box (within its radius, inclusive).
    uint GetActiveWindEmitters(const AAB& box) const;
    uint GetNumActiveWindEmitters() const { return m_iNumActiveWind; }
    // Active slot i; null past the active ones.
    const WindEmitterData* GetWindEmitter(uint i) const { return i < m_iNumActiveWind ? &m_ActiveWind[i] : nullptr; }
    // The wind direction at a point (written to out) and its strength, from
    // the global wind and the active emitters the mask selects.
    float GetLocalWindDir(uint mask, const Vector3& p, const WindInfo& info, float frequency, Vector3& out,
                          uint flags) const;
    // The same for four points at once, lane by lane.
    SimdVector GetLocalWindDirVec(uint mask, const SimdMatrix34& points, const WindInfo& info, float frequency,
                                  SimdMatrix34& out, uint flags) const;

    // ---- loading, files and the rest
    bool Progress(int value, bool force);
    // The world's name up to its last '.' into dst (size bytes), answering
    // dst; null when the name holds no '.' (dst then has the whole name).
    // A name that does not fit leaves dst empty and answers null.
    char* GetWorldDirectory(char* dst, size_t size) const;
    template <size_t N> char* GetWorldDirectory(char (&dst)[N]) const { return GetWorldDirectory(dst, N); }
    uint GetTerrainsCount() const { return m_Terrains.Count(); }
    Terrain* GetTerrain(uint i) const { return m_Terrains[i]; }
    const AAB& GetBoundBox() const { return m_BoundBox; }
    PhysicsWorld* GetPhysics() const { return m_pPhysics; }
    void SetPhysics(PhysicsWorld* physics) { m_pPhysics = physics; }
    ScriptThread* GetScriptThreads() const { return m_pScriptThreads; }
    // The key the world's thread passes use: the world's serial, so that
    // the threads a world that went left behind are never taken up by a
    // world made later in its memory.
    std::uintptr_t GetThreadKey() const { return m_Serial.Get(); }
    ScriptModule* GetScriptModule() const { return m_pScriptModule; }
    void SetScriptModule(ScriptModule* module) { m_pScriptModule = module; }
    GameEditorAPI* GetEditorAPI() const { return m_pEditorAPI; }
    void SetEditorAPI(GameEditorAPI* api) { m_pEditorAPI = api; }
    const EntityData* SetLoadingEntityData(const EntityData* data)
    {
        const EntityData* old = m_pLoadingEntityData;
        m_pLoadingEntityData = data;
        return old;
    }
    // Closes a group of visible entries at the end index.
    void AddVisibleGroup(uint end, uint flags, uint value);
    Array<TVisibleEntity>& GetVisibleEntities() { return m_VisibleEntities; }
    const Array<VisibleGroup>& GetVisibleGroups() const { return m_VisibleGroups; }
    // What the culling of an entity decided.
    enum EntityCull : uint { ENTITY_CULLED = 2, ENTITY_VISIBLE = 3, ENTITY_SHADOW_ONLY = 4 };
    WorldManager* GetManager() const { return m_pManager; }

    // ---- decals (qlr_worlddecals.cpp). Without a decal manager these do
    // nothing and create nothing.
    // The fifth argument has no effect.
    Decal* CreateDecal(Entity* entity, const Vector3& position, const Vector3& direction, float backDepth,
                       float ignored, float size, Material* material, float lifetime, uint flags);
    LandMarkDecal* CreateLandMarkDecal(Entity* entity, const Vector3& position, const Vector3& normal, float size,
                                       float lifetime, Material* material, LandMarkDecal* previous, float value);
    // Alive decals join the live set (they age), others the permanent set.
    void AddDecal(Decal* decal);
    void RemoveDecal(Decal* decal);
    void DestroyDecal(Decal* decal);
    // Marks every decal of the list for removal and frees the list.
    void DestroyDecalList(List<Decal>* list);
    void RenderDecals(Pipeline* pipeline, const List<Decal>* list, const Matrix43& objectMatrix,
                      const SArray<const ILight*, MAX_OBJECT_LIGHTS>* lights);
    uint GetNumLiveDecals() const { return m_LiveDecals.Count(); }
    uint GetNumPermanentDecals() const { return m_PermanentDecals.Count(); }
    bool IsLiveDecal(Decal* decal) const { return m_LiveDecals.Find(decal) >= 0; }
    bool IsPermanentDecal(Decal* decal) const { return m_PermanentDecals.Find(decal) >= 0; }

    // ---- environment-map capture (qlr_worldenvmap.cpp)
    // Renders the six faces seen from the position into the cube texture.
    void CaptureEnvMap(Pipeline* pipeline, const Vector3& position, Texture* cube);
    // Renders into a new cube of the size of the size index, saves it as
    // "cube_<name>.dds" in the world's directory and registers it. The name
    // must be one path component. False when nothing was saved.
    bool CaptureEnvMap(Pipeline* pipeline, const Vector3& position, uint sizeIndex, CStr name);
    // The face size of a size index (8 and above: 1024).
    static uint GetEnvMapFaceSize(uint sizeIndex);

protected:
    // Ages the live decals by dt and releases those marked for removal.
    void ProcessDecals(float dt);
    // Releases every decal of both sets.
    void RemoveDecals();
    // The six faces of both capture forms (the file form makes its cube
    // after the render target); false when nothing was drawn.
    bool CaptureFaces(Pipeline* pipeline, const Vector3& position, RenderTarget*& target, Texture*& cube, uint size,
                      bool file);
    // Gives the first environment map without a texture, or with the
    // texture of that resource name, the captured cube.
    void RegisterCapturedEnvMap(const Vector3& position, const char* resource);

    uint SetCurrentCamera(uint i);
    // Takes a newly made light into the static lights and links it; deletes
    // it and answers null when it cannot be kept.
    void* KeepNewLight(StaticLight* light);
    // The world entity's world-process event (and its script event), when
    // it listens, with the frame count.
    void RaiseWorldProcess();
    // The active post-process slots of the camera in slot order; their
    // number.
    uint GetActivePostprocesses(uint camera, const PostProcessRef** out) const;
    // Removes the entity from the world and hands its memory back to its
    // script class.
    void FreeEntity(Entity* entity);
    void ReleaseSlot(PostProcessRef& slot);

    static bool Exchange(bool& flag, bool value)
    {
        const bool old = flag;
        flag = value;
        return old;
    }

    struct TickRecord {
        Entity* entity;
        float elapsed;
        float interval;
    };

    friend class Entity;
    friend class WorldManager;
    friend class OcclusionQuery;

    // Destroys every query the world still holds.
    void DestroyOcclusionQueries();
    int FindTick(const Entity* entity, uint& at) const;
    void RemoveIDEntry(Entity* entity);
    // Enters the entity under its identifier unless another holds it.
    void InsertIDEntry(Entity* entity);
    // Rebuilds the table of active wind emitters for the frame.
    void PrepareActiveWindEmitters();
    // Frees everything Cleanup and the destructor share.
    void ReleaseWorldLight();
    // The light a handle names, or null.
    ILight* Handle2Light(void* handle) const;
    // Frees every dynamic light.
    void DestroyDLights();
    // Unlinks a static light, removes its interactions and frees it.
    void FreeStaticLight(StaticLight* light);
    // Runs a change that moves or reshapes a light: a static light in the
    // static-light array is unlinked before and linked after.
    template <class F> void Relink(void* handle, F&& change);
    static bool IsDLightHandle(void* handle)
    {
        const std::uintptr_t value = reinterpret_cast<std::uintptr_t>(handle);
        return value >= 1 && value <= NUM_DLIGHTS;
    }

    static Renderer* s_pRenderer;
    static ScriptFrameHook s_pScriptFrame;

    Material* m_pCommonMaterial = nullptr;
    WorldManager* m_pManager = nullptr;
    AAB m_BoundBox = AAB(0, 0, 0, 0, 0, 0);
    CMutex m_Mutex;
    WorldLight* m_pWorldLight = nullptr;
    AerialFog m_Fog;
    Array<StaticLight*> m_StaticLights;
    uint m_iNumDLights = 0;
    DynamicLight* m_DLights[NUM_DLIGHTS] = {};
    Array<TVisibleEntity> m_VisibleEntities;
    Array<VisibleGroup> m_VisibleGroups;
    EntitySet m_NotVisibleSet;
    EntitySet m_ActiveSet;
    Array<TickRecord> m_Ticks;
    // The entities with an identifier, by it; the first entity entered
    // under an identifier keeps it until it leaves.
    CompactHashMap<uint, Entity*> m_IDMap;
    SkyRenderer* m_pSkyRenderer = nullptr;
    WaterSurfaceRenderer* m_pWaterRenderer = nullptr;
    int m_iLockCount = 0;
    int m_iRenderDisable = 0;
    int m_iRendering = 0;
    ViewCamera m_Cameras[NUM_CAMERAS];
    uint m_iCurrentCamera = 0;
    uint m_iRenderPassCamera = 0;
    uint m_iListenerCamera = 0;
    uint m_iListenerScene = 0;
    // Sorted by address; the world destroys those it still holds.
    Set<OcclusionQuery*> m_OcclusionQueries;
    Array<Terrain*> m_Terrains;
    mutable Vector3 m_TerrainSun = Vector3(0.0f, 0.0f, 0.0f);
    mutable uint m_iTerrainSunStamp = 0;
    ShapeCollection* m_pShapes = nullptr;
    bool m_bShapes = true;
    bool m_bClearRT = false;
    bool m_bBackgroundPreserve = false;
    bool m_bEditMode = false;
    Vector3 m_CurrentCameraPos = Vector3(0, 0, 0);
    bool m_bSkyBox = false;
    uint m_iTraceCount = 0;
    uint m_iFrameCount = 1;
    uint m_iLightCount = 0;
    uint m_iLightInteractionCount = 0;
    uint m_iCubeCount = 0;
    uint m_iWindCount = 0;
    PostProcessRef m_PostProcess[NUM_CAMERAS][NUM_POSTPROCESS] = {};
    std::atomic<double> m_dTime{0.0};
    double m_dElapsedTime = 0.0;
    double m_dTimeSlice = 0.0;
    double m_dClientTime = 0.0;
    double m_dServerTime = 0.0;
    ScriptThread* m_pScriptThreads = nullptr;
    PhysicsWorld* m_pPhysics = nullptr;
    EventHandler* m_pEntityEventHandler = nullptr;
    EventHandler* m_pWorldEventHandler = nullptr;
    Entity* m_pWorldEntity = nullptr;
    int m_iRecursionLevel = 0;
    float m_fWindSecondary = 2.0f;
    float m_fWindPower = 10.0f;
    float m_fWindAngle = 0.0f;
    float m_fWindCos = 1.0f;
    float m_fWindSin = 0.0f;
    Set<WindEmitter*> m_WindEmitters;
    uint m_iNumActiveWind = 0;
    WindEmitterData m_ActiveWind[MAX_ACTIVE_WIND] = {};
    GameEditorAPI* m_pEditorAPI = nullptr;
    ScriptModule* m_pScriptModule = nullptr;
    const EntityData* m_pLoadingEntityData = nullptr;
    // Empties the name table (freeing its copies of the names) and the
    // named set.
    void ClearNamedEntities();
    // Takes every name of the table that names the entity out of it.
    void ForgetNames(const Entity* entity);

    HashMap<const char*, Entity*> m_NameMap; // keys: the table's own copies
    EntitySet m_NamedSet;
    uint m_iNumEntities = 0;
    Material* m_pOccluderMaterial = nullptr;
    // The occluder class was looked up (once, whatever it found).
    bool m_bOccluderLookedUp = false;
    CLink m_EntityList;
    // Entities prepared for deletion, freed by the update pass.
    Array<Entity*> m_DeleteList;
    // Decals by address: those that age and those that do not.
    Set<Decal*> m_LiveDecals;
    Set<Decal*> m_PermanentDecals;
    HandleSerial m_Serial;
};

} // namespace qlr
