// Two of the renderer's caches against plain alternatives, in one run:
// - shader requests that hit the shared shader table (GetShader, keyed by
//   the addresses of pooled texts) against a std::unordered_map keyed by the
//   cache file name, with the name built for each request and prebuilt;
// - the compressed DDS writer (SaveCompressedDDS, zlib and LZO1X-999) against
//   raw compress2 and lzo1x_999_compress_level on the same levels.
// Prints our time / the other's time of each pair after the runs (medians
// of the repetitions).
#include <benchmark/benchmark.h>

#include "bench_common.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <lzo/lzo1x.h>
#include <string>
#include <unordered_map>
#include <vector>
#include <zlib.h>

#include "common/qlr_memorybuffer.h"
#include "common/qlr_staticbuffer.h"
#include "common/qlr_stream.h"
#include "files/qlr_filesystem.h"
#include "files/qlr_ifilesystem.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_rendshader.h"
#include "render/qlr_texturesave.h"
#include "support/fs_fixture.h"
#include "support/render_fixture.h"

using namespace qlr;

namespace {

constexpr uint kShaders = 48;

// Definitions as materials ask for them: a few names, each with several
// define sets, the texts pooled.
struct ShaderWorld {
    TempFolder root;
    render_fixture::FakeEngine engine;
    FileSystem* fs = nullptr;
    IRenderer* renderer = nullptr;
    struct Request {
        const char* name;
        ProfileType profile;
        std::vector<Define> defines;
        RenderShader* shader;
    };
    std::vector<Request> requests;

