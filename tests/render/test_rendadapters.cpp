// The adapter table: display modes and the settings built from them, the
// vertex processing and depth format of each device, the default selection,
// adapters left out, custom modes, mode selection with its multisampling
// table, and the format checks on the current adapter.
#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "plat_gfx9_device.h"
#include "render/qlr_irenderer.h"
#include "support/log_capture.h"
#include "support/render_fixture.h"

using namespace qlr;
namespace gfx9 = plat::gfx9;

namespace {

struct Released {
    void operator()(IRenderer* r) const { r->Release(); }
};
using RendererPtr = std::unique_ptr<IRenderer, Released>;

gfx9::AdapterConfig Adapter(const char* description, const std::vector<gfx9::DisplayMode>& modes = {})
{
    gfx9::AdapterConfig a = gfx9::DefaultAdapter();
    std::snprintf(a.identifier.description, sizeof(a.identifier.description), "%s", description);
    if (!modes.empty())
        a.modes = modes;
    return a;
}

// An adapter without a usable device: no stream offsets.
gfx9::AdapterConfig Unusable(const char* description)
{
    gfx9::AdapterConfig a = Adapter(description);
    a.caps.devCaps2 = 0;
    return a;
}

// The settings of the adapter's current device.
std::vector<RenderModeInfo> Settings(IRenderer* renderer, uint adapter = 0)
{
    std::vector<RenderModeInfo> settings;
    RenderModeInfo mode;
    for (uint i = 0; renderer->GetMode(adapter, CURRENT_DEVICE, i, &mode); ++i)
        settings.push_back(mode);
    return settings;
}

class AdapterTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        m_pRenderer.reset();
        gfx9::SetAdapterTable({});
        gfx9::SetSystemRefused(false);
    }
    // Initialised on that table; null when Init refused.
    IRenderer* Make(const std::vector<gfx9::AdapterConfig>& table)
    {
        gfx9::SetAdapterTable(table);
        m_pRenderer.reset(new IRenderer());
        m_pRenderer->SetWaitHooks(render_fixture::NoWaits::Hooks());
        return m_pRenderer->Init(nullptr) ? m_pRenderer.get() : nullptr;
    }

    RendererPtr m_pRenderer;
};

TEST_F(AdapterTest, ModesFromEightHundredByFourEightyEnterOnceSortedBySizeThenDeeperFormat)
{
    IRenderer* r = Make({Adapter("one", {{800, 480, 60, 22},
                                         {800, 480, 75, 22},
                                         {1024, 768, 60, 35},
                                         {800, 479, 60, 22},
                                         {799, 600, 60, 22},
                                         {1024, 768, 60, 22},
                                         {640, 480, 60, 22}})});
    ASSERT_NE(nullptr, r);
    struct Expected {
        uint width, height, format;
        bool windowed;
    } expected[] = {
        {800, 480, 22, true},
        {1024, 768, 35, false}, // the 10-bit format runs full screen only
        {1024, 768, 22, true},
    };
    std::vector<RenderModeInfo> settings = Settings(r);
    ASSERT_EQ(std::size(expected), settings.size());
    for (size_t i = 0; i < settings.size(); ++i) {
        EXPECT_EQ(expected[i].width, settings[i].width) << i;
        EXPECT_EQ(expected[i].height, settings[i].height) << i;
        EXPECT_EQ(expected[i].format, settings[i].format) << i;
        EXPECT_EQ(expected[i].windowed, settings[i].windowedCapable) << i;
        EXPECT_EQ(uint(gfx9::CREATE_HARDWARE_VERTEXPROCESSING), settings[i].behaviour) << i;
        EXPECT_EQ(uint(FORMAT_D24S8), settings[i].depthStencilFormat) << i;
        EXPECT_FALSE(settings[i].added) << i;
    }

    RenderDeviceInfo device;
    ASSERT_TRUE(r->GetDevice(0, 0, &device));
    EXPECT_STREQ("HAL", device.typeName);
    EXPECT_EQ(uint(gfx9::DEVTYPE_HAL), device.deviceType);
    EXPECT_EQ(0u, device.currentSetting); // the first windowed setting
    EXPECT_TRUE(device.desktopCapable);
    EXPECT_TRUE(device.windowed);
    RenderAdapterInfo adapter;
    ASSERT_TRUE(r->GetAdapter(0, &adapter));
    EXPECT_STREQ("one", adapter.identifier.description);
    EXPECT_EQ(1920u, adapter.desktop.width);
    EXPECT_EQ(0u, adapter.currentDevice);

    // Indices outside the table.
    EXPECT_TRUE(r->GetAdapter(0, nullptr));
    EXPECT_FALSE(r->GetAdapter(1, &adapter));
    EXPECT_FALSE(r->GetDevice(0, 1, &device));
    EXPECT_FALSE(r->GetDevice(1, 0, &device));
    RenderModeInfo mode;
    EXPECT_FALSE(r->GetMode(0, CURRENT_DEVICE, 3, &mode));
    EXPECT_FALSE(r->GetMode(1, CURRENT_DEVICE, 0, &mode));
    EXPECT_FALSE(r->GetMode(0, 1, 0, &mode));
}

