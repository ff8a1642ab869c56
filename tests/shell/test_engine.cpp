#include <gtest/gtest.h>

#include <limits>

#include <memory>
#include <string>
#include <vector>

#include "common/qlr_staticbuffer.h"
#include "files/qlr_tparser.h"
#include "core/qlr_signstatusevent.h"
#include "core/qlr_threadmanager.h"
#include "core/qlr_timer.h"
#include "support/engine_fixture.h"
#include "plat_gfx9_device.h"
#include "scriptapi/qlr_quellarscript.h"
#include "support/render_fixture.h"

using namespace qlr;

namespace {

using EnginePtr = std::unique_ptr<TestEngine, EngineDeleter>;

std::string ParamsOf(const Engine& engine)
{
    std::string text;
    for (uint i = 0; i < engine.GetNumParams(); ++i) {
        const ParamPair& pair = engine.GetParam(i);
        text += std::string(pair.key.cstr()) + "=" + pair.value.cstr() + ";";
    }
    return text;
}

// A module that writes its calls into a shared order record.
class OrderModule : public Module {
public:
    OrderModule(std::string* order, const char* name) : m_pOrder(order), m_pName(name) {}
    ~OrderModule() override { *m_pOrder += std::string("~") + m_pName + ";"; }
    void OnBeginFrame() override { *m_pOrder += std::string(m_pName) + ".OnBeginFrame;"; }
    void OnEvent(const Event& e) override { *m_pOrder += std::string(m_pName) + "." + e.GetTypeName() + ";"; }
    std::string* m_pOrder;
    const char* m_pName;
};

// An engine whose render hooks report into a shared order record.
class HookEngine : public TestEngine {
public:
    using TestEngine::TestEngine;
    std::string* order = nullptr;
    void OnBeginScene() override { *order += "Engine.OnBeginScene;"; }
    void OnRender() override
    {
        *order += "Engine.OnRender;";
        TestEngine::OnRender();
    }
    void OnEndScene() override { *order += "Engine.OnEndScene;"; }
};

// A widget manager that counts its drawing passes.
class DrawingWidgets : public IWidgetManager {
public:
    DrawingWidgets() : IWidgetManager(nullptr, 800, 600) {}
    void RenderWidgets() override { ++draws; }
    int draws = 0;
};

// A widget manager that hands out fonts of its own and counts those given
// back to it.
class FontCountingWidgets : public WidgetManagerService {
public:
    struct Font : FontService {
        int id = 0;
    };
    static int IdOf(const FontService* font) { return font ? static_cast<const Font*>(font)->id : 0; }

    explicit FontCountingWidgets(std::vector<int>* released) : m_pReleased(released)
    {
        fonts[0].id = 1;
        fonts[1].id = 2;
    }
    void UpdateWidgets(uint, uint) override {}
    FontService* LoadDefaultFont(const char*) override { return &fonts[loads++ % 2]; }
    void ReleaseFont(FontService* font) override { m_pReleased->push_back(IdOf(font)); }
    WidgetService* CreateWidget(uint, WidgetService*, const WidgetRect&, uint, uint, int) override { return nullptr; }
    void RenderWidgets() override {}
    void GetLastMousePos(int* x, int* y) override { *x = *y = -1; }

private:
    Font fonts[2];
    int loads = 0;
    std::vector<int>* m_pReleased; // outlives the module
};

class RecordingResources : public ResourceManagerService {
public:
    std::vector<uint> budgets;
    void Update(uint64, uint budget) override { budgets.push_back(budget); }
};

} // namespace

TEST(Params, CommandLineTable)
{
    struct Case {
        const char* line;
        const char* params;
    } cases[] = {
        {"-a -b c d", "a=;b=c;d=;"},
        {"-x 1 -x 2", "x=1;"},
        {"\"ab\"", "ab=;"},
        {"\"ab", "a=;"},
        {"-name \"two words\"", "name=tw;words\"=;"}, // quotes do not protect spaces
        {"  \t-k\tv  w", "k\tv=w;"},
        {"-z -y -x", "x=;y=;z=;"},
        {"B a -A", "A=;B=;a=;"},
        {"-v \"\" -w", "v=;"},
        {"", ""},
        {nullptr, ""},
    };
    for (const Case& c : cases) {
        EnginePtr engine(new TestEngine("Test", c.line));
        EXPECT_EQ(ParamsOf(*engine), c.params) << (c.line ? c.line : "(null)");
    }
}

