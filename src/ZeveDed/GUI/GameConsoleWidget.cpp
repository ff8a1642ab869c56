#include "ZeveDed/GUI/GameConsoleWidget.h"

#include <algorithm>
#include <cmath>

#include "ZeveDed/GUI/GameConsoleWidgetClass.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_renderfont.h"
#include "widgets/qlr_widgetsource.h"
#include "widgets/qlr_widgetstyle.h"

namespace {

int Round(float value)
{
    return value == value ? static_cast<int>(std::lround(value)) : 0;
}

// The frame's pieces in reading order.
const qlr::uint kFrame[qlr::UIWidget::PIECE_COUNT] = {
    qlr::WindowWidgetClass::LEFTTOP,    qlr::WindowWidgetClass::TOP,    qlr::WindowWidgetClass::RIGHTTOP,
    qlr::WindowWidgetClass::LEFT,       qlr::WindowWidgetClass::CENTER, qlr::WindowWidgetClass::RIGHT,
    qlr::WindowWidgetClass::LEFTBOTTOM, qlr::WindowWidgetClass::BOTTOM, qlr::WindowWidgetClass::RIGHTBOTTOM,
};

} // namespace

GameConsoleWidget::~GameConsoleWidget()
{
    Clear();
}

void GameConsoleWidget::InitFromSource(const qlr::WidgetSource* source)
{
    qlr::UIWidget::InitFromSource(source);
    m_dockLines = source->GetIntegerDef(GameConsoleWidgetClass::DOCKLINES, DefaultDockLines);
    m_scrollSpeed = static_cast<qlr::uint>(
        source->GetIntegerDef(GameConsoleWidgetClass::SCROLLSPEED, static_cast<int>(DefaultScrollSpeed)));
    m_lineHeight = GetFont() ? static_cast<float>(GetFont()->GetHeight()) : 0.0f;
}

qlr::Rect2D GameConsoleWidget::GetClippingRectangle() const
{
    qlr::Rect2D rect = GetPhysicalRect();
    rect.width = std::max(rect.width, 0.0f);
    rect.height = std::max(rect.height, 0.0f);
    return rect;
}

void GameConsoleWidget::AddMessage(const char* text, qlr::uint colour, const char* const* params)
{
    Line line;
    const qlr::WidgetManager* manager = GetManager() ? GetManager() : qlr::g_pWidgetManager;
    if (manager) {
        manager->TranslateString(line.text, text ? text : "", params);
    } else {
        for (const char* c = text ? text : ""; *c; ++c)
            line.text.Append(qlr::wchar(static_cast<unsigned char>(*c)));
    }
    qlr::PSize size;
    if (GetFont() &&
        GetFont()->MeasureText(reinterpret_cast<const qlr::ushort*>(line.text.cstr()), line.text.Length(), &size, 1.0f))
        line.width = static_cast<float>(size.cx);
    line.colour = colour & 0x00FFFFFFu;
    line.y = GetPhysicalRect().height - Margin - m_lineHeight;
    m_lines.push_back(std::move(line));
    m_state = FADING_IN;
    m_stateTimer = 0.0f;
    Update(0.0f);
}

void GameConsoleWidget::Clear()
{
    m_lines.clear();
    m_state = IDLE;
    m_stateTimer = 0.0f;
    m_dockTimer = 0.0f;
    m_scrollingOut = false;
}

void GameConsoleWidget::SetAlpha(Line& line, float alpha)
{
    alpha = std::clamp(alpha, 0.0f, 1.0f);
    line.colour = (line.colour & 0x00FFFFFFu) | (static_cast<qlr::uint>(alpha * 255.0f) << 24);
}

