#include "ZeveDed/HUD/HudCutsceneView.h"

#include <algorithm>
#include <utility>

#include "ZeveDed/Shell/LayoutFiles.h"
#include "widgets/qlr_imagewidget.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_rendertargetwidget.h"
#include "widgets/qlr_widget.h"
#include "widgets/qlr_widgetalignment.h"
#include "world/qlr_entity.h"

namespace {

constexpr unsigned kCustomUV = 0x4000000u;

} // namespace

HudCutsceneView::HudCutsceneView(std::unique_ptr<CutsceneViewHost> host)
    : HUDWidgetEventHandler(ID), m_host(std::move(host))
{
    Load();
}

HudCutsceneView::~HudCutsceneView()
{
    Clear();
}

qlr::RenderTargetWidget* HudCutsceneView::GetRenderView() const
{
    return qlr::RenderTargetWidget::SafeCast(m_renderView.Get(Widgets()));
}

qlr::ImageWidget* HudCutsceneView::GetInterlaceLine() const
{
    return qlr::ImageWidget::SafeCast(m_interlace.Get(Widgets()));
}

qlr::RenderTargetWidget* HudCutsceneView::GetFullScreenView() const
{
    return qlr::RenderTargetWidget::SafeCast(m_fullScreen.Get(Widgets()));
}

qlr::RenderTargetWidget* HudCutsceneView::ActiveTarget() const
{
    return m_ingame ? GetRenderView() : GetFullScreenView();
}

bool HudCutsceneView::Load()
{
    qlr::IWidgetManager* widgets = Widgets();
    qlr::Widget* root = widgets ? CreateLayoutFile(widgets, LAYOUT, true) : nullptr;
    if (!root)
        return false;
    widgets->AddChild(root);
    m_layout = root;
    m_interlace = qlr::ImageWidget::SafeCast(root->FindAnyWidget(qlr::CStr("InterlaceLine")));
    qlr::RenderTargetWidget* view = qlr::RenderTargetWidget::SafeCast(root->FindAnyWidget(qlr::CStr("RenderView")));
    m_renderView = view;
    if (view)
        m_renderRect = view->GetRect();
    if (qlr::Widget* back = root->FindAnyWidget(qlr::CStr("CutsceneViewBack"))) {
        m_back = back;
        m_backTop = back->GetPos().y;
        m_backWidth = back->GetSize().x;
    }
    Show(false);
    return true;
}

void HudCutsceneView::DestroyFullScreen()
{
    qlr::IWidgetManager* widgets = Widgets();
    if (qlr::Widget* full = m_fullScreen.Get(widgets)) {
        if (!full->GetParent())
            widgets->RemoveChild(full);
        full->DestroyWithChildren();
    }
    m_fullScreen.Reset();
}

void HudCutsceneView::Clear()
{
    qlr::IWidgetManager* widgets = Widgets();
    if (qlr::Widget* root = m_layout.Get(widgets)) {
        if (!root->GetParent())
            widgets->RemoveChild(root);
        root->DestroyWithChildren();
    }
    DestroyFullScreen();
    m_layout.Reset();
    m_renderView.Reset();
    m_back.Reset();
    m_interlace.Reset();
}

void HudCutsceneView::SetSource(qlr::Entity* point, bool ingame)
{
    m_ingame = ingame;
    if (!point) {
        DestroyFullScreen();
        Show(false);
        return;
    }
    qlr::IWidgetManager* widgets = Widgets();
    if (ingame) {
        // Room beside the picture for subtitles only while they are on;
        // otherwise equal margins on both sides.
        if (qlr::Widget* back = GetBack()) {
            const float width =
                m_host->AreSubtitlesOn() ? m_backWidth : m_renderRect.x * 2.0f + m_renderRect.width;
            back->SetSize(width, back->GetSize().y, true);
        }
        DestroyFullScreen();
    } else if (!GetFullScreenView() && widgets) {
        const float width = static_cast<float>(widgets->m_iWorkspaceWidth > 0 ? widgets->m_iWorkspaceWidth
                                                                              : widgets->GetWidth());
        const float height = static_cast<float>(widgets->m_iWorkspaceHeight > 0 ? widgets->m_iWorkspaceHeight
                                                                                : widgets->GetHeight());
        qlr::Widget* full = widgets->CreateWidget(qlr::WIDGETTYPE_RENDERTARGETWIDGET, nullptr,
                                                  qlr::Rect2D{0.0f, 0.0f, width, height}, 1, 0xFFFFFFFFu,
                                                  FULL_SCREEN_SORT);
        if (full && !full->GetParent())
            widgets->AddChild(full);
        m_fullScreen = full;
    }
    if (qlr::RenderTargetWidget* target = ActiveTarget())
        target->SetWorld(point->GetWorld(), CAMERA, nullptr);
    // Hidden until the cutscene has started.
    Show(false);
}

void HudCutsceneView::Show(bool visible)
{
    HUDWidgetEventHandler::Show(visible);
    if (qlr::Widget* root = GetLayoutRoot())
        root->Show(visible && m_ingame);
    if (qlr::Widget* full = GetFullScreenView())
        full->Show(visible && !m_ingame);
    PinBack();
}

void HudCutsceneView::PinBack()
{
    qlr::Widget* back = GetBack();
    if (back && back->IsVisible())
        back->SetPos(back->GetPos().x, m_backTop, true);
}

void HudCutsceneView::Update(float)
{
    qlr::RenderTargetWidget* target = ActiveTarget();
    if (target && !target->IsVisibleHierarchy() && IsVisible())
        Show(true);
    qlr::ImageWidget* line = GetInterlaceLine();
    if (line && line->IsVisible() && line->GetParent()) {
        const float d = m_host->GetWarpedTimeSlice();
        const float h = std::max(1.0f, line->GetParent()->GetSize().y);
        m_interlaceOffset += h * d * 0.5f;
        const float v = m_interlaceOffset / h;
        const float uv[qlr::ImageWidget::UV_FLOATS] = {0.0f, v + 1.0f, 1.0f, v + 1.0f, 0.0f, v, 1.0f, v};
        line->SetUV(uv);
        line->SetFlags(kCustomUV);
        if (m_interlaceOffset > h)
            m_interlaceOffset = 0.0f;
    }
    PinBack();
}