TEST(Params, GetParamAppendParamAndAlwaysUpdate)
{
    EnginePtr engine(new TestEngine("Test", "-flag -world a.ent"));
    EXPECT_STREQ(engine->GetParam(CStr("flag")), "flag");
    EXPECT_STREQ(engine->GetParam(CStr("world")), "a.ent");
    EXPECT_EQ(engine->GetParam(CStr("missing")), nullptr);
    EXPECT_EQ(engine->GetParam(CStr("World")), nullptr); // case-sensitive
    EXPECT_FALSE(engine->GetForceUpdate());

    engine->AppendParam(CStr("start"), CStr("menu"));
    engine->AppendParam(CStr("world"), CStr("b.ent")); // existing keys stay
    EXPECT_STREQ(engine->GetParam(CStr("start")), "menu");
    EXPECT_STREQ(engine->GetParam(CStr("world")), "a.ent");

    EnginePtr always(new TestEngine("Test", "-alwaysupdate"));
    EXPECT_TRUE(always->GetForceUpdate());
}

TEST(EngineObject, ConstructionState)
{
    {
        EnginePtr engine(new TestEngine(CStr(), ""));
        EXPECT_STREQ(engine->GetName(), "Quellar v3.0");
        // The global engine is this one: a parameter added through it is
        // read through the global.
        engine->AppendParam(CStr("constructionprobe"), CStr("this engine"));
        ASSERT_NE(GetEngine(), nullptr);
        EXPECT_STREQ(GetEngine()->GetParam(CStr("constructionprobe")), "this engine");
        EXPECT_TRUE(IsEngine());
        // The global pool is the engine's: a block taken from one is known to
    // the other.
    ASSERT_NE(g_pStatic, nullptr);
    ASSERT_NE(engine->GetStaticMem(), nullptr);
    {
        void* block = engine->GetStaticMem()->AllocData(16);
        ASSERT_NE(block, nullptr);
        EXPECT_TRUE(g_pStatic->_IsAllocated(block));
        engine->GetStaticMem()->FreeData(16);
    }
        ASSERT_NE(engine->GetThreadManager(0), nullptr);
        ASSERT_NE(engine->GetThreadManager(1), nullptr);
        EXPECT_EQ(engine->GetThreadManager(2), nullptr);
        EXPECT_EQ(engine->GetThreadManager(0)->GetRingSize(), 256u);
        EXPECT_TRUE(CheckMainThread());
        EXPECT_STREQ(Engine::GetVersion(), "3.0");
        EXPECT_EQ(Engine::GetVersionID(), 0x30000u);
        EXPECT_TRUE(engine->IsUserSigned(0));
        EXPECT_FALSE(engine->IsUserSigned(1));
        EXPECT_TRUE(engine->IsUserSigned(32)); // taken modulo 32
        EXPECT_EQ(engine->ShowMessageBoxUI(CStr(), CStr(), 0, nullptr, 0, 0), 0xFFFFFFFFu);
    }
    EXPECT_FALSE(IsEngine());
    EnginePtr empty(new TestEngine("", ""));
    EXPECT_STREQ(empty->GetName(), "");
}

// The frame clock: frames clamped to 0.5..200 ms, a smaller tick count taken
// as a wrapped counter, the fixed slice and the scale.
TEST(EngineObject, FrameClockRules)
{
    EnginePtr engine(new TestEngine());
    const uint64 f = Timer::GetFrequency();
    struct Step {
        uint64 ticks; // absolute tick count handed to UpdateTime
        double slice; // expected time slice
    };
    engine->UpdateTime(0);
    engine->ClearTime();
    engine->UpdateTime(1000 * f); // sets the reference; 200 ms at most
    double time = engine->GetTime();

    uint64 base = 1000 * f;
    Step steps[] = {
        {base + f / 100, 10.0},        // 10 ms measured
        {base + f / 100 + f, 200.0},   // 1 s: clamped to 200
        {base + f / 100 + f + 1, 0.5}, // a tick: raised to 0.5
        {base, 200.0},                 // smaller: a wrapped counter
    };
    for (const Step& s : steps) {
        engine->UpdateTime(s.ticks);
        EXPECT_NEAR(engine->GetTimeSlice(), s.slice, 1e-6) << s.ticks;
        time += s.slice;
        EXPECT_NEAR(engine->GetTime(), time, 1e-6);
    }

    EXPECT_EQ(engine->SetTimeScale(2.0), 1.0);
    EXPECT_EQ(engine->SetFixedTimeSlice(33.3), -1.0);
    for (uint64 t : {base + 7, base + 3 * f, base + 3 * f + 1}) {
        engine->UpdateTime(t);
        EXPECT_DOUBLE_EQ(engine->GetTimeSlice(), 66.6); // whatever the clock says
    }
    EXPECT_EQ(engine->SetFixedTimeSlice(-1.0), 33.3);
    EXPECT_EQ(engine->SetTimeScale(0.0), 2.0);
    EXPECT_EQ(engine->SetTimeScale(50.0), 0.01);
    EXPECT_EQ(engine->SetTimeScale(1.0), 10.0);

    engine->UpdateTime(base + 3 * f + f / 10); // 100 ms at scale 1
    EXPECT_NEAR(engine->GetTimeSlice(), 100.0, 1e-6);
    engine->ClearTime();
    EXPECT_EQ(engine->GetTime(), 0.0);
    EXPECT_EQ(engine->GetTimeSlice(), 0.0);
}

