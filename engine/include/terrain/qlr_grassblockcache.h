// One cell of a grass manager's block cache: the block it holds, the grass
// slots of the block's quad materials, and the render record and box of
// every cluster of the block that has grass.
#pragma once

#include <cstdint>

#include "common/qlr_array2d.h"
#include "common/qlr_containers.h"
#include "common/qlr_memory.h"
#include "math/qlr_vector.h"
#include "terrain/qlr_clusterrenderinfo.h"
#include "terrain/qlr_grassmaterialmanager.h"
#include "terrain/qlr_quadtreebitarray.h"

namespace qlr {

class GrassManager;
class TerrainBlock;
class Texture;
class ViewFrustum;

// What the grass shader reads of a terrain tile.
struct TileGPUConsts {
    uint tile = 0;
    Vector4 normalUV = Vector4(0.0f, 0.0f, 0.0f, 0.0f);
    Vector4 superUV = Vector4(0.0f, 0.0f, 0.0f, 0.0f);
    float originX = 0.0f;
    float originY = 0.0f;
    float invSizeX = 0.0f;
    float invSizeY = 0.0f;
    Texture* superTexture = nullptr;
    Texture* normalTexture = nullptr;
    Texture* layerTexture = nullptr;
};

// What the grass shader reads of the cell's block.
struct BlockGrassConsts {
    Vector4 grassLayer = Vector4(0.0f, 0.0f, 0.0f, 0.0f);
    int linearIndex = -1;
    const TileGPUConsts* tile = nullptr;
};

// A quad material of the block that grows grass: its index in the quad
// material, the position of its layer in the block's layers, its grass.
struct BlockMaterialSlot {
    int quadMaterial = -1;
    int layerPosition = -1;
    GrassMaterialManager::MaterialSet* set = nullptr;
};

class QLR_API GrassBlockCache {
public:
    QLR_MEMORY_OPERATORS
    static constexpr uint MAX_SLOTS = 5;

    GrassBlockCache(uint clustersPerSide, GrassManager* owner);
    GrassBlockCache(const GrassBlockCache&) = delete;
    GrassBlockCache& operator=(const GrassBlockCache&) = delete;

    // Takes the block (null: none) and builds its clusters; a block whose
    // quad materials grow no grass is dropped.
    void AssignBlock(TerrainBlock* block);
    // The grass slots of the block's quad materials; false when none.
    bool CollectBlockMaterials();
    // Builds every cluster of the block into the records and boxes.
    void FillBlockCache();
    // Queues the clusters within `far` that the frustum does not reject and
    // refreshes the block constants when needed.
    void CullBlockClusters(const ViewFrustum& frustum, float far);
    // Presses down the cells of the inclusive cell rectangle (x0, x1, y0,
    // y1), counted from the terrain's clip corner; with a squared radius
    // above 0 only those within it of the centre cell.
    void FlattenBlockCells(const int rect[4], int centreX, int centreY, int radiusSq, float now);

    GrassManager* GetOwner() const { return m_pOwner; }
    TerrainBlock* GetBlock() const { return m_pBlock; }
    const BlockGrassConsts& GetConsts() const { return m_Consts; }
    const QuadTree_BitArray<unsigned char, unsigned int>* GetGrid() const { return m_pGrid; }
    int GetGridWidth() const { return m_iGridWidth; }
    int GetRefreshFrame() const { return m_iRefreshFrame; }
    uint GetSlotCount() const { return m_iSlots; }
    const BlockMaterialSlot& GetSlot(uint i) const { return m_Slots[i]; }
    uint GetRecordCount() const { return m_Records.Count(); }
    ClusterRenderInfo& GetRecord(uint i) { return m_Records[i]; }
    const AAB& GetBox(uint i) const { return m_Boxes[i]; }
    // The record of cluster (column, row), null without grass.
    ClusterRenderInfo* GetCluster(uint column, uint row) const
    {
        return m_Clusters.GetSizeX() ? m_Clusters.GetItem(column, row) : nullptr;
    }
    // The block's world rectangle: min x, max x - 0.01, min y, max y - 0.01.
    const float* GetRect() const { return m_Rect; }
    // How many times the cell was given a block or none.
    uint GetAssignCount() const { return m_iAssigns; }

private:
    GrassManager* m_pOwner;
    uint m_iClusters;
    BlockGrassConsts m_Consts;
    TerrainBlock* m_pBlock = nullptr;
    const QuadTree_BitArray<unsigned char, unsigned int>* m_pGrid = nullptr;
    int m_iGridWidth = 0;
    int m_iRefreshFrame = -1;
    uint m_iSlots = 0;
    BlockMaterialSlot m_Slots[MAX_SLOTS];
    Array<ClusterRenderInfo> m_Records;
    Array<AAB> m_Boxes;
    Array2D<ClusterRenderInfo*> m_Clusters;
    float m_Rect[4] = {0.0f, -1.0f, 0.0f, -1.0f};
    uint m_iAssigns = 0;
};

} // namespace qlr
