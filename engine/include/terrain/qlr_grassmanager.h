// The grass of one terrain. Every terrain block is cut into n x n square
// clusters (n from the preferred cluster size); the grass materials of the
// terrain's layers are prepared for the cluster size, the per-tile shader
// constants kept, and a square cache of blocks around the camera holds the
// ready-made clusters that Render culls and submits every frame. The
// per-cluster info (which grass grows where, and the height bounds) can be
// compiled once for the whole terrain and travels in the terrain data
// file's "GRAS" hunk; without it clusters are built from the blocks'
// quad-material grids as their blocks enter the cache.
#pragma once

#include <cstdint>

#include "common/qlr_array2d.h"
#include "common/qlr_containers.h"
#include "common/qlr_memory.h"
#include "math/qlr_vector.h"

namespace qlr {

class GrassBlockCache;
class IFFOutput;
class Material;
class Terrain;
class TerrainBlock;
class TerrainRenderSink;
class ViewFrustum;
struct ClusterRenderInfo;
struct TileGPUConsts;

template <class T> struct RectangleTemplate {
    T x0, y0, x1, y1;
};

template <class T> struct Index2 {
    T x, y;
    bool operator==(const Index2& o) const { return x == o.x && y == o.y; }
};

class QLR_API GrassManager {
public:
    QLR_MEMORY_OPERATORS
    // The compiled information of one cluster (8 bytes in the file).
    struct ClusterInfo {
        uint32_t materials = 0xFFFFFFFFu;
        uint16_t minHeight = 0;
        uint16_t maxHeight = 0;
    };
    // What an edited terrain asks of its grass: make it anew, or only
    // rebuild the cached positions.
    enum RebuildData { REBUILD_ALL = 0, REBUILD_POSITION = 1 };
    // The preferred cluster size terrains make their grass with.
    static uint m_iPreferredClusterSize;
    // Live managers.
    static int m_iStaticInitialized;
    static constexpr int NO_CENTRE = -10000000;
    static constexpr uint GRAS_VERSION = 1;
    // The block's layers the grass looks at.
    static constexpr uint GRASS_LAYERS = 4;

    // Valid when a cluster size is found and a grass material prepared.
    GrassManager(Terrain* terrain, float preferredClusterSize);
    GrassManager(const GrassManager&) = delete;
    GrassManager& operator=(const GrassManager&) = delete;
    ~GrassManager();

    // Culls the clusters of the cached visible blocks and submits them.
    void Render(TerrainRenderSink* sink, const ViewFrustum& frustum, uint frame);
    // Presses the grass down around the position (a circle, or the square
    // position +/- radius).
    void FlattenGrass(const Vector2& position, float radius, bool circle);
    // The "GRAS" bytes; false, with a line and nothing kept, for another
    // size or version.
    bool LoadClusterInfo(const void* bytes, uint length);
    // Writes the "GRAS" hunk; nothing without cluster info.
    void SaveClusterInfo(IFFOutput& output) const;
    // Builds the cluster info of the whole terrain from its grids.
    void CompileClusterInfo();
    // The record of cluster (x, y) of the block, null without cluster info.
    const ClusterInfo* GetClusterInfo(const TerrainBlock* block, uint x, uint y) const;
    RebuildData TestRebuildability() const;

