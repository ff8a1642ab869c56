// Reading a 2049 x 2049 terrain's data file (heights, a layer a block, 64
// blocks with holes, two disabled blocks: the heights made into blocks and
// bounds as they arrive) against a plain fread of the same file's bytes
// into a buffer.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_common.h"
#include "core/qlr_logseam.h"
#include "materials/qlr_materialsystem.h"
#include "terrain/qlr_terrain.h"
#include "terrain/qlr_terrainblock.h"
#include "terrain/qlr_terraindescription.h"
#include "terrain/qlr_terrainmaterial.h"

using namespace qlr;

namespace {

constexpr uint kQuads = 2048;

void Quiet(int, const char*, void*) {}

struct Scene {
    MaterialSystem* materials = CreateMaterialSystem(nullptr, nullptr, true);
    Terrain* terrain = Terrain::Create(nullptr, TERRAIN_MODE_GAME);
    std::string folder;
    std::string file;
    std::vector<char> buffer;

    Scene()
    {
        SetLogSeamSink(&Quiet, nullptr, nullptr);
        materials->GetMaterial(CStr(TerrainMaterial::DEFAULT_MATERIAL));
        folder = (std::filesystem::temp_directory_path() / "qlr_bench_terrainload").string();
        std::filesystem::create_directories(folder);
        terrain->SetName("bench");
        terrain->SetPath(CStr(folder.c_str()));
        terrain->SetSize(kQuads, kQuads, 0);
        std::vector<uint16_t> samples(static_cast<size_t>(kQuads + 1) * (kQuads + 1));
        for (uint y = 0; y <= kQuads; ++y)
            for (uint x = 0; x <= kQuads; ++x)
                samples[static_cast<size_t>(y) * (kQuads + 1) + x] = static_cast<uint16_t>(
                    Terrain::SAMPLE_ZERO + 300.0 * std::sin(x * 0.011) * std::cos(y * 0.017) + (x * 7 + y * 3) % 17);
        terrain->SetHeights(samples.data());
        TerrainDescription description;
        terrain->GetMaterials()->Load(&description);
        for (uint i = 0; i < terrain->GetBlockCount(); ++i)
            terrain->GetBlock(i)->AddLayer(0);
        uint mask[32];
        for (uint i = 0; i < 32; ++i)
            mask[i] = 1u << i;
        for (uint i = 0; i < 64; ++i) {
            TerrainBlock* block = terrain->GetBlock(i * 61 % terrain->GetBlockCount());
            block->EnableHoles();
            block->SetHoles(mask);
        }
        terrain->DisableBlock(3, 4);
        terrain->DisableBlock(40, 50);
        terrain->SaveTerrainData();
        file = folder + "/bench.data";
        buffer.resize(std::filesystem::file_size(file));
    }
    ~Scene()
    {
        Terrain::Release(&terrain);
        materials->Release();
        std::filesystem::remove_all(folder);
    }
};

Scene& GetScene()
{
    static Scene scene;
    return scene;
}

void BM_Load_ours(benchmark::State& state)
{
    Scene& s = GetScene();
    for (auto _ : state) {
        void* grass = nullptr;
        uint size = 0;
        const bool ok = s.terrain->LoadTerrainData(&grass, &size);
        benchmark::DoNotOptimize(ok);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(s.buffer.size()));
}

void BM_Fread_peer(benchmark::State& state)
{
    Scene& s = GetScene();
    for (auto _ : state) {
        FILE* f = std::fopen(s.file.c_str(), "rb");
        const size_t got = f ? std::fread(s.buffer.data(), 1, s.buffer.size(), f) : 0;
        if (f)
            std::fclose(f);
        benchmark::DoNotOptimize(got);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(s.buffer.size()));
}

BENCHMARK(BM_Load_ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fread_peer)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    const std::vector<RatioPair> pairs = {
        {"LoadTerrainData, 2049 x 2049 terrain file / fread of its bytes", "BM_Load_ours", "BM_Fread_peer", 8.0},
    };
    return RunRatioMain(argc, argv, "bytes_per_second", pairs);
}
