#include "standins/StandInCutsceneView.h"

#include "ZeveDed/Shell/Framework.h"
#include "ZeveDed/Shell/LayoutFiles.h"
#include "standins/GameStandIns.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_rendertargetwidget.h"
#include "widgets/qlr_widget.h"
#include "world/qlr_entity.h"

namespace gamestandins {

namespace {

qlr::IWidgetManager* CutsceneViewWidgets()
{
    return dynamic_cast<qlr::IWidgetManager*>(qlr::g_pWidgetManager);
}

} // namespace

StandInCutsceneView::StandInCutsceneView() : ScreenHandler(9)
{
    qlr::IWidgetManager* widgets = CutsceneViewWidgets();
    if (!widgets)
        return;
    m_layout = CreateLayoutFile(widgets, LAYOUT, true);
    if (!m_layout)
        return;
    widgets->AddChild(m_layout);
    m_back = m_layout->FindAnyWidget(qlr::CStr("CutsceneViewBack"));
    m_renderView = qlr::RenderTargetWidget::SafeCast(m_layout->FindAnyWidget(qlr::CStr("RenderView")));
    m_interlace = m_layout->FindAnyWidget(qlr::CStr("InterlaceLine"));
    if (m_back)
        m_backWidth = m_back->GetSize().x;
    m_layout->Show(false);
}

StandInCutsceneView::~StandInCutsceneView()
{
    DestroyFullScreen();
    if (Live(m_layout)) {
        if (qlr::IWidgetManager* widgets = CutsceneViewWidgets())
            widgets->RemoveChild(m_layout);
        m_layout->DestroyWithChildren();
    }
}

bool StandInCutsceneView::Live(const qlr::Widget* widget) const
{
    const qlr::IWidgetManager* widgets = CutsceneViewWidgets();
    return widget && widgets && widgets->IsLive(widget);
}

void StandInCutsceneView::DestroyFullScreen()
{
    if (Live(m_fullScreen))
        m_fullScreen->DestroyWithChildren();
    m_fullScreen = nullptr;
}

void StandInCutsceneView::Attach(qlr::Entity* point, bool ingame)
{
    m_point = point;
    m_ingame = ingame;
    StepLog().emplace_back(point ? (ingame ? "CutsceneView attach ingame" : "CutsceneView attach")
                                 : "CutsceneView detach");
    if (!point) {
        DestroyFullScreen();
        ShowWidgets(false);
        return;
    }
    qlr::RenderTargetWidget* target = nullptr;
    if (ingame) {
        // Room beside the picture for subtitles only while they are shown;
        // otherwise equal margins on both sides.
        if (Live(m_back) && Live(m_renderView)) {
            const Framework* framework = GetFramework();
            const bool subtitles = framework && framework->m_misc.subtitles;
            const qlr::Rect2D& view = m_renderView->GetRect();
            const float width = subtitles ? m_backWidth : view.x * 2.0f + view.width;
            m_back->SetSize(width, m_back->GetSize().y, true);
        }
        DestroyFullScreen();
        target = Live(m_renderView) ? m_renderView : nullptr;
    } else {
        qlr::IWidgetManager* widgets = CutsceneViewWidgets();
        if (!Live(m_fullScreen) && widgets) {
            const float width = static_cast<float>(widgets->m_iWorkspaceWidth > 0 ? widgets->m_iWorkspaceWidth
                                                                                  : widgets->GetWidth());
            const float height = static_cast<float>(widgets->m_iWorkspaceHeight > 0 ? widgets->m_iWorkspaceHeight
                                                                                    : widgets->GetHeight());
            m_fullScreen = qlr::RenderTargetWidget::SafeCast(widgets->CreateWidget(
                qlr::WIDGETTYPE_RENDERTARGETWIDGET, nullptr, qlr::Rect2D{0.0f, 0.0f, width, height}, 1, 0xFFFFFFFFu,
                210));
        }
        target = m_fullScreen;
    }
    if (target)
        target->SetWorld(point->GetWorld(), CAMERA, nullptr);
    // Hidden until the cutscene has started.
    ShowWidgets(false);
}

void StandInCutsceneView::ShowWidgets(bool visible)
{
    m_shown = visible;
    SetVisible(visible);
    if (Live(m_layout))
        m_layout->Show(visible && m_ingame && m_point);
    if (Live(m_fullScreen))
        m_fullScreen->Show(visible && !m_ingame);
}

void StandInCutsceneView::Show(bool visible)
{
    ShowWidgets(visible);
    StepLog().emplace_back(visible ? "CutsceneView show" : "CutsceneView hide");
}

CutsceneView* MakeCutsceneView()
{
    return new StandInCutsceneView();
}

} // namespace gamestandins
