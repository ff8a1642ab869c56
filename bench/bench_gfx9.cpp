// The box-filtered mip chain of a 2048 x 2048 A8R8G8B8 image: the gfx9
// device's FilterTexture against stb_image_resize's box filter building the
// same chain level by level. After the runs our time / the peer's time is printed.
#include <benchmark/benchmark.h>

#include "bench_common.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "plat_gfx9_device.h"
#include "plat_gfx9_filter.h"

#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb_image_resize.h>

using namespace plat::gfx9;

namespace {

constexpr uint32_t kSide = 2048;

// Smooth gradients with some noise, like a painted texture.
std::vector<uint8_t> Picture()
{
    std::vector<uint8_t> p(size_t(kSide) * kSide * 4);
    uint32_t x32 = 2463534242u;
    for (uint32_t y = 0; y < kSide; ++y)
        for (uint32_t x = 0; x < kSide; ++x) {
            x32 ^= x32 << 13, x32 ^= x32 >> 17, x32 ^= x32 << 5;
            for (uint32_t k = 0; k < 4; ++k)
                p[(size_t(y) * kSide + x) * 4 + k] = uint8_t((x + y * (k + 1)) / 8 + (x32 >> (k * 8) & 7));
        }
    return p;
}

void BM_Gfx9BoxChain(benchmark::State& state)
{
    Device* device = Device::CreateHeadless(4, 4);
    Texture* texture = nullptr;
    if (!device || device->CreateTexture(kSide, kSide, 0, 0, FMT_A8R8G8B8, POOL_MANAGED, &texture, nullptr) != OK) {
        state.SkipWithError("no texture");
        return;
    }
    const std::vector<uint8_t> picture = Picture();
    Surface* top = texture->PeekLevel(0, 0);
    for (uint32_t y = 0; y < kSide; ++y)
        std::memcpy(top->Bits() + size_t(y) * top->Pitch(), picture.data() + size_t(y) * kSide * 4, kSide * 4);
    for (auto _ : state) {
        if (FilterTexture(texture, nullptr, 0, FILTER_BOX) != OK)
            state.SkipWithError("filter failed");
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kSide * kSide * 4);
    texture->Release();
    device->Release();
}

void BM_StbBoxChain(benchmark::State& state)
{
    std::vector<std::vector<uint8_t>> levels;
    levels.push_back(Picture());
    for (uint32_t side = kSide / 2; side; side /= 2)
        levels.emplace_back(size_t(side) * side * 4);
    for (auto _ : state) {
        uint32_t side = kSide;
        for (size_t i = 1; i < levels.size(); ++i, side /= 2)
            stbir_resize_uint8_generic(levels[i - 1].data(), int(side), int(side), 0, levels[i].data(),
                                       int(side / 2), int(side / 2), 0, 4, STBIR_ALPHA_CHANNEL_NONE, 0,
                                       STBIR_EDGE_CLAMP, STBIR_FILTER_BOX, STBIR_COLORSPACE_LINEAR, nullptr);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kSide * kSide * 4);
}

BENCHMARK(BM_Gfx9BoxChain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StbBoxChain)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    const std::vector<RatioPair> pairs = {
        {"box mip chain 2048x2048 A8R8G8B8, gfx9 FilterTexture / stb_image_resize", "BM_Gfx9BoxChain",
         "BM_StbBoxChain"},
    };
    return RunRatioMain(argc, argv, "bytes_per_second", pairs);
}
