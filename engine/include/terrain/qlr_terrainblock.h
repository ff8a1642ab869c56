// One block of a terrain: 32 x 32 quads (33 x 33 vertices). It keeps what is
// decided per block: its bounds in world and terrain coordinates, the error
// figures the level of detail is chosen from, its LOD bias, its texture
// layers and the vertex-shader constants that map the tile's alpha texture
// onto it, the static lights that reach it and the dynamic lights marked on
// it for the current frame, its holes and whether it is disabled. The world's
// leaves hold blocks (link kind terrain); the terrain creates and destroys
// them with its heights.
#pragma once

#include <algorithm>
#include <cstdint>

#include "common/qlr_bitfield.h"
#include "common/qlr_containers.h"
#include "common/qlr_memory.h"
#include "common/qlr_strings.h"
#include "math/qlr_matrix.h"
#include "terrain/qlr_blockrenderinfo.h"
#include "terrain/qlr_terrainlight.h"

namespace qlr {

class IndexBuffer;
class Terrain;
class TerrainBlockMetrics;
class TerrainQuadMaterial;

class QLR_API TerrainBlock {
public:
    QLR_MEMORY_OPERATORS
    static constexpr uint QUADS = 32;
    static constexpr uint VERTICES = 33;
    static constexpr uint LOD_LEVELS = 6;
    static constexpr uint MAX_LAYERS = 5;
    static constexpr uint HOLE_WORDS = 32;
    // The hole position flags (TestHolesPosition).
    enum : uint {
        HOLE_INTERIOR = 0x1,
        HOLE_LEFT = 0x2,
        HOLE_RIGHT = 0x4,
        HOLE_BOTTOM = 0x8,
        HOLE_TOP = 0x10,
        HOLE_CORNER_00 = 0x20,
        HOLE_CORNER_0_31 = 0x40,
        HOLE_CORNER_31_0 = 0x80,
        HOLE_CORNER_31_31 = 0x100,
    };
    // A level-of-detail record: the raised centre point and the error.
    struct LODRecord {
        float x, y, z, error;
    };

    TerrainBlock(Terrain* terrain, int blockX, int blockY, const Vector3& translation);
    // An empty block, for Place.
    TerrainBlock() = default;
    // Every field; the static lights and the hole mask are the copy's own.
    TerrainBlock(const TerrainBlock& other);
    TerrainBlock& operator=(const TerrainBlock& other);
    ~TerrainBlock();

    // Sets the block up at (blockX, blockY) of the terrain: flags, counters,
    // position, tile, heights, quad material, error metric and tile
    // coordinate constant.
    void Init(Terrain* terrain, int blockX, int blockY, const Vector3& translation);
    // Init without the error metric: for the terrain's loading, which
    // measures its blocks together (SetMetrics) once their heights are in.
    void Place(Terrain* terrain, int blockX, int blockY);
    // Bounds and the largest height step from the block's 33 x 33 heights.
    void ComputeBoundingBox();
    // The level-of-detail errors (see the source).
    void ComputeError();
    // What ComputeError and ComputeBoundingBox give, from the block's
    // measure, all but the water bias (UpdateWaterLODBias).
    void SetMetrics(const TerrainBlockMetrics& metrics);
    // The bias 0.005 when the world's water level lies within the block's
    // height range.
    void UpdateWaterLODBias();

    // --- frames and counters
    uint GetVisFrame() const { return m_iVisFrame; }
    void SetVisFrame(uint frame) { m_iVisFrame = frame; }
    uint GetTestingFrame() const { return m_iTestingFrame; }
    void SetTestingFrame(uint frame) { m_iTestingFrame = frame; }
    uint GetVisIndex() const { return m_iVisIndex; }
    void SetVisIndex(uint index) { m_iVisIndex = index; }
    // False when the block already carries the stamp.
    bool SetTraceCount(uint stamp)
    {
        if (m_iTraceCount == stamp)
            return false;
        m_iTraceCount = stamp;
        return true;
    }
    uint GetWindEmitters() const { return m_iWindEmitters; }
    void SetWindEmitters(uint mask) { m_iWindEmitters = mask; }

