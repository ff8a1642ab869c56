// The record a grass mesh hands the grass material class as its user data.
#pragma once

#include "math/qlr_vector.h"
#include "qlr_api.h"

namespace qlr {

class Texture;

// What a grass mesh carries to the class as its user data: where the
// cluster lies and how it sways, its block's layer vector and its tile's
// textures and mapping, and the flattened cells when the cluster was
// flattened lately.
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
};

} // namespace qlr
