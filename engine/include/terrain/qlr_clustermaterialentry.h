// The record a grass mesh hands the grass material class as its user data.
#pragma once

#include "math/qlr_vector.h"
#include "qlr_api.h"
#include "terrain/qlr_grassmaterialmanager.h"

namespace qlr {

class AAB;
class Texture;
struct BlockGrassConsts;
struct ClusterRenderInfo;

// What a grass mesh carries to the class as its user data: where the
// cluster lies and how it sways, its block's layer vector and its tile's
// textures and mapping, and the flattened cells when the cluster was
// flattened lately. The cluster's own values are set when its block enters
// the grass cache; the winds, the block's and tile's values and the cells
// are refreshed every frame the cluster is drawn.
struct ClusterMaterialEntry {
    Vector4 origin;            // c55
    Vector4 sizeOverlap;       // c56: 1 / size, size / 2, overlap, base-layer term
    Vector4 layerMask;         // c57
    Vector4 orientation;       // c58
    Vector4 wind[4];           // c59-c62, the corners
    const void* block;         // the block the cluster lies on
    Vector4 blockGrassLayer;   // c63
    uint tile;                 // the tile it lies in
    Vector4 tileSuperUV;       // c64
    Vector4 tileNormalUV;      // c65
    Vector4 tileOrigin;        // c66: x, y, 1 / size, 1 / size
    Texture* tileLayerTexture; // vertex sampler 1
    Texture* tileSuperTexture; // pixel sampler 0
    Texture* tileNormalTexture;// pixel sampler 1
    bool flattenRecent;        // flattened less than 15 seconds ago
    Vector4 flatten[16];       // c84-c99, the 64 cells
    // Where the entry belongs: its cluster, the grass it draws, the
    // cluster's box and the constants of the cluster's block.
    ClusterRenderInfo* owner;
    GrassMaterialManager::MaterialSet* set;
    const AAB* box;
    const BlockGrassConsts* blockConsts;
};

} // namespace qlr
