// The engine's world: the world base over a binary space partition. The
// partition's leaves carry the entities (static and moving lists), static
// lights, occluders, terrain blocks and wind marks; each frame Play runs the
// script frame, the entity pass and the world's script threads.
#pragma once
#include "world/qlr_baseworld.h"
#include "world/qlr_bspmodel.h"

namespace qlr {

class Texture;
class EntityData;
class EntityManager;
class EntitySource;

// An occluder box in its own frame; occluders that touch along an axis are
// merged into one, the merged ones chained behind it.
class QLR_API WorldOccluder {
public:
    QLR_SMALLBLOCK_OPERATORS
    uint reserved = 0;
    uint frame = 0; // the render pass that last met it
    _WNode* startNode = nullptr;
    AAB box;
    AAB initialBox;
    WorldOccluder* next = nullptr;
    Matrix43 transform;
};

// Decides which entities a line trace may gather.
class QLR_API EntityTraceFilter {
public:
    virtual ~EntityTraceFilter() = default;
    virtual bool Filter(Entity* entity) = 0;
};

class QLR_API World : public BaseWorld {
    QLR_TYPE_INFO(World, BaseWorld, TYPEID_WORLD)
public:
    World();
    ~World() override;

    static World* Current() { return static_cast<World*>(m_pCurrent); }

    void Serialize(SerializeOutputAdapter& out) override { BaseWorld::Serialize(out); }
    void Serialize(SerializeInputAdapter& in) override { BaseWorld::Serialize(in); }

    bool Create(CStr name, const AAB& bounds, const Vector3& minCell, uint params,
                const Array<BSPCreateObstacleInfo>* obstacles, bool createPhysics) override;
    // The same from a plain obstacle array (null or count 0: none).
    bool Create(CStr name, const AAB& bounds, const Vector3& minCell, uint params,
                const BSPCreateObstacleInfo* obstacles, uint numObstacles, bool createPhysics);
    void Cleanup() override;

    // ---- loading. Builds the tree from the entity file's "World" entity
    // (bounds, block size, one obstacle per terrain), loads the terrains and
    // creates the entities; a world whose tree exists keeps it and loads
    // only entities. Without an entity file only the tree is built or kept.
    bool Load(CStr name, EntityData* data, bool createPhysics) override;
    // Frees the tree, the sky and water renderers, the terrain list and the
    // physics world; the entities stay and link again into the next tree.
    void Unload() override;
    using BaseWorld::LoadTerrain;
    // The terrain of the source, in the terrain list; null when its data
    // cannot be loaded.
    Terrain* LoadTerrain(const EntitySource* source);
    // True when the terrain list is not empty afterwards.
    bool LoadTerrains(EntityManager* manager, const EntitySource* const* sources, uint count);
    void UnloadTerrain(Terrain* terrain) override;
    bool RemoveTerrainFromList(Terrain* terrain) override;
    // Empties the terrain list and takes every terrain link out of the
    // leaves.
    void UnloadTerrains();
    // The bounds a world without "_bounds" gets on every axis.
    static constexpr float DEFAULT_EXTENT = 3276800.0f;
    // "*n": the model number n, null past the model list.
    VObject* GetInternalObject(CStr name) override;
    BSPModel& GetModel() { return m_Model; }
    const BSPModel& GetModel() const { return m_Model; }

    // ---- entity links and the frame
    void Link(Entity* entity, const AAB& box) override;
    void Unlink(Entity* entity, bool freeLink) override;
    void AllocSceneLink(Entity* entity) override;
    void FreeSceneLink(Entity* entity) override;
    void UpdateEntity(Entity* entity) override;
    void InternalUpdateEntities() override;
    void UpdateEntities() override;
    bool Play(double slice, double time) override;
    void RemoveEntity(Entity* entity) override { BaseWorld::RemoveEntity(entity); }

    // ---- lights, occluders, environment maps, wind
    void Link(StaticLight* light) override;
    void Unlink(StaticLight* light) override;
    void FindLightInteractions(Entity* entity) override;
    // Hands the dynamic lights that reach the pipeline's view to it.
    void GatherDLights(Pipeline* pipeline);
    WorldOccluder* AddOccluder(const Matrix43& transform, const AAB& box) override;
    void RemoveOccluder(WorldOccluder* occluder) override;
    uint InsertEnvMap(const Vector3& position, Texture* texture) override;
    uint FindEnvMapIndex(const Entity* entity, const Vector3& position) override;
    void UnlinkEnvMap(uint) override {}
    uint GetNumEnvMaps() const override { return m_EnvMaps.Count(); }
    MEnvMap* GetEnvMap(uint i) override { return i < m_EnvMaps.Count() ? m_EnvMaps[i] : nullptr; }
    void MarkWindEmitter(uint slot, const WindEmitterDesc& desc) override;

