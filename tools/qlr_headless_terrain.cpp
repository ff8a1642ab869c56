#include "qlr_headless_scenes.h"

#include <cstdint>
#include <vector>

#include "shell/qlr_log.h"

using namespace qlr;

namespace headless {

// A terrain built in code in the quay world: 64 x 64 quads of 4 units
// around the camera, rising one height step a quad along x, linked into the
// world's leaves and let go again.
int RunQuayTerrain(World* world)
{
    int result = 0;
    Terrain* terrain = Terrain::Create(world, TERRAIN_MODE_GAME);
    terrain->SetUnitScale(4.0f);
    terrain->SetTranslation(Vector3(-128.0f, -128.0f, 0.0f));
    std::vector<uint16_t> heights(65 * 65);
    for (size_t i = 0; i < heights.size(); ++i)
        heights[i] = static_cast<uint16_t>(Terrain::SAMPLE_ZERO + i % 65);
    float under = 0.0f;
    if (!terrain->SetSize(64, 64, 0) || !terrain->SetHeights(heights.data()))
        result = Fail("building the quay's terrain");
    else if (!terrain->GetHeightWC(0.0f, 0.0f, under))
        result = Fail("the height under the quay's camera");
    else {
        terrain->LinkToBSP();
        LogF(0, "quay terrain: %u blocks, height under the camera %.2f", terrain->GetBlockCount(),
             static_cast<double>(under));
    }
    Terrain::Release(&terrain);
    return result;
}

} // namespace headless
