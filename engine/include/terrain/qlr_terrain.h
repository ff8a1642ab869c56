// A height-field terrain: a regular grid of unsigned 16-bit heights (32768
// the local zero) cut into square blocks of 32 x 32 quads, the blocks
// grouped into square tiles for drawing. It is a visual object that one
// world entity carries; the world creates it (Create), sizes it and gives it
// its heights, keeps it in its terrain list and links its blocks into its
// visibility structure.
//
// Coordinate spaces (z up); operations carry the suffix of the space they
// take:
// - terrain coordinates (TC): x and y in quads from the terrain's origin,
//   z in raw height units;
// - world coordinates (WC): x = TC.x * unit scale + translation.x, y
//   likewise, z = TC.z * height scale + translation.z, the translation
//   being the terrain's position with z lowered by 32768.
//
// The queries (heights, triangles, planes, blocks, holes, disabled blocks,
// quad materials, the area estimate) are in qlr_terrainqueries.cpp; rays,
// segments and boxes in qlr_terrainintersection.cpp, sight lines and
// movement traces in qlr_terrainvisibility.cpp; the meshes of a render pass
// go to the pass's TerrainRenderSink in qlr_terrainrender.cpp, and what the
// terrain material class reads while it draws is in qlr_terraindraw.cpp.
#pragma once

#include <cstdint>

#include "common/qlr_containers.h"
#include "common/qlr_strings.h"
#include "materials/qlr_materialterrain.h"
#include "materials/qlr_terraindrawsource.h"
#include "math/qlr_matrix.h"
#include "physicsapi/qlr_physicsowners.h"
#include "resources/qlr_vobject.h"
#include "common/qlr_array2d.h"
#include "terrain/qlr_blockrenderinfo.h"
#include "terrain/qlr_debugoverlaydesc.h"
#include "terrain/qlr_intersectedtriangle.h"
#include "terrain/qlr_terraintrace.h"

namespace qlr {

class CInputStream;
class COutputStream;
class GrassManager;
class IFFInput;
class IFFOutput;
class IndexBuffer;
class IndexBufferCache;
class Material;
class MaterialHost;
class RenderTarget;
class TerrainBlock;
class TerrainDecalBuilder;
class TerrainKeys;
class TerrainMaterial;
class TerrainQuadMaterial;
class TerrainShadowMap;
class TerrainLight;
class TerrainRenderSink;
struct TerrainDetailRenderDesc;
struct TerrainMeshDesc;
class TerrainWorld;
class Texture;
class ViewFrustum;
template <class T> struct RectangleTemplate;

enum TERRAIN_MODE { TERRAIN_MODE_EDIT = 0, TERRAIN_MODE_GAME = 1 };

class QLR_API Terrain : public VObject, public MaterialTerrain, public PhysicsTerrain, public TerrainDrawSource {
    QLR_TYPE_INFO(Terrain, VObject, TYPEID_TERRAIN)
public:
    // The terrain the physics code was handed (null for null).
    static Terrain* From(PhysicsTerrain* terrain) { return static_cast<Terrain*>(terrain); }
    // A raw height of this value lies at the terrain's own height 0.
    static constexpr int SAMPLE_ZERO = 32768;
    // Vertices on a block's side, and its quads as a shift.
    static constexpr uint BLOCK_SIZE = 33;
    static constexpr uint BLOCK_SHIFT = 5;
    // The most quads on a terrain's side and the most blocks on a tile's
    // side: the tile vertex buffer takes 1493 vertices for each block of a
    // tile, so larger sizes would overflow what a draw can address.
    static constexpr uint MAX_SIZE = 4096;
    static constexpr uint MAX_BLOCKS_PER_TILE = MAX_SIZE / 32;
    // The cached area before it is known; any value not above -1e10 is
    // unset.
    static constexpr float AREA_UNSET = -1e11f;

    // A new, empty terrain of the world (which may be null: no water, no
    // sun, no visibility structure).
    static Terrain* Create(TerrainWorld* world, TERRAIN_MODE mode);
    // Drops the caller's reference and clears the pointer (see Release).
    static void Release(Terrain** terrain);
    // Who holds a terrain: its creator holds the reference Create gives
    // (the world's terrain list, for the terrains it loads), and the
    // instance of the entity that shows it holds one more. Release drops
    // one; the last one destroys the terrain. When the instance goes, the
    // terrain leaves its world's list and the list's reference goes with
    // it; a world that unloads first destroys its terrains outright, and
    // their entities keep instances without an object.
    int Release() override;
    // Releases every loaded thing first (ReleaseData).
    ~Terrain() override;
    Terrain(const Terrain&) = delete;
    Terrain& operator=(const Terrain&) = delete;

