// The renderer module on the gfx9 device: creation from the adapter table
// and the settings, the frame (scenes, presents and their pacing), device
// loss and reset, deferred releases across threads, and destruction.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "plat_gfx9_device.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_rendquery.h"
#include "render/qlr_rendrendertarget.h"
#include "support/log_capture.h"
#include "support/render_fixture.h"

using namespace qlr;
using namespace plat::gfx9;
using render_fixture::FakeEngine;
using render_fixture::IdOf;
using render_fixture::NoWaits;

namespace {

// The engine's names where the device has its own.
using qlr::IndexBuffer;
using qlr::VertexBuffer;
using qlr::VertexDeclaration;

// Member by member: the padding after `windowed` holds whatever the
// setup's storage held before.
bool SameSetup(const RenderSetup& a, const RenderSetup& b)
{
    const auto members = [](const RenderSetup& s) {
        return std::tie(s.width, s.height, s.backBufferCount, s.format, s.depthStencilFormat, s.multiSampleType,
                        s.multiSampleQuality, s.swapEffect, s.refreshRate, s.vsync, s.presentFlags, s.windowed);
    };
    return members(a) == members(b);
}

// A default-pool resource that notes its frees and allocations in the
// engine's timeline.
class Probe : public DeviceResource {
public:
    Probe(IRenderer* renderer, std::vector<std::string>* timeline) : DeviceResource(renderer), m_pTimeline(timeline)
    {
        SetManaged(false);
    }
    uint Allocate() override
    {
        m_pTimeline->push_back("allocate");
        return 0;
    }
    void Free() override { m_pTimeline->push_back("free"); }
    uint GetMemorySize() override { return 0; }

private:
    std::vector<std::string>* m_pTimeline;
};

// A default-pool resource whose allocation fails a number of times.
class Stubborn : public DeviceResource {
public:
    Stubborn(IRenderer* renderer, int failures) : DeviceResource(renderer), m_iFailures(failures)
    {
        SetManaged(false);
    }
    const char* GetTypeName() const override { return "Stubborn"; }
    uint Allocate() override
    {
        ++attempts;
        return m_iFailures-- > 0 ? 3 : 0;
    }
    uint GetMemorySize() override { return 0; }

    int attempts = 0;

private:
    int m_iFailures;
};

uint64_t TotalCalls(const Device* device)
{
    uint64_t n = 0;
    for (uint32_t c = 0; c < CALL_COUNT; ++c)
        n += device->GetCallCount(Call(c));
    return n;
}

// The lines of a capture that start with one of the reset messages.
std::vector<std::string> ResetLines(const LogCapture& log)
{
    std::vector<std::string> lines;
    for (const std::string& line : log.lines)
        if (line.rfind("0 Device ", 0) == 0)
            lines.push_back(line);
    return lines;
}

bool StartsWith(const std::string& text, const std::string& prefix)
{
    return text.rfind(prefix, 0) == 0;
}

class RendererTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetAdapterTable({});
        m_pEngine = std::make_unique<FakeEngine>();
    }
    void TearDown() override
    {
        if (m_pRenderer)
            m_pRenderer->Release();
        m_pEngine.reset();
        SetAdapterTable({});
    }
    // Initialised on the adapter table, not yet created.
    IRenderer* Make(const char* video = "")
    {
        m_pEngine.reset();
        m_pEngine = std::make_unique<FakeEngine>(video);
        if (m_pRenderer)
            m_pRenderer->Release();
        m_pRenderer = new IRenderer();
        m_pRenderer->SetWaitHooks(NoWaits::Hooks());
        EXPECT_TRUE(m_pRenderer->Init(nullptr));
        return m_pRenderer;
    }
    IRenderer* MakeCreated(const char* video = "")
    {
        Make(video);
        EXPECT_EQ(0u, m_pRenderer->Create());
        return m_pRenderer;
    }
    Device* device() const { return m_pRenderer->GetDXDevice(); }

    std::unique_ptr<FakeEngine> m_pEngine;
    IRenderer* m_pRenderer = nullptr;
};