    ShaderWorld()
    {
        if (!g_pStatic)
            g_pStatic = CreateStaticBuffer(1 << 20, SBF_THREADSAFE);
        fs = CreateFileSystem((root / "profile").c_str(), false);
        std::filesystem::create_directories(root / "data/shadercache");
        static_cast<IFileSystem*>(fs)->Add((root / "data").c_str(), 0, "data", 0);
        const char* names[] = {"ps_color", "ps_generic", "vs_generic", "ps_decal"};
        for (const char* n : names)
            fsfix::Write(root / (std::string("data/shaders/") + n + ".hlsl"),
                         "float4 main() : COLOR0 { return 1; }\n");
        renderer = render_fixture::NewRenderer(800, 600);
        const char* defineNames[] = {"ALPHATEST", "SHADOW", "FOG", "NORMALMAP", "SPECULAR", "SKINNED"};
        for (uint i = 0; i < kShaders; ++i) {
            Request r;
            r.name = g_pStatic->AddString(names[i % 4]);
            r.profile = r.name[0] == 'v' ? PROFILE_VS_3_0 : PROFILE_PS_3_0;
            for (uint d = 0; d < 6; ++d)
                if ((i >> (d % 4)) & 1)
                    r.defines.push_back({g_pStatic->AddString(defineNames[d]),
                                         d == 1 ? g_pStatic->AddString(std::to_string(i % 3).c_str()) : nullptr});
            r.shader = renderer->GetShader(r.name, r.profile, r.defines.data(), uint(r.defines.size()));
            requests.push_back(r);
        }
    }
};

ShaderWorld& Shaders()
{
    static ShaderWorld* world = new ShaderWorld();
    return *world;
}

void BM_GetShaderHit(benchmark::State& state)
{
    ShaderWorld& w = Shaders();
    size_t i = 0;
    for (auto _ : state) {
        const ShaderWorld::Request& r = w.requests[i];
        RenderShader* s = w.renderer->GetShader(r.name, r.profile, r.defines.data(), uint(r.defines.size()));
        benchmark::DoNotOptimize(s);
        s->Release();
        i = (i + 1) % w.requests.size();
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

// The same requests through a map keyed by the cache file name, built for
// each request from the definition (as a name-keyed table must).
void BM_MapByBuiltName(benchmark::State& state)
{
    ShaderWorld& w = Shaders();
    std::unordered_map<std::string, RenderShader*> map;
    std::vector<ShaderDef> defs;
    for (const ShaderWorld::Request& r : w.requests) {
        ShaderDef def(r.name, r.profile);
        for (const Define& d : r.defines)
            def.Add(d);
        char name[256];
        GetShaderCacheName(def, name, sizeof(name));
        map[name] = r.shader;
    }
    size_t i = 0;
    char name[256];
    for (auto _ : state) {
        const ShaderWorld::Request& r = w.requests[i];
        ShaderDef def(r.name, r.profile);
        for (const Define& d : r.defines)
            def.Add(d);
        GetShaderCacheName(def, name, sizeof(name));
        RenderShader* s = map.find(name)->second;
        s->AddRef();
        benchmark::DoNotOptimize(s);
        s->Release();
        i = (i + 1) % w.requests.size();
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

// The map with every name built beforehand: the hash lookup alone.
void BM_MapByPrebuiltName(benchmark::State& state)
{
    ShaderWorld& w = Shaders();
    std::unordered_map<std::string, RenderShader*> map;
    std::vector<std::string> names;
    for (const ShaderWorld::Request& r : w.requests) {
        ShaderDef def(r.name, r.profile);
        for (const Define& d : r.defines)
            def.Add(d);
        char name[256];
        GetShaderCacheName(def, name, sizeof(name));
        names.push_back(name);
        map[name] = r.shader;
    }
    size_t i = 0;
    for (auto _ : state) {
        RenderShader* s = map.find(names[i])->second;
        s->AddRef();
        benchmark::DoNotOptimize(s);
        s->Release();
        i = (i + 1) % names.size();
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

BENCHMARK(BM_GetShaderHit);
BENCHMARK(BM_MapByBuiltName);
BENCHMARK(BM_MapByPrebuiltName);

// ---- Compressed DDS --------------------------------------------------------------------------

constexpr uint kSide = 256;

// A picture with smooth areas and edges, every level of a full chain.
MemoryImageData& Image()
{
    static MemoryImageData* image = [] {
        auto* m = new MemoryImageData;
        m->Create(kSide, kSide, 9, TEXFMT_A8R8G8B8, 0, 0);
        uint w = kSide;
        for (uint l = 0; l < m->GetNumLevels(); ++l, w = w > 1 ? w / 2 : 1) {
            uint8_t* p = m->GetLevelData(0, l);
            for (uint y = 0; y < w; ++y)
                for (uint x = 0; x < w; ++x) {
                    uint8_t* px = p + (size_t(y) * w + x) * 4;
                    px[0] = uint8_t(x * 255 / w);
                    px[1] = uint8_t(y * 255 / w);
                    px[2] = uint8_t(((x / 8 + y / 8) & 1) ? 200 : 40);
                    px[3] = 255;
                }
        }
        return m;
    }();
    return *image;
}

int64_t ImageBytes()
{
    return int64_t(Image().GetDataSize());
}

void Save(benchmark::State& state, uint method)
{
    MemoryBuffer buffer(1 << 20);
    CompressedDDSDesc desc;
    desc.method = method;
    for (auto _ : state) {
        buffer.Reallocate(1 << 20);
        CMemoryOutputStream out(&buffer);
        if (SaveCompressedDDS(Image(), out, desc) != 0)
            state.SkipWithError("save failed");
        benchmark::DoNotOptimize(buffer.GetData());
    }
    // One image (every level) per iteration.
    state.SetItemsProcessed(int64_t(state.iterations()));
    state.SetBytesProcessed(int64_t(state.iterations()) * ImageBytes());
}

void BM_SaveCompressedZlib(benchmark::State& state)
{
    Save(state, CDDS_METHOD_ZLIB);
}

void BM_SaveCompressedLZO(benchmark::State& state)
{
    Save(state, CDDS_METHOD_LZO);
}

void BM_RawCompress2(benchmark::State& state)
{
    std::vector<uint8_t> out(compressBound(Image().GetLevelSize(0)));
    for (auto _ : state) {
        for (uint l = 0; l < Image().GetNumLevels(); ++l) {
            uLongf length = uLongf(out.size());
            compress2(out.data(), &length, Image().GetLevelData(0, l), Image().GetLevelSize(l), 6);
            benchmark::DoNotOptimize(out.data());
        }
    }
    // One image (every level) per iteration.
    state.SetItemsProcessed(int64_t(state.iterations()));
    state.SetBytesProcessed(int64_t(state.iterations()) * ImageBytes());
}

void BM_RawLZO999(benchmark::State& state)
{
    lzo_init();
    std::vector<uint8_t> work(LZO1X_999_MEM_COMPRESS);
    const uint top = Image().GetLevelSize(0);
    std::vector<uint8_t> out(top + top / 16 + 67);
    for (auto _ : state) {
        for (uint l = 0; l < Image().GetNumLevels(); ++l) {
            lzo_uint length = out.size();
            lzo1x_999_compress_level(Image().GetLevelData(0, l), Image().GetLevelSize(l), out.data(), &length,
                                     work.data(), nullptr, 0, nullptr, 8);
            benchmark::DoNotOptimize(out.data());
        }
    }
    // One image (every level) per iteration.
    state.SetItemsProcessed(int64_t(state.iterations()));
    state.SetBytesProcessed(int64_t(state.iterations()) * ImageBytes());
}

BENCHMARK(BM_SaveCompressedZlib)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawCompress2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveCompressedLZO)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawLZO999)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    const std::vector<RatioPair> pairs = {
        {"shader hit, GetShader / map by a built name", "BM_GetShaderHit", "BM_MapByBuiltName"},
        {"shader hit, GetShader / map by a prebuilt name", "BM_GetShaderHit", "BM_MapByPrebuiltName"},
        {"image, SaveCompressedDDS zlib / raw compress2", "BM_SaveCompressedZlib", "BM_RawCompress2"},
        {"image, SaveCompressedDDS LZO / raw LZO1X-999", "BM_SaveCompressedLZO", "BM_RawLZO999"},
    };
    return RunRatioMain(argc, argv, "items_per_second", pairs);
}