    // --- sizing and data
    // width x height quads (multiples of 32, at most MAX_SIZE) in tiles of
    // blocksPerTile blocks a side (0: width / 33; at most
    // MAX_BLOCKS_PER_TILE). False, with a line and nothing changed, for a
    // size it refuses.
    bool SetSize(uint width, uint height, uint blocksPerTile);
    // The heights arrive (columns x rows samples, row after row): the height
    // map is filled, the blocks made and the bounds taken. False when the
    // terrain is not sized or memory refuses.
    bool SetHeights(const uint16_t* samples);
    // A height map of the terrain's size (a previous one is freed), zeroed
    // unless the caller fills all of it.
    bool AllocHeightMap(bool zero = true);
    // Blocks, bounds and room for the visible blocks; true.
    bool InitTerrain();
    void CreateTerrainBlocks();
    // Bounds from the blocks' height ranges.
    void GetMinMax();
    // The tiles and their blocks and boxes.
    void InitRenderTile();
    // Takes the terrain's reference on the shared index buffer.
    void CreateBuffers();
    // Everything loaded goes; the terrain is as created, unsized.
    void ReleaseData();
    void Unload() override { ReleaseData(); }
    bool DecalsSupport() const { return true; }

    // --- what the terrain belongs to
    TerrainWorld* GetWorld() const { return m_pWorld; }
    // Stores the entity that carries the terrain and makes the terrain its
    // visual object (null: the terrain forgets its entity only).
    void SetEntity(VObjectOwner* entity);
    // The entity's instance of the terrain went: the terrain no longer
    // belongs to it.
    void ForgetEntity(VObjectOwner* entity)
    {
        if (m_pEntity == entity)
            m_pEntity = nullptr;
    }
    VObjectOwner* GetEntity() const { return m_pEntity; }
    void SetEntityID(uint id) { m_iEntityID = id; }
    uint GetEntityID() const { return m_iEntityID; }
    // A terrain instance for the entity (see qlr_terraininstance.h).
    VObjectInstance* AllocInstance(VObjectOwner* owner, CStr name) override;

    // --- one field each
    uint GetWidth() const { return m_iColumns; }
    uint GetHeight() const { return m_iRows; }
    float GetFWidth() const { return m_fColumns; }
    float GetFHeight() const { return m_fRows; }
    uint GetTilesX() const { return m_iTilesX; }
    uint GetTilesY() const { return m_iTilesY; }
    uint GetTilesCount() const { return m_iTilesX * m_iTilesY; }
    uint GetBlocksPerTile() const { return m_iBlocksPerTile; }
    uint GetQuads() const { return m_iColumns * m_iRows; }
    uint GetBlockSize() const { return m_iBlockSize; }
    uint GetBlockSizeShift() const { return m_iBlockShift; }
    float GetInvBlockSizeM1() const { return m_fInvBlockSize; }
    uint GetBlockCountX() const { return m_iBlocksX; }
    uint GetBlockCountY() const { return m_iBlocksY; }
    uint GetBlockCount() const { return m_iBlocksX * m_iBlocksY; }
    float GetUnitScale() const { return m_fUnitScale; }
    float GetInvUnitScale() const { return m_fInvUnitScale; }
    float GetHeightScale() const { return m_fHeightScale; }
    const Vector3& GetTranslation() const { return m_Translation; }
    const uint16_t* GetHeightMap() const { return m_pHeights; }
    // For edits in place; RebuildAdd and Rebuild bring the blocks up to date.
    uint16_t* GetHeightMap() { return m_pHeights; }
    const AAB& GetBoundingBox() const { return m_BBox; }
    const AAB& GetTerrBoundingBox() const { return m_TerrBBox; }
    const AAB& GetTileBoundingBox(uint tile) const { return m_Tiles.GetItem(tile).box; }
    uint GetTileBlockCount(uint tile) const { return m_Tiles.GetItem(tile).count; }
    TerrainBlock* GetTileBlock(uint tile, uint i) const { return m_Tiles.GetItem(tile).blocks[i]; }
    void GetTerrClipRect(int& x0, int& x1, int& y0, int& y1) const;
    void GetWorldClipRect(float& x0, float& x1, float& y0, float& y1) const;
    bool IsReady() const { return m_bReady; }
    void SetReady(bool ready) { m_bReady = ready; }
    bool GetEditorMode() const { return m_bEditorMode; }
    bool IsOldDesc() const { return m_bOldDesc; }
    bool AreHolesLoaded() const { return m_bHolesLoaded; }
    void SetHolesLoaded(bool loaded) { m_bHolesLoaded = loaded; }
    void ForceMaxLOD(bool on) { m_bForceMaxLOD = on; }
    bool IsForcedMaxLOD() const { return m_bForceMaxLOD; }
    CStr GetPath() const { return CStr(m_szPath); }
    void SetPath(CStr path);
    GrassManager* GetGrassManager() const { return m_pGrassManager; }
    // The layer materials (see qlr_terrainmaterial.h).
    TerrainMaterial* GetMaterials() const { return m_pMaterials; }
    // False when the stamp was set already.
    bool SetTraceCount(uint stamp)
    {
        if (m_iTraceCount == stamp)
            return false;
        m_iTraceCount = stamp;
        return true;
    }