TEST_F(RendererTest, CreateTakesTheCurrentSettingAndTheVideoSettings)
{
    struct Case {
        const char* video;
        uint32_t interval;
        uint vsync;
        int brightness;
        const char* gamma; // the attribute afterwards
    } cases[] = {
        {"vsync=\"1\" gamma=\"200\"", PRESENT_INTERVAL_ONE, 1, 100, "200"},
        {"vsync=\"0\" gamma=\"-200\"", PRESENT_INTERVAL_IMMEDIATE, 0, 0, "-200"},
        {"", PRESENT_INTERVAL_IMMEDIATE, 0, 75, "50"}, // gamma made with 50
        {"vsync=\"2\" gamma=\"51\"", PRESENT_INTERVAL_IMMEDIATE, 0, 75, "51"},
        {"vsync=\"yes\" gamma=\"-7\"", PRESENT_INTERVAL_IMMEDIATE, 0, 47, "-7"}, // truncated toward zero
    };
    for (const Case& c : cases) {
        MakeCreated(c.video);
        ASSERT_NE(nullptr, device()) << c.video;
        const PresentParameters& p = device()->PeekPresentParameters();
        // Windowed on the desktop format, X8R8G8B8 asked as A8R8G8B8.
        EXPECT_TRUE(p.windowed);
        EXPECT_EQ(uint32_t(FMT_A8R8G8B8), p.backBufferFormat);
        EXPECT_EQ(1u, p.backBufferCount);
        EXPECT_EQ(uint32_t(SWAPEFFECT_COPY), p.swapEffect);
        EXPECT_EQ(800u, p.backBufferWidth); // the first setting that runs in a window
        EXPECT_EQ(600u, p.backBufferHeight);
        EXPECT_TRUE(p.enableAutoDepthStencil);
        EXPECT_EQ(uint32_t(FMT_D24S8), p.autoDepthStencilFormat);
        EXPECT_EQ(uint32_t(PRESENTFLAG_DISCARD_DEPTHSTENCIL), p.flags);
        EXPECT_EQ(c.interval, p.presentationInterval) << c.video;
        const RenderSetup& s = m_pRenderer->GetSetup();
        EXPECT_EQ(c.vsync, s.vsync) << c.video;
        EXPECT_EQ(uint32_t(FMT_A8R8G8B8), s.format);
        EXPECT_EQ(0u, s.multiSampleType);
        EXPECT_EQ(c.brightness, render_fixture::RampBrightness(device())) << c.video;
        EXPECT_STREQ(c.gamma, m_pEngine->GetSettingsElement(CStr("video"))->Attribute("gamma", "?").cstr());
        EXPECT_STREQ("HAL (hw vp): gfx9 headless adapter", m_pRenderer->GetDescription());
        // The screen is cleared once per buffer and once more.
        EXPECT_EQ(2u, device()->GetPresentCount());
        EXPECT_TRUE(m_pRenderer->IsCreated());
    }

    // A second Create is refused and leaves the device.
    const uint32_t first = IdOf(device());
    ASSERT_NE(0u, first);
    EXPECT_EQ(3u, m_pRenderer->Create());
    EXPECT_EQ(first, IdOf(device()));
}

TEST_F(RendererTest, FullScreenAndMultisampledSetUps)
{
    struct Case {
        bool windowed;
        bool fsaa; // 4 samples selected
        uint32_t swapEffect;
        uint32_t backBuffers;
        uint32_t samples;
    } cases[] = {
        {false, false, SWAPEFFECT_FLIP, 2, 0},
        {false, true, SWAPEFFECT_DISCARD, 2, 4},
        {true, true, SWAPEFFECT_DISCARD, 1, 4},
    };
    for (const Case& c : cases) {
        Make();
        int setting = render_fixture::FindSetting(m_pRenderer, 1024, 768);
        ASSERT_GE(setting, 0);
        ASSERT_TRUE(m_pRenderer->SetMode(0, CURRENT_DEVICE, uint(setting), c.windowed));
        // The default adapter samples 2, 4 and 8 times: none, 2, 4, 8.
        ASSERT_EQ(4u, m_pRenderer->GetNumFSAADefs());
        FSAADef def;
        ASSERT_TRUE(m_pRenderer->GetFSAADef(2, &def));
        EXPECT_EQ(4u, def.type);
        // An index outside the table selects no multisampling.
        m_pRenderer->SetFSAA(c.fsaa ? 2 : 4, 0);
        ASSERT_EQ(0u, m_pRenderer->Create());
        const PresentParameters& p = device()->PeekPresentParameters();
        EXPECT_EQ(c.windowed, p.windowed);
        EXPECT_EQ(uint32_t(FMT_A8R8G8B8), p.backBufferFormat);
        EXPECT_EQ(1024u, p.backBufferWidth);
        EXPECT_EQ(c.swapEffect, p.swapEffect);
        EXPECT_EQ(c.backBuffers, p.backBufferCount);
        EXPECT_EQ(c.samples, p.multiSampleType);
        EXPECT_EQ(c.backBuffers + 1, device()->GetPresentCount());
    }
}