TEST_F(AdapterTest, SixtyFourModesEndTheEnumeration)
{
    // Seventy sizes listed widest first, then a 10-bit one that never gets in.
    std::vector<gfx9::DisplayMode> modes;
    for (uint i = 70; i-- > 0;)
        modes.push_back({800 + i, 600, 60, 22});
    modes.push_back({800, 600, 60, 35});
    IRenderer* r = Make({Adapter("many", modes)});
    ASSERT_NE(nullptr, r);
    std::vector<RenderModeInfo> settings = Settings(r);
    ASSERT_EQ(64u, settings.size());
    EXPECT_EQ(806u, settings.front().width); // the first 64 listed, sorted
    EXPECT_EQ(869u, settings.back().width);
    for (const RenderModeInfo& s : settings)
        EXPECT_EQ(22u, s.format);
}

TEST_F(AdapterTest, VertexProcessingAndDepthDecideWhetherADeviceIsUsable)
{
    struct Case {
        const char* description;
        uint32_t devCaps, devCaps2, vertexShader;
        bool depthMatches;
        uint behaviour; // 0: no usable device
        const char* text;
    } cases[] = {
        {"plain", gfx9::DEVCAPS_HWTRANSFORMANDLIGHT, 1, gfx9::VertexShaderVersion(3, 0), true, 0x40,
         "HAL (hw vp): plain"},
        {"NVIDIA NVPerfHUD", gfx9::DEVCAPS_HWTRANSFORMANDLIGHT, 1, gfx9::VertexShaderVersion(3, 0), true, 0x80,
         "HAL (mixed vp): NVIDIA NVPerfHUD"},
        {"sm2", gfx9::DEVCAPS_HWTRANSFORMANDLIGHT, 1, gfx9::VertexShaderVersion(2, 0), true, 0x20,
         "HAL (sw vp): sm2"},
        {"no tnl", 0, 1, gfx9::VertexShaderVersion(3, 0), true, 0x20, "HAL (sw vp): no tnl"},
        {"no stream offsets", gfx9::DEVCAPS_HWTRANSFORMANDLIGHT, 0, gfx9::VertexShaderVersion(3, 0), true, 0, ""},
        {"no D24S8 match", gfx9::DEVCAPS_HWTRANSFORMANDLIGHT, 1, gfx9::VertexShaderVersion(3, 0), false, 0, ""},
    };
    for (const Case& c : cases) {
        gfx9::AdapterConfig a = Adapter(c.description);
        a.caps.devCaps = c.devCaps;
        a.caps.devCaps2 = c.devCaps2;
        a.caps.vertexShaderVersion = c.vertexShader;
        if (!c.depthMatches)
            a.depthStencilMatches.clear();
        LogCapture log;
        IRenderer* r = Make({a});
        if (!c.behaviour) {
            EXPECT_EQ(nullptr, r) << c.description;
            EXPECT_EQ((std::vector<std::string>{"-1 No DirectX9 & Shader model 3.0 capable devices"}), log.lines)
                << c.description;
            continue;
        }
        ASSERT_NE(nullptr, r) << c.description;
        RenderModeInfo mode;
        ASSERT_TRUE(r->GetMode(0, CURRENT_DEVICE, 0, &mode));
        EXPECT_EQ(c.behaviour, mode.behaviour) << c.description;
        ASSERT_EQ(0u, r->Create()) << c.description;
        uint32_t behaviour = 0;
        r->GetDXDevice()->GetCreationParameters(nullptr, nullptr, &behaviour);
        EXPECT_EQ(c.behaviour | gfx9::CREATE_FPU_PRESERVE, behaviour) << c.description;
        EXPECT_STREQ(c.text, r->GetDescription());
    }
}