    // ---- accessors
    Terrain* GetTerrain() const { return m_pTerrain; }
    bool IsValid() const { return m_bValid; }
    void RebuildPosition() { m_bRebuildPosition = true; }
    bool IsRebuildPosition() const { return m_bRebuildPosition; }
    void Disable() { m_bDisabled = true; }
    void Enable() { m_bDisabled = false; }
    bool IsDisabled() const { return m_bDisabled; }
    const Vector3& GetCameraPos() const { return m_CameraPos; }
    uint GetFrameNum() const { return m_iFrame; }
    const TileGPUConsts* GetGPUConsts(uint tile) const;
    float GetBlockUSize() const { return m_fBlockSize; }
    float GetMatQuadSize() const { return m_fMatQuadSize; }
    uint GetMatQuadsCount() const { return m_iMatQuads; }
    uint GetClustersCount() const { return m_iClusters; }
    float GetClusterSize() const { return m_fClusterSize; }
    float GetClusterRadius() const { return m_fClusterRadius; }
    int GetQuadMaterialMode() const { return m_iQuadMaterialMode; }
    uint GetMaterialKey() const { return static_cast<uint>(m_fClusterSize); }
    const RectangleTemplate<float>& GetClusterRect(uint column, uint row) const
    {
        return m_ClusterRects.GetItem(column, row);
    }
    bool IsCompiled() const { return m_ClusterInfo.GetItemsCount() != 0; }
    void ClearCompilationInfo();
    const Array2D<ClusterInfo>& GetCompilationInfo() const { return m_ClusterInfo; }
    void InsertCluster(ClusterRenderInfo* cluster) { m_RenderList.Insert(cluster); }
    uint GetRenderListCount() const { return m_RenderList.Count(); }
    ClusterRenderInfo* GetRenderListItem(uint i) const { return m_RenderList[i]; }
    uint GetCacheRadius() const { return m_iCacheRadius; }
    const Index2<int>& GetCacheCentre() const { return m_CacheCentre; }
    // The cell at (column, row) of the current cache grid.
    GrassBlockCache* GetCacheCell(uint column, uint row) const;
    // Of the grid the cells were made in.
    GrassBlockCache* GetCellA(uint column, uint row) const;
    // The frame the texture sizes were last checked in.
    uint GetTextureCheckFrame() const { return m_iTextureCheckFrame; }

    // Every cache cell lets its block go (the terrain's blocks are made
    // anew, or their clusters must be built again); the next frame fills
    // the cache afresh.
    void DropCache();

    // ---- the parts of a frame, in order (public for the tools and tests)
    void UpdateCache();
    void MoveCache(const Index2<int>& centre);
    void RetestTextureSizes();
    void RenderClusters(TerrainRenderSink* sink, Array<ClusterRenderInfo*>& clusters, float far, uint lodShift,
                        uint depth);
    void TestStaticLights(TerrainRenderSink* sink, void* mesh, uint sortKey, const AAB& box,
                          const TerrainBlock* block);
    void TestDynamicLights(TerrainRenderSink* sink, void* mesh, uint sortKey, const AAB& box, uint mask);

private:
    // 0: no block has quad materials; 1: every block one material; 2: a
    // grid somewhere (its rectangle out).
    int GetQuadMaterialsCount(RectangleTemplate<int>& rect) const;
    bool FindClusterSize();
    void InitClustersRect();
    void SetStartGPUConsts();
    bool LoadMaterials();
    void UnloadMaterials();
    uint ClusterColumns() const;
    uint ClusterRows() const;

    struct MaterialPair {
        Material* layer;
        Material* grass;
    };

    Terrain* m_pTerrain;
    float m_fPreferredClusterSize;
    Array<MaterialPair> m_MaterialPairs;
    int m_iQuadMaterialMode = -1;
    bool m_bValid = false;
    bool m_bRebuildPosition = false;
    bool m_bDisabled = false;
    bool m_bRegistered = false;
    bool m_bMaterialsLoaded = false;
    Vector3 m_CameraPos = Vector3(0.0f, 0.0f, 0.0f);
    uint m_iFrame = 0;
    Array2D<GrassBlockCache*> m_CacheA;
    Array2D<GrassBlockCache*> m_CacheB;
    Array2D<GrassBlockCache*>* m_pCurrent = nullptr;
    Array2D<GrassBlockCache*>* m_pSpare = nullptr;
    uint m_iCacheRadius = 0;
    Index2<int> m_CacheCentre = {NO_CENTRE, NO_CENTRE};
    Array2D<RectangleTemplate<float>> m_ClusterRects;
    Array2D<ClusterInfo> m_ClusterInfo;
    uint m_iClusters = 0;
    float m_fClusterSize = 0.0f;
    float m_fClusterRadius = 0.0f;
    uint m_iMatQuads = 0;
    float m_fBlockSize = 0.0f;
    float m_fMatQuadSize = 0.0f;
    uint m_iSuperSizeSeen = 0;
    uint m_iNormalSizeSeen = 0;
    uint m_iTextureCheckFrame = 0xFFFFFFFFu;
    Array2D<TileGPUConsts>* m_pTileConsts = nullptr;
    Array<ClusterRenderInfo*> m_RenderList;
};

} // namespace qlr
