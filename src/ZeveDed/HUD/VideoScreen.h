// The full-screen video: a video widget in the middle of the screen,
// letterboxed to 16:9 by two black bands above and below it that sort far
// above it, all three built in code. The cutscene player loads the file,
// starts and stops it, polls whether it still plays and lays it out again
// after a change of screen size.
#pragma once

#include "ZeveDed/Shell/HUDWidgetEventHandler.h"
#include "widgets/qlr_widgetref.h"

namespace qlr {
class IWidgetManager;
class VideoWidget;
} // namespace qlr

class UIManager;

class VideoScreen : public HUDWidgetEventHandler {
public:
    static constexpr int ID = 9;
    static constexpr int VIDEO_SORT = 211;
    static constexpr int BAND_SORT = 2981;

    // The band height for a screen of that size: the rest of the height
    // over a 16:9 picture, made even and halved (0 when the screen is
    // narrower than 16:9).
    static int BandHeight(int width, int height);

    // Builds and shows the widgets at once. The UI manager, when there is
    // one, takes its fade back to 1 as the screen hides.
    VideoScreen(qlr::IWidgetManager* widgets, unsigned loadFlags, UIManager* ui = nullptr);
    ~VideoScreen() override;

    bool Load() override;
    void Clear() override;
    void Show(bool visible) override;

    bool LoadVideoFile(const char* file);
    bool IsVideoLoaded() const { return m_loaded; }
    bool IsPlaying() const;
    // False when it already plays.
    bool Start();
    void Stop();
    void StopAndReveal();
    void UpdateLayout();

    qlr::VideoWidget* GetVideo() const;
    qlr::Widget* GetTopBar() const { return m_topBar.Get(m_widgets); }
    qlr::Widget* GetBottomBar() const { return m_bottomBar.Get(m_widgets); }

private:
    qlr::Widget* Make(qlr::WidgetRef& ref, unsigned type, const qlr::Rect2D& rect, unsigned flags,
                      unsigned colour, int sort);
    void Place(qlr::Widget* widget, const qlr::Rect2D& pixels);

    qlr::IWidgetManager* m_widgets;
    UIManager* m_ui;
    qlr::WidgetRef m_video;
    qlr::WidgetRef m_topBar;
    qlr::WidgetRef m_bottomBar;
    unsigned m_loadFlags;
    bool m_loaded = false;
};
