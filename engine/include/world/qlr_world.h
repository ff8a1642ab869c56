// The engine's world: the world base over a binary space partition. The
// partition's leaves carry the entities (static and moving lists), static
// lights, occluders, terrain blocks and wind marks; each frame Play runs the
// script frame, the entity pass and the world's script threads.
#pragma once
#include "world/qlr_baseworld.h"
#include "world/qlr_bspmodel.h"

namespace qlr {

class Texture;

// An occluder box in its own frame; occluders that touch along an axis are
// merged into one, the merged ones chained behind it.
class QLR_API WorldOccluder {
public:
    QLR_SMALLBLOCK_OPERATORS
    uint reserved = 0;
    _WNode* startNode = nullptr;
    AAB box;
    AAB initialBox;
    WorldOccluder* next = nullptr;
    Matrix43 transform;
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

    void ApplyWorldLight(SkyRenderer*) override {}
    bool TraceMove(_WNode*, const Vector3&, const Vector3&, MTrace*) override { return false; }
    bool TraceLine(_WNode*, const Vector3&, const Vector3&, uint, EntityTraceFilter*, float*, uint) override
    {
        return false;
    }

    // Sends an event to the entity unless it or the other is deleted or its
    // mask lacks the bit; the parameter is the frame count.
    void SendEvent(Entity* entity, Entity* other, uint bit);

private:
    void ReleaseEnvMaps();
    // The index after the entity just visited in the active set.
    uint NextActive(uint i, Entity* visited) const;

    BSPModel m_Model;
    // Each record is allocated on its own: instances keep pointers to them,
    // which a growing array would leave dangling.
    Array<MEnvMap*> m_EnvMaps;
};

} // namespace qlr