TEST_F(RendererTest, FailedCreateKeepsTheSystemForTheNextTry)
{
    Make();
    // Full screen at a size no display mode has: the device refuses it.
    uint custom = m_pRenderer->AddMode(0, CURRENT_DEVICE, 700, 500);
    ASSERT_NE(0xFFFFFFFFu, custom);
    ASSERT_TRUE(m_pRenderer->SetMode(0, CURRENT_DEVICE, custom, false));
    EXPECT_EQ(uint(ERR_INVALIDCALL), m_pRenderer->Create());
    EXPECT_EQ(nullptr, device());
    EXPECT_FALSE(m_pRenderer->IsCreated());
    // In a window the same size works, on the same system object.
    ASSERT_TRUE(m_pRenderer->SetMode(0, CURRENT_DEVICE, custom, true));
    ASSERT_EQ(0u, m_pRenderer->Create());
    EXPECT_EQ(700u, device()->PeekPresentParameters().backBufferWidth);
}

TEST_F(RendererTest, PresentSkipsFirstPacesWithThreeQueriesAndStaysQuietWhenOff)
{
    // Before Create nothing is presented.
    Make();
    m_pRenderer->Present();
    ASSERT_EQ(0u, m_pRenderer->Create());
    device()->SetCallLogCapacity(256);
    const uint32_t cleared = device()->GetPresentCount();

    m_pRenderer->Present(); // the first one shows nothing
    EXPECT_EQ(cleared, device()->GetPresentCount());
    m_pRenderer->Present();
    EXPECT_EQ(cleared + 1, device()->GetPresentCount());
    m_pRenderer->SkipNextPresent();
    m_pRenderer->Present();
    EXPECT_EQ(cleared + 1, device()->GetPresentCount());
    for (int i = 0; i < 3; ++i)
        m_pRenderer->Present();
    EXPECT_EQ(cleared + 4, device()->GetPresentCount());
    // Four presents: the third and fourth each ask the oldest of two pending
    // queries once, with a flush.
    int asked = 0, issued = 0;
    for (const CallRecord& r : device()->GetCallLog()) {
        if (r.call == Call::QueryGetData) {
            ++asked;
            EXPECT_EQ(4u, r.args[1]);
            EXPECT_EQ(uint32_t(GETDATA_FLUSH), r.args[2]);
        }
        issued += r.call == Call::QueryIssue;
    }
    EXPECT_EQ(2, asked);
    EXPECT_EQ(4, issued);

    // Locked or with the primary target off: nothing.
    m_pRenderer->Lock();
    m_pRenderer->Present();
    m_pRenderer->Unlock();
    EXPECT_TRUE(m_pRenderer->EnablePrimaryRT(false));
    m_pRenderer->Present();
    m_pRenderer->ClearScreen();
    EXPECT_FALSE(m_pRenderer->EnablePrimaryRT(true));
    EXPECT_EQ(cleared + 4, device()->GetPresentCount());
}

