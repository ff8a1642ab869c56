// The cutscene view's in-game frame over the data root's
// "gui/layouts/cutsceneview.layout": the interlace line scrolls by the
// game's world time slice times its time-warp factor (still while paused,
// faster under a warp, once through its parent every two seconds of game
// time), and the frame is pinned to its place in the layout.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ZeveDed/HUD/HudCutsceneView.h"
#include "bridge_fixture.h"
#include "widgets/qlr_imagewidget.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_rendertargetwidget.h"
#include "widgets/qlr_widget.h"
#include "widgets/qlr_widgetalignment.h"

namespace {

struct ViewAnswers {
    qlr::IWidgetManager* widgets = nullptr;
    bool subtitles = true;
    float slice = 0.0f;
};

class FixedViewHost : public CutsceneViewHost {
public:
    explicit FixedViewHost(const ViewAnswers& answers) : m_answers(answers) {}
    qlr::IWidgetManager* GetWidgets() const override { return m_answers.widgets; }
    bool AreSubtitlesOn() const override { return m_answers.subtitles; }
    float GetWarpedTimeSlice() const override { return m_answers.slice; }

private:
    const ViewAnswers& m_answers;
};

class CutsceneViewTest : public bridge_test::BridgeTest {
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        fsfix::Write(folder.File(std::string("data/") + HudCutsceneView::LAYOUT),
                     bridge_test::ReadDataRoot(HudCutsceneView::LAYOUT));
        widgets.reset(dynamic_cast<qlr::IWidgetManager*>(qlr::CreateWidgetManager(nullptr, 1280, 720)));
        ASSERT_NE(widgets, nullptr);
        answers.widgets = widgets.get();
        view = std::make_unique<HudCutsceneView>(std::make_unique<FixedViewHost>(answers));
    }
    void TearDown() override
    {
        view.reset();
        widgets.reset();
        BridgeTest::TearDown();
    }

    ViewAnswers answers;
    std::unique_ptr<qlr::IWidgetManager> widgets;
    std::unique_ptr<HudCutsceneView> view;
};

} // namespace

TEST_F(CutsceneViewTest, TheInterlaceLineScrollsByGameTimeUnderTheWarp)
{
    view->Attach(nullptr, true);
    view->Show(true);
    qlr::ImageWidget* line = view->GetInterlaceLine();
    ASSERT_NE(line, nullptr) << LogText();
    ASSERT_TRUE(view->GetLayoutRoot()->IsVisible());
    // The line's parent, the render view, is 180 high.
    const struct {
        const char* name;
        float slice;
        float offset;
    } cases[] = {
        {"paused", 0.0f, 0.0f},
        {"a tenth of a second", 0.1f, 9.0f},
        {"the same under a warp of 4", 0.4f, 45.0f},
        {"paused again", 0.0f, 45.0f},
    };
    for (const auto& c : cases) {
        answers.slice = c.slice;
        view->Update(0.1f);
        EXPECT_FLOAT_EQ(view->GetInterlaceOffset(), c.offset) << c.name;
        const float v = c.offset / 180.0f;
        EXPECT_FLOAT_EQ(line->GetUV()[1], v + 1.0f) << c.name;
        EXPECT_FLOAT_EQ(line->GetUV()[7], v) << c.name;
    }
    EXPECT_TRUE(line->IsFlagSet(qlr::WF_CUSTOMUV));
    // Two seconds of game time take it through once; past the bottom it
    // starts again at the top.
    answers.slice = 1.0f;
    view->Update(0.1f);
    EXPECT_FLOAT_EQ(view->GetInterlaceOffset(), 135.0f);
    view->Update(0.1f);
    EXPECT_EQ(view->GetInterlaceOffset(), 0.0f);
}

// The frame returns to its height in the layout whenever the view is
// updated or shown; its horizontal place stays. Without subtitles it is
// as wide as the picture with its left margin on both sides.
TEST_F(CutsceneViewTest, TheFrameIsPinnedToItsLayoutPlace)
{
    answers.subtitles = false;
    view->Attach(nullptr, true);
    view->Show(true);
    qlr::Widget* back = view->GetBack();
    ASSERT_NE(back, nullptr);
    const qlr::Rect2D picture = view->GetRenderView()->GetRect();
    back->SetPos(500.0f, 300.0f, true);
    view->Update(0.0f);
    EXPECT_EQ(back->GetPos().x, 500.0f);
    EXPECT_EQ(back->GetPos().y, 40.0f);
    EXPECT_EQ(picture.x, 10.0f);
    EXPECT_EQ(view->IsLoaded(), false) << "the layout is kept in a field of its own";
}