TEST(EngineObject, TimeScaleRefusesValuesThatAreNotFinite)
{
    EnginePtr engine(new TestEngine());
    const uint64 f = Timer::GetFrequency();
    engine->UpdateTime(1000 * f); // the reference
    double start = engine->GetTime();
    EXPECT_EQ(engine->SetTimeScale(2.0), 1.0);
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                       -std::numeric_limits<double>::infinity()})
        EXPECT_EQ(engine->SetTimeScale(bad), 2.0) << bad << " is refused, the old scale stays";
    engine->UpdateTime(1000 * f + f / 100); // 10 ms at scale 2
    EXPECT_NEAR(engine->GetTimeSlice(), 20.0, 1e-6);
    EXPECT_NEAR(engine->GetTime(), start + 20.0, 1e-6);
    EXPECT_EQ(engine->SetTimeScale(1.0), 2.0);
}

// The frame-rate counter is process-wide: checked in a fresh process.
TEST(EngineObjectDeathTest, FPSFirstComputedOnEleventhCall)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            TestEngine* engine = new TestEngine();
            const uint64 f = Timer::GetFrequency();
            bool ok = true;
            for (int i = 0; i < 10; ++i)
                ok = ok && engine->FPS(f) == 0;
            ok = ok && engine->FPS(f / 2) == 20; // 10 frames in 0.5 s
            for (int i = 0; i < 9; ++i)
                ok = ok && engine->FPS(f) == 20;     // remembered
            ok = ok && engine->FPS(f / 2 + f) == 10; // 10 frames in 1 s
            for (int i = 0; i < 9; ++i)
                engine->FPS(0);
            ok = ok && engine->FPS(f) == 999; // not after the reference
            std::_Exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(EngineObject, RenderFrameOrder)
{
    std::string order;
    HookEngine* raw = new HookEngine();
    EnginePtr engine(raw);
    raw->order = &order;
    IRenderer* render = render_fixture::NewRenderer(800, 600);
    ASSERT_NE(render, nullptr);
    engine->InsertModule(render);
    auto* widgets = new DrawingWidgets();
    engine->InsertModule(widgets);
    engine->InsertModule(new OrderModule(&order, "game"));
    plat::gfx9::Device* device = render->GetDXDevice();
    // The device's frame calls go into the same record.
    device->SetCallHook([&order](plat::gfx9::Call call) {
        if (call == plat::gfx9::Call::Present || call == plat::gfx9::Call::BeginScene ||
            call == plat::gfx9::Call::EndScene)
            order += std::string(plat::gfx9::CallName(call)) + ";";
    });
    // The first frame presents nothing yet (the renderer skips one present).
    EXPECT_EQ(engine->RenderFrame(false), 0u);
    order.clear();

    uint frames = engine->GetFrameCount();
    const int draws = widgets->draws;
    EXPECT_EQ(engine->RenderFrame(false), 0u);
    EXPECT_EQ(order, "Present;game.OnBeginFrame;BeginScene;Engine.OnBeginScene;Engine.OnRender;"
                     "game.AfterRenderEvent;Engine.OnEndScene;EndScene;");
    EXPECT_EQ(widgets->draws, draws + 1);
    EXPECT_EQ(engine->GetFrameCount(), frames + 1);

    // Framed: the caller presents and brackets the scene.
    order.clear();
    EXPECT_EQ(engine->RenderFrame(true), 0u);
    EXPECT_EQ(order,
              "game.OnBeginFrame;Engine.OnBeginScene;Engine.OnRender;game.AfterRenderEvent;Engine.OnEndScene;");

    // A failing BeginScene (a device that cannot be reset) is returned as it
    // is, before the render hooks.
    order.clear();
    device->ScriptCooperativeLevel({plat::gfx9::ERR_DEVICENOTRESET});
    device->FailCreate(plat::gfx9::CreateKind::Reset, 1, plat::gfx9::ERR_DRIVERINTERNALERROR);
    EXPECT_EQ(engine->RenderFrame(false), uint(plat::gfx9::ERR_DRIVERINTERNALERROR));
    EXPECT_EQ(order, "Present;game.OnBeginFrame;game.BeforeResetEvent;");

    // A busy device: 3 at once, nothing drawn, no frame counted.
    order.clear();
    render->Lock();
    frames = engine->GetFrameCount();
    EXPECT_EQ(engine->RenderFrame(false), 3u);
    EXPECT_EQ(order, "");
    EXPECT_EQ(engine->GetFrameCount(), frames);
    render->Unlock();

    // The next frame resets the device and draws again.
    order.clear();
    EXPECT_EQ(engine->RenderFrame(false), 0u);
    EXPECT_NE(order.find("BeginScene;Engine.OnBeginScene;"), std::string::npos) << order;
    device->SetCallHook(nullptr);
}

