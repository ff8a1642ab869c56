// The materials painted on one terrain block, quad by quad. Until the
// terrain's drawing and material code exists this record holds what the
// physics reads: a physics type per grid point of the block (the block's
// origin at (0, 0), its far edge at 32), in the top 8 bits; points outside
// the block take the nearest edge's. Tests and the physics fuzzing program
// paint the types (SetType). Of the data file's "BMAT" record it keeps a
// block painted with one material; the names of a block of several are
// checked but its quad-to-material map is not read, so it holds none.
#pragma once

#include <cstdint>

#include "common/qlr_memory.h"
#include "common/qlr_strings.h"

namespace qlr {

class IFFInput;
class IFFOutput;
class Material;
class Terrain;
class TerrainBlock;

class QLR_API TerrainQuadMaterial {
public:
    QLR_MEMORY_OPERATORS
    static constexpr int SIDE = 33;

    // Binds the record to its terrain and block and resets it.
    void Init(Terrain* terrain, TerrainBlock* block);
    // Holds nothing afterwards.
    void Release();
    Terrain* GetTerrain() const { return m_pTerrain; }
    TerrainBlock* GetBlock() const { return m_pBlock; }
    // The material of a quad of the block (the block's one material).
    Material* GetMaterial(int, int) const { return m_pMaterial; }
    // Reads a "BMAT" record after its block coordinates (length: the
    // record's): a little-endian count, then the names; a name that is not
    // a material stands for "terrain/default_material". False for a record
    // shorter than 13 bytes, a count the record cannot hold, or a name for
    // which neither material exists.
    bool Load(IFFInput& input, int length);
    // Writes the block's "BMAT" record when it holds a material.
    void Save(IFFOutput& output) const;
    uint GetPhysMaterial(int u, int v) const;
    // Paints a physics type (0-255) on a grid point of the block.
    void SetType(int u, int v, uint type);

private:
    Terrain* m_pTerrain = nullptr;
    TerrainBlock* m_pBlock = nullptr;
    Material* m_pMaterial = nullptr;
    uint8_t m_Types[SIDE * SIDE] = {};
};

} // namespace qlr
