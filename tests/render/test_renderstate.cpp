// The device state cache: packed state words and their two tables, the
// cached setters (what reaches the device, and when), the bindings that
// ReleaseReferences drops, viewports, clip planes and constant staging.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "plat_gfx9_device.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_rendrendertarget.h"
#include "support/log_capture.h"
#include "support/render_fixture.h"

using namespace qlr;
namespace gfx9 = plat::gfx9;

namespace {

using render_fixture::IdOf;

struct Released {
    void operator()(IRenderer* r) const { r->Release(); }
};

class StateCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_pRenderer.reset(render_fixture::NewRenderer(800, 600));
        ASSERT_NE(nullptr, m_pRenderer);
        m_pDevice = m_pRenderer->GetDXDevice();
    }
    // Device calls of a kind made by `action`.
    template <class F> uint64_t Calls(gfx9::Call call, F action)
    {
        uint64_t before = m_pDevice->GetCallCount(call);
        action();
        return m_pDevice->GetCallCount(call) - before;
    }
    uint32_t Peek(uint32_t state) const { return m_pDevice->PeekRenderState(state); }

    std::unique_ptr<IRenderer, Released> m_pRenderer;
    gfx9::Device* m_pDevice = nullptr;
};

TEST(StateWords, PackingAndTheFixedTables)
{
    EXPECT_EQ(0x01220122u, BlendState().m_iValue);
    EXPECT_EQ(0x01220122u, BlendState(BLEND_ONE, BLENDOP_ADD, BLEND_ZERO).m_iValue);
    BlendState alpha(BLEND_SRCALPHA, BLENDOP_ADD, BLEND_INVSRCALPHA);
    EXPECT_EQ(5u, alpha.GetSource());
    EXPECT_EQ(1u, alpha.GetOp());
    EXPECT_EQ(6u, alpha.GetDest());
    EXPECT_EQ(0x3221u, SamplerFilterState(TEXF_POINT, TEXF_LINEAR, TEXF_LINEAR, 4).m_iValue);

    IRenderer renderer;
    const uint32_t depth[][2] = {
        {0x11111120, 0x00FFFF11}, {0x11111122, 0x00FFFF11}, {0x11111111, 0x00FFFF11}, {0x11111113, 0x00FFFF11},
        {0x11111104, 0x00FFFF11}, {0x11511151, 0x00FFFF11}, {0x11511153, 0x00FFFF11}, {0x71818149, 0x00FFFF81},
        {0x11111109, 0x00FFFF11}, {0x11844151, 0x00FFFF11}, {0x11844153, 0x00FFFF11}, {0x1111110D, 0x00FFFF11},
        {0x1111110B, 0x00FFFF11},
    };
    ASSERT_EQ(13u, renderer.GetNumDepthStencilStates());
    for (uint i = 0; i < 13; ++i) {
        EXPECT_EQ(depth[i][0], renderer.GetDepthStencilStateDef(i).m_iWord) << i;
        EXPECT_EQ(depth[i][1], renderer.GetDepthStencilStateDef(i).m_iMasks) << i;
    }
    // The depth-only form gives the fixed words.
    EXPECT_EQ(DEPTHSTENCIL_TEST,
              renderer.CreateDepthStencilState(DepthStencilStateDef(true, false, CMPFUNC_LESSEQUAL)));
    EXPECT_EQ(DEPTHSTENCIL_TESTWRITELESS,
              renderer.CreateDepthStencilState(DepthStencilStateDef(true, true, CMPFUNC_LESS)));
    EXPECT_EQ(DEPTHSTENCIL_TEST_STENCIL,
              renderer.CreateDepthStencilState(DepthStencilStateDef(true, false, CMPFUNC_LESSEQUAL, true, false,
                                                                    STENCILOP_KEEP, STENCILOP_KEEP, STENCILOP_KEEP,
                                                                    CMPFUNC_GREATER, 0xFF, 0xFF)));
    EXPECT_EQ(13u, renderer.GetNumDepthStencilStates());

    const uint32_t address[][2] = {{0x330, 0},          {0x3331, 0}, {0x110, 0}, {0x1111, 0},
                                   {0x442, 0xFFFFFFFF}, {0x442, 0},  {0x3111, 0}};
    ASSERT_EQ(7u, renderer.GetNumSamplerAddressStates());
    for (uint i = 0; i < 7; ++i) {
        EXPECT_EQ(address[i][0], renderer.GetSamplerAddressStateDef(i).m_iWord) << i;
        EXPECT_EQ(address[i][1], renderer.GetSamplerAddressStateDef(i).m_iBorder) << i;
    }
    // Words 0x110, 0x130, 0x310, 0x330: two fixed, two new.
    EXPECT_EQ(2u, renderer.CreateSamplerAddressState(SamplerAddressState(TADDRESS_WRAP, TADDRESS_WRAP)));
    EXPECT_EQ(7u, renderer.CreateSamplerAddressState(SamplerAddressState::FromWords(0x130, 0)));
    EXPECT_EQ(8u, renderer.CreateSamplerAddressState(SamplerAddressState(TADDRESS_WRAP, TADDRESS_CLAMP)));
    EXPECT_EQ(0u, renderer.CreateSamplerAddressState(SamplerAddressState::FromWords(0x330, 0)));
    EXPECT_EQ(7u, renderer.CreateSamplerAddressState(SamplerAddressState(TADDRESS_CLAMP, TADDRESS_WRAP)));
    EXPECT_EQ(renderer.CreateSamplerFilterState(SamplerFilterState(1, 2, 2)), SamplerFilterState(1, 2, 2).m_iValue);
}

