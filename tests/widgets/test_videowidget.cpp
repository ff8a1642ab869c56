// Video widgets over containers written by the test-side writer into the
// scratch data folder, with a test clock: loading (the "wmv" name, the
// refusals), the picture sets flipping as frames come, the pacing sleeps,
// looping and unloading at the end, the commands, drawing and layouts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/qlr_memorybuffer.h"
#include "common/qlr_stream.h"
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
    EXPECT_EQ(video->GetPicture(0, 0), first);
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
    EXPECT_EQ(made->GetClass(), manager->FindWidgetClass(CStr("VideoWidget")));
    made->Destroy();
    delete source;
}

} // namespace