TEST_F(AdapterTest, ALongAdapterTextIsCutToTheDescription)
{
    IRenderer* r = Make({Adapter(std::string(511, 'x').c_str())});
    ASSERT_NE(nullptr, r);
    ASSERT_EQ(0u, r->Create());
    EXPECT_EQ("HAL (hw vp): " + std::string(255 - 13, 'x'), r->GetDescription());
}

TEST_F(AdapterTest, InitWithoutTheSystemOrWithoutAWindowedDeviceIsFatal)
{
    LogCapture log;
    gfx9::SetSystemRefused(true);
    EXPECT_EQ(nullptr, Make({}));
    gfx9::SetSystemRefused(false);
    // A device that only runs full screen cannot be the default one.
    gfx9::AdapterConfig fullScreen = Adapter("full screen");
    fullScreen.windowed = false;
    EXPECT_EQ(nullptr, Make({fullScreen}));
    EXPECT_EQ((std::vector<std::string>{"-1 No DirectX9", "-1 No DirectX9 & Shader model 3.0 capable devices"}),
              log.lines);
    EXPECT_EQ(3u, m_pRenderer->Create()); // nothing to create a device with
}

TEST_F(AdapterTest, TheLastUsableAdapterIsCurrentAndKeepsItsNumber)
{
    // The second adapter is left out: table index 1 is adapter number 2.
    IRenderer* r = Make({Adapter("first"), Unusable("second"), Adapter("third")});
    ASSERT_NE(nullptr, r);
    ASSERT_EQ(2u, r->GetNumAdapters());
    EXPECT_EQ(1u, r->GetCurrentAdapter());
    EXPECT_EQ(0u, r->GetAdapterOrdinal(0));
    EXPECT_EQ(2u, r->GetAdapterOrdinal(1));
    RenderAdapterInfo info;
    ASSERT_TRUE(r->GetAdapter(1, &info));
    EXPECT_STREQ("third", info.identifier.description);
    // Multisampling is asked of, and the device made on, adapter number 2.
    ASSERT_TRUE(r->SetMode(1, CURRENT_DEVICE, 0, true));
    EXPECT_EQ(4u, r->GetNumFSAADefs());
    ASSERT_EQ(0u, r->Create());
    uint32_t number = 9, type = 0;
    r->GetDXDevice()->GetCreationParameters(&number, &type, nullptr);
    EXPECT_EQ(2u, number);
    EXPECT_EQ(uint32_t(gfx9::DEVTYPE_HAL), type);
    EXPECT_STREQ("HAL (hw vp): third", r->GetDescription());

    // A last adapter that runs full screen only is passed over.
    gfx9::AdapterConfig fullScreen = Adapter("full screen");
    fullScreen.windowed = false;
    r = Make({Adapter("windowed"), fullScreen});
    ASSERT_NE(nullptr, r);
    EXPECT_EQ(2u, r->GetNumAdapters());
    EXPECT_EQ(0u, r->GetCurrentAdapter());
}

