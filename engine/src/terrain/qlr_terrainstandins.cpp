// The terrain's drawing answers, in their simple form until the terrain's
// drawing code exists: the drawing calls keep the blocks handed over in a
// frame and count themselves.
#include "terrain/qlr_terrain.h"
#include "terrain/qlr_terrainblock.h"

namespace qlr {

bool Terrain::InsertVisibleBlock(TerrainBlock* block, uint frame, float distance, uint windMask)
{
    if (m_iVisFrame != frame) {
        m_iVisFrame = frame;
        ResetVisibleBlocks();
    }
    m_Visible.Insert(VisibleBlock{block, distance, windMask});
    return true;
}

void Terrain::Prepare(MaterialHost*, const ViewFrustum&, uint, uint)
{
    ++m_iPrepares;
}

void Terrain::Render(MaterialHost*, const ViewFrustum&, uint)
{
    ++m_iRenders;
}

} // namespace qlr