TEST_F(RendererTest, BeginSceneLockedOpenAndFresh)
{
    MakeCreated();
    // Locked: 3 without a device call.
    m_pRenderer->Lock();
    uint64_t calls = TotalCalls(device());
    EXPECT_EQ(3u, m_pRenderer->BeginScene());
    EXPECT_EQ(calls, TotalCalls(device()));
    EXPECT_EQ(0, m_pRenderer->GetUseCount());
    m_pRenderer->Unlock();

    // State changed behind the cache is read back; samplers are sent again.
    device()->SetRenderState(RS_CULLMODE, 1);
    device()->SetSamplerState(3, SAMP_MAXMIPLEVEL, 5);
    m_pRenderer->SetSamplerFilterState(0, SamplerFilterState(TEXF_LINEAR, TEXF_LINEAR, TEXF_POINT).m_iValue);
    const uint32_t frame = m_pRenderer->GetFrame();
    const uint64_t readBefore = device()->GetCallCount(Call::GetRenderState);
    EXPECT_EQ(0u, m_pRenderer->BeginScene());
    EXPECT_TRUE(m_pRenderer->IsInScene());
    EXPECT_TRUE(device()->IsInScene());
    EXPECT_EQ(20u, device()->GetCallCount(Call::GetRenderState) - readBefore);
    uint value = 0;
    m_pRenderer->GetRenderState(RS_CULLMODE, &value);
    EXPECT_EQ(1u, value);
    EXPECT_EQ(0u, device()->PeekSamplerState(3, SAMP_MAXMIPLEVEL));
    EXPECT_EQ(Renderer::INVALID_ID, m_pRenderer->GetSamplerFilterState(0));
    EXPECT_EQ(800u, m_pRenderer->GetTargetWidth());
    EXPECT_EQ(600u, m_pRenderer->GetTargetHeight());

    // Already open: 0, nothing read back, nothing asked.
    calls = TotalCalls(device());
    EXPECT_EQ(0u, m_pRenderer->BeginScene());
    EXPECT_EQ(calls, TotalCalls(device()));
    EXPECT_EQ(2, m_pRenderer->GetUseCount());

    m_pRenderer->EndScene();
    EXPECT_FALSE(m_pRenderer->IsInScene());
    EXPECT_FALSE(device()->IsInScene());
    EXPECT_EQ(frame + 1, m_pRenderer->GetFrame());
    m_pRenderer->EndUse(); // the second, nested BeginScene
    EXPECT_EQ(0, m_pRenderer->GetUseCount());

    // A scene the device refuses is not left open.
    device()->BeginScene();
    EXPECT_EQ(uint(ERR_INVALIDCALL), m_pRenderer->BeginScene());
    EXPECT_FALSE(m_pRenderer->IsInScene());
    EXPECT_EQ(0, m_pRenderer->GetUseCount());
    device()->EndScene();
}

TEST_F(RendererTest, LostDeviceIsResetWithEveryResource)
{
    MakeCreated();
    LogCapture log;
    auto* probe = new Probe(m_pRenderer, &m_pEngine->timeline);
    m_pRenderer->AddResource(probe);
    VertexBuffer* dynamic = m_pRenderer->CreateVertexBuffer(BUFFERUSAGE_DYNAMIC | BUFFERUSAGE_WRITEONLY, 64, 16, "");
    VertexBuffer* managed = m_pRenderer->CreateVertexBuffer(0, 64, 16, "");
    ASSERT_NE(nullptr, dynamic->GetD3DBuffer());
    const uint32_t managedObject = IdOf(managed->GetD3DBuffer());
    ASSERT_NE(0u, managedObject);
    const uint dynamicID = dynamic->GetID();

    device()->ScriptCooperativeLevel({ERR_DEVICELOST, ERR_DEVICELOST, ERR_DEVICENOTRESET});
    ASSERT_EQ(0u, m_pRenderer->BeginScene());
    EXPECT_TRUE(m_pRenderer->IsInScene());
    EXPECT_FALSE(m_pRenderer->IsLocked());

    std::vector<std::string> lines = ResetLines(log);
    ASSERT_EQ(3u, lines.size());
    EXPECT_TRUE(StartsWith(lines[0], "0 Device is before reset. Time ")) << lines[0];
    EXPECT_TRUE(StartsWith(lines[1], "0 Device is not ready. HRES = 88760869, time ")) << lines[1];
    EXPECT_TRUE(StartsWith(lines[2], "0 Device is after reset. Time ")) << lines[2];
    // One poll of the lost device (100 ms and the messages), one activation.
    EXPECT_EQ(100u, NoWaits::sleptMs);
    EXPECT_EQ(1u, NoWaits::pumps);
    EXPECT_EQ(1u, NoWaits::activations);

    // The engine hears of the reset before anything is freed and after
    // everything is back.
    const std::vector<std::string>& t = m_pEngine->timeline;
    ASSERT_EQ((std::vector<std::string>{"event 20004", "free", "allocate", "event 20005"}), t);
    EXPECT_EQ(dynamicID + 2, dynamic->GetID());
    ASSERT_NE(nullptr, dynamic->GetD3DBuffer());
    EXPECT_EQ(uint32_t(POOL_DEFAULT), dynamic->GetD3DBuffer()->GetPool());
    EXPECT_EQ(managedObject, IdOf(managed->GetD3DBuffer()));
    EXPECT_EQ(1u, managed->GetID());
    m_pRenderer->EndScene();
    dynamic->Release();
    managed->Release();
    probe->Release();
}