TEST_F(AdapterTest, APerfHudSecondAdapterGetsTheReferenceDevice)
{
    gfx9::AdapterConfig hud = Adapter("NVIDIA NVPerfHUD");
    hud.referenceDevice = true;
    IRenderer* r = Make({Adapter("main"), hud});
    ASSERT_NE(nullptr, r);
    ASSERT_TRUE(r->SetMode(0, CURRENT_DEVICE, 0, true));
    EXPECT_EQ(0u, r->GetCurrentAdapter());
    ASSERT_EQ(0u, r->Create());
    uint32_t number = 0, type = 0;
    r->GetDXDevice()->GetCreationParameters(&number, &type, nullptr);
    EXPECT_EQ(1u, number);
    EXPECT_EQ(uint32_t(gfx9::DEVTYPE_REF), type);
    EXPECT_EQ(1u, r->GetCurrentAdapter());
    EXPECT_STREQ("HAL (hw vp): main", r->GetDescription()); // the adapter current when Create began
}

TEST_F(AdapterTest, AddModeFindsOrAppendsAndMakesTheAdapterCurrent)
{
    IRenderer* r = Make({Adapter("first"), Adapter("second")});
    ASSERT_NE(nullptr, r);
    EXPECT_EQ(1u, r->GetCurrentAdapter());
    const size_t count = Settings(r, 0).size();
    const int known = render_fixture::FindSetting(r, 1024, 768);
    ASSERT_GE(known, 0);
    // A known size, in any format: that setting, nothing added.
    EXPECT_EQ(uint(known), r->AddMode(0, CURRENT_DEVICE, 1024, 768));
    EXPECT_EQ(0u, r->GetCurrentAdapter());
    EXPECT_EQ(count, Settings(r, 0).size());
    // A new size takes setting 0's processing, formats and window flag.
    const uint added = r->AddMode(0, 0, 700, 500);
    EXPECT_EQ(count, added);
    EXPECT_EQ(added, r->AddMode(0, CURRENT_DEVICE, 700, 500));
    std::vector<RenderModeInfo> settings = Settings(r, 0);
    ASSERT_EQ(count + 1, settings.size());
    const RenderModeInfo& m = settings[added];
    EXPECT_EQ(700u, m.width);
    EXPECT_EQ(500u, m.height);
    EXPECT_TRUE(m.added);
    EXPECT_EQ(settings[0].behaviour, m.behaviour);
    EXPECT_EQ(settings[0].format, m.format);
    EXPECT_EQ(settings[0].depthStencilFormat, m.depthStencilFormat);
    EXPECT_EQ(settings[0].windowedCapable, m.windowedCapable);
    // Bad indices.
    EXPECT_EQ(0xFFFFFFFFu, r->AddMode(2, CURRENT_DEVICE, 640, 400));
    EXPECT_EQ(0xFFFFFFFFu, r->AddMode(0, 1, 640, 400));
    EXPECT_EQ(0u, r->GetCurrentAdapter());
}

TEST_F(AdapterTest, SetModeChecksTheSettingAndBuildsTheMultisamplingBothFormatsOffer)
{
    gfx9::AdapterConfig a = Adapter("fsaa");
    a.multiSample = {
        {22, 1, 4}, {22, 2, 5}, {22, 4, 1},  {22, 8, 2}, // colour: non-maskable, 2, 4, 8
        {75, 2, 3}, {75, 4, 1}, {75, 16, 1},             // depth: 2, 4, 16
    };
    IRenderer* r = Make({a, Adapter("other")});
    ASSERT_NE(nullptr, r);
    const uint count = uint(Settings(r, 0).size());
    // Refused: a setting past the table, a device that does not exist.
    EXPECT_FALSE(r->SetMode(0, CURRENT_DEVICE, count, true));
    EXPECT_FALSE(r->SetMode(0, 1, 0, true));
    EXPECT_FALSE(r->SetMode(2, CURRENT_DEVICE, 0, true));
    EXPECT_EQ(1u, r->GetCurrentAdapter());

    const int setting = render_fixture::FindSetting(r, 1280, 720);
    ASSERT_GE(setting, 0);
    ASSERT_TRUE(r->SetMode(0, CURRENT_DEVICE, uint(setting), false));
    EXPECT_EQ(0u, r->GetCurrentAdapter());
    RenderDeviceInfo device;
    ASSERT_TRUE(r->GetDevice(0, 0, &device));
    EXPECT_EQ(uint(setting), device.currentSetting);
    EXPECT_FALSE(device.windowed);
    // None, 2 (the fewer quality levels) and 4; not the non-maskable type,
    // not 8 or 16 that only one format offers.
    const FSAADef expected[] = {{0, 1}, {2, 3}, {4, 1}};
    ASSERT_EQ(std::size(expected), r->GetNumFSAADefs());
    for (uint i = 0; i < std::size(expected); ++i) {
        FSAADef def;
        ASSERT_TRUE(r->GetFSAADef(i, &def));
        EXPECT_EQ(expected[i].type, def.type) << i;
        EXPECT_EQ(expected[i].levels, def.levels) << i;
    }
    FSAADef def;
    EXPECT_FALSE(r->GetFSAADef(3, &def));
    // A new mode resets the selection.
    EXPECT_TRUE(r->SetFSAA(2, 1));
    EXPECT_EQ(2u, r->GetSelectedFSAA());
    ASSERT_TRUE(r->SetMode(0, CURRENT_DEVICE, uint(setting), true));
    EXPECT_EQ(0u, r->GetSelectedFSAA());
    EXPECT_EQ(0u, r->GetSelectedFSAAQuality());
}

