// The material system's caches on the headless device: render targets lent
// by description and given back by slot, copies of the current image,
// shared colour textures, and the filter presets and detail scale read from
// the settings.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/qlr_logseam.h"
#include "files/qlr_xml.h"
#include "materials/qlr_materialsystem.h"
#include "plat_gfx9_device.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_rendrendertarget.h"
#include "render/qlr_texture.h"
#include "support/render_fixture.h"
#include "material_identity.h"

using namespace qlr;
namespace gfx = plat::gfx9;
using material_identity::SameCounted;
using material_identity::TextureId;

namespace {

void KeepLines(int level, const char* text, void* user)
{
    static_cast<std::vector<std::string>*>(user)->push_back(std::to_string(level) + ":" + text);
}

struct CacheTest : ::testing::Test {
    render_fixture::FakeEngine engine;
    IRenderer* renderer = render_fixture::NewRenderer(800, 600);
    std::unique_ptr<IMaterialSystem> materials;
    uint64 now = 1000;
    void SetUp() override
    {
        ASSERT_NE(renderer, nullptr);
        materials.reset(new IMaterialSystem(renderer));
        materials->SetFrameClock([this] { return now; });
    }
    void TearDown() override
    {
        materials.reset();
        if (renderer)
            renderer->Release();
    }
    gfx::Device* device() const { return renderer->GetDXDevice(); }
    void Frame(uint64 time)
    {
        now = time;
        materials->BeginFrame(Matrix43(true), 1);
        materials->EndFrame();
    }
    RenderTarget* Lend(uint width, uint* slot, uint flags = 0)
    {
        return materials->GetRenderTarget(width, 16, gfx::FMT_A8R8G8B8, 0, 0, RTUSAGE_RENDERTARGET, 0, slot, flags);
    }
    uint64_t Copies() const { return device()->GetCallCount(gfx::Call::StretchRect); }
};

TEST_F(CacheTest, EqualDescriptionsLendDistinctSlotsAndGiveBackTheFirstFreeOne)
{
    Frame(1000);
    uint a = 0, b = 0, c = 0, d = 0;
    RenderTarget* first = Lend(32, &a);
    RenderTarget* second = Lend(32, &b);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(a, 1u);
    EXPECT_EQ(b, 2u);
    materials->ReleaseRenderTarget(b);
    materials->ReleaseRenderTarget(a);
    EXPECT_TRUE(SameCounted(Lend(32, &c), first));
    EXPECT_EQ(c, a);
    // The flags are passed to the renderer only: they do not make a new key.
    EXPECT_TRUE(SameCounted(Lend(32, &d, 0x55), second));
    EXPECT_EQ(d, b);
    EXPECT_EQ(materials->GetNumCachedTargets(), 2u);

    // Giving back slot 0, a slot past the cache, or a slot twice does nothing:
    // both stay lent, so the next request makes a third target.
    materials->ReleaseRenderTarget(0);
    materials->ReleaseRenderTarget(3);
    materials->ReleaseRenderTarget(65);
    uint e = 0;
    EXPECT_NE(Lend(32, &e), nullptr);
    EXPECT_EQ(e, 3u);
    materials->ReleaseRenderTarget(e);
    materials->ReleaseRenderTarget(e);
    uint f = 0, g = 0;
    Lend(32, &f);
    EXPECT_NE(Lend(32, &g), nullptr);
    EXPECT_EQ(f, 3u);
    EXPECT_EQ(g, 4u);
}

TEST_F(CacheTest, AFullCacheReusesTheSlotGivenBackLongestAgoAndNeverOneOfThisFrame)
{
    std::vector<std::string> lines;
    void* previousUser = nullptr;
    LogSeamSink previous = SetLogSeamSink(KeepLines, &lines, &previousUser);
    Frame(1000);
    std::vector<RenderTarget*> targets;
    for (uint i = 0; i < IMaterialSystem::MAX_CACHED_TARGETS; ++i) {
        uint slot = 0;
        targets.push_back(Lend(8 + i, &slot));
        ASSERT_NE(targets.back(), nullptr);
        ASSERT_EQ(slot, i + 1);
    }
    // 64 lent: the next is refused with a message.
    uint slot = 7;
    EXPECT_EQ(Lend(200, &slot), nullptr);
    EXPECT_EQ(slot, 0u);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("4:RTCache", 0), 0u) << lines[0];

    // Given back in this frame: age 0, not reused.
    materials->ReleaseRenderTarget(10);
    EXPECT_EQ(Lend(200, &slot), nullptr);