void GameConsoleWidget::MoveLines(int last, float dt, int& settled, int& arrived)
{
    const float lh = m_lineHeight;
    const float bottom = GetPhysicalRect().height - lh;
    const float shift = m_scrollingOut ? lh : 0.0f;
    for (int i = 0; i <= last; ++i) {
        Line& line = m_lines[static_cast<size_t>(i)];
        float target = static_cast<float>(i) * lh + Margin - shift;
        if (i == 0 && m_scrollingOut)
            target -= Margin;
        if (line.y == target) {
            ++settled;
            continue;
        }
        float step = static_cast<float>(m_scrollSpeed) * dt * ((bottom - target) / bottom) *
                     ((line.y + lh) / (bottom - target + lh));
        // Also where the proportions have no value (a panel no higher than
        // a line): every line reaches its slot.
        if (!(step >= MinimumStep))
            step = MinimumStep;
        const bool below = line.y > target;
        line.y -= step;
        if (line.y <= target) {
            line.y = target;
            ++settled;
            if (below)
                ++arrived;
        }
    }
}

void GameConsoleWidget::Update(float dt)
{
    if (m_lines.empty())
        return;
    int last = static_cast<int>(m_lines.size()) - 1;
    const int moving = m_state != IDLE ? last - 1 : last;
    int settled = 0, arrived = 0;
    MoveLines(moving, dt, settled, arrived);
    if (arrived > 0) {
        for (int i = 0; i <= moving; ++i)
            SetAlpha(m_lines[static_cast<size_t>(i)], static_cast<float>(i + 1) / static_cast<float>(moving + 1));
    }
    if (m_scrollingOut) {
        if (m_lines.front().y <= -m_lineHeight) {
            m_lines.erase(m_lines.begin());
            m_scrollingOut = false;
            m_dockTimer = 0.0f;
            last = static_cast<int>(m_lines.size()) - 1;
        }
    } else if (m_lines.size() > 1 || m_state == IDLE) {
        m_dockTimer += dt;
        if (m_dockTimer >= DockTimeout || settled >= m_dockLines + 1) {
            m_scrollingOut = true;
            m_dockTimer = 0.0f;
        }
    } else {
        m_dockTimer = 0.0f;
    }
    if (last >= 0)
        AnimateNewest(dt);
}

void GameConsoleWidget::AnimateNewest(float dt)
{
    Line& newest = m_lines.back();
    if (m_state == FADING_IN) {
        m_stateTimer = std::min(m_stateTimer + dt, FadeTime);
        SetAlpha(newest, m_stateTimer / FadeTime);
        if (m_stateTimer >= FadeTime) {
            m_state = HOLDING;
            m_stateTimer = 0.0f;
        }
    } else if (m_state == HOLDING) {
        m_stateTimer += dt;
        if (m_stateTimer >= HoldTime) {
            m_state = IDLE;
            m_stateTimer = 0.0f;
        }
    }
}

void GameConsoleWidget::Render(const qlr::DrawContext& ctx)
{
    qlr::WidgetStyle* style = GetStyle();
    if (!style || !style->GetImageSet())
        return;
    const qlr::uint state = IsFlagSet(qlr::WF_DISABLED) ? qlr::WindowWidgetClass::DISABLED
                                                        : qlr::WindowWidgetClass::NORMAL;
    SetRenderMode(true, true, qlr::RENDERMODE_BLEND);
    BeginImageSet(style->GetImageSet());
    if (BeginQuads()) {
        Draw3x3(ctx, GetPixelRect(GetPhysicalRect()), style, state, ctx.colour, kFrame);
        EndQuads();
    }
    EndImageSet();
    qlr::RenderFont* font = GetFont();
    if (!font)
        return;
    const qlr::Rect2D& rect = GetPhysicalRect();
    const bool begun =
        IsFlagSet(qlr::WF_CLIPCHILDREN) ? font->BeginDraw(qlr::FONT_CLIP, &rect) : font->BeginDraw(0, nullptr);
    if (begun) {
        const float left = rect.x + style->GetImage(state, qlr::WindowWidgetClass::LEFTTOP).width;
        for (const Line& line : m_lines)
            font->DrawText(Round(left + (rect.width - line.width) * 0.5f), Round(rect.y + line.y),
                           reinterpret_cast<const qlr::ushort*>(line.text.cstr()), line.text.Length(), line.colour,
                           0.0f, 1.0f, 1.0f);
        font->EndDraw();
    }
    if (qlr::IWidgetManager* manager = GetManager())
        manager->SetCommonStates();
}