    // --- index conversions
    void BlockLinearToXY(uint i, uint& x, uint& y) const
    {
        x = i % m_iBlocksX;
        y = i / m_iBlocksX;
    }
    uint BlockXYToLinear(uint x, uint y) const { return y * m_iBlocksX + x; }
    void GetTileLinearToXY(uint i, uint& x, uint& y) const
    {
        x = i % m_iTilesX;
        y = i / m_iTilesX;
    }
    uint GetTileXYToLinear(uint x, uint y) const { return y * m_iTilesX + x; }
    uint GetTileVerticesCount() const { return 32 * m_iBlocksPerTile; }
    uint GetTileNumberX(uint x) const { return x / GetTileVerticesCount(); }
    uint GetTileNumberY(uint y) const { return y / GetTileVerticesCount(); }
    uint GetTileNumber(uint x, uint y) const { return GetTileNumberY(y) * m_iTilesX + GetTileNumberX(x); }
    void GetTileTerrCoord(uint tx, uint ty, uint& x, uint& y) const
    {
        x = tx * GetTileVerticesCount();
        y = ty * GetTileVerticesCount();
    }
    uint GetBlockIndex(const TerrainBlock* block) const;
    void GetBlockPosInTile(const TerrainBlock* block, uint& x, uint& y) const;

    // --- coordinate conversions
    Vector3 WorldToTerrCoord(const Vector3& v) const;
    void WorldToTerrCoord(float x, float y, float& tx, float& ty) const;
    Vector3 LocalToTerrCoord(const Vector3& v) const;
    Vector3 TerrToWorldCoord(const Vector3& v) const;
    Vector3 TerrToLocalCoord(const Vector3& v) const;
    Vector3 TerrToWorldCoordRel(const Vector3& v) const;
    float TerrToWorld(float length) const { return length * m_fUnitScale; }
    float WorldToTerr(float length) const { return length * m_fInvUnitScale; }
    float TerrToWorldHeight(float z) const { return z * m_fHeightScale + m_Translation.z; }
    float WorldToTerrHeight(float z) const { return (z - m_Translation.z) * m_fInvHeightScale; }
    Vector3 WorldToTerrDir(const Vector3& v) const;
    Vector3 TerrToWorldDir(const Vector3& v) const;
    AAB WorldToTerrAAB(const AAB& box) const;
    AAB TerrToWorldAAB(const AAB& box) const;

    // --- validity
    bool ValidCoord(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < static_cast<int>(m_iColumns) && y < static_cast<int>(m_iRows);
    }
    bool ValidCoord(float x, float y) const
    {
        return x >= 0.0f && y >= 0.0f && x < m_fColumns - 1.0f && y < m_fRows - 1.0f;
    }
    bool InvalidCoord(float x, float y) const { return !ValidCoord(x, y); }
    bool ValidBlock(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < static_cast<int>(m_iBlocksX) && y < static_cast<int>(m_iBlocksY);
    }
    void ClampCoordTC(int& x, int& y) const;
    void ClampCoordTC(float& x, float& y) const;

    // --- changes
    // Moves the terrain to the position (z lowered by 32768); a move of no
    // more than one unit is ignored, a larger one rebuilds every block.
    void SetTranslation(const Vector3& v);
    void SetUnitScale(float scale);
    void SetHeightScale(float scale);
    void RebuildAdd(TerrainBlock* block);
    void RebuildAdd(const Array<TerrainBlock*>& blocks);
    void RebuildClear() { m_Rebuild.Clear(); }
    // Bounds and errors of the listed blocks, then the terrain's bounds.
    void Rebuild();
    // Every block rebuilt and the terrain linked again.
    void RebuildAll();
    // The grass goes and every block's quad material is bound afresh.
    void InvalidateMaterials();
    // The grass manager with the preferred cluster size; none when it
    // cannot grow grass here.
    void CreateGrassManager();
    // Editor mode only: marks the grass for rebuilding, or makes it anew;
    // true when the terrain has a grass manager afterwards (always true in
    // game mode).
    bool RebuildGrassManager();
    // Passes the call to the grass when the square centre +/- radius
    // overlaps the terrain.
    void FlattenGrass(const Vector2& centre, float radius, bool flag);

    // --- loading (qlr_terrainloadsteps.cpp)
    // The whole load: the description from the source's keys (or, when
    // they do not describe a valid terrain, from the older XML file
    // path/name.xml), the size, the layer materials, the data file
    // path/name.data, the tiles' textures (while the background loader
    // waits), the render tiles, the grass and the link into the world. True
    // when the terrain is ready; a failed load leaves it as created, with
    // its line.
    bool Load(const TerrainKeys* source, CStr path, CStr name);
    using VObject::Load;
    // Whether the source's keys alone describe a valid terrain.
    static bool HasEntityCorrectDesc(const TerrainKeys* source);
    // A terrain is not reloaded in place from a stream: always false.
    bool Reload(CInputStream* stream) override;
    // The path holds "console" (any case): the terrain's data is made for
    // a console.
    bool IsConsoleData() const { return m_bConsoleData; }
    // The name the description gave (or the entity's), for messages.
    const char* GetDescName() const { return m_szDescName; }

