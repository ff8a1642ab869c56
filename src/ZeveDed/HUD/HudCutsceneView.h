// The cutscene view: what a cutscene's camera (camera 3 of the point's
// world) sees, either full-screen in a render target over the workspace,
// made when needed, or in-game in the render view "RenderView" of
// "gui/layouts/cutsceneview.layout", framed by "CutsceneViewBack" with the
// interlace line "InterlaceLine" scrolling over it once every two seconds
// of game time. Pointed at a cutscene point as it starts (none as it
// ends), it stays hidden until the cutscene shows it.
#pragma once

#include <memory>

#include "ZeveDed/HUD/CutsceneViewHost.h"
#include "ZeveDed/Shell/CutsceneView.h"
#include "ZeveDed/Shell/HUDWidgetEventHandler.h"
#include "math/qlr_rect2d.h"
#include "widgets/qlr_widgetref.h"

namespace qlr {
class ImageWidget;
class RenderTargetWidget;
} // namespace qlr

class HudCutsceneView : public CutsceneView, public HUDWidgetEventHandler {
public:
    static constexpr int ID = 9;
    static constexpr const char* LAYOUT = "gui/layouts/cutsceneview.layout";
    static constexpr unsigned CAMERA = 3;
    static constexpr int FULL_SCREEN_SORT = 210;

    explicit HudCutsceneView(std::unique_ptr<CutsceneViewHost> host);
    ~HudCutsceneView() override;

    void Attach(qlr::Entity* point, bool ingame) override { SetSource(point, ingame); }
    void SetSource(qlr::Entity* point, bool ingame);
    bool Load() override;
    void Clear() override;
    // The layout root lives in its own field: the base's root stays empty.
    bool IsLoaded() const override { return false; }
    void Show(bool visible) override;
    void Update(float seconds) override;

    bool IsIngame() const { return m_ingame; }
    qlr::Widget* GetLayoutRoot() const { return m_layout.Get(Widgets()); }
    qlr::Widget* GetBack() const { return m_back.Get(Widgets()); }
    qlr::RenderTargetWidget* GetRenderView() const;
    qlr::ImageWidget* GetInterlaceLine() const;
    qlr::RenderTargetWidget* GetFullScreenView() const;
    float GetInterlaceOffset() const { return m_interlaceOffset; }

private:
    qlr::IWidgetManager* Widgets() const { return m_host->GetWidgets(); }
    qlr::RenderTargetWidget* ActiveTarget() const;
    void DestroyFullScreen();
    void PinBack();

    std::unique_ptr<CutsceneViewHost> m_host;
    qlr::WidgetRef m_fullScreen;
    qlr::WidgetRef m_renderView;
    qlr::WidgetRef m_layout;
    qlr::WidgetRef m_back;
    qlr::WidgetRef m_interlace;
    qlr::Rect2D m_renderRect{};
    float m_interlaceOffset = 0.0f;
    bool m_ingame = false;
    float m_backTop = 0.0f;
    float m_backWidth = 0.0f;
};