    // Two given back in earlier frames: the older one is made again.
    Frame(2000);
    materials->ReleaseRenderTarget(20);
    targets[20 - 1]->AddRef();
    const int before = targets[20 - 1]->RefCount();
    Frame(3000);
    RenderTarget* reused = Lend(200, &slot);
    ASSERT_NE(reused, nullptr);
    EXPECT_EQ(slot, 10u);
    // The slot's old target was released; the other free slot keeps its own.
    EXPECT_EQ(targets[20 - 1]->RefCount(), before);
    targets[20 - 1]->Release();
    uint again = 0;
    EXPECT_TRUE(SameCounted(Lend(8 + 19, &again), targets[20 - 1]));
    EXPECT_EQ(again, 20u);
    EXPECT_EQ(materials->GetNumCachedTargets(), 64u);
    SetLogSeamSink(previous, previousUser);
}

TEST_F(CacheTest, ATargetTheRendererCannotMakeIsNeitherCachedNorLent)
{
    Frame(1000);
    device()->FailCreate(gfx::CreateKind::Texture, 1, gfx::ERR_INVALIDCALL);
    device()->FailCreate(gfx::CreateKind::RenderTarget, 1, gfx::ERR_INVALIDCALL);
    uint slot = 9;
    EXPECT_EQ(Lend(64, &slot), nullptr);
    EXPECT_EQ(slot, 0u);
    EXPECT_EQ(materials->GetNumCachedTargets(), 0u);
    materials->ReleaseRenderTarget(slot);
    EXPECT_NE(Lend(64, &slot), nullptr);
    EXPECT_EQ(slot, 1u);
}

TEST_F(CacheTest, TheImageIsCopiedOncePerSizeUntilTheTargetChanges)
{
    renderer->BeginScene();
    Frame(1000);
    const uint64_t base = Copies();
    Texture* copy = materials->GetViewTexture();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetWidth(), renderer->GetTargetWidth());
    EXPECT_EQ(copy->GetHeight(), renderer->GetTargetHeight());
    EXPECT_TRUE(SameCounted(materials->GetViewTexture(), copy));
    EXPECT_EQ(Copies(), base + 1);
    // Drawing into the target makes the copy stale.
    materials->DirtyCurrentRender();
    EXPECT_TRUE(SameCounted(materials->GetViewTexture(), copy));
    EXPECT_EQ(Copies(), base + 2);
    // A new frame copies again, into the same texture.
    Frame(1100);
    EXPECT_TRUE(SameCounted(materials->GetViewTexture(), copy));
    EXPECT_EQ(Copies(), base + 3);
    EXPECT_EQ(materials->GetNumScreenCopies(), 1u);

    // Six more sizes: the seventh replaces the copy used longest ago.
    std::vector<RenderTarget*> targets;
    std::vector<Texture*> copies{copy};
    for (uint i = 0; i < 6; ++i) {
        now = 1200 + 100 * i;
        RenderTarget* target = renderer->CreateRenderTarget(64 + 8 * i, 32, gfx::FMT_A8R8G8B8, 0, 0,
                                                            RTUSAGE_RENDERTARGET, 0, 0, CStr("size"));
        ASSERT_NE(target, nullptr);
        targets.push_back(target);
        ASSERT_TRUE(renderer->PushRenderTarget(0, target, 0, 0));
        Texture* sized = materials->GetViewTexture();
        ASSERT_NE(sized, nullptr);
        EXPECT_EQ(sized->GetWidth(), 64u + 8 * i);
        copies.push_back(sized);
        renderer->PopRenderTarget(0);
    }
    EXPECT_EQ(materials->GetNumScreenCopies(), 6u);
    // The 64-wide copy is still there: no texture is made for it.
    const auto made = [this] { return device()->GetCallCount(gfx::Call::CreateTexture); };
    const uint64_t textures = made();
    ASSERT_TRUE(renderer->PushRenderTarget(0, targets[0], 0, 0));
    EXPECT_TRUE(SameCounted(materials->GetViewTexture(), copies[1]));
    renderer->PopRenderTarget(0);
    EXPECT_EQ(made(), textures);
    // The screen's copy (last used at 1100) was the one replaced.
    now = 2000;
    ASSERT_NE(materials->GetViewTexture(), nullptr);
    EXPECT_EQ(made(), textures + 1);
    EXPECT_EQ(materials->GetNumScreenCopies(), 6u);
    for (RenderTarget* t : targets)
        t->Release();
    renderer->EndScene();
}

