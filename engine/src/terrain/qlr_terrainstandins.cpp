// The terrain's drawing answer in its simple form until the terrain's
// drawing code exists: Render counts itself; what Prepare made for the frame
// stays in the visible blocks and tile passes.
#include "terrain/qlr_terrain.h"

namespace qlr {

void Terrain::Render(MaterialHost*, const ViewFrustum&, uint)
{
    ++m_iRenders;
}

} // namespace qlr
