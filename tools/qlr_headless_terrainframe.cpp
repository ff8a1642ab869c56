#include "qlr_headless_scenes.h"

#include <string>

#include "shell/qlr_log.h"
#include "terrain/qlr_terrainblock.h"

using namespace qlr;

namespace headless {

// One frame of the shoal terrain seen from the south above the mound: its
// blocks' levels, and its tile strips written into the index ring; the
// grass managers the grass material manager holds (none: the layers grow
// no grass, and only an edited terrain registers its grass).
int RunShoalFrame(Terrain* terrain, const GrassMaterialManager* grass)
{
    int result = 0;
    Terrain::LODView view;
    view.eye = Vector3(64.0f, -400.0f, 300.0f);
    view.view = Matrix44(1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, -view.eye.x, -view.eye.z, -view.eye.y, 1);
    view.project = Matrix44::Perspective(1.0f, 1.333f, 5.0f, 160000.0f);
    const uint frame = terrain->GetVisFrame() + 1;
    terrain->BeginFrame();
    for (uint i = 0; i < terrain->GetBlockCount(); ++i)
        if (terrain->InsertVisibleBlock(terrain->GetBlock(i), frame, 2000.0f, 0))
            terrain->GetBlock(i)->SetVisFrame(frame);
    terrain->Prepare(view, frame);
    std::string levels;
    uint indices = 0;
    for (const BlockRenderInfo& info : terrain->GetVisibleBlocks()) {
        if (!levels.empty())
            levels += ' ';
        levels += std::to_string(info.lod);
    }
    for (const Terrain::RenderTilePass& pass : terrain->GetTilePasses())
        indices += pass.indexCount;
    LogF(0,
         "shoal terrain frame: %u blocks at levels %s, %u tile strips of %u indices in the ring; %u terrain "
         "grass managers registered",
         terrain->GetVisibleBlocks().Count(), levels.c_str(), terrain->GetTilePasses().Count(), indices,
         grass ? grass->GetManagersCount() : 0);
    if (terrain->GetVisibleBlocks().Count() != terrain->GetBlockCount() || !terrain->GetFrameIndexBuffer() ||
        indices == 0)
        result = Fail("preparing the shoal terrain's frame");
    return result;
}

} // namespace headless