TEST_F(RendererTest, ResetReopensTheSceneAndKeepsOrReplacesTheSetUp)
{
    MakeCreated();
    ASSERT_EQ(0u, m_pRenderer->BeginScene());
    const RenderSetup before = m_pRenderer->GetSetup();
    EXPECT_EQ(0u, m_pRenderer->Reset(nullptr));
    EXPECT_TRUE(m_pRenderer->IsInScene());
    EXPECT_TRUE(device()->IsInScene());
    EXPECT_TRUE(SameSetup(before, m_pRenderer->GetSetup()));
    EXPECT_EQ(before.width, device()->PeekPresentParameters().backBufferWidth);

    RenderSetup bigger = before;
    bigger.width = 1024;
    bigger.height = 768;
    EXPECT_EQ(0u, m_pRenderer->Reset(&bigger));
    EXPECT_EQ(1024u, device()->PeekBackBuffer()->GetWidth());
    EXPECT_EQ(1024u, m_pRenderer->GetSetupWidth());
    m_pRenderer->EndScene();
    // The frame after: target size from the new back buffer.
    ASSERT_EQ(0u, m_pRenderer->BeginScene());
    EXPECT_EQ(768u, m_pRenderer->GetTargetHeight());
    m_pRenderer->EndScene();

    // No device, no reset.
    Make();
    EXPECT_EQ(3u, m_pRenderer->Reset(nullptr));
}