TEST(EngineObject, TheSystemFontIsAReferenceOfTheEnginesOwn)
{
    std::vector<int> released;
    EnginePtr engine(new TestEngine());
    auto* widgets = new FontCountingWidgets(&released);
    ASSERT_TRUE(engine->InsertModule(widgets));
    EXPECT_EQ(FontCountingWidgets::IdOf(engine->GetSystemFont()), 1);
    EXPECT_TRUE(released.empty());
    // Removed, the widget manager gets its font back; inserted again, the
    // engine takes the one it answers then and gives it back at its end.
    ASSERT_TRUE(engine->RemoveModule(widgets));
    EXPECT_EQ(engine->GetSystemFont(), nullptr);
    EXPECT_EQ(released, (std::vector<int>{1}));
    ASSERT_TRUE(engine->InsertModule(widgets));
    EXPECT_EQ(FontCountingWidgets::IdOf(engine->GetSystemFont()), 2);
    engine.reset();
    EXPECT_EQ(released, (std::vector<int>{1, 2}));
}

TEST(EngineObject, UpdateFrameDrivesScriptsAndResources)
{
    EnginePtr engine(new TestEngine());
    auto* script = new QuellarScriptContext(engine->GetStaticMem());
    engine->SetScriptContext(script);
    // The global context is the one set: a value written into it is read
    // through the global.
    ASSERT_NE(g_pScript, nullptr);
    script->m_iFrameValue = 9;
    EXPECT_EQ(g_pScript->m_iFrameValue, 9);
    script->InitAPI();
    Variable* ftime = script->GetAPIGlobals().ftime;
    ASSERT_NE(ftime, nullptr);
    auto* resources = new RecordingResources();
    engine->InsertModule(resources);
    script->m_iFrameValue = 5;
    EXPECT_EQ(engine->UpdateFrame(true), 1);
    // The frame published the engine's time slice (1.0 for none).
    const double slice = engine->GetTimeSlice();
    EXPECT_FLOAT_EQ(ftime->value.f, slice > 0.0 ? static_cast<float>(slice) : 1.0f);
    EXPECT_EQ(script->m_iFrameValue, 0);
    ASSERT_EQ(resources->budgets.size(), 1u);
    EXPECT_EQ(resources->budgets[0], 20u);
    EXPECT_GE(engine->GetTimeSlice(), 0.5);
}

TEST(EngineObject, PauseLoadingQuitAndSignStatus)
{
    std::string order;
    EnginePtr engine(new TestEngine());
    engine->InsertModule(new OrderModule(&order, "m"));
    engine->SetPaused(false); // same state: no event
    engine->SetPaused(true);
    engine->SetPaused(true);
    EXPECT_TRUE(engine->IsPaused());
    EXPECT_EQ(order, "m.SetPausedEvent;");

    engine->BeginLoad();
    engine->BeginLoad();
    engine->EndLoad();
    EXPECT_TRUE(engine->IsLoading());
    engine->EndLoad();
    EXPECT_FALSE(engine->IsLoading());

    engine->DoQuit();
    EXPECT_TRUE(engine->IsQuitRequested());
    engine->CancelQuit();
    EXPECT_FALSE(engine->IsQuitRequested());

    std::string longName(100, 'p');
    engine->SendEvent(SignStatusEventBase(longName.c_str()));
    EXPECT_EQ(std::string(engine->GetProfileName()), longName.substr(0, 63));
    engine->SendEvent(SignStatusEventBase(nullptr));
    EXPECT_STREQ(engine->GetProfileName(), "");

    order.clear();
    engine->BeforeReset();
    engine->AfterReset();
    EXPECT_EQ(order, "m.BeforeResetEvent;m.AfterResetEvent;");
}