    // --- files (qlr_terrainload.cpp, qlr_terrainsave.cpp)
    // path "/" name, "_" a unless a is -1, "_" b unless b is -1, then the
    // extension; false (out empty) when that does not fit in 256
    // characters.
    bool GetTerrainFileName(char (&out)[256], const char* extension, int a, int b) const;
    // The same without the path.
    bool GetTerrainFileName_Name(char (&out)[256], const char* extension, int a) const;
    // Reads the data file (the name with ".data"; IFF form "THGT") into the
    // sized terrain. The bytes of its grass hunk are handed back (allocated
    // with the engine's allocator; null and 0 without one). False for a
    // missing or malformed file or one of another size, with a line; a
    // failed read leaves the terrain without heights or blocks.
    bool LoadTerrainData(void** grass, uint* grassSize);
    bool LoadTerrainData(CInputStream* stream, void** grass, uint* grassSize);
    // Writes the data file; false only when it cannot be created.
    bool SaveTerrainData();
    bool SaveTerrainData(COutputStream* stream);

    // --- the world's visibility structure
    void LinkToBSP();
    void UnlinkFromBSP();

    // --- queries (qlr_terrainqueries.cpp)
    // The height under a point, no range check (0 <= x < columns - 1, the
    // same for y): the quad is split on its diagonal from (x, y) to
    // (x + 1, y + 1).
    float GetHeightTC(float x, float y) const;
    void GetHeightTC(float x, float y, float& z) const { z = GetHeightTC(x, y); }
    void GetHeightTC(Vector3& v) const { v.z = GetHeightTC(v.x, v.y); }
    // False, z untouched, outside the terrain (the far edges are outside).
    bool GetHeightWC(float x, float y, float& z) const;
    bool GetHeightWC(Vector3& v) const { return GetHeightWC(v.x, v.y, v.z); }
    void GetTriangleTC(float x, float y, Vector3& a, Vector3& b, Vector3& c) const;
    bool GetTriangleWC(const Vector3& point, Vector3& a, Vector3& b, Vector3& c) const;
    // The plane of the triangle under the point, its normal up.
    bool GetPlaneWC(const Vector3& point, MPlane& plane) const;
    void GetQuadHeights(int x, int y, float& h00, float& h10, float& h01, float& h11) const;
    // Terrain coordinates of a world point; false outside.
    bool WorldToTerrCoordTest(float x, float y, float& tx, float& ty) const;
    TerrainBlock* GetBlock(uint x, uint y) const;
    TerrainBlock* GetBlock(uint index) const;
    TerrainBlock* GetBlockWC(const Vector3& point) const;
    TerrainBlock* GetBlockTC(float x, float y) const;
    // The block of a vertex; false outside the vertex grid.
    bool GetBlockPos(int x, int y, int& bx, int& by) const;
    bool GetBlockPosWC(const Vector3& point, int& bx, int& by) const;
    bool GetBlockPosTC(float x, float y, int& bx, int& by) const;
    void ComputeBlockPosWC(const Vector3& point, int& bx, int& by) const;
    void ComputeBlockPosTC(float x, float y, int& bx, int& by) const;
    TerrainBlock* GetLeftBlock(const TerrainBlock* block) const;
    TerrainBlock* GetRightBlock(const TerrainBlock* block) const;
    TerrainBlock* GetTopBlock(const TerrainBlock* block) const;
    TerrainBlock* GetBottomBlock(const TerrainBlock* block) const;
    TerrainQuadMaterial* GetBlockQuadMaterial(int bx, int by) const;
    Material* GetQuadMaterialTC(float x, float y) const;
    Material* GetQuadMaterialWC(float x, float y) const;
    uint GetQuadPhysMaterialTC(float x, float y) const;
    uint GetQuadPhysMaterialWC(float x, float y) const;
    // True when a block has a layer whose material in the material set's
    // layer list is this one.
    bool IsMaterialUsed(const Material* material) const;
    // The 2D area above the level (world units), cached unless forced.
    float Get2DAreaEstimation(float level, bool force);
    float GetCachedArea() const { return m_fArea; }
    void SetCachedArea(float area) { m_fArea = area; }
    // Holes count only while the holes-loaded flag is set; a disabled
    // block is a hole everywhere.
    bool IsHole(int x, int y) const;
    bool IsHole(float x, float y) const;
    bool IsHoleTC(float x, float y) const;
    void SetHole(float x, float y);
    void ResetHole(float x, float y);
    bool HasBlockHoles(int bx, int by) const;
    const uint* GetHoleMask(int bx, int by) const;
    void ReleaseBlockHoles(int bx, int by);
    void ReleaseAllHoles();
    void DisableBlock(int bx, int by);
    void EnableBlock(int bx, int by);
    bool IsBlockDisabled(int bx, int by) const;
    // Raises the LOD bias of the blocks under the world box to bias.
    void SetBlockLODBias(const AAB& box, float bias);

