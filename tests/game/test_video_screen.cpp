// The full-screen video letterboxed to 16:9 by two black bands built in
// code: the band heights and the picture by screen size, the bands' and
// the video's sort orders and colours, the layout after a change of
// screen size, showing and hiding, a load that fails, and the widgets gone
// with the screen.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ZeveDed/HUD/VideoScreen.h"
#include "bridge_fixture.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_videowidget.h"
#include "widgets/qlr_widget.h"

namespace {

std::string Rect(const qlr::Widget* widget)
{
    if (!widget)
        return "(none)";
    const qlr::Rect2D& r = widget->GetRect();
    return std::to_string(int(r.x)) + " " + std::to_string(int(r.y)) + " " + std::to_string(int(r.width)) + " " +
           std::to_string(int(r.height));
}

std::unique_ptr<qlr::IWidgetManager> Screen(int width, int height)
{
    return std::unique_ptr<qlr::IWidgetManager>(
        dynamic_cast<qlr::IWidgetManager*>(qlr::CreateWidgetManager(nullptr, width, height)));
}

using VideoScreenTest = bridge_test::BridgeTest;

} // namespace

TEST_F(VideoScreenTest, BandsLetterboxThePictureToSixteenByNine)
{
    const struct {
        int width, height;
        const char* top;
        const char* video;
        const char* bottom;
    } cases[] = {
        {1920, 1080, "0 0 1920 0", "0 0 1920 1080", "0 1080 1920 0"},
        {1280, 1024, "0 0 1280 152", "0 152 1280 720", "0 872 1280 152"},
        // 303 rounds up to 304: equal bands, one line less of picture.
        {1280, 1023, "0 0 1280 152", "0 152 1280 719", "0 871 1280 152"},
        // Wider than 16:9: no bands.
        {1366, 768, "0 0 1366 0", "0 0 1366 768", "0 768 1366 0"},
    };
    for (const auto& c : cases) {
        const std::string name = std::to_string(c.width) + " x " + std::to_string(c.height);
        std::unique_ptr<qlr::IWidgetManager> widgets = Screen(c.width, c.height);
        ASSERT_NE(widgets, nullptr);
        VideoScreen screen(widgets.get(), 3);
        ASSERT_NE(screen.GetVideo(), nullptr) << name;
        EXPECT_EQ(Rect(screen.GetTopBar()), c.top) << name;
        EXPECT_EQ(Rect(screen.GetVideo()), c.video) << name;
        EXPECT_EQ(Rect(screen.GetBottomBar()), c.bottom) << name;
        EXPECT_EQ(screen.GetVideo()->GetSort(), VideoScreen::VIDEO_SORT) << name;
        EXPECT_EQ(screen.GetTopBar()->GetSort(), VideoScreen::BAND_SORT) << name;
        EXPECT_EQ(screen.GetVideo()->GetColor(), 0xff000000u) << "black until started, " << name;
        EXPECT_EQ(screen.GetTopBar()->GetColor(), 0xff000000u) << name;
        EXPECT_EQ(screen.GetBottomBar()->GetColor(), 0xff000000u) << name;
        EXPECT_TRUE(screen.IsVisible()) << name;
        EXPECT_TRUE(screen.GetVideo()->IsVisible()) << name;
    }
}

// After the screen changes size the layout follows; hidden, all three go;
// a file that does not load leaves the screen without a video, which
// does not play; the widgets go with the screen.
TEST_F(VideoScreenTest, LayoutShowAndALoadThatFails)
{
    std::unique_ptr<qlr::IWidgetManager> widgets = Screen(1920, 1080);
    ASSERT_NE(widgets, nullptr);
    {
        VideoScreen screen(widgets.get(), 3);
        widgets->OnResize(1280, 1024, false);
        screen.UpdateLayout();
        EXPECT_EQ(Rect(screen.GetTopBar()), "0 0 1280 152");
        EXPECT_EQ(Rect(screen.GetBottomBar()), "0 872 1280 152");
        EXPECT_EQ(screen.GetVideo()->GetPhysicalRect().height, 720.0f);

        screen.Show(false);
        EXPECT_FALSE(screen.IsVisible());
        for (const qlr::Widget* widget : {static_cast<qlr::Widget*>(screen.GetVideo()), screen.GetTopBar(),
                                          screen.GetBottomBar()})
            EXPECT_FALSE(widget->IsVisible());

        EXPECT_FALSE(screen.LoadVideoFile("videos/none.wmv"));
        EXPECT_FALSE(screen.IsVideoLoaded());
        EXPECT_FALSE(screen.IsPlaying());
        screen.StopAndReveal();
        EXPECT_EQ(screen.GetVideo()->GetColor(), 0xffffffffu) << "revealed";
    }
    EXPECT_EQ(widgets->GetFirstChild(), nullptr) << "the screen's widgets go with it";
}