TEST_F(CacheTest, ColourTexturesAreSharedByColourAndTheCubeAndMipFlags)
{
    const uint held = materials->GetNumColorTextures();
    const FColor red{1.0f, 0.0f, 0.0f, 1.0f};
    Texture* plain = materials->GetColorTexture(red, 0);
    ASSERT_NE(plain, nullptr);
    Texture* cube = materials->GetColorTexture(red, 0x400);
    ASSERT_NE(cube, nullptr);
    EXPECT_FALSE(SameCounted(plain, cube));
    EXPECT_NE(TextureId(plain), TextureId(cube));
    EXPECT_TRUE(cube->IsCube());
    EXPECT_TRUE(SameCounted(materials->GetColorTexture(red, 0x401), cube));
    EXPECT_FALSE(SameCounted(materials->GetColorTexture(red, 0x100), plain));
    EXPECT_TRUE(SameCounted(materials->GetColorTexture(red, 0x2), plain));
    EXPECT_EQ(materials->GetNumColorTextures(), held + 3);
    // A NaN component compares equal: the remaining ones decide.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(SameCounted(materials->GetColorTexture(FColor{nan, 0.0f, 0.0f, 1.0f}, 0), materials->GetTexture(MV_BLACK_TEXTURE)));
    EXPECT_EQ(materials->GetNumColorTextures(), held + 3);
    // One the renderer cannot make is not kept.
    device()->FailCreate(gfx::CreateKind::Texture, 1, gfx::ERR_INVALIDCALL);
    EXPECT_EQ(materials->GetColorTexture(FColor{0.25f, 0.0f, 0.0f, 1.0f}, 0), nullptr);
    EXPECT_EQ(materials->GetNumColorTextures(), held + 3);
    EXPECT_NE(materials->GetColorTexture(FColor{0.25f, 0.0f, 0.0f, 1.0f}, 0), nullptr);
}

TEST(MaterialCacheLifetime, ShutdownReleasesEveryCachedResource)
{
    render_fixture::FakeEngine engine;
    IRenderer* renderer = render_fixture::NewRenderer(800, 600);
    ASSERT_NE(renderer, nullptr);
    const uint before = renderer->GetDXDevice()->GetLiveObjectCount();
    {
        IMaterialSystem materials(renderer);
        renderer->BeginScene();
        materials.BeginFrame(Matrix43(true), 0);
        uint slot = 0;
        materials.GetRenderTarget(32, 32, gfx::FMT_A8R8G8B8, 0, 0, RTUSAGE_RENDERTARGET, 0, &slot, 0);
        materials.GetViewTexture();
        materials.GetColorTexture(FColor{0.1f, 0.2f, 0.3f, 0.4f}, 0x400);
        materials.EndFrame();
        renderer->EndScene();
        EXPECT_GT(renderer->GetDXDevice()->GetLiveObjectCount(), before);
    }
    EXPECT_EQ(renderer->GetDXDevice()->GetLiveObjectCount(), before);
    renderer->Release();
}

// ---------------------------------------------------------------------------
// Settings

struct SettingsTest : ::testing::Test {
    void Make(uint filterCaps, uint maxAnisotropy)
    {
        gfx::AdapterConfig adapter = gfx::DefaultAdapter();
        adapter.caps.textureFilterCaps = filterCaps;
        adapter.caps.maxAnisotropy = maxAnisotropy;
        gfx::SetAdapterTable({adapter});
        renderer = render_fixture::NewRenderer(800, 600);
        ASSERT_NE(renderer, nullptr);
        materials.reset(new IMaterialSystem(renderer));
    }
    void TearDown() override
    {
        materials.reset();
        if (renderer)
            renderer->Release();
        gfx::SetAdapterTable({});
    }
    TiXmlElement* Apply(const std::string& video, const std::string& render = "")
    {
        document.Clear();
        std::string text = "<config>";
        if (!video.empty())
            text += "<video " + video + "/>";
        if (!render.empty())
            text += "<render " + render + "/>";
        text += "</config>";
        document.Parse(text.c_str());
        materials->OnChangeSettings(document.RootElement());
        return document.RootElement();
    }
    std::vector<uint> Presets() const
    {
        std::vector<uint> words;
        for (uint i = 0; i < IMaterialSystem::NUM_FILTER_SLOTS; ++i)
            words.push_back(materials->GetFilterWord(i));
        return words;
    }
    render_fixture::FakeEngine engine;
    IRenderer* renderer = nullptr;
    std::unique_ptr<IMaterialSystem> materials;
    TiXmlDocument document;
};

constexpr uint LINEAR_CAPS = gfx::PTFILTERCAPS_MINFPOINT | gfx::PTFILTERCAPS_MINFLINEAR | gfx::PTFILTERCAPS_MIPFPOINT |
                             gfx::PTFILTERCAPS_MIPFLINEAR | gfx::PTFILTERCAPS_MAGFPOINT | gfx::PTFILTERCAPS_MAGFLINEAR;
constexpr uint ANISOTROPIC_CAPS = LINEAR_CAPS | gfx::PTFILTERCAPS_MINFANISOTROPIC | gfx::PTFILTERCAPS_MAGFANISOTROPIC;

