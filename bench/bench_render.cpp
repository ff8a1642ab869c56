// One recorded frame of state setters and draws, as material classes issue
// them object by object (each object sets its material's whole state, then
// its own buffers and constants, then draws), replayed two ways on the
// headless device: through the renderer's state cache, and straight to the
// device as the setters would send it without a cache. Both frames start
// and end with the renderer's BeginScene and EndScene. Reports the time and
// the device calls per frame of each, and after the runs their ratios.
#include <benchmark/benchmark.h>

#include "bench_common.h"

#include <cstdio>
#include <vector>

#include "plat_gfx9_device.h"
#include "render/qlr_irenderer.h"
#include "support/render_fixture.h"

using namespace qlr;
namespace gfx9 = plat::gfx9;

namespace {

enum class Op : uint8_t {
    RenderState,    // a: state, b: value
    Blend,          // a: BlendState word (slot 0)
    BlendOff,       //
    DepthStencil,   // a: id, b: stencil reference
    SamplerFilter,  // a: sampler, b: filter id
    SamplerAddress, // a: sampler, b: address id
    Texture,        // a: sampler, b: texture index
    Stream,         // a: buffer index, b: offset
    Indices,        // a: buffer index
    Declaration,    // the scene's one layout
    VertexShader,   // a: shader index
    PixelShader,    // a: shader index
    Constants,      // a: first register, b: rows
    Draw,           // a: start index
};

struct Record {
    Op op;
    uint a, b;
};

constexpr uint kMaterials = 16;
constexpr uint kObjectsPerMaterial = 25;
constexpr uint kTextures = 12;
constexpr uint kShaders = 6;
constexpr uint kVertexBuffers = 8;
constexpr uint kIndexBuffers = 4;
constexpr uint kVertices = 24;   // per draw
constexpr uint kPrimitives = 12; // per draw
constexpr uint kStride = 12;

// What the frame draws with: buffers, textures, shaders and a declaration
// on one created renderer.
struct Scene {
    IRenderer* renderer = nullptr;
    gfx9::Device* device = nullptr;
    std::vector<VertexBuffer*> vertexBuffers;
    std::vector<IndexBuffer*> indexBuffers;
    std::vector<gfx9::Texture*> textures;
    std::vector<gfx9::VertexShader*> vertexShaders;
    std::vector<gfx9::PixelShader*> pixelShaders;
    uint declaration = 0;
    float constants[4][4] = {};

    bool Make()
    {
        renderer = render_fixture::NewRenderer(1280, 720);
        if (!renderer)
            return false;
        device = renderer->GetDXDevice();
        for (uint i = 0; i < kVertexBuffers; ++i)
            vertexBuffers.push_back(renderer->CreateVertexBuffer(BUFFERUSAGE_WRITEONLY, 1024, kStride, "bench"));
        for (uint i = 0; i < kIndexBuffers; ++i) {
            IndexBuffer* ib = renderer->CreateIndexBuffer(INDEXFORMAT_16, 0, 3 * kPrimitives * 8, "bench");
            auto* indices = static_cast<uint16_t*>(ib->Lock(0, ib->GetSize(), 0));
            if (!indices)
                return false;
            for (uint k = 0; k < ib->GetSize(); ++k)
                indices[k] = uint16_t(k % kVertices);
            ib->Unlock();
            indexBuffers.push_back(ib);
        }
        for (uint i = 0; i < kTextures; ++i) {
            gfx9::Texture* t = nullptr;
            if (device->CreateTexture(16, 16, 1, 0, gfx9::FMT_A8R8G8B8, gfx9::POOL_MANAGED, &t, nullptr) != gfx9::OK)
                return false;
            textures.push_back(t);
        }
        const uint32_t vs[] = {gfx9::VertexShaderVersion(3, 0), 0x0000FFFF};
        const uint32_t ps[] = {gfx9::PixelShaderVersion(3, 0), 0x0000FFFF};
        for (uint i = 0; i < kShaders; ++i) {
            gfx9::VertexShader* v = nullptr;
            gfx9::PixelShader* p = nullptr;
            if (device->CreateVertexShader(vs, sizeof(vs), &v) != gfx9::OK ||
                device->CreatePixelShader(ps, sizeof(ps), &p) != gfx9::OK)
                return false;
            vertexShaders.push_back(v);
            pixelShaders.push_back(p);
        }
        VertexDeclaration layout;
        layout.Append(0, DECLTYPE_FLOAT3, DECLUSAGE_POSITION, 0);
        layout.End();
        declaration = renderer->CreateVertexDeclaration(layout);
        return declaration != 0;
    }