    // ---- the tree
    bool QuerySceneByAABB(_WNode* start, const AAB& box, SceneIterator* it) override
    {
        return m_Model.QueryByAABB(start, box, it);
    }
    bool QuerySceneBySphere(_WNode* start, const Vector3& centre, float radius, SceneIterator* it) override
    {
        return m_Model.QueryBySphere(start, centre, radius, it);
    }
    bool QuerySceneByOBB(_WNode* start, const AAB& box, const Matrix43& m, SceneIterator* it) override
    {
        return m_Model.QueryByOBB(start, box, m, it);
    }
    _WNode* FindBBoxTopNode(_WNode* start, const AAB& box) override { return m_Model.FindBBoxTopNode(start, box); }
    const _WNode* GetRootNode() const override { return m_Model.GetRootNode(); }
    _WNode* GetRootNode() override { return m_Model.GetRootNode(); }
    uint GetHearabilityVersion() const override { return m_Model.GetHearabilityVersion(); }
    bool IsHearable(const Entity*) const override { return true; }
    bool IsSoundOccluded(const Entity*) const override { return false; }

    // Line walks treat a segment within EPSILON of a split plane as lying on
    // that side only.
    static constexpr float EPSILON = 0.03125f;
    bool QuerySceneByLine(_WNode* start, const Vector3& a, const Vector3& b, SceneIterator* it) override
    {
        return m_Model.QueryByLine(start, a, b, it);
    }
    // The segment swept by the box from -extents to extents: pieces near a
    // split plane go to both sides.
    bool QuerySceneByBeveledLine(_WNode* start, const Vector3& a, const Vector3& b, const Vector3& extents,
                                 SceneIterator* it) override;
    // Not supported: nothing is visited.
    bool QuerySceneByCone(_WNode*, const Vector3&, const Vector3&, float, float, SceneIterator*) override
    {
        return false;
    }
    bool QuerySceneByFrustum(_WNode*, const ViewFrustum&, SceneIterator*) override { return false; }

    // Entity queries: flags bit 0 visits the leaves' static lists, bit 1 the
    // moving ones. Each query takes the next trace count, so an entity in
    // several leaves is reported once; a query started from OnEntity takes a
    // new count and the outer query may then report an entity again.
    bool QueryEntitiesByLine(_WNode* start, const Vector3& a, const Vector3& b, EntityIterator* it,
                             uint flags) override;
    bool QueryEntitiesByAABB(_WNode* start, const AAB& box, EntityIterator* it, uint flags) override;
    bool QueryEntitiesBySphere(_WNode* start, const Vector3& centre, float radius, EntityIterator* it,
                               uint flags) override;
    bool QueryEntitiesByBeveledLine(_WNode* start, const Vector3& a, const Vector3& b, const Vector3& extents,
                                    EntityIterator* it, uint flags) override;
    bool QueryEntitiesByOBB(_WNode* start, const AAB& box, const Matrix43& m, EntityIterator* it,
                            uint flags) override;

    // A sky dome gives the world its light and fog; other skies change
    // nothing.
    void ApplyWorldLight(SkyRenderer* sky) override;

    // ---- visibility (qlr_worldculling.cpp). Classifies the entity's box
    // against the view and, for shadow casters, the shadow-caster frustum;
    // bits receives the frustum planes the box still straddles.
    EntityCull IsVisible(Pipeline* pipeline, Entity* entity, uint camera, uint mask, uint* bits);
    // Appends an entity the caller has classified (distance, size and
    // level of detail as the culling jobs decide, no occluder test) and
    // stamps it with the current frame; true when it was listed. The caller
    // closes the group.
    bool AddVisibleEntity(Pipeline* pipeline, Entity* entity, EntityCull cull, uint bits, bool sizeTest,
                          uint lodTime, float minSize);