    // --- position and bounds
    int GetBlockX() const { return m_iBlockX; }
    int GetBlockY() const { return m_iBlockY; }
    int GetPosX() const { return m_iPosX; }
    int GetPosY() const { return m_iPosY; }
    uint GetTileNumber() const { return m_iTileNumber; }
    Terrain* GetTerrain() const { return m_pTerrain; }
    const AAB& GetBoundingBox() const { return m_BBox; }
    const AAB& GetTerrBoundingBox() const { return m_TerrBBox; }
    float GetMaxHeightStep() const { return m_fMaxHeightStep; }
    const LODRecord& GetLOD(uint level) const { return m_LOD[level]; }
    const Vector3& GetCentre() const { return m_Centre; }
    void GetClampRectTC(int& x0, int& x1, int& y0, int& y1) const
    {
        x0 = m_iPosX;
        x1 = m_iPosX + static_cast<int>(QUADS);
        y0 = m_iPosY;
        y1 = m_iPosY + static_cast<int>(QUADS);
    }
    float GetLODBias() const { return m_fLODBias; }
    void SetLODBias(float bias) { m_fLODBias = bias; }
    void SetMaxLOD(bool on) { m_bMaxLOD = on; }
    bool IsMaxLOD() const { return m_bMaxLOD; }

    // --- layers and their alpha textures
    // Appends a layer index; answers the new count (the count unchanged
    // when five are held).
    uint AddLayer(uint layer);
    void ClearLayers() { m_iLayers = 0; }
    bool FindLayer(uint layer) const { return FindLayerIndex(layer) >= 0; }
    int FindLayerIndex(uint layer) const;
    const uint* GetLayers() const { return m_Layers; }
    uint GetLayersCount() const { return m_iLayers; }
    uint GetLayerMaterial(uint index) const { return m_Layers[index]; }
    // Alpha textures the layers need: 0 below two layers, else
    // (count - 2) / 4 + 1.
    uint GetAlphaTexCount() const;
    // The alpha texture and channel that blend a layer (layer 0 is the base:
    // texture 0, channel 0).
    static void GetAlphaTexCountAndChannel(uint layer, uint& texture, uint& channel);
    // The constants that map the tile's alpha texture (size texels a side)
    // onto the block; nothing below 2 texels.
    void SetVSTileAlpha(uint size);
    const Vector4& GetVSTileAlpha() const { return m_VSTileAlpha; }
    const Vector4& GetVSGrassLayer() const { return m_VSGrassLayer; }
    const Vector4& GetVSTileCoord() const { return m_VSTileCoord; }

    // --- lights
    // Enters a static light that reaches a vertex of the block (once).
    void AddSLight(TerrainLight* light);
    void RemoveSLight(TerrainLight* light);
    uint GetSLightsCount() const { return m_SLights.Count(); }
    TerrainLight* GetSLight(uint i) const { return m_SLights[i]; }
    // False for a disabled block; masks of one frame add up, a new frame's
    // mask replaces the old.
    bool MarkDynamicLight(TerrainLight* light, uint mask, uint frame);
    uint GetDLights(uint frame) const { return frame == m_iDLightFrame ? m_iDLightMask : 0; }
    // Without bits: 1 at the first vertex the light reaches, else 0. With
    // bits: every lit vertex's bit set, answering their number.
    uint GetLitVertices(const TerrainLight* light, DynBitField32_1Bit* bits = nullptr) const;

    // --- quad materials
    TerrainQuadMaterial* GetQuadMaterials() const { return m_pQuadMaterial; }
    // The block's decal list, as the world's decal builder makes it (null
    // without decals); the terrain hands it back to its world when the
    // block goes.
    void** GetDecalList() { return &m_pDecals; }
    void* GetDecals() const { return m_pDecals; }
    uint GetQuadPhysMaterial(int x, int y) const;

    // --- holes (one bit a quad: bit x of word y)
    void EnableHoles();
    void DisableHoles();
    bool HolesEnabled() const { return m_bHolesEnabled; }
    const uint* GetHoleMask() const { return m_pHoleMask; }
    uint GetHolePositionFlags() const { return m_iHolePosition; }
    // Takes over 32 words (needs holes enabled).
    void SetHoles(const uint* mask);
    void SetHole(int x, int y);
    void SetHoleOffline(int x, int y);
    void ResetHole(int x, int y);
    bool IsHole(int x, int y) const;
    bool AreHoles() const;
    void RebuildHoleCache()
    {
        TestHolesPosition();
        GetStripHoleCache();
    }
    bool AllocHolesMemory();
    void ReleaseHolesMemory();

    // --- disabled blocks (not drawn, a hole everywhere)
    bool IsDisabled() const { return m_bDisabled; }
    void DisableBlock() { m_bDisabled = true; }
    void EnableBlock() { m_bDisabled = false; }