    ~Scene()
    {
        for (auto* b : vertexBuffers)
            b->Release();
        for (auto* b : indexBuffers)
            b->Release();
        for (auto* t : textures)
            t->Release();
        for (auto* s : vertexShaders)
            s->Release();
        for (auto* s : pixelShaders)
            s->Release();
        if (renderer)
            renderer->Release();
    }
};

// The frame: materials in sorted order, every object setting its material's
// full state again, as the draw loop of a pipeline does.
std::vector<Record> RecordFrame(IRenderer* renderer)
{
    const uint twoSided = renderer->CreateDepthStencilState(
        DepthStencilStateDef(true, false, CMPFUNC_LESS, true, true, STENCILOP_KEEP, STENCILOP_INCR, STENCILOP_KEEP,
                             CMPFUNC_ALWAYS, 0xFF, 0xFF));
    const uint depthStates[] = {DEPTHSTENCIL_TESTWRITE, DEPTHSTENCIL_TEST, DEPTHSTENCIL_TEST_STENCIL, twoSided};
    const uint filters[] = {SamplerFilterState(TEXF_LINEAR, TEXF_LINEAR, TEXF_LINEAR).m_iValue,
                            SamplerFilterState(TEXF_ANISOTROPIC, TEXF_LINEAR, TEXF_LINEAR, 8).m_iValue,
                            SamplerFilterState(TEXF_POINT, TEXF_POINT, TEXF_NONE).m_iValue};
    const uint addresses[] = {SAMPLERADDRESS_WRAP, SAMPLERADDRESS_CLAMP, SAMPLERADDRESS_BORDERBLACK,
                              SAMPLERADDRESS_WRAP3};
    const uint blends[] = {BlendState::OPAQUE, BlendState(BLEND_SRCALPHA, BLENDOP_ADD, BLEND_INVSRCALPHA).m_iValue,
                           BlendState(BLEND_ONE, BLENDOP_ADD, BLEND_ONE).m_iValue};

    std::vector<Record> frame;
    uint object = 0;
    for (uint m = 0; m < kMaterials; ++m) {
        for (uint o = 0; o < kObjectsPerMaterial; ++o, ++object) {
            // The material's state.
            frame.push_back({Op::RenderState, gfx9::RS_CULLMODE, m % 3 == 0 ? 1u : 3u});
            frame.push_back({Op::RenderState, gfx9::RS_ALPHATESTENABLE, m % 4 == 1 ? 1u : 0u});
            frame.push_back({Op::RenderState, gfx9::RS_ALPHAREF, 128});
            frame.push_back({Op::RenderState, gfx9::RS_COLORWRITEENABLE, 0xF});
            frame.push_back({Op::RenderState, gfx9::RS_FILLMODE, 3});
            if (m % 5 == 4)
                frame.push_back({Op::BlendOff, 0, 0});
            else
                frame.push_back({Op::Blend, blends[m % 3], 0});
            frame.push_back({Op::DepthStencil, depthStates[m % 4], m % 4 >= 2 ? 1u : 0u});
            frame.push_back({Op::Declaration, 0, 0});
            frame.push_back({Op::VertexShader, m % kShaders, 0});
            frame.push_back({Op::PixelShader, (m + 1) % kShaders, 0});
            for (uint s = 0; s < 4; ++s) {
                frame.push_back({Op::SamplerFilter, s, filters[(m + s) % 3]});
                frame.push_back({Op::SamplerAddress, s, addresses[(m + s) % 4]});
                frame.push_back({Op::Texture, s, (m * 3 + s) % kTextures});
            }
            // The object's buffers, constants and draw.
            frame.push_back({Op::Stream, object % kVertexBuffers, (object % 16) * kVertices * kStride});
            frame.push_back({Op::Indices, (object / 5) % kIndexBuffers, 0});
            frame.push_back({Op::Constants, 32, 4});
            frame.push_back({Op::Draw, 3 * kPrimitives * (object % 8), 0});
        }
    }
    return frame;
}

void ReplayCached(Scene& scene, const std::vector<Record>& frame)
{
    IRenderer* r = scene.renderer;
    for (const Record& rec : frame) {
        switch (rec.op) {
        case Op::RenderState:
            r->SetRenderState(rec.a, rec.b);
            break;
        case Op::Blend:
            r->SetBlendState(0, BlendState(rec.a));
            break;
        case Op::BlendOff:
            r->SetBlendState(0, false);
            break;
        case Op::DepthStencil:
            r->SetDepthStencilState(rec.a, rec.b);
            break;
        case Op::SamplerFilter:
            r->SetSamplerFilterState(rec.a, rec.b);
            break;
        case Op::SamplerAddress:
            r->SetSamplerAddressState(rec.a, rec.b);
            break;
        case Op::Texture:
            r->SetTextureInternal(rec.a, scene.textures[rec.b]);
            break;
        case Op::Stream:
            r->SetStreamSource(0, scene.vertexBuffers[rec.a], rec.b, kStride);
            break;
        case Op::Indices:
            r->SetIndices(scene.indexBuffers[rec.a]);
            break;
        case Op::Declaration:
            r->SetVertexDeclaration(scene.declaration);
            break;
        case Op::VertexShader:
            r->SetVertexShaderInternal(scene.vertexShaders[rec.a]);
            break;
        case Op::PixelShader:
            r->SetPixelShaderInternal(scene.pixelShaders[rec.a]);
            break;
        case Op::Constants:
            r->SetVertexShaderConstantF(rec.a, scene.constants[0], rec.b);
            break;
        case Op::Draw:
            r->DrawIndexedPrimitive(gfx9::PT_TRIANGLELIST, 0, 0, kVertices, rec.a, kPrimitives);
            break;
        }
    }
}

// What each setter sends when its value changed, sent every time.
void ReplayDirect(Scene& scene, const std::vector<Record>& frame)
{
    gfx9::Device* d = scene.device;
    IRenderer* r = scene.renderer;
    for (const Record& rec : frame) {
        switch (rec.op) {
        case Op::RenderState:
            d->SetRenderState(rec.a, rec.b);
            break;
        case Op::Blend: {
            const BlendState b(rec.a);
            d->SetRenderState(gfx9::RS_ALPHABLENDENABLE, 1);
            d->SetRenderState(gfx9::RS_SRCBLEND, b.GetSource());
            d->SetRenderState(gfx9::RS_BLENDOP, b.GetOp());
            d->SetRenderState(gfx9::RS_DESTBLEND, b.GetDest());
            break;
        }
        case Op::BlendOff:
            d->SetRenderState(gfx9::RS_ALPHABLENDENABLE, 0);
            break;
        case Op::DepthStencil: {
            const DepthStencilStateDef& s = r->GetDepthStencilStateDef(rec.a);
            d->SetRenderState(gfx9::RS_ZENABLE, s.DepthTest());
            d->SetRenderState(gfx9::RS_ZWRITEENABLE, s.DepthWrite());
            d->SetRenderState(gfx9::RS_ZFUNC, s.DepthFunc());
            d->SetRenderState(gfx9::RS_STENCILENABLE, s.Stencil());
            if (!s.Stencil())
                break;
            d->SetRenderState(gfx9::RS_STENCILFAIL, s.StencilFail());
            d->SetRenderState(gfx9::RS_STENCILZFAIL, s.StencilDepthFail());
            d->SetRenderState(gfx9::RS_STENCILPASS, s.StencilPass());
            d->SetRenderState(gfx9::RS_STENCILFUNC, s.StencilFunc());
            if (s.TwoSided()) {
                d->SetRenderState(gfx9::RS_CCW_STENCILFAIL, s.StencilFail());
                d->SetRenderState(gfx9::RS_CCW_STENCILZFAIL, s.StencilDepthFail());
                d->SetRenderState(gfx9::RS_CCW_STENCILPASS, s.StencilPass());
                d->SetRenderState(gfx9::RS_CCW_STENCILFUNC, s.StencilFunc());
            }
            d->SetRenderState(gfx9::RS_STENCILMASK, s.ReadMask());
            d->SetRenderState(gfx9::RS_STENCILWRITEMASK, s.WriteMask());
            d->SetRenderState(gfx9::RS_STENCILREF, rec.b);
            break;
        }
        case Op::SamplerFilter: {
            SamplerFilterState f;
            f.m_iValue = rec.b;
            d->SetSamplerState(rec.a, gfx9::SAMP_MINFILTER, f.GetMinFilter());
            d->SetSamplerState(rec.a, gfx9::SAMP_MAGFILTER, f.GetMagFilter());
            d->SetSamplerState(rec.a, gfx9::SAMP_MIPFILTER, f.GetMipFilter());
            d->SetSamplerState(rec.a, gfx9::SAMP_MAXANISOTROPY, f.GetMaxAnisotropy());
            break;
        }
        case Op::SamplerAddress: {
            const SamplerAddressState& a = r->GetSamplerAddressStateDef(rec.b);
            d->SetSamplerState(rec.a, gfx9::SAMP_ADDRESSU, a.GetU());
            d->SetSamplerState(rec.a, gfx9::SAMP_ADDRESSV, a.GetV());
            if (a.HasW())
                d->SetSamplerState(rec.a, gfx9::SAMP_ADDRESSW, a.GetW());
            if (a.HasBorder())
                d->SetSamplerState(rec.a, gfx9::SAMP_BORDERCOLOR, a.m_iBorder);
            break;
        }
        case Op::Texture:
            d->SetTexture(rec.a, scene.textures[rec.b]);
            break;
        case Op::Stream:
            d->SetStreamSource(0, scene.vertexBuffers[rec.a]->GetD3DBuffer(), rec.b, kStride);
            break;
        case Op::Indices:
            d->SetIndices(scene.indexBuffers[rec.a]->GetD3DBuffer());
            break;
        case Op::Declaration:
            r->SetVertexDeclaration(scene.declaration);
            break;
        case Op::VertexShader:
            d->SetVertexShader(scene.vertexShaders[rec.a]);
            break;
        case Op::PixelShader:
            d->SetPixelShader(scene.pixelShaders[rec.a]);
            break;
        case Op::Constants:
            d->SetVertexShaderConstantF(rec.a, scene.constants[0], rec.b);
            break;
        case Op::Draw:
            d->DrawIndexedPrimitive(gfx9::PT_TRIANGLELIST, 0, 0, kVertices, rec.a, kPrimitives);
            break;
        }
    }
}

uint64_t DeviceCalls(const gfx9::Device* device)
{
    uint64_t n = 0;
    for (uint32_t c = 0; c < gfx9::CALL_COUNT; ++c)
        n += device->GetCallCount(gfx9::Call(c));
    return n;
}

uint64_t DeviceFlags(const gfx9::Device* device)
{
    uint64_t n = 0;
    for (uint32_t f = 0; f < gfx9::FLAG_COUNT; ++f)
        n += device->CountFlags(gfx9::Flag(f));
    return n;
}

// Device calls per frame of each path, measured once outside the timing.
double g_CallsPerFrame[2] = {};

template <bool Cached> void BM_Frame(benchmark::State& state)
{
    Scene scene;
    if (!scene.Make()) {
        state.SkipWithError("no renderer");
        return;
    }
    const std::vector<Record> frame = RecordFrame(scene.renderer);
    auto run = [&] {
        scene.renderer->BeginScene();
        if (Cached)
            ReplayCached(scene, frame);
        else
            ReplayDirect(scene, frame);
        scene.renderer->EndScene();
    };
    run(); // the first frame binds everything from nothing
    const uint64_t before = DeviceCalls(scene.device);
    for (auto _ : state)
        run();
    const double calls = state.iterations() ? double(DeviceCalls(scene.device) - before) / state.iterations() : 0;
    state.counters["device_calls"] = calls;
    state.SetItemsProcessed(state.iterations());
    g_CallsPerFrame[Cached ? 0 : 1] = calls;
    if (DeviceFlags(scene.device))
        state.SkipWithError("the device flagged a misuse");
}

BENCHMARK_TEMPLATE(BM_Frame, true)->Name("BM_FrameThroughCache")->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_Frame, false)->Name("BM_FrameStraightToDevice")->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    const std::vector<RatioPair> pairs = {
        {"frame, through the cache / straight to the device", "BM_FrameThroughCache", "BM_FrameStraightToDevice"},
    };
    RatioReporter reporter("items_per_second");
    RunBenchmarks(argc, argv, reporter, pairs);
    std::printf("frame of %u draws: device calls per frame %.0f through the cache, %.0f straight to the device\n",
                kMaterials * kObjectsPerMaterial, g_CallsPerFrame[0], g_CallsPerFrame[1]);
    if (g_CallsPerFrame[0] > 0)
        std::printf("device calls, straight to the device / through the cache: %.2f\n",
                    g_CallsPerFrame[1] / g_CallsPerFrame[0]);
    RatioReporter::PrintRatioHeader();
    reporter.PrintRatios(pairs);
    benchmark::Shutdown();
    return 0;
}