    // --- the grid as the physics reads it: vertex (x, y) at origin +
    // (x, y) * cell size, heights (sample - 32768) * height factor above it.
    int GetSizeX() const { return static_cast<int>(m_iColumns); }
    int GetSizeY() const { return static_cast<int>(m_iRows); }
    float GetCellSize() const { return m_fUnitScale; }
    float GetInvCellSize() const { return m_fInvUnitScale; }
    float GetHeightFactor() const { return m_fHeightScale; }
    Vector3 GetOrigin() const
    {
        return Vector3(m_Translation.x, m_Translation.y, m_Translation.z + SAMPLE_ZERO * m_fHeightScale);
    }
    // The lowest and highest ground above the origin.
    float GetMinHeight() const { return (m_TerrBBox.min.z - SAMPLE_ZERO) * m_fHeightScale; }
    float GetMaxHeight() const { return (m_TerrBBox.max.z - SAMPLE_ZERO) * m_fHeightScale; }
    uint GetBlockShift() const { return m_iBlockShift; }
    // The block that holds a grid point (a point on the far edge belongs to
    // the last block): its index, the grid point at its origin, its highest
    // ground above the origin and its quad material (null without blocks).
    uint GetBlockIndexOfPoint(int x, int y) const;
    void GetBlockOrigin(int x, int y, int& originX, int& originY) const;
    float GetBlockMaxHeight(uint block) const;
    const TerrainQuadMaterial* GetQuadMaterial(uint block) const;

    // --- intersection (qlr_terrainintersection.cpp). Terrain coordinates
    // (TC) unless the name ends in WC; the surface is the grid's triangles,
    // two a quad split on the diagonal (x, y)-(x + 1, y + 1); flags are
    // TerrainIntersFlag bits.
    // The first hit of a ray (false for a start below the surface, a ray
    // that leaves the terrain first, or a hole).
    bool LineIntersectionTC(Vector3 start, Vector3 dir, IntersectedTriangle& result, uint flags) const;
    bool LineIntersectionWC(const Vector3& start, const Vector3& dir, IntersectedTriangle& result, uint flags) const;
    // One quad against the segment start-end (dir its direction), each
    // triangle's edges widened by the tolerance: point, fraction, corners
    // and quad; TERRINTERS_HOLE when the quad is a hole.
    TerrainIntersection TestTerrainQuad(const Vector3& start, const Vector3& end, const Vector3& dir,
                                        IntersectedTriangle& result, uint qx, uint qy, float tolerance) const;
    // The same, testing only the triangle on the segment's side of the
    // diagonal when both ends lie on one side.
    TerrainIntersection TestTerrainQuadSimple(const Vector3& start, const Vector3& end, IntersectedTriangle& result,
                                              uint qx, uint qy, float tolerance) const;
    // The segment walked quad by quad; a hole counts as a hit only with
    // holesHit.
    bool TestIntersectionTTT(const Vector3& start, const Vector3& end, const Vector3& dir,
                             IntersectedTriangle& result, bool holesHit) const;
    // A result in terrain coordinates brought to world coordinates.
    void TerrToWorldInters(IntersectedTriangle& result, uint flags, const Vector3& start, const Vector3& end) const;
    // Whether the world box (or the local box placed by the frame) touches
    // a triangle of the surface.
    bool OBBIntersection(const AAB& worldBox, const Matrix43& frame, const AAB& localBox) const
    {
        return _OBBIntersection(worldBox, &frame, &localBox);
    }
    bool AABIntersection(const AAB& box) const { return _OBBIntersection(box, nullptr, nullptr); }
    bool AABIntersection(const AAB& box, const Vector3& offset) const
    {
        return _OBBIntersection(AAB(box.min + offset, box.max + offset), nullptr, nullptr);
    }
    bool _OBBIntersection(const AAB& worldBox, const Matrix43* frame, const AAB* localBox) const;

    // --- normals (qlr_terrainnormals.cpp): one unit vector a sample, row
    // after row, made on the first call and kept; null before.
    // Recomputes the samples x0 ... x1, y0 ... y1 (inclusive); a rectangle
    // touching a side recomputes that whole side.
    void ComputeNormals(int x0, int y0, int x1, int y1);
    void ComputeNormals(const RectangleTemplate<int>& rect);
    const Vector3* GetNormalVectors() const { return m_pNormals; }

    // --- decals (qlr_terraindecals.cpp)
    // Cuts the triangles under the decal's box (holes left out) into the
    // builder and links the decal into the decal list of the block under
    // the decal's position; null (nothing changed) when the position is
    // off the terrain, the box misses it or no triangle was collected.
    void* AddDecal(TerrainDecalBuilder& builder);

