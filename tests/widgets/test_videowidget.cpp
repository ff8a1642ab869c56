// Video widgets over containers written by the test-side writer into the
// scratch data folder, with a test clock: loading (the "wmv" name, the
// refusals), the picture sets flipping as frames come, the pacing sleeps,
// looping and unloading at the end, the commands, drawing and layouts, and
// the colours a YUV video's planes give on the target.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "common/qlr_memorybuffer.h"
#include "common/qlr_stream.h"
#include "materials/material_identity.h"
#include "materials/qlr_materialsystem.h"
#include "plat_gfx9_shading.h"
#include "render/qlr_texture.h"
#include "support/log_capture.h"
#include "support/video_writer.h"
#include "ui_resource_fixture.h"
#include "widgets/qlr_videoclock.h"
#include "widgets/qlr_videowidget.h"
#include "widgets/qlr_widgetsource.h"

namespace {

using namespace qlr;

struct TestClock : VideoClock {
    double GetTime() const override { return time; }
    double GetTimeSlice() const override { return slice; }
    void Sleep(uint milliseconds) override { sleeps.push_back(milliseconds); }
    double time = 0.0, slice = 0.0;
    std::vector<uint> sleeps;
};

// Three frames of 40 ms, 4 x 2 RGB32, frame i of blue value 0x10 x (i + 1).
videowriter::Video ThreeFrames()
{
    videowriter::Video video;
    for (uint32_t i = 0; i < 3; ++i)
        video.Frame(i * 400000ull, 400000, 1, [i](int, int) { return 0x10u * (i + 1); });
    return video;
}

struct VideoWidgetTest : uitest::UIResourceFixture {
    void SetUp() override
    {
        UIResourceFixture::SetUp();
        manager->RegisterWidgetKinds();
        device()->SetSnapshotCapacity(1024);
        manager->SetCommonStates();
    }
    void WriteVideo(const std::string& name, const videowriter::Video& video)
    {
        const videowriter::Bytes bytes = video.Write();
        WriteBytes(name, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    }
    VideoWidget* Make()
    {
        auto* widget = static_cast<VideoWidget*>(manager->Create(VideoWidget::TYPE_ID));
        widget->SetFlags(WF_VISIBLE, false);
        widget->SetPos(Rect2D{0, 0, 4, 2}, false);
        manager->AddChild(widget);
        widget->Update();
        widget->SetClock(&clock);
        return widget;
    }
    // The blue of the first texel of the set's picture.
    static uint Blue(Texture* t)
    {
        LockedRect locked;
        if (!t || !t->Lock(0, nullptr, locked, nullptr, true))
            return 0xFFFFFFFFu;
        const uint texel = *static_cast<const uint*>(locked.pBits);
        t->Unlock(0);
        return texel & 0xFF;
    }
    TestClock clock;
};

TEST_F(VideoWidgetTest, LoadsTheWmvFileStoppedWithThePictureOfTheFirstFrame)
{
    WriteVideo("videos/intro.wmv", ThreeFrames());
    VideoWidget* video = Make();
    // Another extension, or none, names the same file.
    for (const char* name : {"videos/intro.bik", "videos/intro"}) {
        ASSERT_TRUE(video->LoadVideo(name, 0)) << name;
        EXPECT_TRUE(video->IsLoaded());
        EXPECT_FALSE(video->IsPlaying());
        EXPECT_EQ(video->GetPixelFormat(), 2u);
        // The first frame went into set 1; set 0 is still black.
        EXPECT_EQ(Blue(video->GetPicture(1, 0)), 0x10u);
        EXPECT_EQ(Blue(video->GetPicture(0, 0)), 0u);
        EXPECT_EQ(video->GetPicture(0, 1), nullptr);
        EXPECT_EQ(video->Play(VP_ISPLAYING), 0);
    }
    // A missing file, and one that is no video, load nothing.
    WriteBytes("videos/bad.wmv", {'n', 'o', 't', ' ', 'a', ' ', 'v', 'i', 'd', 'e', 'o', '.'});
    LogCapture log;
    EXPECT_FALSE(video->LoadVideo("videos/none.wmv", 0));
    EXPECT_FALSE(video->IsLoaded());
    EXPECT_FALSE(video->LoadVideo("videos/bad.avi", 0));
    bool reported = false;
    for (const std::string& line : log.lines)
        reported |= line.find("Can't load video stream videos/bad.avi") != std::string::npos;
    EXPECT_TRUE(reported);
    // A picture format the widget cannot show: the stream stays, no textures.
    videowriter::Video planar = ThreeFrames();
    planar.pixelCode = 9;
    WriteVideo("videos/planar.wmv", planar);
    EXPECT_FALSE(video->LoadVideo("videos/planar.wmv", 0));
    EXPECT_TRUE(video->IsLoaded());
    EXPECT_EQ(video->GetPicture(0, 0), nullptr);
}

TEST_F(VideoWidgetTest, FramesFlipTheSetsPaceAndUnloadAtTheEnd)
{
    WriteVideo("videos/intro.wmv", ThreeFrames());
    VideoWidget* video = Make();
    ASSERT_TRUE(video->LoadVideo("videos/intro.wmv", 0));
    EXPECT_EQ(video->Play(VP_PLAY), 0);
    EXPECT_EQ(video->Play(VP_ISPLAYING), 1);
    struct Step {
        double slice;
        int set;           // the set drawn afterwards
        uint blue;         // its picture
        uint sleep;        // the pacing sleep of the step (0: none)
        bool loaded;
    } steps[] = {
        // Time 5: the first frame (into set 1 at load) runs to 40, so
        // nothing is due: set 0, still black, is drawn; sleep 40 - 5 - 10.
        {5.0, 0, 0x00, 25, true},
        {5.0, 0, 0x00, 20, true},
        // Time 80: the second frame goes into set 0 and the sets flip, so
        // the first frame shows; then the third into set 1.
        {70.0, 1, 0x10, 0, true},
        {40.0, 0, 0x20, 0, true},
        // The end: unloaded, no longer playing.
        {40.0, 0, 0, 0, false},
    };
    DrawContext ctx;
    for (const Step& s : steps) {
        clock.slice = s.slice;
        clock.sleeps.clear();
        video->Render(ctx);
        EXPECT_EQ(video->IsLoaded(), s.loaded) << video->GetTime();
        if (!s.loaded)
            break;
        EXPECT_EQ(video->GetCurrentSet(), s.set) << video->GetTime();
        EXPECT_EQ(Blue(video->GetPicture(uint(s.set), 0)), s.blue) << video->GetTime();
        EXPECT_EQ(clock.sleeps, s.sleep ? std::vector<uint>{s.sleep} : std::vector<uint>{}) << video->GetTime();
    }
    EXPECT_FALSE(video->IsPlaying());
    EXPECT_EQ(video->GetPicture(0, 0), nullptr);
    EXPECT_EQ(video->GetPicture(1, 0), nullptr);
    // Playing again sets the flag, which the next drawing clears: nothing is
    // loaded.
    video->Play(VP_PLAY);
    EXPECT_EQ(video->Play(VP_ISPLAYING), 1);
    video->Render(ctx);
    EXPECT_EQ(video->Play(VP_ISPLAYING), 0);
}

TEST_F(VideoWidgetTest, ALoopingVideoStartsOverWithItsTextures)
{
    WriteVideo("videos/intro.wmv", ThreeFrames());
    VideoWidget* video = Make();
    ASSERT_TRUE(video->LoadVideo("videos/intro.wmv", 0));
    EXPECT_EQ(video->Play(VP_REPEAT), 0);
    EXPECT_TRUE(video->IsLooping());
    video->Play(VP_PLAY);
    Texture* first = video->GetPicture(0, 0);
    DrawContext ctx;
    clock.slice = 50.0;
    std::vector<uint> blues;
    for (int i = 0; i < 8; ++i) {
        video->Render(ctx);
        ASSERT_TRUE(video->IsLoaded()) << i;
        blues.push_back(Blue(video->GetPicture(uint(video->GetCurrentSet()), 0)));
    }
    // Each set shows the frame decoded the call before; at the end (the
    // third and seventh drawing) the time goes back to 0 and the frames
    // come again from the first.
    EXPECT_EQ(blues, (std::vector<uint>{0x10, 0x20, 0x20, 0x30, 0x10, 0x20, 0x20, 0x30}));
    EXPECT_NE(material_identity::TextureId(first), 0u);
    EXPECT_EQ(material_identity::TextureId(video->GetPicture(0, 0)), material_identity::TextureId(first));
    EXPECT_TRUE(video->IsPlaying());
}

TEST_F(VideoWidgetTest, CommandsDrawingAndLayouts)
{
    WriteVideo("videos/intro.wmv", ThreeFrames());
    VideoWidget* video = Make();
    ASSERT_TRUE(video->LoadVideo("videos/intro.wmv", 0));
    clock.time = 1000.0;
    struct Case {
        int command;
        int result;
    } cases[] = {
        {VP_REWIND, 0}, {VP_POSITION, 0}, {VP_STOP, 0}, {VP_ISPLAYING, 0}, {17, 0}, {-1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(video->Play(c.command), c.result) << c.command;
    EXPECT_EQ(video->GetTime(), 1000.0f);
    clock.time = 1234.5;
    EXPECT_EQ(video->Play(VP_POSITION), 234);

    // Stopped, it draws the current set's picture as an image widget would.
    device()->ClearRecords();
    video->SetFlags(WF_BLEND, false);
    video->Render(DrawContext());
    auto draws = device()->GetSnapshots();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0]->textures[0], video->GetPicture(0, 0)->GetD3DTexture()->GetId());
    EXPECT_EQ(draws[0]->renderStates[plat::gfx9::RS_ALPHABLENDENABLE], 1u);

    // A layout's "video" loads it; the image flags come as the image
    // widget's do.
    const std::string text = "<?xml version=\"1.0\" ?>\n<layout><widget class=\"VideoWidget\" name=\"v\">"
                             "<property name=\"video\" value=\"videos/intro.mpg\"/>"
                             "<property name=\"mode\" value=\"additive\"/>"
                             "<property name=\"filter\" value=\"false\"/></widget></layout>\n";
    MemoryBuffer buffer(static_cast<uint>(text.size() + 1));
    buffer.Write(text.data(), static_cast<uint>(text.size()));
    buffer.Seek(0);
    CMemoryInputStream in(&buffer);
    WidgetSource* source = manager->LoadLayout(in, nullptr);
    ASSERT_NE(source, nullptr);
    auto* made = VideoWidget::SafeCast(manager->CreateWidgets(source, nullptr));
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsLoaded());
    EXPECT_EQ(made->GetFlags() & (WF_BLEND | WF_ADDITIVE | WF_NOFILTER), uint(WF_BLEND | WF_ADDITIVE | WF_NOFILTER));
    ASSERT_NE(made->GetClass(), nullptr);
    EXPECT_STREQ(made->GetClass()->GetName().cstr(), manager->FindWidgetClass(CStr("VideoWidget"))->GetName().cstr());
    EXPECT_NE(made->GetClass()->GetManager(), nullptr); // the class the manager took in
    made->Destroy();
    delete source;
}

// A YUV video drawn by the widget manager on the headless device, whose
// vertex and pixel stages run the widget pass's shaders: before it plays,
// the black planes; then each pixel of the target shows the colour of its
// Y sample and of the U and V samples of its 2 x 2 block.
TEST_F(VideoWidgetTest, AYuvVideoDrawsThePixelsItsPlanesGive)
{
    // The widget pass's shaders from the data root.
    const std::filesystem::path shaders = std::filesystem::path(QLR_TEST_DATA_DIR) / "../../data/shaders";
    for (const auto& entry : std::filesystem::directory_iterator(shaders)) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        WriteData("shaders/" + entry.path().filename().string(),
                  std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    }
    auto materials = std::make_unique<IMaterialSystem>(renderer);
    materials->SetCurrent();
    // A manager made now takes its shaders from them.
    delete manager;
    manager = new IWidgetManager(nullptr, 800, 600);
    manager->RegisterWidgetKinds();
    ASSERT_NE(manager->GetYUVPixelShader(), nullptr);

    // 8 x 4, I420: light top rows and dark bottom rows; blue-ish chroma on
    // the left half, red-ish on the right. A black second picture.
    auto luma = [](int row, int) { return row < 2 ? 180 : 90; };
    auto u = [](int, int x) { return x < 2 ? 160 : 100; };
    auto v = [](int, int x) { return x < 2 ? 110 : 170; };
    videowriter::Video video;
    video.width = 8;
    video.height = 4;
    video.pixelCode = 4;
    video.PlanarFrame(0, 400000, 1, luma, u, v);
    video.PlanarFrame(400000, 400000, 1, [](int, int) { return 16; }, [](int, int) { return 128; },
                      [](int, int) { return 128; });
    WriteVideo("videos/yuv.wmv", video);

    VideoWidget* widget = Make();
    widget->SetPos(Rect2D{16, 8, 8, 4}, false);
    widget->SetFlags(WF_VISIBLE | WF_NOFILTER, false);
    widget->Update();
    ASSERT_TRUE(widget->LoadVideo("videos/yuv.wmv", 0));
    ASSERT_EQ(widget->GetPixelFormat(), 4u);
    ASSERT_NE(widget->GetPicture(0, 2), nullptr);
    EXPECT_EQ(widget->GetPicture(0, 1)->GetWidth(), 4u);
    EXPECT_EQ(widget->GetPicture(0, 1)->GetHeight(), 2u);

    // The colour of a pixel of the target, and the colour the planes'
    // samples give (through the shader's arithmetic, in bytes).
    auto pixel = [this](int x, int y) {
        const plat::gfx9::Surface* target = device()->PeekBackBuffer();
        const uint8_t* p = target->Bits() + size_t(y) * target->Pitch() + size_t(x) * 4;
        return std::vector<int>{p[2], p[1], p[0]};
    };
    auto colour = [](int y, int cu, int cv) {
        const double l = y / 255.0 - 0.0625, du = cu / 255.0 - 0.5, dv = cv / 255.0 - 0.5;
        const double rgb[3] = {1.164 * l + 1.596 * dv, 1.164 * l - 0.392 * du - 0.813 * dv, 1.164 * l + 2.017 * du};
        std::vector<int> out;
        for (double c : rgb)
            out.push_back(int(std::lround(std::clamp(c, 0.0, 1.0) * 255.0)));
        return out;
    };
    auto near = [](const std::vector<int>& a, const std::vector<int>& b) {
        for (size_t i = 0; i < 3; ++i)
            if (std::abs(a[i] - b[i]) > 1)
                return false;
        return true;
    };
    const uint64_t shadedBefore = plat::gfx9::GetShadedDrawCount();
    manager->RenderWidgets();
    EXPECT_EQ(plat::gfx9::GetShadedDrawCount(), shadedBefore + 1);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_TRUE(near(pixel(16 + x, 8 + y), {0, 0, 0})) << "before playing, black at " << x << " " << y;

    widget->Play(VP_PLAY);
    clock.slice = 40.0;
    manager->RenderWidgets();
    ASSERT_EQ(widget->GetCurrentSet(), 1);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 8; ++x) {
            const std::vector<int> want = colour(luma(y, x), u(y / 2, x / 2), v(y / 2, x / 2));
            const std::vector<int> got = pixel(16 + x, 8 + y);
            EXPECT_TRUE(near(got, want)) << x << " " << y << ": " << got[0] << " " << got[1] << " " << got[2]
                                         << ", wanted " << want[0] << " " << want[1] << " " << want[2];
        }
    }
    // Nothing outside the widget's rectangle.
    EXPECT_TRUE(near(pixel(15, 8), {0, 0, 0}));
    EXPECT_TRUE(near(pixel(24, 11), {0, 0, 0}));
    // The next drawing finds the end (the second picture was decoded but
    // is never shown) and the video unloads itself.
    manager->RenderWidgets();
    EXPECT_FALSE(widget->IsLoaded());
    EXPECT_EQ(widget->GetFramesDecoded(), 2u);
    EXPECT_EQ(widget->GetFramesDrawn(), 2u);
    widget->Destroy();
    // The manager lets go of its shaders before the material system goes.
    delete manager;
    manager = nullptr;
    materials.reset();
}

} // namespace
