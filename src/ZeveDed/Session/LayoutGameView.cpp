#include "ZeveDed/Session/LayoutGameView.h"

#include <algorithm>
#include <cstring>

#include "ZeveDed/Control/StrategyCamera.h"
#include "ZeveDed/Entities/GameEntity.h"
#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Shell/LayoutFiles.h"
#include "ZeveDed/Shell/UIManager.h"
#include "core/qlr_logseam.h"
#include "widgets/qlr_imagewidget.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_rendertargetwidget.h"
#include "widgets/qlr_widget.h"
#include "world/qlr_baseworld.h"

namespace {

qlr::IWidgetManager* GameViewWidgets()
{
    return dynamic_cast<qlr::IWidgetManager*>(qlr::g_pWidgetManager);
}

} // namespace

LayoutGameView::~LayoutGameView()
{
    Unload();
}

bool LayoutGameView::IsLoaded() const
{
    const qlr::IWidgetManager* widgets = GameViewWidgets();
    return m_root && widgets && widgets->IsLive(m_root);
}

void LayoutGameView::Forget()
{
    m_root = nullptr;
    m_mainMenuTarget = m_bridgeTarget = m_mapTarget = nullptr;
    m_bridgeNoise = m_interlaceLine = m_leftLight = m_rightLight = nullptr;
    m_scrollOffset = 0.0f;
}

bool LayoutGameView::Load()
{
    if (IsLoaded())
        return true;
    Forget();
    qlr::IWidgetManager* widgets = GameViewWidgets();
    qlr::Widget* root = CreateLayoutFile(widgets, LAYOUT, false);
    if (!root)
        return false;
    struct Target {
        const char* name;
        qlr::RenderTargetWidget*& widget;
    } targets[] = {{"MainMenu", m_mainMenuTarget}, {"Map", m_mapTarget}, {"Bridge", m_bridgeTarget}};
    struct Image {
        const char* name;
        qlr::ImageWidget*& widget;
    } images[] = {{"BridgeNoise", m_bridgeNoise},
                  {"InterlaceLine", m_interlaceLine},
                  {"LeftLight", m_leftLight},
                  {"RightLight", m_rightLight}};
    // A widget the layout lacks (or holds as another class) stays unset and
    // what would use it does nothing; the rest of the view works.
    for (Target& t : targets)
        if (!(t.widget = qlr::RenderTargetWidget::SafeCast(root->FindAnyWidget(qlr::CStr(t.name)))))
            qlr::LogSeamF(4, "Layout '%s' lacks the game view's widget '%s'", LAYOUT, t.name);
    for (Image& i : images)
        if (!(i.widget = qlr::ImageWidget::SafeCast(root->FindAnyWidget(qlr::CStr(i.name)))))
            qlr::LogSeamF(4, "Layout '%s' lacks the game view's widget '%s'", LAYOUT, i.name);
    m_root = root;
    // Beneath every other top-level widget: the screens draw over it.
    root->SetSort(BackSort, false);
    widgets->AddChild(root);
    root->SetHandler(this);
    for (Target& t : targets)
        if (t.widget)
            t.widget->Show(false);
    for (Image& i : images)
        if (i.widget)
            i.widget->Show(false);
    return true;
}

void LayoutGameView::Unload()
{
    if (IsLoaded()) {
        GameViewWidgets()->RemoveChild(m_root);
        m_root->DestroyWithChildren();
    }
    Forget();
}

qlr::RenderTargetWidget* LayoutGameView::FindTarget(const char* name) const
{
    if (!name || !IsLoaded())
        return nullptr;
    if (!std::strcmp(name, "MainMenu"))
        return m_mainMenuTarget;
    if (!std::strcmp(name, "Bridge"))
        return m_bridgeTarget;
    if (!std::strcmp(name, "Map"))
        return m_mapTarget;
    return nullptr;
}

void LayoutGameView::SetWorld(const char* target, qlr::BaseWorld* world, int option)
{
    if (qlr::RenderTargetWidget* widget = FindTarget(target))
        widget->SetWorld(world, static_cast<unsigned>(option), nullptr);
}

void LayoutGameView::ShowMapAndImages(bool show)
{
    for (qlr::Widget* widget : {static_cast<qlr::Widget*>(m_mapTarget), static_cast<qlr::Widget*>(m_bridgeNoise),
                                static_cast<qlr::Widget*>(m_interlaceLine), static_cast<qlr::Widget*>(m_leftLight),
                                static_cast<qlr::Widget*>(m_rightLight)})
        if (widget)
            widget->Show(show);
}

void LayoutGameView::ShowMainMenu(bool show)
{
    if (!IsLoaded())
        return;
    if (m_mainMenuTarget)
        m_mainMenuTarget->Show(show);
    if (!show)
        return;
    if (m_bridgeTarget)
        m_bridgeTarget->Show(false);
    ShowMapAndImages(false);
}