    // --- sight and movement (qlr_terrainvisibility.cpp)
    TerrainVisiblePoint IsPointVisibleTC(Vector3 from, Vector3 to, IntersectedTriangle& result, uint flags) const;
    TerrainVisiblePoint IsPointVisibleWC(const Vector3& from, const Vector3& to, IntersectedTriangle& result,
                                         uint flags) const;
    // False when the terrain stops the move (fraction, hit, plane and
    // material set); true when the move is clear.
    bool Trace(TerrainTrace* trace) const;

    // --- level of detail and frame preparation (qlr_terrainlod.cpp). The
    // render pass empties the frame's blocks, hands the visible ones, then
    // prepares and renders.
    // One tile's share of the frame: its blocks (indices into the visible
    // blocks, in their order) and, after Prepare, its strip in the index
    // ring counted from the frame's first index.
    struct RenderTilePass {
        QLR_RELOCATABLE
        Array<uint> blocks;
        uint tile = 0;
        uint firstIndex = 0;
        uint indexCount = 0;
    };
    // The view the levels are chosen for: whether it is orthographic, the
    // eye and the view and projection matrices (row vectors).
    struct LODView {
        bool orthographic = false;
        Vector3 eye = Vector3(0.0f, 0.0f, 0.0f);
        Matrix44 view;
        Matrix44 project;
    };
    // Empties the frame's visible blocks.
    void ResetVisibleBlocks() { m_VisibleBlocks.Clear(); }
    void BeginFrame() { ResetVisibleBlocks(); }
    // False, nothing taken, outside the editor for a block lying deeper
    // under the world's water than can be seen; else the block is appended
    // with its distance and wind mask, the terrain takes the frame and the
    // caller marks the block visible.
    bool InsertVisibleBlock(TerrainBlock* block, uint frame, float distance, uint windMask);
    uint GetVisFrame() const { return m_iVisFrame; }
    const Array<BlockRenderInfo>& GetVisibleBlocks() const { return m_VisibleBlocks; }
    const Array<RenderTilePass>& GetTilePasses() const { return m_TilePasses; }
    // The tile passes sorted near to far (indices into GetTilePasses).
    const Array<uint>& GetTileOrder() const { return m_TileOrder; }
    // The ring buffer and first index of the frame's lists (null and 0
    // when no list was written).
    IndexBuffer* GetFrameIndexBuffer() const { return m_pFrameIndexBuffer; }
    uint GetFrameBaseIndex() const { return m_iFrameBaseIndex; }
    // The frame step for the view of the material system's current camera.
    void Prepare(MaterialHost* host, const ViewFrustum& frustum, uint version, uint frame);
    // Levels, tile passes and the frame's index lists for that view.
    void Prepare(const LODView& view, uint frame);
    // The frame's meshes into the view's pipeline (the render type is the
    // pass's: 3, the water reflection, draws no detail, grass or decals).
    void Render(TerrainRenderSink* sink, const ViewFrustum& frustum, uint renderType);
    // The detail distance multiplier of every terrain material.
    static void SetMaterialSetting(float multiplier);
    static float GetMaterialSettingMult();
    // The screen-space error threshold and the height error under which a
    // block takes its coarsest level at once.
    static void SetGeometricSetting(float error, float maxDiff)
    {
        m_fSettingDiff = error;
        m_fSettingMaxDiff = maxDiff;
    }
    static float GetGeometricSettingError() { return m_fSettingDiff; }
    static float GetGeometricSettingMaxLOD() { return m_fSettingMaxDiff; }
    enum _TerrainRenderMode { RENDER_MERGED = 0, RENDER_BLOCKS = 1 };
    static float m_fSettingDiff;
    static float m_fSettingMaxDiff;
    static constexpr uint m_iMaxIndices = 750000;
    // Indices kept free per block and per frame for joins and alignment.
    static constexpr uint BLOCK_RESERVE = 35;
    static constexpr uint FRAME_RESERVE = 16;
    static _TerrainRenderMode m_TerrainRenderMode;
    // The coarsest level (log2 of the quads on a block's side).
    int GetMaxLevel() const { return static_cast<int>(m_iBlockShift); }
    uint GetPrepareCount() const { return m_iPrepares; }
    uint GetRenderCount() const { return m_iRenders; }
    // --- textures (qlr_terraintextures.cpp)
    // "heightmap": one texel per vertex, 16-bit luminance when the device
    // samples that in vertex shaders, else heights / 65536 as floats; null
    // without heights or a device.
    Texture* GetHeightTexture() const { return m_pHeightTexture; }
    // Refills the height texture over a rectangle of vertices (inclusive),
    // limited to the texture and the terrain; the grass is told to rebuild.
    void ModifyVertexTexture(int x0, int y0, int x1, int y1);
    static constexpr uint MAX_DEBUG_OVERLAYS = 8;
    // The handle (1, 2, 3 ... in order of adding), the desc's own when it
    // has one; -1 with eight overlays or without a texture.
    uint AddDebugOverlay(DebugOverlayDesc& desc);
    // The texture is released and the handle set to -1; unknown handles
    // are ignored.
    void RemoveDebugOverlay(uint& handle);
    void EnableDebugOverlay(uint handle, bool on);
    void EnableDebugOverlays(bool on) { m_bDebugOverlays = on; }
    bool IsDebugOverlayEnabled(uint handle) const;
    bool IsDebugOverlayHandleCorrect(uint handle) const { return FindDebugOverlayIndex(handle) >= 0; }
    const Array<DebugOverlayDesc>& GetDebugOverlaysArray() const { return m_DebugOverlays; }
    // A free desc: its texture made (or kept when of that size: 0 means the
    // terrain's quads a side) and locked; the colours, null on failure.
    uint* LockDebugOverlay(DebugOverlayDesc& desc, uint width, uint height);
    bool LockDebugOverlay(DebugOverlayDesc& desc, uint width, uint height, Array2D<uint>& colors);
    // An added overlay's texture locked.
    uint* LockDebugOverlay(uint handle, Texture** texture = nullptr);
    bool LockDebugOverlay(uint handle, Array2D<uint>& colors);
    void UnlockDebugOverlay(uint handle);
    void UnlockDebugOverlay(DebugOverlayDesc& desc);
    void ReleaseDebugOverlays();
    // The terrain's shadow map advanced by one frame (made on first use),
    // and in out (1 / world width, 1 / world height, x0, y0), the mapping
    // from world x and y to it; null and zeros when it cannot be made.
    RenderTarget* AdvanceShadowMap(MaterialHost* host, Vector4& out);
    // The current map without advancing; null before the first advance.
    RenderTarget* GetShadowMap(Vector4& out) const;
    TerrainShadowMap* GetShadowMapObject() const { return m_pShadowMap; }
    uint GetShadowMapRequests() const { return m_iShadowMapRequests; }