TEST(StateWords, TablesRefuseTheSixtyFifthEntry)
{
    IRenderer renderer;
    LogCapture log;
    for (uint i = renderer.GetNumDepthStencilStates(); i < MAX_STATE_TABLE_ENTRIES; ++i)
        EXPECT_EQ(i, renderer.CreateDepthStencilState(DepthStencilStateDef::FromWords(0x1000 + i, 0)));
    for (uint i = renderer.GetNumSamplerAddressStates(); i < MAX_STATE_TABLE_ENTRIES; ++i)
        EXPECT_EQ(i, renderer.CreateSamplerAddressState(SamplerAddressState::FromWords(0x5000 + i, 0)));
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(INVALID_STATE_ID, renderer.CreateDepthStencilState(DepthStencilStateDef::FromWords(0xABC, 0)));
    EXPECT_EQ(INVALID_STATE_ID, renderer.CreateSamplerAddressState(SamplerAddressState::FromWords(0xABC, 0)));
    EXPECT_EQ(MAX_STATE_TABLE_ENTRIES, renderer.GetNumDepthStencilStates());
    EXPECT_EQ(MAX_STATE_TABLE_ENTRIES, renderer.GetNumSamplerAddressStates());
    ASSERT_EQ(2u, log.lines.size());
    EXPECT_EQ(0u, log.lines[0].rfind("4 Renderer: no room for depth-stencil state", 0)) << log.lines[0];
    // Existing entries are still found.
    EXPECT_EQ(3u, renderer.CreateDepthStencilState(DepthStencilStateDef(true, true, CMPFUNC_LESSEQUAL)));
}

TEST_F(StateCacheTest, ARepeatedRenderStateIsSentOnce)
{
    // The device starts culling counter-clockwise faces (3): that is in force.
    EXPECT_EQ(0u, Calls(gfx9::Call::SetRenderState, [&] { m_pRenderer->SetRenderState(gfx9::RS_CULLMODE, 3); }));
    EXPECT_EQ(1u, Calls(gfx9::Call::SetRenderState, [&] {
                  m_pRenderer->SetRenderState(gfx9::RS_CULLMODE, 1);
                  m_pRenderer->SetRenderState(gfx9::RS_CULLMODE, 1);
              }));
    EXPECT_EQ(1u, Peek(gfx9::RS_CULLMODE));
    uint value = 0;
    m_pRenderer->GetRenderState(gfx9::RS_CULLMODE, &value);
    EXPECT_EQ(1u, value);
    // The unconditional form always sends.
    EXPECT_EQ(1u, Calls(gfx9::Call::SetRenderState, [&] { m_pRenderer->_SetRenderState(gfx9::RS_CULLMODE, 1); }));
}

