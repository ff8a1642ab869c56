// A terrain as the terrain material class draws it. The terrain (one
// rung up, terrain/qlr_terrain.h) implements it; the pipeline hands it to
// the class for a drawn terrain object (MaterialHost::DrawnTerrain), and
// the descriptor word of each mesh (qlr_terraindetailrenderdesc.h) names
// the tile and block the class asks about.
#pragma once
#include "math/qlr_vector.h"
#include "qlr_api.h"

namespace qlr {

class Material;
class Texture;
class VertexBuffer;

// What a whole draw of the terrain reads.
struct TerrainDrawRecord {
    Texture* heightTexture = nullptr;
    VertexBuffer* vertexBuffer = nullptr; // the shared tile vertex buffer
    bool shortPositions = false;          // its positions are 16-bit pairs
    float unitScale = 1.0f;
    float heightScale = 1.0f;
    Vector3 translation = Vector3(0.0f, 0.0f, 0.0f);
    uint blockSize = 33; // vertices on a block's side
    uint blocksPerTile = 0;
    uint tilesX = 0;
    // The layer materials' detail fades out between these distances.
    float minDetailDistance = 0.0f;
    float maxDetailDistance = 0.0f;
    // The terrain constants of the normal-map and supertexture sets.
    Vector4 normalMapUV = Vector4(0.0f, 0.0f, 0.0f, 0.0f);
    Vector4 superTextureUV = Vector4(0.0f, 0.0f, 0.0f, 0.0f);
    // The layer-texture set holds textures.
    bool hasLayerTextures = false;
};

// The textures of one tile (null where it has none).
struct TerrainDrawTile {
    Texture* normalMap = nullptr;
    Texture* superTexture = nullptr;
    Texture* layerTexture = nullptr;
};

// One block: its two constants and its layer materials.
struct TerrainDrawBlock {
    static constexpr uint MAX_LAYERS = 5;
    Vector4 tileCoord = Vector4(0.0f, 0.0f, 0.0f, 0.0f);
    Vector4 tileAlpha = Vector4(0.0f, 0.0f, 0.0f, 0.0f);
    Material* layers[MAX_LAYERS] = {};
    uint layerCount = 0;
};

// One enabled debug overlay.
struct TerrainDrawOverlay {
    Texture* texture = nullptr;
    float uScale = 1.0f;
    float vScale = 1.0f;
    bool pointFilter = true; // the overlay's flag byte
};

class QLR_API TerrainDrawSource {
public:
    static constexpr uint MAX_OVERLAYS = 8;

    virtual void GetDrawRecord(TerrainDrawRecord* out) const = 0;
    // The pipeline's texture detail: the terrain's texture constants follow
    // a change of it.
    virtual void CheckTextureDetail(uint detail) = 0;
    // False for a tile the terrain does not have.
    virtual bool GetDrawTile(uint tile, TerrainDrawTile* out) const = 0;
    // False for a block the terrain does not have.
    virtual bool GetDrawBlock(uint block, TerrainDrawBlock* out) const = 0;
    // The enabled overlays in order (none while overlays are switched off),
    // at most `max`; answers how many were written.
    virtual uint GetDrawOverlays(TerrainDrawOverlay* out, uint max) const = 0;

protected:
    TerrainDrawSource() = default;
    TerrainDrawSource(const TerrainDrawSource&) = default;
    TerrainDrawSource& operator=(const TerrainDrawSource&) = default;
    ~TerrainDrawSource() = default;
};

} // namespace qlr