TEST_F(RendererTest, FatalResetSkipsAfterResetAndTheNextSceneTriesAgain)
{
    MakeCreated();
    LogCapture log;
    auto* probe = new Probe(m_pRenderer, &m_pEngine->timeline);
    m_pRenderer->AddResource(probe);
    VertexBuffer* dynamic = m_pRenderer->CreateVertexBuffer(BUFFERUSAGE_DYNAMIC, 16, 16, "");
    device()->ScriptCooperativeLevel({ERR_DEVICENOTRESET});
    device()->FailCreate(CreateKind::Reset, 1, ERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(uint(ERR_OUTOFVIDEOMEMORY), m_pRenderer->BeginScene());
    EXPECT_FALSE(m_pRenderer->IsInScene());
    EXPECT_EQ(0, m_pRenderer->GetUseCount()); // the failed scene ended its use
    EXPECT_EQ((std::vector<std::string>{"event 20004", "free"}), m_pEngine->timeline);
    EXPECT_EQ(nullptr, dynamic->GetD3DBuffer());
    EXPECT_NE(std::find(log.lines.begin(), log.lines.end(), "0 Device reset returned HR=8876017c"), log.lines.end());

    m_pEngine->timeline.clear();
    EXPECT_EQ(0u, m_pRenderer->BeginScene());
    EXPECT_EQ((std::vector<std::string>{"event 20004", "free", "allocate", "event 20005"}), m_pEngine->timeline);
    EXPECT_NE(nullptr, dynamic->GetD3DBuffer());
    m_pRenderer->EndScene();
    dynamic->Release();
    probe->Release();
}

TEST_F(RendererTest, AResourceThatCannotBeRestoredGetsOneMoreTryThenIsFatal)
{
    MakeCreated();
    struct Case {
        int failures;
        int attempts;
        bool fatal;
    } cases[] = {{0, 1, false}, {1, 2, false}, {2, 2, true}};
    for (const Case& c : cases) {
        auto* resource = new Stubborn(m_pRenderer, c.failures);
        m_pRenderer->AddResource(resource);
        LogCapture log;
        EXPECT_EQ(0u, m_pRenderer->Reset(nullptr));
        EXPECT_EQ(c.attempts, resource->attempts) << c.failures;
        const bool fatal =
            std::find(log.lines.begin(), log.lines.end(), "-1 Can't restore resource Stubborn") != log.lines.end();
        EXPECT_EQ(c.fatal, fatal) << c.failures;
        resource->Release();
    }
}

TEST_F(RendererTest, ResetThatNeverComesBackGivesUpAndIsTriedAgain)
{
    MakeCreated();
    // A default-pool object the renderer does not know: every device reset
    // is refused while it lives.
    Query* stray = nullptr;
    ASSERT_EQ(OK, device()->CreateQuery(QUERYTYPE_OCCLUSION, &stray));
    device()->ScriptCooperativeLevel({ERR_DEVICENOTRESET});
    const uint64_t resets = device()->GetCallCount(Call::Reset);
    EXPECT_EQ(uint(ERR_INVALIDCALL), m_pRenderer->BeginScene());
    EXPECT_EQ(Renderer::MAX_RESET_WAITS, device()->GetCallCount(Call::Reset) - resets);
    EXPECT_EQ((Renderer::MAX_RESET_WAITS - 1) * 2000, NoWaits::sleptMs);
    EXPECT_EQ(0, m_pRenderer->GetUseCount());

    stray->Release();
    EXPECT_EQ(0u, m_pRenderer->BeginScene());
    EXPECT_TRUE(m_pRenderer->IsInScene());
    m_pRenderer->EndScene();
}

TEST_F(RendererTest, LastReleaseElsewhereWhileTheDeviceIsOwnedWaitsForTheNextScene)
{
    MakeCreated();
    VertexBuffer* buffer = m_pRenderer->CreateVertexBuffer(0, 8, 16, "");
    const uint listed = m_pRenderer->GetNumResources();
    // The render job owns the device meanwhile.
    std::thread([this] { m_pRenderer->ThreadLock(); }).join();
    EXPECT_FALSE(m_pRenderer->CheckThread());
    buffer->AddRef();
    EXPECT_EQ(1, buffer->Release());
    EXPECT_EQ(0, buffer->Release()); // queued
    EXPECT_TRUE(m_pRenderer->ExistsResource(buffer));
    EXPECT_EQ(1u, m_pRenderer->GetNumDelayedResources());
    m_pRenderer->DelayRelease(buffer); // queued once however often
    EXPECT_EQ(1u, m_pRenderer->GetNumDelayedResources());
    // Only the owner flushes.
    m_pRenderer->FlushDelayedResources();
    EXPECT_EQ(1u, m_pRenderer->GetNumDelayedResources());

    std::thread([this] { m_pRenderer->ThreadUnlock(); }).join();
    ASSERT_EQ(0u, m_pRenderer->BeginScene());
    EXPECT_EQ(0u, m_pRenderer->GetNumDelayedResources());
    EXPECT_EQ(listed - 1, m_pRenderer->GetNumResources());
    m_pRenderer->EndScene();

    // Without an owner the last release destroys at once, on any thread.
    VertexBuffer* other = m_pRenderer->CreateVertexBuffer(0, 8, 16, "");
    std::thread([other] { other->Release(); }).join();
    EXPECT_EQ(listed - 1, m_pRenderer->GetNumResources());
    EXPECT_EQ(0u, m_pRenderer->GetNumDelayedResources());
}

TEST_F(RendererTest, DestructionReleasesEveryResourceAndTheDevice)
{
    const int vertices = MemoryManager::GetUsage(MEMUSAGE_TOTALVERTICES);
    const int targets = MemoryManager::GetUsage(MEMUSAGE_RENDERTARGETS);
    DebugOutputCapture debug;
    MakeCreated();
    VertexBuffer* held = m_pRenderer->CreateVertexBuffer(BUFFERUSAGE_DYNAMIC, 100, 12, "");
    held->AddRef(); // two references left to the renderer
    m_pRenderer->CreateRenderTarget(64, 64, FMT_A8R8G8B8, FMT_D24S8, 0, 0, 0, 0, "");
    m_pRenderer->CreateQuery(RENDERQUERY_OCCLUSION);
    VertexDeclaration declaration;
    declaration.Append(0, qlr::DECLTYPE_FLOAT3, qlr::DECLUSAGE_POSITION, 0);
    declaration.End();
    EXPECT_EQ(1u, m_pRenderer->CreateVertexDeclaration(declaration));
    EXPECT_EQ(1200, MemoryManager::GetUsage(MEMUSAGE_TOTALVERTICES) - vertices);
    EXPECT_GT(MemoryManager::GetUsage(MEMUSAGE_RENDERTARGETS), targets);
    m_pRenderer->SetCurrent();
    // The current renderer is this one: it works on this renderer's device.
    ASSERT_NE(nullptr, g_pRender);
    EXPECT_EQ(IdOf(device()), IdOf(g_pRender->GetDXDevice()));

    m_pRenderer->Release();
    m_pRenderer = nullptr;
    EXPECT_EQ(nullptr, g_pRender);
    EXPECT_EQ(vertices, MemoryManager::GetUsage(MEMUSAGE_TOTALVERTICES));
    EXPECT_EQ(targets, MemoryManager::GetUsage(MEMUSAGE_RENDERTARGETS));
    EXPECT_EQ(std::string::npos, debug.Text().find("gfx9 leak")) << debug.Text();
}

TEST_F(RendererTest, ClearRenderTargetTranslatesTheEngineFlags)
{
    MakeCreated();
    device()->SetCallLogCapacity(16);
    struct Case {
        uint flags;
        uint32_t device;
    } cases[] = {
        {0, CLEAR_ZBUFFER | plat::gfx9::CLEAR_STENCIL},
        {qlr::CLEAR_DEPTH, CLEAR_ZBUFFER},
        {qlr::CLEAR_STENCIL, plat::gfx9::CLEAR_STENCIL},
        {qlr::CLEAR_COLOR, CLEAR_TARGET},
        {qlr::CLEAR_COLOR | qlr::CLEAR_DEPTH, CLEAR_TARGET | CLEAR_ZBUFFER},
    };
    for (const Case& c : cases) {
        device()->ClearRecords();
        m_pRenderer->ClearRenderTarget(c.flags, nullptr, 0xFF102030, 1.0f, 0);
        std::vector<CallRecord> log = device()->GetCallLog();
        ASSERT_EQ(1u, log.size());
        EXPECT_EQ(0u, log[0].args[0]);
        EXPECT_EQ(c.device, log[0].args[1]) << c.flags;
        EXPECT_EQ(0xFF102030u, log[0].args[2]);
    }
    // One rectangle.
    device()->ClearRecords();
    const RRect rect = {2, 3, 10, 12};
    m_pRenderer->ClearRenderTarget(qlr::CLEAR_COLOR, &rect, 0xFFFFFFFF, 1.0f, 0);
    EXPECT_EQ(1u, device()->GetCallLog()[0].args[0]);
    const Surface* back = device()->PeekBackBuffer();
    uint32_t inside = 0, outside = 1;
    std::memcpy(&inside, back->Bits() + 3 * back->Pitch() + 2 * 4, 4);
    std::memcpy(&outside, back->Bits() + 3 * back->Pitch() + 1 * 4, 4);
    EXPECT_EQ(0xFFFFFFFFu, inside);
    EXPECT_EQ(0xFF102030u, outside); // from the whole-target clears above
}

} // namespace