TEST_F(SettingsTest, PresetsFollowTheFilterSettingAndTheDeviceCaps)
{
    Make(ANISOTROPIC_CAPS, 16);
    EXPECT_EQ(materials->GetFilterWord(1), 0u); // nothing before the first settings
    const struct {
        const char* video;
        std::vector<uint> presets;
    } cases[] = {
        {"texturefilter=\"2\" maxaniso=\"8\"",
         {0x0111, 0x4233, 0x7233, 0x0122, 0x0122, 0x0122, 0x0132, 0x0122, 0x0222, 0x0222, 0x4132, 0x0132, 0x0122}},
        // A filter past 2 behaves as 2.
        {"texturefilter=\"7\" maxaniso=\"8\"",
         {0x0111, 0x4233, 0x7233, 0x0122, 0x0122, 0x0122, 0x0132, 0x0122, 0x0222, 0x0222, 0x4132, 0x0132, 0x0122}},
        // Filter 1: linear mips only; anisotropy still counts.
        {"texturefilter=\"1\" maxaniso=\"3\"",
         {0x0111, 0x1222, 0x2222, 0x0122, 0x0122, 0x0122, 0x0122, 0x0122, 0x0222, 0x0222, 0x1122, 0x0122, 0x0122}},
        // Filter 0 and anisotropy 0 (read as 1); a negative filter is 0.
        {"texturefilter=\"-4\" maxaniso=\"0\"",
         {0x0111, 0x0122, 0x0122, 0x0122, 0x0122, 0x0122, 0x0122, 0x0122, 0x0122, 0x0122, 0x0122, 0x0122, 0x0122}},
        // Anisotropy is limited to 15.
        {"texturefilter=\"2\" maxaniso=\"40\"",
         {0x0111, 0x9233, 0xE233, 0x0122, 0x0122, 0x0122, 0x0132, 0x0122, 0x0222, 0x0222, 0x9132, 0x0132, 0x0122}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.video);
        Apply(c.video);
        EXPECT_EQ(Presets(), c.presets);
    }
}

TEST_F(SettingsTest, WithoutAnisotropicCapsTheBestFilterIsLinearAndWithoutLinearPoint)
{
    Make(LINEAR_CAPS, 16);
    Apply("texturefilter=\"2\" maxaniso=\"8\"");
    EXPECT_EQ(Presets(), (std::vector<uint>{0x0111, 0x4222, 0x7222, 0x0122, 0x0122, 0x0122, 0x0122, 0x0122, 0x0222,
                                            0x0222, 0x4122, 0x0122, 0x0122}));
    materials.reset();
    renderer->Release();
    Make(0, 4);
    Apply("texturefilter=\"2\" maxaniso=\"8\"");
    // Point everywhere; the device limits anisotropy to 4.
    EXPECT_EQ(materials->GetFilterWord(1), 0x1111u);
    EXPECT_EQ(materials->GetFilterWord(2), 0x3111u);
    EXPECT_EQ(materials->GetFilterWord(5), 0x0111u);
}

TEST_F(SettingsTest, GeometricDetailSetsTheObjectScaleAndMissingAttributesAreWrittenBack)
{
    Make(ANISOTROPIC_CAPS, 16);
    const struct {
        const char* detail;
        float scale;
    } cases[] = {{"0", 0.4f}, {"1", 0.7f}, {"2", 1.0f}, {"3", 1.5f}, {"4", 2.0f}, {"9", 2.0f}, {"-1", 0.4f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.detail);
        Apply("texturefilter=\"0\" maxaniso=\"1\"", std::string("geometricdetail=\"") + c.detail + "\"");
        EXPECT_FLOAT_EQ(materials->GetScalar(MV_OBJECT_LOD_SCALE), c.scale);
    }
    TiXmlElement* root = Apply("");
    EXPECT_FLOAT_EQ(materials->GetScalar(MV_OBJECT_LOD_SCALE), 1.0f);
    TiXmlElement* video = root->FirstChildElement("video");
    TiXmlElement* render = root->FirstChildElement("render");
    ASSERT_NE(video, nullptr);
    ASSERT_NE(render, nullptr);
    EXPECT_STREQ(video->Attribute("texturefilter", "").cstr(), "0");
    EXPECT_STREQ(video->Attribute("maxaniso", "").cstr(), "1");
    EXPECT_STREQ(render->Attribute("geometricdetail", "").cstr(), "2");
    // Values given are kept as written.
    root = Apply("texturefilter=\"7\"", "geometricdetail=\"9\"");
    EXPECT_STREQ(root->FirstChildElement("video")->Attribute("texturefilter", "").cstr(), "7");
    EXPECT_STREQ(root->FirstChildElement("video")->Attribute("maxaniso", "").cstr(), "1");
}

} // namespace
