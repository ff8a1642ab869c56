// The surface materials of one terrain block, quad by quad: none, one for
// the whole block, or up to five chosen per quad by a compressed map (a
// QuadTree_BitArray of material indices over the block's quads). Traces and
// line queries read the hit quad's material, the physics its physics value.
// The terrain data file keeps a block's assignment as a "BMAT" hunk: block
// x and y, the material count, the names (one when the count is 1) and,
// with two or more, the map's "QTRE" hunk.
#pragma once

#include <cstdint>

#include "common/qlr_array2d.h"
#include "common/qlr_memory.h"
#include "common/qlr_strings.h"
#include "terrain/qlr_quadtreebitarray.h"

namespace qlr {

class IFFInput;
class IFFOutput;
class Material;
class Terrain;
class TerrainBlock;

class QLR_API TerrainQuadMaterial {
public:
    QLR_MEMORY_OPERATORS
    using QuadTree = QuadTree_BitArray<unsigned char, unsigned int>;
    static constexpr int MAX_MATERIALS = 5;
    // What the map's flags ask: merge, remove merged nodes, leaves.
    static constexpr uint TREE_FLAGS = 7;

    TerrainQuadMaterial() = default;
    ~TerrainQuadMaterial() { Release(); }
    TerrainQuadMaterial(const TerrainQuadMaterial&) = delete;
    TerrainQuadMaterial& operator=(const TerrainQuadMaterial&) = delete;

    // Binds the record to its terrain and block and empties it.
    void Init(Terrain* terrain, TerrainBlock* block);
    // The map goes and every material reference is dropped: no material.
    void Release();
    Terrain* GetTerrain() const { return m_pTerrain; }
    TerrainBlock* GetBlock() const { return m_pBlock; }

    // The position of the material among the block's, -1 when absent.
    int GetMaterialIndex(const Material* material) const;
    // The material at (x, y) samples from the block's first sample; a
    // position on the far edge takes the last quad's.
    Material* GetMaterial(float x, float y) const;
    // Its physics value (the material's surface parameters), 0 without.
    uint GetPhysMaterial(float x, float y) const;

    // Reads a "BMAT" hunk of hunkSize bytes after its block coordinates.
    // False, with a line, for a hunk shorter than its content, a count
    // outside 0 ... 5, names whose material and default are both missing,
    // or a map that does not fit the block; the block then has no material.
    bool Load(IFFInput& input, int hunkSize);
    // Writes the "BMAT" hunk; nothing without a material.
    void Save(IFFOutput& output) const;

    bool IsDefaultMaterial() const { return m_iCount == 0; }
    bool JustOneMaterial() const { return m_iCount == 1; }
    int GetMaterialCount() const { return m_iCount; }
    Material* const* GetMaterials() const { return m_pMaterials; }
    const QuadTree* GetData() const { return m_pData; }

    // Painting (the editor, tests): the first material makes the block one
    // of one material, each further one raises the count (at most five);
    // the record takes a reference of its own. False when full.
    bool SetOneMaterial(Material* material) { return InsertMaterial(material); }
    bool InsertMaterial(Material* material);
    // With two or more materials: the map from a grid of material indices
    // (one a quad, below the material count). False otherwise.
    bool SetData(Array2D<unsigned char>& grid);

private:
    // Takes over the caller's reference.
    void Append(Material* material);
    // An empty map, with two or more materials.
    void InitMemory();
    unsigned char GetIndex(float x, float y) const;

    Material* m_pMaterials[MAX_MATERIALS] = {};
    QuadTree* m_pData = nullptr;
    Terrain* m_pTerrain = nullptr;
    TerrainBlock* m_pBlock = nullptr;
    int m_iCount = 0;
};

} // namespace qlr