TEST_F(AdapterTest, FormatChecksOnTheCurrentAdapter)
{
    RendererPtr created(render_fixture::NewRenderer(800, 600));
    ASSERT_NE(nullptr, created);
    IRenderer* r = created.get();
    struct Case {
        uint usage, type, format, result;
    } cases[] = {
        {0, 5, gfx9::FMT_DXT1, 0},                         // a texture
        {0, 6, gfx9::FMT_DXT1, 4},                         // a render-target texture
        {0, 6, gfx9::FMT_A8R8G8B8, 0},                     //
        {gfx9::USAGE_AUTOGENMIPMAP, 6, gfx9::FMT_R32F, 4}, // no mipmaps by the device
        {0, 3, gfx9::FMT_VERTEXDATA, 0},                   // a vertex buffer
        {0, 4, gfx9::FMT_INDEX16, 0},                      // an index buffer
        {0, 4, gfx9::FMT_VERTEXDATA, 4},                   //
        {gfx9::USAGE_DEPTHSTENCIL, 1, gfx9::FMT_D24S8, 0}, // other types are the device's
        {0, 99, gfx9::FMT_A8R8G8B8, 1},                    // a type the device does not know
        {0, 5, 0x12345678u, 4},                            // a format it does not know
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, r->CheckDeviceFormat(c.usage, c.type, c.format)) << c.type << " " << c.format;
    uint depth = 0;
    EXPECT_TRUE(r->FindDepthStencilFormat(0, gfx9::DEVTYPE_HAL, gfx9::FMT_X8R8G8B8, &depth));
    EXPECT_EQ(uint(FORMAT_D24S8), depth);
    EXPECT_FALSE(r->FindDepthStencilFormat(0, gfx9::DEVTYPE_HAL, gfx9::FMT_X1R5G5B5, &depth));

    // The depth texture format: the first of R32F, R16F, G16R16F that can be
    // rendered into.
    struct Depth {
        std::vector<uint32_t> withoutTargets;
        uint format;
    } depths[] = {
        {{}, gfx9::FMT_R32F},
        {{gfx9::FMT_R32F}, gfx9::FMT_R16F},
        {{gfx9::FMT_R32F, gfx9::FMT_R16F}, gfx9::FMT_G16R16F},
        {{gfx9::FMT_R32F, gfx9::FMT_R16F, gfx9::FMT_G16R16F}, 0},
    };
    for (const Depth& d : depths) {
        gfx9::AdapterConfig a = Adapter("depth");
        for (gfx9::FormatSupport& f : a.formats)
            for (uint32_t format : d.withoutTargets)
                if (f.format == format)
                    f.usages &= ~uint32_t(gfx9::USAGE_RENDERTARGET);
        ASSERT_NE(nullptr, Make({a}));
        EXPECT_EQ(d.format, m_pRenderer->GetBestDepthTextureFormat());
    }
}

} // namespace