    // ---- the render pass (qlr_worldrenderpass.cpp)
    // The front-to-back walk of one pass from the node (null: the root)
    // with the mask of the view planes still to test: occluders become
    // volumes, terrain blocks go to their terrains, the entity lists of the
    // leaves go to culling jobs. The pass publishes the pipeline and camera
    // (PublishCullPass) before it.
    void RenderNode(Pipeline* pipeline, _WNode* node, uint mask);
    // The visibility of the pipeline's view from the current camera: the
    // next frame, empty visible lists and terrain blocks, the published
    // pass and the walk from the root. The jobs may still run afterwards
    // (FinishCulling waits for them).
    void CollectVisible(Pipeline* pipeline);
    // One view of the world into the pipeline's frame: the render-target
    // cameras and the water reflection first (outermost main view only),
    // the frame, the walk with the culling jobs, the terrains meanwhile,
    // the sky, the visible entities group by group, the pipeline's drawing.
    // A world without tree nodes files the sky and walks nothing.
    void RenderPass(Pipeline* pipeline, uint camera, const ViewFrustum* frustum, RenderType type) override;
    // Draws the visible groups (the visible event first) and sends the
    // not-visible event.
    void RenderEntities(Pipeline* pipeline, uint camera, int recursion, RenderType type);
    // The cameras whose render targets the next main pass draws first.
    uint GetRenderTargetCameraMask() const { return m_iRenderTargetCameras; }
    void SetRenderTargetCameraMask(uint mask) { m_iRenderTargetCameras = mask; }
    // How many render-target camera and reflection passes ran.
    uint GetRenderTargetDraws() const { return m_iRenderTargetDraws; }
    uint GetReflectionDraws() const { return m_iReflectionDraws; }
    // The clip plane of the last reflection pass, in its clip space.
    const Vector4& GetReflectionClipPlane() const { return m_ReflectionClipPlane; }

    // ---- traces. Each takes the next trace count (shared with the entity
    // queries) and tests every entity and terrain once. The candidate lists
    // belong to each call, so a trace may run inside another's filter.
    // Sweeps the trace's box (a point when mins and maxs are zero) from start
    // to end; true when something was hit. Holds the world's lock.
    bool TraceMove(_WNode* start, const Vector3& from, const Vector3& to, MTrace* trace) override;
    // True when the line is clear of terrains and of the physics bodies of
    // the gathered entities; with TRACE_TRANSPARENT_OCCLUDERS and an out
    // value, the partial occluders' amounts are summed into it.
    bool TraceLine(_WNode* start, const Vector3& from, const Vector3& to, uint flags, EntityTraceFilter* filter,
                   float* occlusion, uint value) override;
    // True when the box at the position touches no static entity and no
    // terrain. The start node is ignored.
    bool TraceBox(_WNode* start, const Vector3& position, const AAB& box, MTrace* trace);
    // The entity's model box at its position, grown by 4, against the other
    // entities; false when one blocks it.
    bool TracePosition(Entity* entity, uint value);
    bool IsPointInSolid(const Vector3&) const override { return false; }
    bool P2PTest(const Vector3& a, const Vector3& b, uint flags);
    // The linked entities with the required flags within the distance and,
    // for an angle of 0 or more (degrees), inside the cone; their number.
    uint VisEntities(const Vector3& eye, const Vector3& direction, float angle, float distance, Entity** out,
                     uint capacity, uint required);
    static uint GetLineTraceCount() { return s_iLineTraces; }
    static uint GetMoveTraceCount() { return s_iMoveTraces; }

    // Sends an event to the entity unless it or the other is deleted or its
    // mask lacks the bit; the parameter is the frame count.
    void SendEvent(Entity* entity, Entity* other, uint bit);

    // Clips a trace against one entity: a line trace against its body,
    // otherwise through its visual object (the object's own answer, else
    // its box). False when it clips (the trace then holds the hit); true,
    // with fraction 1, when it does not. The game's AI tests single
    // entities with it.
    bool ClipToEntity(Entity* entity, BaseTrace* trace);

private:
    friend struct TraceWalk;
    bool LoadEntities(EntityData& data);
    bool AfterEntityLoad(EntityData& data);
    // False when the trace's box at its position intersects the entity.
    bool ClipBBoxToEntity(Entity* entity, MTrace* trace);
    // The shader of the clip brushes made for entities.
    const MShader* GetClipShader() const;

    static uint s_iLineTraces;
    static uint s_iMoveTraces;

    void ReleaseEnvMaps();
    // The pass's far distance: the world fog's when it is aerial fog nearer
    // than the camera's far plane, else -1 (the camera's own).
    float PassFarDistance(uint camera) const;
    float PassAspect() const;
    void RenderTargetCameras(Pipeline* pipeline, uint camera);
    void RenderReflection(Pipeline* pipeline, uint camera);
    // Fog from twice the world's larger ground extent to 1.1 times that.
    void ApplyDefaultFog();

    uint m_iRenderTargetCameras = 0;
    uint m_iRenderTargetDraws = 0;
    uint m_iReflectionDraws = 0;
    Vector4 m_ReflectionClipPlane = Vector4(0.0f, 0.0f, 0.0f, 0.0f);
    // The index after the entity just visited in the active set.
    uint NextActive(uint i, std::uint64_t visited) const;

    BSPModel m_Model;
    // Each record is allocated on its own: instances keep pointers to them,
    // which a growing array would leave dangling.
    Array<MEnvMap*> m_EnvMaps;
};

} // namespace qlr