    // --- shared strips (qlr_terrainblockcache.cpp). Level 1 is the finest
    // (33 x 33 vertices), level k uses every 2^(k - 1)-th vertex; a strip
    // indexes the vertices of its level's grid row after row.
    enum UsedCache { CACHE_NONE = 0, CACHE_SMALL = 1, CACHE_BLOCKS = 2 };
    struct CacheRecord {
        uint count;
        uint first;
    };
    // Builds the block index cache on the first call (each call counts one
    // user): a strip for every own level and every coarser-or-equal level of
    // the four neighbours, each starting on a multiple of 8 indices.
    // False when the small cache is the one in use (no user counted).
    static bool InitBlocksCache(uint quads);
    // The small strip cache in place of the block index cache: for each
    // level the full strip, the interior strip and, for each edge, the band
    // between the interior and that edge for each neighbour level; a block
    // is drawn from the interior and its four bands joined. The edge bands
    // meet at the block's diagonals, so each follows its own neighbour only.
    // False when the block index cache is the one in use.
    static bool ComputeStripCache(uint quads);
    static const uint16_t* GetFullStripCache(int level, uint& count);
    static const uint16_t* GetMiddleStripCache(int level, uint& count);
    static const uint16_t* GetBottomFullStripCache(int level, uint& count);
    static const uint16_t* GetRightFullStripCache(int level, uint& count);
    static const uint16_t* GetTopFullStripCache(int level, uint& count);
    static const uint16_t* GetLeftFullStripCache(int level, uint& count);
    static const uint16_t* GetBottomLODStripCache(int level, int neighbour, uint& count);
    static const uint16_t* GetRightLODStripCache(int level, int neighbour, uint& count);
    static const uint16_t* GetTopLODStripCache(int level, int neighbour, uint& count);
    static const uint16_t* GetLeftLODStripCache(int level, int neighbour, uint& count);
    // Drops one user; the last frees whichever cache is built.
    static void ReleaseCache();
    // The strip of the info's level joined to neighbours at these levels
    // (finer neighbours count as the block's own level).
    static void ComputeIBOffset(BlockRenderInfo& info, int left, int right, int top, int bottom);
    // One strip written at out, which is advanced past it.
    static void GenerateBlockStripFull(int level, uint quads, uint16_t*& out);
    static void GenerateBlockStrip(int level, int bottom, int right, int top, int left, uint quads,
                                   uint16_t*& out);
    static void CopyIndices(uint16_t*& out, const uint16_t* source, uint count, uint base);
    // The length of the full strip of a level: 1 + 2n(n + 2).
    static uint FullStripLength(int level);
    // --- hole strips (qlr_terrainholestrips.cpp): the level-1 strips of the
    // block whose holes changed last, with its hole quads left out, in one
    // shared buffer: the whole block, the interior (quads 1 ... 30 on both
    // axes) and the four edge bands around it (the bottom and top rows
    // whole, the left and right columns between them).
    enum HoleRun { RUN_FULL = 0, RUN_MIDDLE, RUN_BOTTOM, RUN_RIGHT, RUN_TOP, RUN_LEFT, HOLE_RUNS };
    struct HoleCache {
        const uint16_t* runs[HOLE_RUNS];
        uint counts[HOLE_RUNS];
    };
    // Indices the shared buffer holds.
    static constexpr uint HOLE_BUFFER_INDICES = (VERTICES + 4) * VERTICES * 8;
    // Writes this block's runs (the buffer is made on first use); false
    // without memory for it.
    bool GetStripHoleCache();
    // One run and its length (null and 0 before any is written).
    static const uint16_t* GetStripHoleRun(HoleRun run, uint& count);
    static const uint16_t* GetStripHoleFullCache(uint& count);
    static const uint16_t* GetStripHoleMiddleCache(uint& count);
    static const uint16_t* GetStripHoleBottomCache(uint& count);
    static const uint16_t* GetStripHoleRightCache(uint& count);
    static const uint16_t* GetStripHoleTopCache(uint& count);
    static const uint16_t* GetStripHoleLeftCache(uint& count);
    // Three 0 indices, then the full run, at out (advanced past them);
    // answers the indices written minus 2.
    static int GenerateFullStripHoleCache2(uint16_t*& out);
    // No connected form is built: -2, nothing written.
    static int GenerateConnectedStripHoleCache2(uint16_t*& out);
    // Forgets the runs (the buffer stays); frees the buffer.
    static void ClearHoleCache();
    static void ReleaseHoleCache();
    static HoleCache m_HoleCache;
    static uint16_t* m_pHoleStripBuffer;