TEST(EngineObject, DestroyReleasesModulesLastFirst)
{
    std::string order;
    TestEngine* engine = new TestEngine();
    auto* script = new QuellarScriptContext(engine->GetStaticMem());
    engine->SetScriptContext(script);
    engine->InsertModule(new OrderModule(&order, "first"));
    engine->InsertModule(new OrderModule(&order, "second"));
    auto* render = new IRenderer();
    render->AddRef(); // kept to look at after Destroy
    engine->InsertModule(render);
    engine->InsertModule(new OrderModule(&order, "third"));
    CParser::Init();
    engine->Destroy();
    EXPECT_FALSE(CParser::m_bInitialized); // the parser's shared pool goes too
    EXPECT_EQ(CParser::m_pStatic, nullptr);
    EXPECT_EQ(order, "~third;~second;~first;");
    EXPECT_EQ(engine->GetRender(), nullptr);
    EXPECT_EQ(engine->GetNumModules(), 0u);
    EXPECT_EQ(engine->GetScriptContext(), nullptr);
    EXPECT_EQ(g_pScript, nullptr);
    EXPECT_EQ(g_pStatic, nullptr);
    EXPECT_EQ(engine->GetThreadManager(0), nullptr);
    EXPECT_EQ(render->RefCount(), 1);
    render->Release();
    delete engine;
}

namespace {

class KeyInput : public InputDeviceService {
public:
    bool down[256] = {};
    bool KeyState(uint key, bool) override { return down[key]; }
    void KeyClear(uint key) override { down[key] = false; }
};

class VideoEngine : public TestEngine {
public:
    uint openResult = 0;
    std::string calls;
    uint OpenVideo(void*, CStr) override
    {
        calls += "Open;";
        return openResult;
    }
    void CloseVideo() override { calls += "Close;"; }
    void AppendVideoFrame(double) override { calls += "Append;"; }
};

} // namespace

TEST(EngineObject, EngineKeysScreenshotAndVideo)
{
    // The keys switch and the recording state are process-wide: start from
    // both off, and leave them as they were found.
    struct KeepShellFlags {
        bool keys = GetEngineKeysEnabled();
        bool recording = IsRecordingVideo();
        ~KeepShellFlags()
        {
            SetEngineKeysEnabled(keys);
            SetRecordingVideo(recording);
        }
    } keep;
    SetEngineKeysEnabled(false);
    SetRecordingVideo(false);
    TempFolder folder;
    VideoEngine* raw = new VideoEngine();
    EnginePtr engine(raw);
    auto* input = new KeyInput();
    engine->InsertModule(input);
    engine->InsertModule(NewFileSystem(folder.Path()));
    IRenderer* render = render_fixture::NewRenderer(800, 600);
    ASSERT_NE(render, nullptr);
    engine->InsertModule(render);

    input->down[Engine::KEY_F7] = true;
    engine->RenderFrame(true); // keys are off: nothing happens
    EXPECT_TRUE(input->down[Engine::KEY_F7]);

    SetEngineKeysEnabled(true);
    engine->RenderFrame(true);
    engine->RenderFrame(true);
    input->down[Engine::KEY_F7] = true;
    engine->RenderFrame(true);
    EXPECT_FALSE(input->down[Engine::KEY_F7]);
    // A 32-bit TGA of the 800 x 600 back buffer, top row first.
    const std::string shot = ReadWholeFile(folder.File("screen000.tga"));
    ASSERT_EQ(shot.size(), 18u + 800 * 600 * 4);
    EXPECT_EQ(shot[2], 2);
    EXPECT_EQ(uint8_t(shot[12]) | uint8_t(shot[13]) << 8, 800);
    EXPECT_EQ(uint8_t(shot[14]) | uint8_t(shot[15]) << 8, 600);
    EXPECT_EQ(shot[16], 32);
    EXPECT_EQ(shot[17], 0x20);
    EXPECT_EQ(ReadWholeFile(folder.File("screen001.tga")).size(), shot.size()); // the next free name

    input->down[Engine::KEY_F6] = true;
    engine->RenderFrame(true); // OpenVideo fails: recording stays off
    raw->openResult = 1;
    input->down[Engine::KEY_F6] = true;
    engine->RenderFrame(true); // starts and records this frame
    engine->RenderFrame(true);
    input->down[Engine::KEY_F6] = true;
    engine->RenderFrame(true); // stops
    EXPECT_EQ(raw->calls, "Open;Open;Append;Append;Close;");
    EXPECT_FALSE(IsRecordingVideo());
    SetEngineKeysEnabled(false);
}
