// The grass of one terrain: its clusters, their rectangles and compiled
// information, the per-tile constants and the clusters drawn in the
// current frame. It registers with the current grass material manager when
// made and leaves it when destroyed. Building and drawing the clusters is
// not done here yet: a manager is valid once registered, has no clusters
// until told how many a block side holds, and records the flattening asked
// of it.
#pragma once

#include <cstdint>

#include "common/qlr_containers.h"
#include "common/qlr_memory.h"
#include "math/qlr_vector.h"
#include "common/qlr_array2d.h"

namespace qlr {

class IFFOutput;
class Terrain;

template <class T> struct RectangleTemplate {
    T x0, y0, x1, y1;
};

class QLR_API GrassManager {
public:
    QLR_MEMORY_OPERATORS
    // The compiled information of one cluster.
    struct ClusterInfo {
        int32_t first = -1;
        uint16_t a = 0;
        uint16_t b = 0;
    };
    // What the grass shader of a tile reads: four vectors.
    struct TileGPUConsts {
        float v[16];
    };
    struct ClusterRenderInfo;

    // Valid when there is a current grass material manager to register
    // with.
    GrassManager(const Terrain* terrain, float range);
    GrassManager(const GrassManager& other);
    GrassManager& operator=(const GrassManager&) = delete;
    ~GrassManager();

    const Terrain* GetTerrain() const { return m_pTerrain; }
    bool IsValid() const { return m_bValid; }
    void RebuildPosition() { m_bRebuildPosition = true; }
    bool IsRebuildPosition() const { return m_bRebuildPosition; }
    void Disable() { m_bDisabled = true; }
    void Enable() { m_bDisabled = false; }
    bool IsDisabled() const { return m_bDisabled; }
    const Vector3& GetCameraPos() const { return m_CameraPos; }
    uint GetFrameNum() const { return m_iFrame; }
    const TileGPUConsts* GetGPUConsts(uint tile) const { return m_TileConsts.GetData() + tile; }
    float GetBlockUSize() const { return m_fBlockUSize; }
    float GetMatQuadSize() const { return m_fMatQuadSize; }
    uint GetClustersCount() const { return m_iClusters; }
    // The clusters along a block's side (the grid covers the terrain's
    // blocks with that many a side); what is compiled stays.
    void SetClustersCount(uint perBlockSide) { m_iClusters = perBlockSide; }
    float GetClusterSize() const { return m_fClusterSize; }
    float GetClusterRadius() const { return m_fClusterRadius; }
    const RectangleTemplate<float>& GetClusterRect(uint x, uint y) const { return m_ClusterRects.GetItem(x, y); }
    // True while compiled information is held.
    bool IsCompiled() const { return m_Compiled.GetSizeX() != 0; }
    // Frees owned compiled information; borrowed information stays.
    void ClearCompilationInfo();
    // Compiled information borrowed from the caller (a loaded data file).
    void SetCompilationInfo(ClusterInfo* data, uint x, uint y, bool copy) { m_Compiled.SetData(data, x, y, copy); }
    // The compiled information as the data file's "GRAS" hunk holds it: a
    // little-endian version (1), then 8 bytes a cluster (first index, two
    // 16-bit counts, little-endian), clusters per block side times the
    // terrain's blocks, along x and along y. False, with a line and nothing
    // kept, for another length or version.
    bool LoadClusterInfo(const void* bytes, uint length);
    // Writes the whole "GRAS" hunk in that form; false, with a line and
    // nothing written, when nothing is compiled or the compiled grid does
    // not cover the terrain's blocks.
    bool SaveClusterInfo(IFFOutput& output) const;
    const Array2D<ClusterInfo>& GetCompilationInfo() const { return m_Compiled; }
    void InsertCluster(ClusterRenderInfo* cluster) { m_RenderList.Insert(cluster); }
    uint GetRenderListCount() const { return m_RenderList.Count(); }

    // Can rebuild in place (always).
    bool TestRebuildability() const { return true; }
    void SetRebuild(bool on) { m_bRebuild = on; }
    bool NeedsRebuild() const { return m_bRebuild; }
    // Records the last flattening asked and counts them.
    void FlattenGrass(const Vector2& centre, float radius, bool flag);
    uint GetFlattenCount() const { return m_iFlattens; }
    const Vector2& GetLastFlattenCentre() const { return m_LastFlattenCentre; }
    float GetLastFlattenRadius() const { return m_fLastFlattenRadius; }

private:
    const Terrain* m_pTerrain;
    bool m_bValid = false;
    bool m_bRebuildPosition = false;
    bool m_bDisabled = false;
    Vector3 m_CameraPos = Vector3(0.0f, 0.0f, 0.0f);
    uint m_iFrame = 0;
    Array2D<RectangleTemplate<float>> m_ClusterRects;
    Array2D<ClusterInfo> m_Compiled;
    uint m_iClusters = 0;
    float m_fClusterSize = 0.0f;
    float m_fClusterRadius = 0.0f;
    float m_fBlockUSize = 0.0f;
    float m_fMatQuadSize = 0.0f;
    Array<TileGPUConsts> m_TileConsts;
    Array<ClusterRenderInfo*> m_RenderList;
    float m_fRange;
    bool m_bRebuild = false;
    uint m_iFlattens = 0;
    Vector2 m_LastFlattenCentre = Vector2(0.0f, 0.0f);
    float m_fLastFlattenRadius = 0.0f;
};

} // namespace qlr