    // --- what the terrain material class reads (qlr_terraindraw.cpp)
    void GetDrawRecord(TerrainDrawRecord* out) const override;
    void CheckTextureDetail(uint detail) override;
    bool GetDrawTile(uint tile, TerrainDrawTile* out) const override;
    bool GetDrawBlock(uint block, TerrainDrawBlock* out) const override;
    uint GetDrawOverlays(TerrainDrawOverlay* out, uint max) const override;

    // The blocks-per-tile count whose tile vertex buffer the terrain holds
    // (0 before SetSize).
    uint GetTileBuffersKey() const { return m_iTileBuffersKey; }
    // The shared index buffer of all terrains.
    static IndexBufferCache* m_pIndexBuffer;

private:
    // The ray walk from start to end (both on the terrain, dir normalised).
    TerrainIntersection TestIntersection(const Vector3& start, const Vector3& end, const Vector3& dir,
                                         IntersectedTriangle& result, uint flags) const;
    // Moves a point beside the terrain along dir onto its rectangle; false
    // (the point unchanged) when it is inside or cannot be moved there.
    bool RecomputeStartIntersection(Vector3& point, const Vector3& dir) const;
    // Pulls a point lying just outside the rectangle onto it; false when it
    // lies further out.
    bool ClampTerrainPos(Vector3& point) const;

    Terrain(TerrainWorld* world, TERRAIN_MODE mode);
    void Init(TERRAIN_MODE mode);
    // The material set's normal maps, supertextures and layer textures,
    // with the background loader paused; true without a resource manager.
    bool LoadTextures();
    void ReleaseTiles();
    void CreateHeightMapTexture();
    void ReleaseHeightTexture();
    // Fills rows y0 ... y1 and columns x0 ... x1 of the locked texels.
    void FillHeightTexels(void* bits, int pitch, uint x0, uint y0, uint x1, uint y1) const;
    int FindDebugOverlayIndex(uint handle) const;
    bool IsDebugOverlayEnabledInternal() const;
    uint* LockDebugOverlayInternal(DebugOverlayDesc& desc);
    // The heights, tiles, blocks and quad materials go; the size stays.
    void ReleaseGrid();
    void WalkBlocks(bool link);
    bool LoadHoles(IFFInput& input, int length);
    bool LoadBlocks(IFFInput& input, int length);
    bool LoadGrassInfo(IFFInput& input, void** buffer, uint* size, int length);
    bool LoadQuadMaterials(IFFInput& input);
    void SaveQuadMaterials(IFFOutput& output);
    void SaveHoles(IFFOutput& output);
    void SaveBlocks(IFFOutput& output);