void LayoutGameView::ShowBridge(bool show)
{
    if (!IsLoaded())
        return;
    if (m_bridgeTarget)
        m_bridgeTarget->Show(show);
    if (show && m_mainMenuTarget)
        m_mainMenuTarget->Show(false);
}

void LayoutGameView::ShowOverlay(bool show)
{
    if (IsLoaded())
        ShowMapAndImages(show);
}

void LayoutGameView::SetWorldRendered(qlr::BaseWorld* world, bool render)
{
    if (!world || world->IsRenderDisabled() != render)
        return;
    if (render)
        world->EnableRender();
    else
        world->DisableRender();
}

void LayoutGameView::SetWorldRendering(bool render, const qlr::BaseWorld* keep)
{
    if (!IsLoaded())
        return;
    qlr::BaseWorld* map = m_mapTarget ? m_mapTarget->GetWorld() : nullptr;
    qlr::BaseWorld* bridge = m_bridgeTarget ? m_bridgeTarget->GetWorld() : nullptr;
    SetWorldRendered(map, render || map == keep);
    if (bridge != map)
        SetWorldRendered(bridge, render || bridge == keep);
}

void LayoutGameView::SetNoiseAlpha(unsigned alpha)
{
    if (IsLoaded() && m_bridgeNoise)
        m_bridgeNoise->SetColor((std::min(alpha, 255u) << 24) | 0x00FFFFFFu);
}

bool LayoutGameView::IsMapUnderPointer() const
{
    const qlr::IWidgetManager* widgets = GameViewWidgets();
    return IsLoaded() && m_mapTarget && widgets->GetWidgetUnderCursor() == m_mapTarget;
}

bool LayoutGameView::GetMapPointer(float& x, float& y, float& width, float& height) const
{
    qlr::IWidgetManager* widgets = GameViewWidgets();
    if (!IsLoaded() || !m_mapTarget)
        return false;
    int px = -1, py = -1;
    widgets->GetLastMousePos(&px, &py);
    if (px < 0 || py < 0)
        return false;
    const qlr::Rect2D& rect = m_mapTarget->GetPhysicalRect();
    x = static_cast<float>(px) - rect.x;
    y = static_cast<float>(py) - rect.y;
    width = rect.width;
    height = rect.height;
    return true;
}

void LayoutGameView::ScrollInterlaceLine(float amount)
{
    if (!IsLoaded() || !m_interlaceLine)
        return;
    const qlr::Widget* parent = m_interlaceLine->GetParent();
    if (!parent)
        return;
    const float h = std::max(1.0f, parent->GetSize().y);
    m_scrollOffset += h * amount * 0.1f;
    const float v = m_scrollOffset / h;
    const float uv[qlr::ImageWidget::UV_FLOATS] = {0.0f, v + 1.0f, 1.0f, v + 1.0f, 0.0f, v, 1.0f, v};
    m_interlaceLine->SetUV(uv);
    m_interlaceLine->SetFlags(CustomUVFlag);
    if (m_scrollOffset > h)
        m_scrollOffset = -m_interlaceLine->GetSize().y;
}

bool LayoutGameView::OnDoubleClick(const qlr::WidgetEventMouseDoubleClick& event)
{
    if (event.m_iButton != 0)
        return false;
    const auto* game = dynamic_cast<const CGame*>(GetGame());
    const game::GameEntity* marker = game ? game->GetPointedMarker() : nullptr;
    game::StrategyCamera* camera = game ? game->GetStrategyCamera() : nullptr;
    if (marker && camera)
        camera->CenterOn(marker->GetOrigin());
    return false;
}

CGame* LayoutGameView::MapEventSession(const qlr::Widget* widget) const
{
    auto* game = dynamic_cast<CGame*>(GetGame());
    if (!game || !m_mapTarget || widget != m_mapTarget || !game->IsMapShown())
        return nullptr;
    const UIManager* ui = GetUIManager();
    if (ui && (ui->IsMainMenuOpen() || ui->IsMenuShown()))
        return nullptr;
    return game;
}

bool LayoutGameView::OnMouseButtonDown(const qlr::WidgetEventMouseButtonDown& event)
{
    if (CGame* game = MapEventSession(event.m_pWidget))
        m_pressTaken = game->HandleMapPress(true) ? 1 : 0;
    return false;
}

bool LayoutGameView::OnMouseButtonUp(const qlr::WidgetEventMouseButtonUp& event)
{
    if (event.m_iButton != 0)
        return false;
    if (CGame* game = MapEventSession(event.m_pWidget); game && m_pressTaken > 0)
        game->HandleMapClick();
    return false;
}
