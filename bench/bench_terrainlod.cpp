// A terrain frame's preparation: 4,000 visible blocks of a rolling 2048 x
// 2048 terrain offered as the world's walk offers them, then their levels,
// tile passes, stitching and the tile strips written into the index ring.
// No packaged library stitches this terrain's blocks, so there is no peer:
// the figure is the time per frame, aimed below 0.5 ms.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "bench_common.h"
#include "core/qlr_logseam.h"
#include "render/qlr_irenderer.h"
#include "support/flat_terrain.h"
#include "support/render_fixture.h"
#include "terrain/qlr_terrain.h"
#include "terrain/qlr_terrainblock.h"

using namespace qlr;

namespace {

constexpr uint kSide = 2048;
constexpr uint kVisible = 4000;

struct Scene {
    IRenderer* renderer = nullptr;
    Terrain* terrain = nullptr;
    std::vector<std::pair<TerrainBlock*, float>> blocks;
    Terrain::LODView view;

    Scene()
    {
        SetLogSeamSink([](int, const char*, void*) {}, nullptr);
        renderer = render_fixture::NewRenderer(800, 600);
        if (renderer)
            renderer->SetCurrent();
        terrain = Terrain::Create(nullptr, TERRAIN_MODE_GAME);
        terrain->SetUnitScale(4.0f);
        terrain->SetSize(kSide, kSide, 8);
        terrain->SetTranslation(Vector3(0, 0, float(Terrain::SAMPLE_ZERO)));
        std::vector<uint16_t> heights(size_t(kSide + 1) * (kSide + 1));
        for (uint y = 0; y <= kSide; ++y)
            for (uint x = 0; x <= kSide; ++x)
                heights[size_t(y) * (kSide + 1) + x] = uint16_t(
                    32768 + 600.0 * std::sin(x * 0.013) * std::cos(y * 0.011) + 40.0 * std::sin(x * 0.21 + y * 0.17));
        terrain->SetHeights(heights.data());
        terrain->SetReady(true);
        const Vector3 eye(4096, 4096, 33800);
        for (uint y = 0; y < terrain->GetBlockCountY() && blocks.size() < kVisible; ++y)
            for (uint x = 0; x < terrain->GetBlockCountX() && blocks.size() < kVisible; ++x) {
                TerrainBlock* b = terrain->GetBlock(x, y);
                const Vector3 d = b->GetCentre() - eye;
                blocks.push_back({b, std::sqrt(d.x * d.x + d.y * d.y)});
            }
        view.eye = eye;
        view.view = Matrix44(1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, -eye.x, -eye.z, -eye.y, 1);
        view.project = Matrix44::Perspective(1.2f, 1.333f, 5.0f, 160000.0f);
    }
};

Scene& GetScene()
{
    static Scene* scene = new Scene();
    return *scene;
}

void BM_Prepare4000Blocks(benchmark::State& state)
{
    Scene& s = GetScene();
    uint frame = 1;
    for (auto _ : state) {
        ++frame;
        s.terrain->BeginFrame();
        for (const auto& [block, distance] : s.blocks)
            if (s.terrain->InsertVisibleBlock(block, frame, distance, 0))
                block->SetVisFrame(frame);
        s.terrain->Prepare(s.view, frame);
        benchmark::DoNotOptimize(s.terrain->GetTilePasses().Count());
    }
    state.counters["blocks"] = double(s.terrain->GetVisibleBlocks().Count());
}

BENCHMARK(BM_Prepare4000Blocks)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunRatioMain(argc, argv, "", {});
}
