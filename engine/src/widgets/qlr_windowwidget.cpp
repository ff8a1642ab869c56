#include "widgets/qlr_windowwidget.h"

#include <algorithm>

#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_panelwidget.h"
#include "widgets/qlr_renderfont.h"
#include "widgets/qlr_truncint.h"
#include "widgets/qlr_widgetsource.h"
#include "widgets/qlr_widgetstyle.h"
#include "widgets/qlr_windowwidgetclass.h"

namespace qlr {

void WindowWidget::SetTitle(CStr title)
{
    m_Title = WString();
    // Bytes above 0x7F are characters 0x80 to 0xFF, not negative numbers.
    for (const char* p = title.cstr() ? title.cstr() : ""; *p; ++p)
        m_Title.Append(static_cast<wchar>(static_cast<unsigned char>(*p)));
}

void WindowWidget::InitFromSource(const WidgetSource* source)
{
    UIWidget::InitFromSource(source);
    const CStr title = source->GetStringDef(WindowWidgetClass::TITLE, CStr(nullptr));
    if (title.cstr())
        Localise(m_Title, title);
    m_bTitleVisible = source->GetBooleanDef(WindowWidgetClass::TITLE_VISIBLE, false);
}

float WindowWidget::TitleMiddleRow(uint state) const
{
    float middle = GetStyle()->GetImage(state, WindowWidgetClass::TITLELEFT).height;
    if (const RenderFont* font = GetFont())
        middle = std::max(middle, static_cast<float>(font->GetHeight()));
    return middle;
}

float WindowWidget::GetTitleBarHeight() const
{
    const WidgetStyle* style = GetStyle();
    if (!style || !m_bTitleVisible)
        return 0.0f;
    const uint state = IsFlagSet(WF_DISABLED) ? WindowWidgetClass::DISABLED : WindowWidgetClass::NORMAL;
    return style->GetImage(state, WindowWidgetClass::TITLELEFTTOP).height + TitleMiddleRow(state) +
           style->GetImage(state, WindowWidgetClass::TITLELEFTBOTTOM).height;
}

Rect2D WindowWidget::GetClippingRectangle() const
{
    const Rect2D& p = GetPhysicalRect();
    const float top = m_fInsetTop + GetTitleBarHeight();
    Rect2D rect;
    rect.x = p.x + m_fInsetLeft;
    rect.y = p.y + top;
    rect.width = std::max(p.width - m_fInsetLeft - m_fInsetRight, 0.0f);
    rect.height = std::max(p.height - top - m_fInsetBottom, 0.0f);
    return rect;
}

void WindowWidget::Render(const DrawContext& ctx)
{
    WidgetStyle* style = BeginStyledQuads();
    if (!style)
        return;
    const Rect2D rect = GetSnappedRect();
    const bool disabled = IsFlagSet(WF_DISABLED);
    const uint state = disabled ? WindowWidgetClass::DISABLED : WindowWidgetClass::NORMAL;
    if (!m_bTitleVisible) {
        Draw3x3(ctx, rect, style, state, ctx.colour, PanelWidget::FRAME_ITEMS);
        EndQuads();
        return;
    }
    auto W = [&](uint item) { return style->GetImage(state, item).width; };
    auto H = [&](uint item) { return style->GetImage(state, item).height; };
    auto image = [&](uint item) { return style->GetImageIndex(state, item); };
    auto corner = [&](uint item, float x, float y) { Draw(ctx, Vector2(x, y), image(item), ctx.colour); };
    auto tiled = [&](uint item, float x, float y, float w, float h) {
        DrawTiled(ctx, Rect2D{x, y, w, h}, image(item), ctx.colour);
    };
    const float left = rect.x, top = rect.y, width = rect.width, height = rect.height;

    // The title bar.
    const float leftColumn = W(WindowWidgetClass::TITLELEFTTOP), rightColumn = W(WindowWidgetClass::TITLERIGHTTOP);
    const float middleWidth = width - leftColumn - rightColumn;
    const float topRow = H(WindowWidgetClass::TITLELEFTTOP), bottomRow = H(WindowWidgetClass::TITLELEFTBOTTOM);
    const float middleRow = TitleMiddleRow(state);
    const float bar = topRow + middleRow + bottomRow;
    const float rightX = left + width - rightColumn;
    const float bottomY = top + topRow + middleRow;
    corner(WindowWidgetClass::TITLELEFTTOP, left, top);
    corner(WindowWidgetClass::TITLERIGHTTOP, rightX, top);
    corner(WindowWidgetClass::TITLELEFTBOTTOM, left, bottomY);
    corner(WindowWidgetClass::TITLERIGHTBOTTOM, rightX, bottomY);
    tiled(WindowWidgetClass::TITLETOP, left + leftColumn, top, middleWidth, topRow);
    tiled(WindowWidgetClass::TITLELEFT, left, top + topRow, leftColumn, middleRow);
    tiled(WindowWidgetClass::TITLERIGHT, rightX, top + topRow, rightColumn, middleRow);
    tiled(WindowWidgetClass::TITLEBOTTOM, left + leftColumn, bottomY, middleWidth, bottomRow);
    tiled(WindowWidgetClass::TITLECENTER, left + leftColumn, top + topRow, middleWidth, middleRow);

    // The body below it; its top row is not drawn.
    const float bodyLeft = W(WindowWidgetClass::LEFTTOP), bodyRight = W(WindowWidgetClass::RIGHTTOP);
    const float bodyWidth = width - bodyLeft - bodyRight;
    const float bodyBottom = H(WindowWidgetClass::LEFTBOTTOM);
    const float bodyBottomY = top + height - bodyBottom;
    corner(WindowWidgetClass::LEFTBOTTOM, left, bodyBottomY);
    corner(WindowWidgetClass::RIGHTBOTTOM, left + width - bodyRight, bodyBottomY);
    tiled(WindowWidgetClass::BOTTOM, left + bodyLeft, bodyBottomY, bodyWidth, bodyBottom);
    tiled(WindowWidgetClass::CENTER, left + bodyLeft, top + bar, bodyWidth, height - bodyBottom - bar);
    tiled(WindowWidgetClass::LEFT, left, top + bar, bodyLeft, height - bar - bodyBottom);
    tiled(WindowWidgetClass::RIGHT, left + width - bodyRight, top + bar, bodyRight, height - bar - bodyBottom);
    EndQuads();

    float scale = 1.0f;
    PSize size;
    if (m_Title.Length() == 0 || !BeginCaption(ctx, m_Title, true, &scale, &size))
        return;
    const Rect2D& p = GetPhysicalRect();
    const auto* text = reinterpret_cast<const ushort*>(m_Title.cstr());
    const int x = TruncToInt(p.x + leftColumn);
    const int y = TruncToInt(p.y + std::max(0.0f, (bar - static_cast<float>(size.cy)) * 0.5f));
    GetFont()->DrawText(x, y, text, m_Title.Length(), disabled ? GetDisabledTextColor() : GetTextColor(), 0.0f,
                        scale, scale);
    EndCaption();
}

} // namespace qlr