    struct RenderTile {
        TerrainBlock** blocks;
        uint count;
        AAB box;
        // The frame that last filed a block of the tile, and its pass.
        uint frame;
        uint pass;
    };
    // Tile sort entry: the nearest distance of the tile's blocks.
    struct TileSortEntry {
        float distance;
        uint pass;
    };
    void TestLOD(const LODView& view, float grassDistance);
    void SortBlocks();
    // The stitched range and base vertex of visible block i against the
    // current levels of its neighbours; `offsets` are the tile buffer's
    // vertex offsets (null: none).
    void ComputeBlockRange(uint i, const uint* offsets);
    // The frame's level of every block at its place (1 for a block not
    // seen), read by the stitching for the neighbours.
    void FillBlockLevels();
    // Visible block i's new level, into the grid as well.
    void SetBlockLevel(uint i, int lod);
    void CreateTileIndexBuffer(uint pass, uint16_t** writePointer, const uint16_t* blockIndexCache);
    void TestAdditionalVisibility() {}
    // One block mesh: into the ambient-depth set when near and depth is
    // allowed, else the ambient set, then into each light's set.
    void* RenderBlock(TerrainRenderSink* sink, const BlockRenderInfo& info, Material* material,
                      TerrainDetailRenderDesc& desc, uint sortValue, bool near, bool depthAllowed,
                      TerrainLight* const* lights, uint lightCount);
    // One tile mesh from the frame's lists.
    void* RenderFullTile(TerrainRenderSink* sink, const RenderTilePass& pass, Material* material, uint mode,
                         bool depth, uint sortValue);
    void FillMeshBuffers(TerrainMeshDesc& desc) const;
    uint* NextMeshKey(uint key);

    uint16_t* m_pHeights = nullptr;
    Vector3* m_pNormals = nullptr;
    Texture* m_pHeightTexture = nullptr;
    bool m_bFloatHeightTexture = false;
    Array<DebugOverlayDesc> m_DebugOverlays;
    uint m_iDebugOverlayCounter = 0;
    bool m_bDebugOverlays = true;
    TerrainShadowMap* m_pShadowMap = nullptr;
    bool m_bShadowMapFailed = false;
    uint m_iBlockSize = BLOCK_SIZE;
    uint m_iBlockShift = BLOCK_SHIFT;
    float m_fInvBlockSize = 1.0f / 32.0f;
    uint m_iColumns = 0;
    uint m_iRows = 0;
    float m_fColumns = 0.0f;
    float m_fRows = 0.0f;
    uint m_iBlocksX = 0;
    uint m_iBlocksY = 0;
    uint m_iTilesX = 0;
    uint m_iTilesY = 0;
    uint m_iBlocksPerTile = 0;
    int m_TerrClip[4] = {0, -1, 0, -1};
    float m_WorldClip[4] = {0.0f, -1.0f, 0.0f, -1.0f};
    float m_fUnitScale = 1.0f;
    float m_fInvUnitScale = 1.0f;
    float m_fHeightScale = 1.0f;
    float m_fInvHeightScale = 1.0f;
    AAB m_BBox = AAB(0, 0, 0, 0, 0, 0);
    AAB m_TerrBBox = AAB(0, 0, 0, 0, 0, 0);
    Vector3 m_Translation = Vector3(0.0f, 0.0f, 0.0f);
    bool m_bReady = false;
    bool m_bEditorMode = false;
    bool m_bForceMaxLOD = false;
    bool m_bHolesLoaded = false;
    char m_szPath[256] = {};
    GrassManager* m_pGrassManager = nullptr;
    TerrainMaterial* m_pMaterials = nullptr;
    Array<BlockRenderInfo> m_VisibleBlocks;
    Array<RenderTilePass> m_TilePasses;
    Array<TileSortEntry> m_TileSort;
    Array<uint> m_TileOrder;
    Array2D<unsigned char> m_BlockLevels;
    uint m_iTilePassCount = 0;
    IndexBuffer* m_pFrameIndexBuffer = nullptr;
    uint m_iFrameBaseIndex = 0;
    bool m_bWaterBiasApplied = false;
    Array2D<TerrainBlock*> m_Blocks;
    Array2D<TerrainQuadMaterial*> m_QuadMaterials;
    Array<TerrainBlock*> m_Rebuild;
    float m_fArea = AREA_UNSET;
    uint m_iTraceCount = 0;
    uint m_iVisFrame = 0;
    VObjectOwner* m_pEntity = nullptr;
    uint m_iEntityID = 0xFFFFFFFFu;
    TerrainWorld* m_pWorld = nullptr;
    bool m_bIndexBufferReferenced = false;
    bool m_bOldDesc = false;
    bool m_bConsoleData = false;
    char m_szDescName[256] = {};
    bool m_bLinked = false;
    Array2D<RenderTile> m_Tiles;
    uint m_iBlocksPerTileSq = 0;
    uint m_iShadowMapRequests = 0;
    // The tile vertex buffer entry and the block index cache this terrain
    // holds a reference on (0: none).
    uint m_iTileBuffersKey = 0;
    bool m_bBlocksCacheHeld = false;
    uint m_iPrepares = 0;
    // The user keys of the pass's meshes (the meshes point at them).
    Array<uint> m_MeshKeys;
    uint m_iRenders = 0;
};

} // namespace qlr
