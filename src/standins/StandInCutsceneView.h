// Stand-in: the cutscene view, as much of it as the cutscenes ask. It loads
// "gui/layouts/cutsceneview.layout" (the render view "RenderView" inside
// the frame "CutsceneViewBack", and the "InterlaceLine") and shows a
// cutscene point's world through camera 3: in-game in the layout's render
// view, whose frame leaves room for subtitles only while the "subtitles"
// setting is on; otherwise in a render-target widget over the whole
// workspace, made when first needed. It also records its attachments and
// its visibility in the step log.
#pragma once

#include "ZeveDed/Shell/CutsceneView.h"
#include "ZeveDed/Shell/ScreenHandler.h"

namespace qlr {
class RenderTargetWidget;
class Widget;
} // namespace qlr

namespace gamestandins {

class StandInCutsceneView : public CutsceneView, public ScreenHandler {
public:
    static constexpr const char* LAYOUT = "gui/layouts/cutsceneview.layout";
    // The camera of the point's world the view shows.
    static constexpr unsigned CAMERA = 3;

    StandInCutsceneView();
    ~StandInCutsceneView() override;

    void Attach(qlr::Entity* point, bool ingame) override;
    void Show(bool visible) override;
    qlr::Entity* GetPoint() const { return m_point; }
    bool IsShown() const { return m_shown; }
    bool IsIngame() const { return m_ingame; }

    // The layout's widgets (null when it did not load) and the full-screen
    // view (null while there is none).
    qlr::Widget* GetLayoutRoot() const { return m_layout; }
    qlr::Widget* GetBack() const { return m_back; }
    qlr::RenderTargetWidget* GetRenderView() const { return m_renderView; }
    qlr::Widget* GetInterlaceLine() const { return m_interlace; }
    qlr::RenderTargetWidget* GetFullScreenView() const { return m_fullScreen; }

private:
    void DestroyFullScreen();
    void ShowWidgets(bool visible);
    bool Live(const qlr::Widget* widget) const;

    qlr::Entity* m_point = nullptr;
    bool m_shown = false;
    bool m_ingame = false;
    qlr::Widget* m_layout = nullptr;
    qlr::Widget* m_back = nullptr;
    qlr::RenderTargetWidget* m_renderView = nullptr;
    qlr::Widget* m_interlace = nullptr;
    qlr::RenderTargetWidget* m_fullScreen = nullptr;
    float m_backWidth = 0.0f;
};

} // namespace gamestandins
