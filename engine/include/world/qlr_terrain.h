// A height-map terrain as the world loads, links, traces, draws and unloads
// it and as the physics reads its grid. The terrain subsystem's terrain
// implements it; until that subsystem exists its stand-in does. The world
// makes terrains with Terrain::Create, through the maker the implementation
// entered (SetMaker).
//
// Grid coordinates: vertex (x, y) lies at origin + (x, y) x cell size;
// heights are samples - SAMPLE_ZERO engine units, which the height factor
// turns into grid height units. The grid is cut into blocks of
// 1 << GetBlockShift() cells.
#pragma once

#include <cstdint>

#include "common/qlr_strings.h"
#include "math/qlr_matrix.h"

namespace qlr {

class BaseTrace;
class BaseWorld;
class CameraParams;
class Entity;
class EntitySource;
class Pipeline;
class RenderTarget;
class TerrainBlock;
class TerrainQuadMaterial;
class Texture;
class ViewFrustum;
struct TerrainTriangle;

enum TERRAIN_MODE { TERRAIN_MODE_EDIT = 0, TERRAIN_MODE_GAME = 1 };

class QLR_API Terrain {
public:
    // A sample of the height map at this value lies at height 0.
    static constexpr int SAMPLE_ZERO = 32768;
    // The most cells on a side a terrain takes.
    static constexpr int MAX_SIZE = 4096;

    using Maker = Terrain* (*)(BaseWorld* world, TERRAIN_MODE mode);
    // False (and nothing entered) for a null maker or when one is entered.
    static bool SetMaker(Maker maker);
    // A new, empty terrain of the world; null without a maker.
    static Terrain* Create(BaseWorld* world, TERRAIN_MODE mode);

    // A terrain leaves the world's tree when it goes.
    virtual ~Terrain() = default;

    // --- loading, the world's tree and its queries
    // False when the description is unusable; on success the terrain
    // links itself into the world's tree.
    virtual bool Load(const EntitySource* source, CStr worldDirectory, CStr sourceName) = 0;
    // Puts every enabled block into the leaves its box reaches, or takes it
    // out again.
    virtual void LinkToBSP() = 0;
    virtual void UnlinkFromBSP() = 0;
    // False when the trace meets the ground before its current fraction;
    // the trace then holds the contact.
    virtual bool Trace(BaseTrace* trace) = 0;
    // True when the box (placed by the matrix when one is given) reaches
    // the ground within the terrain's rectangle.
    virtual bool _OBBIntersection(const AAB& box, const Matrix43* matrix, const AAB* other) const = 0;
    // 1 when the ground lies between the points, else 0.
    virtual int IsPointVisibleWC(const Vector3& start, const Vector3& end, void* triangle, uint flags) const = 0;
    // False when the stamp was set already.
    virtual bool SetTraceCount(uint stamp) = 0;

    // --- what the terrain belongs to
    virtual BaseWorld* GetWorld() const = 0;
    virtual void SetEntity(Entity* entity) = 0;
    virtual Entity* GetEntity() const = 0;
    virtual void SetEntityID(uint id) = 0;
    virtual uint GetEntityID() const = 0;
    virtual const AAB& GetBoundingBox() const = 0;

    // --- the blocks
    virtual uint GetBlockCountX() const = 0;
    virtual uint GetBlockCountY() const = 0;
    virtual TerrainBlock* GetBlock(uint x, uint y) = 0;

    // --- the grid as the physics reads it
    virtual int GetSizeX() const = 0;
    virtual int GetSizeY() const = 0;
    virtual float GetCellSize() const = 0;
    virtual float GetInvCellSize() const = 0;
    virtual float GetHeightFactor() const = 0;
    // The lowest and highest ground (engine units).
    virtual float GetMinHeight() const = 0;
    virtual float GetMaxHeight() const = 0;
    virtual const Vector3& GetOrigin() const = 0;
    // Size x by size y samples, row by row.
    virtual const uint16_t* GetHeightMap() const = 0;
    virtual uint GetBlockShift() const = 0;
    // The block that holds a grid point (a point on the far edge belongs to
    // the last block): its index, the grid point at its origin, its highest
    // ground (engine units) and the materials painted on it (null: type 0
    // everywhere).
    virtual uint GetBlockIndexOfPoint(int x, int y) const = 0;
    virtual void GetBlockOrigin(int x, int y, int& originX, int& originY) const = 0;
    virtual float GetBlockMaxHeight(uint block) const = 0;
    virtual const TerrainQuadMaterial* GetQuadMaterial(uint block) const = 0;
    // The physics type painted where the texture coordinates (0-1 over the
    // whole grid) fall, in the top 8 bits.
    virtual uint GetQuadPhysMaterialTC(float u, float v) const = 0;
    // The first triangle the segment meets walking the cells along it (grid
    // coordinates).
    virtual bool TestIntersectionTTT(const Vector3& start, const Vector3& end, const Vector3& direction,
                                     TerrainTriangle& out, uint flag) const = 0;
    // The nearer of the two triangles of one cell that the segment meets,
    // barycentric coordinates allowed the tolerance beyond the edges.
    virtual bool TestTerrainQuadSimple(const Vector3& start, const Vector3& end, TerrainTriangle& out, int cellX,
                                       int cellY, float tolerance) const = 0;

    // --- drawing
    // The height texture the water pools on the terrain sample (null:
    // none) and the vertices on a side.
    virtual Texture* GetHeightTexture() const = 0;
    virtual float GetFWidth() const = 0;
    // The terrain's shadow map (null: none) and in out (1 / (x1 - x0),
    // 1 / (y1 - y0), x0, y0) of the rectangle it covers; zero without one.
    virtual RenderTarget* AdvanceShadowMap(Pipeline* pipeline, Vector4& out) = 0;
    // One frame's drawing: the render pass empties the frame's blocks,
    // hands the visible ones (true: the block is taken and the terrain is
    // visible in the frame), then prepares and renders the terrain.
    virtual void ResetVisibleBlocks() = 0;
    virtual bool InsertVisibleBlock(TerrainBlock* block, uint frame, float distance, uint windMask) = 0;
    // The frame the terrain was last visible in.
    virtual uint GetVisFrame() const = 0;
    virtual void Prepare(Pipeline* pipeline, const ViewFrustum& frustum, const CameraParams& camera, uint version,
                         uint frame) = 0;
    virtual void Render(Pipeline* pipeline, const ViewFrustum& frustum, uint renderType) = 0;
};

} // namespace qlr
