// Stand-in: a height-map terrain as the world loads, links, traces and
// unloads it, and as the physics reads it. It covers the rectangle from
// "coords" to "coords" + "unitscale" x ("width", "height") with a grid of
// (width + 1) x (height + 1) vertices, cut into blocks of 32 x 32 cells.
// Loading lays the height map flat at the height of "coords"; tests and the
// physics fuzzing program set other heights and paint physics types on the
// cells. The world's own answers (its trace, box and visibility tests) are
// those of flat ground at the lowest height; the physics reads the height
// map. Chosen by its maker (Terrain::SetMaker); the terrain subsystem
// replaces it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "common/qlr_strings.h"
#include "math/qlr_matrix.h"
#include "standins/qlr_standinterrainblock.h"
#include "standins/qlr_standinterrainquadmaterial.h"
#include "world/qlr_terrain.h"
#include "world/qlr_terraintriangle.h"

namespace qlr {

class QLR_API StandInTerrain : public Terrain {
public:
    static constexpr uint BLOCK_VERTICES = 32;
    static constexpr uint BLOCK_SHIFT = 5;

    StandInTerrain(BaseWorld* world, TERRAIN_MODE mode) : m_pWorld(world), m_eMode(mode) {}
    // Leaves the world's tree first.
    ~StandInTerrain() override;
    StandInTerrain(const StandInTerrain&) = delete;
    StandInTerrain& operator=(const StandInTerrain&) = delete;

    // False when the description is unusable (a size or scale that is not
    // positive and finite, or too large); on success the terrain links
    // itself into the world's tree.
    bool Load(const EntitySource* source, CStr worldDirectory, CStr sourceName) override;
    // Puts every enabled block into the leaves its box reaches (link kind
    // 2), or takes it out again.
    void LinkToBSP() override;
    void UnlinkFromBSP() override;
    // False when the trace meets the ground before its current fraction;
    // the trace then holds the contact.
    bool Trace(BaseTrace* trace) override;
    // True when the box (placed by the matrix when one is given) reaches
    // the ground within the terrain's rectangle.
    bool _OBBIntersection(const AAB& box, const Matrix43* matrix, const AAB* other) const override;
    // 1 when the ground lies between the points, else 0.
    int IsPointVisibleWC(const Vector3& start, const Vector3& end, void* triangle, uint flags) const override;
    // The terrain's shadow map (the one a test hands it; null without) and
    // in out (1 / (x1 - x0), 1 / (y1 - y0), x0, y0) of the rectangle it
    // covers, the terrain's own; zero without a map.
    RenderTarget* AdvanceShadowMap(Pipeline* pipeline, Vector4& out) override;
    void SetShadowMap(RenderTarget* map) { m_pShadowMap = map; }
    uint GetShadowMapRequests() const { return m_iShadowMapRequests; }
    // Lays out the ground and its blocks: width x height cells from the
    // corner, unitScale wide, flat at the corner's height.
    void Build(const Vector3& corner, int width, int height, float unitScale);