TEST_F(StateCacheTest, SamplerStatesAreSentOnceAndAgainAfterEachSceneStart)
{
    const uint filter = SamplerFilterState(TEXF_LINEAR, TEXF_LINEAR, TEXF_POINT, 8).m_iValue;
    auto both = [&] {
        m_pRenderer->SetSamplerFilterState(3, filter);
        m_pRenderer->SetSamplerFilterState(3, filter);
        m_pRenderer->SetSamplerAddressState(3, SAMPLERADDRESS_WRAP);
        m_pRenderer->SetSamplerAddressState(3, SAMPLERADDRESS_WRAP);
    };
    EXPECT_EQ(6u, Calls(gfx9::Call::SetSamplerState, both)); // 4 filter + U and V
    EXPECT_EQ(uint32_t(TEXF_LINEAR), m_pDevice->PeekSamplerState(3, gfx9::SAMP_MINFILTER));
    EXPECT_EQ(uint32_t(TEXF_POINT), m_pDevice->PeekSamplerState(3, gfx9::SAMP_MIPFILTER));
    EXPECT_EQ(8u, m_pDevice->PeekSamplerState(3, gfx9::SAMP_MAXANISOTROPY));
    ASSERT_EQ(0u, m_pRenderer->BeginScene());
    m_pRenderer->EndScene();
    EXPECT_EQ(6u, Calls(gfx9::Call::SetSamplerState, both));

    // W only when given, the border colour only with a border mode.
    struct Case {
        uint id;
        uint64_t calls;
    } cases[] = {{SAMPLERADDRESS_WRAP3, 3}, {SAMPLERADDRESS_BORDERWHITE, 3}, {SAMPLERADDRESS_CLAMP, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(c.calls,
                  Calls(gfx9::Call::SetSamplerState, [&] { m_pRenderer->SetSamplerAddressState(5, c.id); }));
    m_pRenderer->SetSamplerAddressState(6, SAMPLERADDRESS_BORDERWHITE);
    EXPECT_EQ(0xFFFFFFFFu, m_pDevice->PeekSamplerState(6, gfx9::SAMP_BORDERCOLOR));

    // Vertex sampler n: device sampler 257 + n, cache entry 16 + n.
    m_pRenderer->SetVertexSamplerFilterState(2, SamplerFilterState(TEXF_POINT, TEXF_POINT, TEXF_NONE).m_iValue);
    m_pRenderer->SetVertexSamplerAddressState(2, SAMPLERADDRESS_CLAMP);
    EXPECT_EQ(uint32_t(TEXF_POINT), m_pDevice->PeekSamplerState(259, gfx9::SAMP_MINFILTER));
    EXPECT_EQ(uint32_t(TADDRESS_CLAMP), m_pDevice->PeekSamplerState(259, gfx9::SAMP_ADDRESSU));
    EXPECT_EQ(SamplerFilterState(TEXF_POINT, TEXF_POINT, TEXF_NONE).m_iValue,
              m_pRenderer->GetSamplerFilterState(18));
    EXPECT_EQ(uint(SAMPLERADDRESS_CLAMP), m_pRenderer->GetSamplerAddressState(18));
    EXPECT_EQ(Renderer::INVALID_ID, m_pRenderer->GetSamplerAddressState(2));
}

TEST_F(StateCacheTest, BlendStatesBypassTheRenderStateCache)
{
    const BlendState alpha(BLEND_SRCALPHA, BLENDOP_ADD, BLEND_INVSRCALPHA);
    EXPECT_EQ(4u, Calls(gfx9::Call::SetRenderState, [&] { m_pRenderer->SetBlendState(0, alpha); }));
    EXPECT_EQ(1u, Peek(gfx9::RS_ALPHABLENDENABLE));
    EXPECT_EQ(5u, Peek(gfx9::RS_SRCBLEND));
    EXPECT_EQ(1u, Peek(gfx9::RS_BLENDOP));
    EXPECT_EQ(6u, Peek(gfx9::RS_DESTBLEND));
    EXPECT_EQ(0u, Calls(gfx9::Call::SetRenderState, [&] { m_pRenderer->SetBlendState(0, alpha); }));
    uint cached = 7;
    m_pRenderer->GetRenderState(gfx9::RS_ALPHABLENDENABLE, &cached);
    EXPECT_EQ(0u, cached);

    // Off whatever the flag; once off, nothing more.
    EXPECT_EQ(1u, Calls(gfx9::Call::SetRenderState, [&] { m_pRenderer->SetBlendState(0, true); }));
    EXPECT_EQ(0u, Peek(gfx9::RS_ALPHABLENDENABLE));
    EXPECT_EQ(BlendState::OFF, m_pRenderer->GetBlendState(0).m_iValue);
    EXPECT_EQ(0u, Calls(gfx9::Call::SetRenderState, [&] { m_pRenderer->SetBlendState(0, false); }));
    // The previous word again: all four states.
    EXPECT_EQ(4u, Calls(gfx9::Call::SetRenderState, [&] { m_pRenderer->SetBlendState(0, alpha); }));
    // Each slot has its own cache entry; the device has one blend state.
    EXPECT_EQ(4u, Calls(gfx9::Call::SetRenderState, [&] { m_pRenderer->SetBlendState(1, alpha); }));
    // The "off" word turns blending off as the flag does, and sends no
    // blend factors.
    EXPECT_EQ(1u, Calls(gfx9::Call::SetRenderState,
                        [&] { m_pRenderer->SetBlendState(0, BlendState(BlendState::OFF)); }));
    EXPECT_EQ(0u, Peek(gfx9::RS_ALPHABLENDENABLE));
    EXPECT_EQ(BlendState::OFF, m_pRenderer->GetBlendState(0).m_iValue);
    EXPECT_EQ(0u, Calls(gfx9::Call::SetRenderState, [&] { m_pRenderer->SetBlendState(0, false); }));
}

TEST_F(StateCacheTest, DepthStencilStates)
{
    const uint twoSided = m_pRenderer->CreateDepthStencilState(
        DepthStencilStateDef(true, false, CMPFUNC_LESS, true, true, STENCILOP_KEEP, STENCILOP_INCR, STENCILOP_KEEP,
                             CMPFUNC_ALWAYS, 0x0F, 0xF0));
    ASSERT_EQ(13u, twoSided);
    struct Step {
        uint id;
        uint ref;
        uint64_t calls;
        uint cachedRef;
    } steps[] = {
        {DEPTHSTENCIL_TESTWRITE, 0, 0, 0},     // already the cached pair
        {DEPTHSTENCIL_TEST_STENCIL, 7, 11, 7}, // depth 4, stencil 4, masks 2, reference
        {DEPTHSTENCIL_TEST_STENCIL, 7, 0, 7},  // unchanged
        {DEPTHSTENCIL_TEST, 9, 4, 7},          // stencil off: the reference stays 7
        {DEPTHSTENCIL_TEST, 9, 4, 7},          // ...so the same call sends the depth states again
        {twoSided, 7, 14, 7},                  // counter-clockwise too; same reference
    };
    m_pRenderer->_SetDepthStencilState(DEPTHSTENCIL_TESTWRITE, 0);
    for (const Step& s : steps) {
        EXPECT_EQ(s.calls,
                  Calls(gfx9::Call::SetRenderState, [&] { m_pRenderer->SetDepthStencilState(s.id, s.ref); }))
            << s.id;
        EXPECT_EQ(s.cachedRef, m_pRenderer->GetStencilRef()) << s.id;
    }
    EXPECT_EQ(1u, Peek(gfx9::RS_ZENABLE));
    EXPECT_EQ(0u, Peek(gfx9::RS_ZWRITEENABLE));
    EXPECT_EQ(uint32_t(CMPFUNC_LESS), Peek(gfx9::RS_ZFUNC));
    EXPECT_EQ(uint32_t(STENCILOP_INCR), Peek(gfx9::RS_CCW_STENCILZFAIL));
    EXPECT_EQ(uint32_t(CMPFUNC_ALWAYS), Peek(gfx9::RS_CCW_STENCILFUNC));
    EXPECT_EQ(0x0Fu, Peek(gfx9::RS_STENCILMASK));
    EXPECT_EQ(0xF0u, Peek(gfx9::RS_STENCILWRITEMASK));
    EXPECT_EQ(7u, Peek(gfx9::RS_STENCILREF));
    // The render-state cache keeps the comparison it read from the device.
    uint cached = 5;
    m_pRenderer->GetRenderState(gfx9::RS_ZFUNC, &cached);
    EXPECT_EQ(uint32_t(CMPFUNC_LESSEQUAL), cached);
    // An id outside the table is ignored.
    EXPECT_EQ(0u,
              Calls(gfx9::Call::SetRenderState, [&] { m_pRenderer->SetDepthStencilState(INVALID_STATE_ID, 0); }));
}

// The cache starts from what the device really holds, after creation and
// after every reset (which puts the device back to its defaults): a first
// set that differs from the device always reaches it.
TEST_F(StateCacheTest, TheCacheStartsFromTheDevicesOwnState)
{
    struct Case {
        const char* name;
        void (*set)(Renderer*);
        uint32_t state; // a render state, or a sampler state of sampler 0
        bool sampler;
        uint32_t value;
    } cases[] = {
        {"no depth test", [](Renderer* r) { r->SetDepthStencilState(DEPTHSTENCIL_NONE, 0); }, gfx9::RS_ZENABLE,
         false, 0},
        {"no depth write", [](Renderer* r) { r->SetDepthStencilState(DEPTHSTENCIL_NONE, 0); },
         gfx9::RS_ZWRITEENABLE, false, 0},
        {"lighting off", [](Renderer* r) { r->SetRenderState(gfx9::RS_LIGHTING, 0); }, gfx9::RS_LIGHTING, false, 0},
        {"clipping off", [](Renderer* r) { r->SetRenderState(gfx9::RS_CLIPPING, 0); }, gfx9::RS_CLIPPING, false, 0},
        {"colour writes off", [](Renderer* r) { r->SetRenderState(gfx9::RS_COLORWRITEENABLE, 0); },
         gfx9::RS_COLORWRITEENABLE, false, 0},
        {"opaque blending", [](Renderer* r) { r->SetBlendState(0, BlendState()); }, gfx9::RS_ALPHABLENDENABLE, false,
         1},
        {"no filter", [](Renderer* r) { r->SetSamplerFilterState(0, 0); }, gfx9::SAMP_MINFILTER, true, 0},
    };
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(uint(DEPTHSTENCIL_TESTWRITE), m_pRenderer->GetDepthStencilState()) << round;
        EXPECT_EQ(BlendState::OFF, m_pRenderer->GetBlendState(0).m_iValue) << round;
        for (const Case& c : cases) {
            c.set(m_pRenderer.get());
            const uint32_t now = c.sampler ? m_pDevice->PeekSamplerState(0, c.state) : Peek(c.state);
            EXPECT_EQ(c.value, now) << c.name << ", round " << round;
        }
        ASSERT_EQ(0u, m_pRenderer->Reset(nullptr));
        EXPECT_EQ(1u, Peek(gfx9::RS_ZENABLE)) << "the reset device is back to its defaults";
    }
}

TEST_F(StateCacheTest, BindingsAreSentOnChangeAndDroppedByReleaseReferences)
{
    VertexBuffer* vb = m_pRenderer->CreateVertexBuffer(0, 16, 16, "");
    IndexBuffer* ib = m_pRenderer->CreateIndexBuffer(INDEXFORMAT_16, 0, 16, "");
    RenderTarget* target = m_pRenderer->CreateRenderTarget(16, 16, gfx9::FMT_A8R8G8B8, 0, 0, 0, 0, 0, "");
    ASSERT_NE(nullptr, target);
    const uint32_t bareVS[] = {gfx9::VertexShaderVersion(3, 0), 0x0000FFFF};
    const uint32_t barePS[] = {gfx9::PixelShaderVersion(3, 0), 0x0000FFFF};
    gfx9::VertexShader* vs = nullptr;
    gfx9::PixelShader* ps = nullptr;
    ASSERT_EQ(gfx9::OK, m_pDevice->CreateVertexShader(bareVS, sizeof(bareVS), &vs));
    ASSERT_EQ(gfx9::OK, m_pDevice->CreatePixelShader(barePS, sizeof(barePS), &ps));

    auto bindAll = [&] {
        m_pRenderer->SetStreamSource(2, vb, 0, 16);
        m_pRenderer->SetIndices(ib);
        m_pRenderer->SetTextureInternal(4, target->GetD3DTexture());
        m_pRenderer->SetVertexTextureInternal(1, target->GetD3DTexture());
        m_pRenderer->SetVertexShaderInternal(vs);
        m_pRenderer->SetPixelShaderInternal(ps);
    };
    auto bindingCalls = [&] {
        uint64_t n = 0;
        for (gfx9::Call c : {gfx9::Call::SetStreamSource, gfx9::Call::SetIndices, gfx9::Call::SetTexture,
                             gfx9::Call::SetVertexShader, gfx9::Call::SetPixelShader})
            n += m_pDevice->GetCallCount(c);
        return n;
    };
    uint64_t before = bindingCalls();
    bindAll();
    bindAll();
    EXPECT_EQ(6u, bindingCalls() - before);
    EXPECT_EQ(vb->GetD3DBuffer()->GetId(), m_pDevice->PeekStream(2).buffer);
    EXPECT_EQ(IdOf(ib->GetD3DBuffer()), IdOf(m_pDevice->PeekIndices()));
    EXPECT_EQ(IdOf(target->GetD3DTexture()), IdOf(m_pDevice->PeekTexture(4)));
    EXPECT_EQ(IdOf(target->GetD3DTexture()), IdOf(m_pDevice->PeekTexture(258)));
    // Another offset is another binding.
    EXPECT_EQ(1u, Calls(gfx9::Call::SetStreamSource, [&] { m_pRenderer->SetStreamSource(2, vb, 16, 16); }));

    m_pRenderer->ReleaseReferences();
    EXPECT_EQ(0u, m_pDevice->PeekStream(2).buffer);
    EXPECT_EQ(nullptr, m_pDevice->PeekIndices());
    EXPECT_EQ(nullptr, m_pDevice->PeekTexture(4));
    EXPECT_EQ(nullptr, m_pDevice->PeekTexture(258));
    EXPECT_EQ(nullptr, m_pDevice->PeekVertexShader());
    EXPECT_EQ(nullptr, m_pDevice->PeekPixelShader());
    // Nothing is bound: nothing to send.
    EXPECT_EQ(0u, Calls(gfx9::Call::SetStreamSource, [&] {
                  m_pRenderer->ReleaseReferences();
                  m_pRenderer->SetStreamSource(2, nullptr, 0, 0);
              }));
    before = bindingCalls();
    bindAll();
    EXPECT_EQ(6u, bindingCalls() - before);

    // A user-pointer draw unbinds stream 0 on the device, and in the cache.
    VertexDeclaration declaration;
    declaration.Append(0, DECLTYPE_FLOAT4, DECLUSAGE_POSITION, 0);
    declaration.End();
    const uint handle = m_pRenderer->CreateVertexDeclaration(declaration);
    ASSERT_NE(0u, handle);
    ASSERT_EQ(0u, m_pRenderer->BeginScene());
    m_pRenderer->SetVertexDeclaration(handle);
    m_pRenderer->SetStreamSource(0, vb, 0, 16);
    const float triangle[12] = {};
    m_pRenderer->DrawPrimitiveUP(gfx9::PT_TRIANGLELIST, 1, triangle, 16);
    EXPECT_EQ(1u, Calls(gfx9::Call::SetStreamSource, [&] { m_pRenderer->SetStreamSource(0, vb, 0, 16); }));
    m_pRenderer->EndScene();

    vs->Release();
    ps->Release();
    vb->Release();
    ib->Release();
    target->Release();
}

TEST_F(StateCacheTest, ViewportsClipPlanesAndStagedConstants)
{
    struct Case {
        RenderViewport in;
        float minZ, maxZ;
    } cases[] = {
        {{1, 2, 30, 40, -0.5f, 1.5f}, 0.0f, 1.0f},
        {{0, 0, 8, 8, 0.8f, 0.3f}, 0.3f, 0.3f},
        {{0, 0, 8, 8, 0.25f, 0.75f}, 0.25f, 0.75f},
    };
    for (const Case& c : cases) {
        // Always sent, even unchanged.
        EXPECT_EQ(2u, Calls(gfx9::Call::SetViewport, [&] {
                      m_pRenderer->SetViewport(c.in);
                      m_pRenderer->SetViewport(c.in);
                  }));
        EXPECT_EQ(c.in.x, m_pDevice->PeekViewport().x);
        EXPECT_EQ(c.in.width, m_pDevice->PeekViewport().width);
        EXPECT_EQ(c.minZ, m_pDevice->PeekViewport().minZ);
        EXPECT_EQ(c.maxZ, m_pDevice->PeekViewport().maxZ);
        EXPECT_EQ(c.minZ, m_pRenderer->GetViewport().minZ);
    }

    const float plane[4] = {0.0f, 0.0f, 1.0f, -2.0f};
    m_pRenderer->SetClipPlane(1, plane);
    m_pRenderer->SetClipPlane(3, plane);
    EXPECT_EQ(0xAu, Peek(gfx9::RS_CLIPPLANEENABLE));
    EXPECT_EQ(0, std::memcmp(plane, m_pDevice->PeekClipPlane(3), sizeof(plane)));
    m_pRenderer->SetClipPlane(1, nullptr);
    EXPECT_EQ(0x8u, Peek(gfx9::RS_CLIPPLANEENABLE));
    EXPECT_EQ(0u, Calls(gfx9::Call::SetRenderState, [&] { m_pRenderer->SetClipPlane(1, nullptr); }));

    for (uint r = 10; r < 13; ++r)
        for (uint k = 0; k < 4; ++k)
            Renderer::m_VSConstants[r][k] = float(r * 4 + k);
    Renderer::m_iStartVSConstants = 10;
    Renderer::m_iNumVSConstants = 3;
    m_pRenderer->EndVertexShaderConstant();
    EXPECT_EQ(0xFFFFFFFFu, Renderer::m_iStartVSConstants);
    EXPECT_EQ(0, std::memcmp(Renderer::m_VSConstants[10], m_pDevice->PeekVertexConstant(10), 3 * 4 * sizeof(float)));
    EXPECT_EQ(0u, Calls(gfx9::Call::SetVertexShaderConstantF, [&] { m_pRenderer->EndVertexShaderConstant(); }));
    Renderer::m_PSConstants[0][2] = 9.5f;
    Renderer::m_iStartPSConstants = 0;
    Renderer::m_iNumPSConstants = 1;
    m_pRenderer->EndPixelShaderConstant();
    EXPECT_EQ(9.5f, m_pDevice->PeekPixelConstant(0)[2]);

    // One register from a vector or a colour; the components it lacks are 0.
    for (uint reg = 40; reg < 44; ++reg)
        m_pRenderer->SetVertexShaderConstant(reg, Vector4(9.0f, 9.0f, 9.0f, 9.0f));
    m_pRenderer->SetVertexShaderConstant(40, Vector4(1.0f, 2.0f, 3.0f, 4.0f));
    m_pRenderer->SetVertexShaderConstant(41, FColor{0.5f, 0.25f, 0.125f, 1.0f});
    m_pRenderer->SetVertexShaderConstant(42, Vector3(1.0f, 2.0f, 3.0f));
    m_pRenderer->SetVertexShaderConstant(43, Vector2(1.0f, 2.0f));
    const float expected[4][4] = {{1, 2, 3, 4}, {0.5f, 0.25f, 0.125f, 1}, {1, 2, 3, 0}, {1, 2, 0, 0}};
    EXPECT_EQ(0, std::memcmp(expected, m_pDevice->PeekVertexConstant(40), sizeof(expected)));
    m_pRenderer->SetPixelShaderConstant(7, Vector4(1.0f, 2.0f, 3.0f, 4.0f));
    m_pRenderer->SetPixelShaderConstant(8, Vector3(5.0f, 6.0f, 7.0f));
    const float pixel[2][4] = {{1, 2, 3, 4}, {5, 6, 7, 0}};
    EXPECT_EQ(0, std::memcmp(pixel, m_pDevice->PeekPixelConstant(7), sizeof(pixel)));
}

} // namespace
