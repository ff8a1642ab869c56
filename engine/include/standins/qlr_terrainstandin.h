// Stand-in: a height-map terrain as the world loads, links, traces and
// unloads it. The stand-in's ground is flat: it lies at the height of the
// source's "coords" over the rectangle from "coords" to "coords" +
// "unitscale" x ("width", "height"), cut into blocks of 32 x 32 vertices.
// Loading, linking into the world's tree and the trace belong to the world
// (they read its entity sources and records); the flat-ground answers are
// here. The terrain subsystem replaces it.
#pragma once
#include <vector>

#include "common/qlr_strings.h"
#include "math/qlr_matrix.h"
#include "standins/qlr_worldservices.h"

namespace qlr {

class BaseWorld;
class BaseTrace;
class Entity;
class EntitySource;
class Pipeline;
class RenderTarget;
class ViewFrustum;
class CameraParams;

enum TERRAIN_MODE { TERRAIN_MODE_EDIT = 0, TERRAIN_MODE_GAME = 1 };

class QLR_API Terrain {
public:
    static constexpr uint BLOCK_VERTICES = 32;
    // The most vertices on a side the stand-in takes.
    static constexpr int MAX_SIZE = 4096;

    Terrain(BaseWorld* world, TERRAIN_MODE mode) : m_pWorld(world), m_eMode(mode) {}
    // Leaves the world's tree first.
    virtual ~Terrain();
    Terrain(const Terrain&) = delete;
    Terrain& operator=(const Terrain&) = delete;

    // False when the description is unusable (a size or scale that is not
    // positive and finite, or too large); on success the terrain links
    // itself into the world's tree.
    bool Load(const EntitySource* source, CStr worldDirectory, CStr sourceName);
    // Puts every enabled block into the leaves its box reaches (link kind
    // 2), or takes it out again.
    void LinkToBSP();
    void UnlinkFromBSP();
    // False when the trace meets the ground before its current fraction;
    // the trace then holds the contact.
    bool Trace(BaseTrace* trace);
    // True when the box (placed by the matrix when one is given) reaches
    // the ground within the terrain's rectangle.
    bool _OBBIntersection(const AAB& box, const Matrix43* matrix, const AAB* other) const;
    // 1 when the ground lies between the points, else 0.
    int IsPointVisibleWC(const Vector3& start, const Vector3& end, void* triangle, uint flags) const;
    // The terrain's shadow map (the one a test hands it; null without) and
    // in out (1 / (x1 - x0), 1 / (y1 - y0), x0, y0) of the rectangle it
    // covers, the terrain's own; zero without a map.
    RenderTarget* AdvanceShadowMap(Pipeline* pipeline, Vector4& out);
    void SetShadowMap(RenderTarget* map) { m_pShadowMap = map; }
    uint GetShadowMapRequests() const { return m_iShadowMapRequests; }
    // Lays out the ground and its blocks: width x height vertices from the
    // corner, unitScale apart.
    void Build(const Vector3& corner, int width, int height, float unitScale);

    void SetEntity(Entity* entity) { m_pEntity = entity; }
    Entity* GetEntity() const { return m_pEntity; }
    void SetEntityID(uint id) { m_iEntityID = id; }
    uint GetEntityID() const { return m_iEntityID; }
    BaseWorld* GetWorld() const { return m_pWorld; }
    TERRAIN_MODE GetMode() const { return m_eMode; }
    const AAB& GetBoundingBox() const { return m_Box; }
    uint GetBlockCountX() const { return m_iBlocksX; }
    uint GetBlockCountY() const { return m_iBlocksY; }
    TerrainBlock* GetBlock(uint x, uint y) { return &m_Blocks[y * m_iBlocksX + x]; }
    float GetGround() const { return m_Box.min.z; }
    // False when the stamp was set already.
    bool SetTraceCount(uint stamp)
    {
        if (m_iTraceStamp == stamp)
            return false;
        m_iTraceStamp = stamp;
        return true;
    }
    // One frame's drawing: the render pass hands the visible blocks, then
    // prepares and renders the terrain. The stand-in keeps the blocks of
    // the frame (with their distance and wind mask) and counts the calls.
    struct VisibleBlock {
        TerrainBlock* block;
        float distance;
        uint windMask;
    };
    // True: the block is taken (the terrain is marked visible in the frame).
    bool InsertVisibleBlock(TerrainBlock* block, uint frame, float distance, uint windMask);
    void Prepare(Pipeline* pipeline, const ViewFrustum& frustum, const CameraParams& camera, uint version,
                 uint frame);
    void Render(Pipeline* pipeline, const ViewFrustum& frustum, uint renderType);
    const std::vector<VisibleBlock>& GetVisibleBlocks() const { return m_Visible; }
    uint GetPrepareCount() const { return m_iPrepares; }
    uint GetRenderCount() const { return m_iRenders; }
    // Empties the frame's blocks (the pass does this before its walk).
    void ResetVisibleBlocks()
    {
        m_iVisibleBlocks = 0;
        m_Visible.clear();
    }

    uint m_iVisibleFrame = 0;
    uint m_iVisibleBlocks = 0;

private:
    BaseWorld* m_pWorld;
    TERRAIN_MODE m_eMode;
    Entity* m_pEntity = nullptr;
    uint m_iEntityID = 0;
    uint m_iTraceStamp = 0;
    AAB m_Box = AAB(0, 0, 0, 0, 0, 0);
    uint m_iBlocksX = 0;
    uint m_iBlocksY = 0;
    std::vector<TerrainBlock> m_Blocks;
    bool m_bLinked = false;
    RenderTarget* m_pShadowMap = nullptr;
    uint m_iShadowMapRequests = 0;
    std::vector<VisibleBlock> m_Visible;
    uint m_iPrepares = 0;
    uint m_iRenders = 0;
};

} // namespace qlr