    // The grid as the physics reads it. Grid coordinates: vertex (x, y) lies
    // at origin + (x, y) x cell size; heights are samples - 32768 engine
    // units, which the height factor turns into grid height units.
    int GetSizeX() const override { return m_iSizeX; }
    int GetSizeY() const override { return m_iSizeY; }
    float GetCellSize() const override { return m_fCellSize; }
    float GetInvCellSize() const override { return m_fInvCellSize; }
    float GetHeightFactor() const override { return 1.0f; }
    // The lowest and highest ground (engine units).
    float GetMinHeight() const override { return m_fMinHeight; }
    float GetMaxHeight() const override { return m_fMaxHeight; }
    const Vector3& GetOrigin() const override { return m_Origin; }
    const uint16_t* GetHeightMap() const override { return m_Heights.data(); }
    uint16_t GetSample(int x, int y) const { return m_Heights[static_cast<size_t>(y) * m_iSizeX + x]; }
    // Height of a vertex in grid height units.
    float GetHeight(int x, int y) const { return static_cast<float>(GetSample(x, y) - SAMPLE_ZERO); }
    // Replaces the height map (size x by size y samples, row by row) and
    // brings the heights of the blocks and the terrain up to date.
    void SetHeightMap(const uint16_t* samples);
    uint GetBlockShift() const override { return BLOCK_SHIFT; }
    uint GetBlockGridWidth() const { return m_iBlocksX; }
    // The block that holds a grid point (a point on the far edge belongs to
    // the last block): its index, the grid point at its origin, its highest
    // ground (engine units) and the physics types painted on it (null:
    // type 0 everywhere).
    uint GetBlockIndexOfPoint(int x, int y) const override;
    void GetBlockOrigin(int x, int y, int& originX, int& originY) const override;
    float GetBlockMaxHeight(uint block) const override { return m_BlockMaxHeights[block]; }
    const TerrainQuadMaterial* GetQuadMaterial(uint block) const override { return m_QuadMaterials[block].get(); }
    // Paints a physics type (0-255) on a grid point.
    void SetPhysType(int x, int y, uint type);
    // The physics type painted where the texture coordinates (0-1 over the
    // whole grid) fall, in the top 8 bits.
    uint GetQuadPhysMaterialTC(float u, float v) const override;
    // The first triangle the segment meets walking the cells along it (grid
    // coordinates); the flag is not read by the stand-in.
    bool TestIntersectionTTT(const Vector3& start, const Vector3& end, const Vector3& direction,
                             TerrainTriangle& out, uint flag) const override;
    // The nearer of the two triangles of one cell that the segment meets,
    // barycentric coordinates allowed the tolerance beyond the edges.
    bool TestTerrainQuadSimple(const Vector3& start, const Vector3& end, TerrainTriangle& out, int cellX, int cellY,
                               float tolerance) const override;

    void SetEntity(Entity* entity) override { m_pEntity = entity; }
    Entity* GetEntity() const override { return m_pEntity; }
    void SetEntityID(uint id) override { m_iEntityID = id; }
    uint GetEntityID() const override { return m_iEntityID; }
    BaseWorld* GetWorld() const override { return m_pWorld; }
    TERRAIN_MODE GetMode() const { return m_eMode; }
    const AAB& GetBoundingBox() const override { return m_Box; }
    // The height texture the water pools on the terrain sample (the one a
    // test hands it; null without) and the vertices on a side.
    Texture* GetHeightTexture() const override { return m_pHeightTexture; }
    void SetHeightTexture(Texture* texture) { m_pHeightTexture = texture; }
    float GetFWidth() const override { return static_cast<float>(m_iSizeX); }
    uint GetBlockCountX() const override { return m_iBlocksX; }
    uint GetBlockCountY() const override { return m_iBlocksY; }
    TerrainBlock* GetBlock(uint x, uint y) override { return &m_Blocks[y * m_iBlocksX + x]; }
    float GetGround() const { return m_Box.min.z; }
    // False when the stamp was set already.
    bool SetTraceCount(uint stamp) override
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
    bool InsertVisibleBlock(TerrainBlock* block, uint frame, float distance, uint windMask) override;
    void Prepare(Pipeline* pipeline, const ViewFrustum& frustum, const CameraParams& camera, uint version,
                 uint frame) override;
    void Render(Pipeline* pipeline, const ViewFrustum& frustum, uint renderType) override;
    const std::vector<VisibleBlock>& GetVisibleBlocks() const { return m_Visible; }
    uint GetPrepareCount() const { return m_iPrepares; }
    uint GetRenderCount() const { return m_iRenders; }
    // Empties the frame's blocks (the pass does this before its walk).
    void ResetVisibleBlocks() override
    {
        m_iVisibleBlocks = 0;
        m_Visible.clear();
    }

    uint GetVisFrame() const override { return m_iVisibleFrame; }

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
    std::vector<StandInTerrainBlock> m_Blocks;
    std::vector<std::unique_ptr<StandInTerrainQuadMaterial>> m_QuadMaterials;
    std::vector<float> m_BlockMaxHeights;
    int m_iSizeX = 0;
    int m_iSizeY = 0;
    float m_fCellSize = 1.0f;
    float m_fInvCellSize = 1.0f;
    float m_fMinHeight = 0.0f;
    float m_fMaxHeight = 0.0f;
    Vector3 m_Origin = Vector3(0.0f, 0.0f, 0.0f);
    std::vector<uint16_t> m_Heights;
    bool m_bLinked = false;
    Texture* m_pHeightTexture = nullptr;
    RenderTarget* m_pShadowMap = nullptr;
    uint m_iShadowMapRequests = 0;
    std::vector<VisibleBlock> m_Visible;
    uint m_iPrepares = 0;
    uint m_iRenders = 0;
};

} // namespace qlr
