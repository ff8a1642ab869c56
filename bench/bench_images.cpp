// Image decoding: a 1024 x 1024 TGA (raw and run-length) through the engine's
// loader against stb_image, and a 1024 x 1024 compressed DDS with its whole
// mip chain (LZO and zlib levels) against the bare decompressors on the same
// blocks. After the runs our time / the peer's time of each pair is printed.
#include <benchmark/benchmark.h>

#include "bench_common.h"

#include <cstdio>
#include <cstring>
#include <lzo/lzo1x.h>
#include <map>
#include <string>
#include <vector>
#include <zlib.h>

#include "support/image_fixtures.h"
#include "common/qlr_memorybuffer.h"
#include "files/qlr_compresseddds.h"
#include "render/qlr_texturesave.h"
#include "common/qlr_stream.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_TGA
#include <stb_image.h>

using namespace qlr;
using namespace fixtures;

namespace {

constexpr uint kSide = 1024;

// Smooth gradients with some noise and flat areas, like a painted texture.
Bytes Picture(uint w, uint h, uint bpp)
{
    Bytes p(size_t(w) * h * bpp);
    uint x32 = 2463534242u;
    for (uint y = 0; y < h; ++y)
        for (uint x = 0; x < w; ++x) {
            x32 ^= x32 << 13, x32 ^= x32 >> 17, x32 ^= x32 << 5;
            bool flat = ((x / 64) + (y / 64)) % 3 == 0;
            for (uint k = 0; k < bpp; ++k) {
                uint v = flat ? 40 * k : (x + y * (k + 1)) / 4 + (x32 >> (k * 8) & 7);
                p[(size_t(y) * w + x) * bpp + k] = uint8_t(v);
            }
        }
    return p;
}

const Bytes& TGAFile(bool rle)
{
    static const Bytes raw = [] {
        TGAOptions o;
        o.depth = 32;
        return MakeTGA(kSide, kSide, Picture(kSide, kSide, 4), o);
    }();
    static const Bytes packed = [] {
        TGAOptions o;
        o.depth = 24;
        o.rle = true;
        return MakeTGA(kSide, kSide, Picture(kSide, kSide, 3), o);
    }();
    return rle ? packed : raw;
}

const Bytes& CompressedFile(uint method)
{
    static std::map<uint, Bytes> files;
    Bytes& file = files[method];
    if (file.empty()) {
        MemoryImageData image;
        image.Create(kSide, kSide, 11, TEXFMT_A8R8G8B8, 0, 0);
        uint w = kSide;
        for (uint l = 0; l<image.GetNumLevels(); ++l, w = w> 1 ? w / 2 : 1) {
            Bytes p = Picture(w, w, 4);
            std::memcpy(image.GetLevelData(0, l), p.data(), p.size());
        }
        MemoryBuffer buffer(1 << 20);
        CMemoryOutputStream out(&buffer);
        CompressedDDSDesc desc;
        desc.method = method == CDDS_LZO ? CDDS_METHOD_LZO : CDDS_METHOD_ZLIB;
        desc.level = 6;
        SaveCompressedDDS(image, out, desc);
        file.assign(buffer.GetData(), buffer.GetData() + buffer.GetSize());
    }
    return file;
}

void Loader(benchmark::State& state, const Bytes& file)
{
    ImageLoader* loader = CreateImageLoader();
    MemoryImageData image;
    for (auto _ : state) {
        CBufferInputStream stream(file.data(), int(file.size()));
        ImageInfo info{};
        if (loader->Load(stream, info, 0, 0, 0, &image) != 0)
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(image.GetLevelData(0, 0));
    }
    delete loader;
    state.SetBytesProcessed(int64_t(state.iterations()) * image.GetDataSize());
}

void BM_LoaderTGA(benchmark::State& state)
{
    Loader(state, TGAFile(state.range(0) != 0));
}

void BM_StbTGA(benchmark::State& state)
{
    const Bytes& file = TGAFile(state.range(0) != 0);
    for (auto _ : state) {
        int w, h, n;
        stbi_uc* pixels = stbi_load_from_memory(file.data(), int(file.size()), &w, &h, &n, 4);
        if (!pixels)
            state.SkipWithError("stb failed");
        benchmark::DoNotOptimize(pixels);
        stbi_image_free(pixels);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kSide * kSide * 4);
}

void BM_LoaderCompressedDDS(benchmark::State& state)
{
    Loader(state, CompressedFile(uint(state.range(0))));
}

// The same blocks through the decompressors alone, into one buffer.
void BM_RawDecompress(benchmark::State& state)
{
    const uint method = uint(state.range(0));
    const Bytes& file = CompressedFile(method);
    uint levels = file[28] | (file[29] << 8);
    std::vector<std::pair<size_t, uint>> blocks; // offset, stored size
    size_t at = 128 + 8 * size_t(levels);
    for (uint k = 0; k < levels; ++k) {
        uint size = file[128 + 8 * k + 4] | (file[128 + 8 * k + 5] << 8) | (file[128 + 8 * k + 6] << 16) |
                    (uint(file[128 + 8 * k + 7]) << 24);
        blocks.push_back({at, size});
        at += size;
    }
    Bytes out(kSide * kSide * 4 + 128);
    lzo_init();
    uint64_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        for (size_t k = 0; k < blocks.size(); ++k) {
            const uint8_t* in = file.data() + blocks[k].first;
            uint stored = blocks[k].second;
            uint32_t m = uint32_t(file[128 + 8 * k]) | uint32_t(file[129 + 8 * k]) << 8 |
                         uint32_t(file[130 + 8 * k]) << 16 | uint32_t(file[131 + 8 * k]) << 24;
            if (m == CDDS_LZO) {
                lzo_uint length = out.size();
                lzo1x_decompress_safe(in, stored, out.data(), &length, nullptr);
                bytes += length;
            } else if (m == CDDS_ZLIB) {
                uLongf length = out.size();
                uncompress(out.data(), &length, in, stored);
                bytes += length;
            } else {
                std::memcpy(out.data(), in, stored);
                bytes += stored;
            }
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations() * bytes));
}

BENCHMARK(BM_LoaderTGA)->Arg(0)->Arg(1);
BENCHMARK(BM_StbTGA)->Arg(0)->Arg(1);
BENCHMARK(BM_LoaderCompressedDDS)->Arg(CDDS_LZO)->Arg(CDDS_ZLIB);
BENCHMARK(BM_RawDecompress)->Arg(CDDS_LZO)->Arg(CDDS_ZLIB);

} // namespace

int main(int argc, char** argv)
{
    const std::string lzo = std::to_string(CDDS_LZO), zlib = std::to_string(CDDS_ZLIB);
    const std::vector<RatioPair> pairs = {
        {"TGA raw 32-bit, loader / stb_image", "BM_LoaderTGA/0", "BM_StbTGA/0"},
        {"TGA run-length 24-bit, loader / stb_image", "BM_LoaderTGA/1", "BM_StbTGA/1"},
        {"compressed DDS LZO, loader / bare lzo1x", "BM_LoaderCompressedDDS/" + lzo, "BM_RawDecompress/" + lzo},
        {"compressed DDS zlib, loader / bare zlib", "BM_LoaderCompressedDDS/" + zlib, "BM_RawDecompress/" + zlib},
    };
    return RunRatioMain(argc, argv, "bytes_per_second", pairs);
}
