// One texture per render tile of a terrain (tile number = row x tiles x +
// column), with the constants that map a tile's quads and its grass onto
// the texture: the normal maps, the supertextures and the layer textures of
// the terrain's material set are each one of these.
#pragma once

#include "common/qlr_array2d.h"
#include "common/qlr_memory.h"
#include "math/qlr_vector.h"

namespace qlr {

class Terrain;
class Texture;

enum TerrainTextureType { TTT_NORMAL = 0, TTT_SUPER = 1, TTT_LAYER = 2 };

class QLR_API TerrainTextureSet {
public:
    QLR_MEMORY_OPERATORS
    // border: the tile textures carry texels beyond the tile's edge.
    TerrainTextureSet(Terrain* terrain, bool border) : m_pTerrain(terrain), m_bBorder(border) {}
    // Lets go of the textures and the grid.
    ~TerrainTextureSet() { Release(true); }
    // Each set holds one reference to each of its textures: a copy would let
    // them go twice.
    TerrainTextureSet(const TerrainTextureSet&) = delete;
    TerrainTextureSet& operator=(const TerrainTextureSet&) = delete;

    // columns x rows empty tiles (the old textures are let go); false when
    // the grid cannot be had.
    bool Resize(uint columns, uint rows);
    uint GetTilesX() const { return m_Textures.GetSizeX(); }
    uint GetTilesY() const { return m_Textures.GetSizeY(); }
    uint GetCount() const { return m_Textures.GetItemsCount(); }
    bool IsSet(uint tile) const { return tile < GetCount() && m_Textures.GetItem(static_cast<int>(tile)); }
    Texture* Get(uint tile) const { return tile < GetCount() ? m_Textures.GetItem(static_cast<int>(tile)) : nullptr; }
    // Stores the pointer as it is: the set takes the caller's reference.
    void Replace(uint tile, Texture* texture);
    // With textures: lets go of them first; then frees the grid.
    void Release(bool textures);

    uint GetCurrSize() const { return m_iCurrSize; }
    const Vector4& GetUVTerrain() const { return m_UVTerrain; }
    const Vector4& GetUVGrass() const { return m_UVGrass; }
    bool HasBorder() const { return m_bBorder; }

    // The texture detail changed, or a texture wider than the current size
    // came: the constants follow (sizes at full resolution); true when so.
    bool TestTextureSize();

private:
    friend class TerrainMaterial;
    // The constants for textures of `size` texels (0: the first texture's
    // width) loaded `shift` halvings below full size; answers the full size.
    uint ComputeTexScale(uint size, uint shift);

    Array2D<Texture*> m_Textures;
    Terrain* m_pTerrain;
    bool m_bBorder;
    Vector4 m_UVTerrain = Vector4(0.0f, 0.0f, 0.0f, 0.0f);
    Vector4 m_UVGrass = Vector4(0.0f, 0.0f, 0.0f, 0.0f);
    uint m_iCurrSize = 0;
    uint m_iDetail = 0;
};

} // namespace qlr
