// Writing the terrain's data file, hunk by hunk in the order the reader
// expects them (qlr_terrainload.cpp).
#include "files/qlr_filestream.h"
#include "files/qlr_iff.h"
#include "terrain/qlr_grassmanager.h"
#include "terrain/qlr_terrain.h"
#include "terrain/qlr_terrainblock.h"
#include "terrain/qlr_terrainmaterial.h"
#include "terrain/qlr_terrainquadmaterial.h"

namespace qlr {

bool Terrain::SaveTerrainData()
{
    char name[256];
    if (!GetTerrainFileName(name, ".data", -1, -1))
        return false;
    CFileOutputStream stream(name);
    if (!stream.IsOpen())
        return false;
    return SaveTerrainData(&stream);
}

bool Terrain::SaveTerrainData(COutputStream* stream)
{
    IFFOutput output;
    if (!output.Create(stream, HunkID("THGT")))
        return false;
    output.BeginHunk("HEAD");
    output.Write(static_cast<int>(m_iColumns));
    output.Write(static_cast<int>(m_iRows));
    output.Write(static_cast<int>(m_iBlockSize));
    output.Write(static_cast<int>(m_iBlockSize));
    output.EndHunk();

    output.BeginHunk("AREA");
    if (!(m_fArea > -1e10f))
        Get2DAreaEstimation(0.0f, true);
    output.WriteFloat(m_fArea);
    output.EndHunk();

    output.BeginHunk("HGHT");
    if (m_pHeights)
        output.Write(m_pHeights, static_cast<int>(m_iColumns * m_iRows * sizeof(uint16_t)));
    output.EndHunk();

    SaveHoles(output);
    SaveBlocks(output);
    if (!m_Blocks.IsEmpty()) {
        output.BeginHunk("LRS2");
        m_pMaterials->SaveLayers(output);
        output.EndHunk();
    }
    if (!m_QuadMaterials.IsEmpty())
        SaveQuadMaterials(output);
    if (m_pGrassManager)
        m_pGrassManager->SaveClusterInfo(output);
    output.Close();
    return true;
}

void Terrain::SaveHoles(IFFOutput& output)
{
    for (uint by = 0; by < m_iBlocksY && !m_Blocks.IsEmpty(); ++by)
        for (uint bx = 0; bx < m_iBlocksX; ++bx) {
            const TerrainBlock* block = GetBlock(bx, by);
            if (!block->HolesEnabled() || !block->GetHoleMask())
                continue;
            output.BeginHunk("HOLE");
            output.Write(static_cast<int>(bx));
            output.Write(static_cast<int>(by));
            for (int i = 0; i < 32; ++i)
                output.WriteUInt32(block->GetHoleMask()[i]);
            output.EndHunk();
        }
}

void Terrain::SaveQuadMaterials(IFFOutput& output)
{
    bool any = false;
    for (uint i = 0; i < m_QuadMaterials.GetItemsCount() && !any; ++i)
        any = m_QuadMaterials.GetItem(i)->GetMaterial(0, 0) != nullptr;
    if (!any)
        return;
    output.BeginHunk("TMAT");
    for (uint by = 0; by < m_iBlocksY; ++by)
        for (uint bx = 0; bx < m_iBlocksX; ++bx)
            m_QuadMaterials.GetItem(bx, by)->Save(output);
    output.EndHunk();
}

void Terrain::SaveBlocks(IFFOutput& output)
{
    bool open = false;
    for (uint by = 0; by < m_iBlocksY && !m_Blocks.IsEmpty(); ++by)
        for (uint bx = 0; bx < m_iBlocksX; ++bx) {
            if (!GetBlock(bx, by)->IsDisabled())
                continue;
            if (!open)
                output.BeginHunk("BLCK");
            open = true;
            output.Write(static_cast<int>(bx));
            output.Write(static_cast<int>(by));
        }
    if (open)
        output.EndHunk();
}

} // namespace qlr