    // The cache a call to InitBlocksCache or ComputeStripCache builds; the
    // other call then only logs.
    static void SetPreferredCache(UsedCache cache) { s_PreferredCache = cache; }

    static UsedCache m_UsedCache;
    static int m_iCacheLoaded;
    static int m_iMinLOD;
    static CacheRecord* m_pBlocksCacheTable;
    static uint m_iBlocksCacheRecords;
    static uint m_pBlocksCacheMainIndex[LOD_LEVELS];
    static IndexBuffer* m_pIndexBufferCache;
    static uint16_t* m_pIndexBufferCacheTemp;
    static uint m_iIndexBufferCacheCount;
    static uint m_iCacheBlockSize;
    static uint16_t* m_pCache;
    static CacheRecord* m_pStripCache;

private:
    static const uint16_t* StripCachePiece(int level, uint slot, uint& count);
    // The boxes and the step from the extremes and the largest step.
    void SetBounds(uint16_t lo, uint16_t hi, uint16_t steps);
    // The centre and the level records from the centre height and the sums
    // of the levels' bumps and dips (entries 1 ... 5).
    template <class Sum> void SetErrors(uint16_t centre, const Sum* bumps, const Sum* dips);
    static UsedCache s_PreferredCache;
    void TestHolesPosition();
    uint HolePositionOf(int x, int y) const;
    // The raw height of a vertex of the block (0 ... 32 on each axis).
    float Height(int x, int y) const;

    uint m_iVisFrame = 0;
    uint m_iTestingFrame = 0;
    uint m_iVisIndex = 0xFFFFFFFFu;
    uint m_iTraceCount = 0;
    uint m_iDLightFrame = 0;
    uint m_iDLightMask = 0;
    uint m_iWindEmitters = 0;
    LODRecord m_LOD[LOD_LEVELS] = {};
    Vector3 m_Centre = Vector3(0.0f, 0.0f, 0.0f);
    int m_iBlockX = 0;
    int m_iBlockY = 0;
    int m_iPosX = 0;
    int m_iPosY = 0;
    uint m_iTileNumber = 0;
    float m_fLODBias = 0.0f;
    Terrain* m_pTerrain = nullptr;
    const uint16_t* m_pHeights = nullptr;
    Vector4 m_VSTileAlpha = Vector4(0.0f, 0.0f, 0.0f, 0.0f);
    Vector4 m_VSGrassLayer = Vector4(0.0f, 0.0f, 0.0f, 0.0f);
    Vector4 m_VSTileCoord = Vector4(0.0f, 0.0f, 0.0f, 0.0f);
    AAB m_BBox = AAB(0, 0, 0, 0, 0, 0);
    AAB m_TerrBBox = AAB(0, 0, 0, 0, 0, 0);
    float m_fMaxHeightStep = 0.0f;
    bool m_bMaxLOD = false;
    bool m_bDisabled = false;
    bool m_bHolesEnabled = false;
    uint* m_pHoleMask = nullptr;
    uint m_iHoleWords = 0;
    uint m_iHolePosition = 0;
    uint m_Layers[MAX_LAYERS] = {};
    uint m_iLayers = 0;
    TerrainQuadMaterial* m_pQuadMaterial = nullptr;
    void* m_pDecals = nullptr;
    Set<TerrainLight*> m_SLights;
};

// Inline: the frame's stitching asks for it block after block, several
// times over when the index budget makes blocks coarser.
inline void TerrainBlock::ComputeIBOffset(BlockRenderInfo& info, int left, int right, int top, int bottom)
{
    const int k = std::clamp(info.lod, 1, m_iMinLOD);
    if (m_UsedCache != CACHE_BLOCKS) {
        info.firstIndex = info.indexCount = 0;
        return;
    }
    // Finer neighbours count as the block's own level; nothing is coarser
    // than the coarsest level.
    const auto level = [&](int neighbour) { return std::clamp(neighbour, k, m_iMinLOD) - k; };
    const uint d = static_cast<uint>(m_iMinLOD + 1 - k);
    const uint record = m_pBlocksCacheMainIndex[k] + static_cast<uint>(level(left)) +
                        static_cast<uint>(level(top)) * d + static_cast<uint>(level(right)) * d * d +
                        static_cast<uint>(level(bottom)) * d * d * d;
    info.firstIndex = m_pBlocksCacheTable[record].first;
    info.indexCount = m_pBlocksCacheTable[record].count;
}

} // namespace qlr
