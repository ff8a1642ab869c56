#include "widgets/qlr_baselistboxwidget.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/qlr_services.h"
#include "widgets/qlr_baselistboxwidgetclass.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_renderfont.h"
#include "widgets/qlr_truncint.h"
#include "widgets/qlr_widgetevent.h"
#include "widgets/qlr_widgetsource.h"
#include "widgets/qlr_widgetstyle.h"

namespace qlr {

namespace {

constexpr uint kListUpCode = 18;
constexpr uint kListDownCode = 19;

InputDevice* ListboxInputDevice()
{
    EngineService* engine = GetEngineService();
    InputDeviceService* device = engine ? engine->GetInputDevice() : nullptr;
    return device ? InputDevice::SafeCast(static_cast<BaseItem*>(device)) : nullptr;
}

bool ListboxRectHolds(const Rect2D& r, float x, float y)
{
    return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}

// Reads the decimal number at the start of text; a negative one is 0.
float ListboxColumnWidth(const char* text, size_t length)
{
    const std::string digits(text, length);
    const float width = std::strtof(digits.c_str(), nullptr);
    return width > 0.0f && std::isfinite(width) ? width : 0.0f;
}

} // namespace

BaseListboxWidget::BaseListboxWidget() : m_Columns(1) {}

BaseListboxWidget::~BaseListboxWidget()
{
    ReleaseKeyboard();
}

void BaseListboxWidget::ReleaseKeyboard()
{
    InputDevice* device = ListboxInputDevice();
    if (device && device->GetKeyboardListener() == static_cast<KeyboardListener*>(this))
        device->SetKeyboardListener(nullptr);
}

// --- columns

float BaseListboxWidget::GetColumnWidthInPixels(uint column) const
{
    const float width = m_Columns[column].width;
    return IsFlagSet(WF_EXACTSIZE) || !GetManager() ? width : HScale(width);
}

void BaseListboxWidget::SetColumns(uint count)
{
    if (count == 0)
        m_iSelectedColumn = NONE;
    else if (m_iSelectedColumn == NONE)
        m_iSelectedColumn = 0;
    else if (m_iSelectedColumn >= count)
        m_iSelectedColumn = count - 1;
    if (count != m_Columns.size())
        m_Columns.resize(count);
}

void BaseListboxWidget::SetColumnTitle(uint column, CStr title)
{
    Localise(m_Columns[column].title, title);
}

void BaseListboxWidget::InitFromSource(const WidgetSource* source)
{
    UIWidget::InitFromSource(source);
    m_bTitleVisible = source->GetBooleanDef(BaseListboxWidgetClass::TITLEVISIBLE, false);
    const CStr text = source->GetStringDef(BaseListboxWidgetClass::COLUMNS, CStr(""));
    if (text.IsEmpty())
        return;
    // Pairs of a title and a width, each ended by a semicolon; a width
    // without one is read as 0 and ends the list, and so does a title
    // without one (the title is kept, with the width 0).
    std::vector<Column> columns;
    const char* at = text.cstr();
    for (;;) {
        const char* titleEnd = std::strchr(at, ';');
        Column column;
        const std::string title(at, titleEnd ? static_cast<size_t>(titleEnd - at) : std::strlen(at));
        Localise(column.title, CStr(title.c_str()));
        if (!titleEnd) {
            columns.push_back(std::move(column));
            break;
        }
        const char* width = titleEnd + 1;
        const char* widthEnd = std::strchr(width, ';');
        column.width = widthEnd ? ListboxColumnWidth(width, static_cast<size_t>(widthEnd - width)) : 0.0f;
        columns.push_back(std::move(column));
        if (!widthEnd || widthEnd[1] == '\0')
            break;
        at = widthEnd + 1;
    }
    m_Columns = std::move(columns);
}

// --- selection and scrolling

void BaseListboxWidget::SetSelected(uint row, uint maxRow, uint column)
{
    const uint oldRow = m_iSelectedRow, oldColumn = m_iSelectedColumn;
    m_iSelectedRow = row;
    m_iMaxSelected = maxRow;
    m_iSelectedColumn = column;
    HandleEvent(WidgetEventItemSelected(this, row, column, oldRow, oldColumn));
}

void BaseListboxWidget::ResetSelection()
{
    m_iSelectedRow = m_iMaxSelected = m_iSelectedColumn = NONE;
}

void BaseListboxWidget::OnItemSelect(uint, float, float) {}

void BaseListboxWidget::OnScroll(uint) {}

void BaseListboxWidget::EnsureVisible(uint) {}

void BaseListboxWidget::SetPosition(uint position)
{
    if (position == m_iPosition)
        return;
    m_iPosition = position;
    RecalcSlider();
    OnScroll(position);
}

void BaseListboxWidget::SetSliderScale(float scale)
{
    m_fSliderScale = std::clamp(std::isnan(scale) ? 0.0f : scale, 0.0f, 1.0f);
}

void BaseListboxWidget::SetSliderPos(float position)
{
    m_fSliderPos = std::clamp(std::isnan(position) ? 0.0f : position, 0.0f, 1.0f);
    HandleEvent(WidgetEventSliderChange(this, 0, 0, m_fSliderPos));
}

void BaseListboxWidget::SetSliderPosFromMousePos(int y)
{
    const Rect2D area = GetSliderArea();
    const float half = m_fSliderScale * area.height * 0.5f;
    const float travel = area.height - 2.0f * half;
    // A thumb as long as the bar has nowhere to go.
    if (!(travel > 0.0f))
        return SetSliderPos(0.0f);
    SetSliderPos((static_cast<float>(y) - area.y - half) / travel);
}

// --- geometry

uint BaseListboxWidget::GeometryState() const
{
    return IsFlagSet(WF_DISABLED) ? BaseListboxWidgetClass::DISABLED : BaseListboxWidgetClass::NORMAL;
}

BaseListboxWidget::Frame BaseListboxWidget::MeasureFrame(uint state) const
{
    Frame f;
    f.rect = GetSnappedRect();
    const WidgetStyle* style = GetStyle();
    if (!style)
        return f;
    f.styled = true;
    auto w = [&](uint item) { return style->GetImage(state, item).width; };
    auto h = [&](uint item) { return style->GetImage(state, item).height; };
    f.leftW = w(BaseListboxWidgetClass::LEFTTOP);
    f.rightW = w(BaseListboxWidgetClass::RIGHTTOP);
    f.topH = h(BaseListboxWidgetClass::LEFTTOP);
    f.bottomH = h(BaseListboxWidgetClass::LEFTBOTTOM);
    f.headerTopH = h(BaseListboxWidgetClass::HEADERLEFTTOP);
    f.headerBottomH = h(BaseListboxWidgetClass::HEADERLEFTBOTTOM);
    f.separatorW = w(BaseListboxWidgetClass::SEPARATOR);
    f.titleH = GetFont() ? static_cast<float>(GetFont()->GetHeight() + 2) : 2.0f;
    f.header = m_bTitleVisible ? f.headerTopH + f.titleH + f.headerBottomH : 0.0f;
    f.bodyTop = f.rect.y + f.header;
    f.innerW = f.rect.width - f.leftW - f.rightW;
    f.innerH = f.rect.height - f.header - f.topH - f.bottomH;
    return f;
}

void BaseListboxWidget::ColumnSpans(const Frame& frame, std::vector<float>& offsets, std::vector<float>& widths) const
{
    const uint n = GetNumColumns();
    offsets.assign(n, 0.0f);
    widths.assign(n, 0.0f);
    float offset = 0.0f;
    for (uint i = 0; i < n; ++i) {
        offsets[i] = offset;
        const float rest = frame.innerW - offset;
        widths[i] = i + 1 == n ? rest : std::min(GetColumnWidthInPixels(i), rest);
        offset += widths[i] + frame.separatorW;
    }
}

Rect2D BaseListboxWidget::GetColumnClippingRectangle(uint column) const
{
    const Frame f = MeasureFrame(GeometryState());
    if (!f.styled)
        return f.rect;
    std::vector<float> offsets, widths;
    ColumnSpans(f, offsets, widths);
    if (column >= offsets.size())
        return Rect2D{f.rect.x + f.leftW, f.bodyTop + f.topH, 0.0f, f.innerH};
    return Rect2D{f.rect.x + f.leftW + offsets[column], f.bodyTop + f.topH, widths[column], f.innerH};
}

float BaseListboxWidget::GetColumnHeight() const
{
    const Frame f = MeasureFrame(GeometryState());
    return f.styled ? f.innerH : f.rect.height;
}

Rect2D BaseListboxWidget::GetSliderArea() const
{
    const Frame f = MeasureFrame(GeometryState());
    if (!f.styled)
        return f.rect;
    return Rect2D{f.rect.x + f.rect.width - f.rightW, f.bodyTop + f.topH, f.rightW, f.innerH};
}

uint BaseListboxWidget::ColumnAt(float x, float y) const
{
    for (uint i = 0; i < GetNumColumns(); ++i) {
        if (ListboxRectHolds(GetColumnClippingRectangle(i), x, y))
            return i;
    }
    return NONE;
}

// --- input

void BaseListboxWidget::SelectAt(int x, int y)
{
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    const uint column = ColumnAt(fx, fy);
    if (column == NONE)
        return;
    const Rect2D r = GetColumnClippingRectangle(column);
    OnItemSelect(column, fx - r.x, fy - r.y);
}

bool BaseListboxWidget::OnMouseButtonDown(const WidgetEventMouseButtonDown& event)
{
    if (IsFlagSet(WF_DISABLED))
        return false;
    m_bDragging = false;
    const Rect2D area = GetSliderArea();
    const float x = static_cast<float>(event.m_iX), y = static_cast<float>(event.m_iY);
    if (ListboxRectHolds(area, x, y)) {
        const float length = m_fSliderScale * area.height;
        const float top = (area.height - length) * m_fSliderPos;
        const float at = y - area.y;
        if (at >= top && at <= top + length) {
            m_bDragging = true;
            if (IWidgetManager* manager = GetManager())
                manager->SetCaptureMouse(this);
            m_fDragOffset = at - (top + length * 0.5f);
        }
        return false;
    }
    SelectAt(event.m_iX, event.m_iY);
    return false;
}

bool BaseListboxWidget::OnMouseMove(const WidgetEventMouseMove& event)
{
    if (IsFlagSet(WF_DISABLED))
        return false;
    IWidgetManager* manager = GetManager();
    const bool pressed = manager && manager->GetWidgetOnMouseDown(0) == this;
    if (m_bDragging) {
        if (pressed)
            SetSliderPosFromMousePos(TruncToInt(static_cast<float>(event.m_iY) - m_fDragOffset));
        else
            m_bDragging = false;
        return false;
    }
    if (pressed)
        SelectAt(event.m_iX, event.m_iY);
    return false;
}

bool BaseListboxWidget::OnMouseButtonUp(const WidgetEventMouseButtonUp& event)
{
    if (IsFlagSet(WF_DISABLED))
        return false;
    IWidgetManager* manager = GetManager();
    if (manager && event.m_iButton >= 0 && manager->GetWidgetOnMouseDown(static_cast<uint>(event.m_iButton)) == this)
        HandleEvent(WidgetEventClick(this, event.m_iX, event.m_iY, event.m_iButton));
    m_bDragging = false;
    return false;
}

bool BaseListboxWidget::OnClick(const WidgetEventClick& event)
{
    // The click that ends a drag leaves the thumb where the drag put it.
    if (IsFlagSet(WF_DISABLED) || m_bDragging)
        return false;
    if (ListboxRectHolds(GetSliderArea(), static_cast<float>(event.m_iX), static_cast<float>(event.m_iY)))
        SetSliderPosFromMousePos(event.m_iY);
    return false;
}

bool BaseListboxWidget::OnEvent(const WidgetEvent& event)
{
    if (event.GetTypeID() == WidgetEventMouseDoubleClick::TYPE_ID &&
        ColumnAt(static_cast<float>(event.m_iX), static_cast<float>(event.m_iY)) == NONE)
        return true;
    return UIWidget::OnEvent(event);
}

bool BaseListboxWidget::OnFocus(const WidgetEventFocus&)
{
    if (InputDevice* device = ListboxInputDevice())
        device->SetKeyboardListener(this);
    return false;
}

bool BaseListboxWidget::OnFocusLost(const WidgetEventFocusLost&)
{
    if (InputDevice* device = ListboxInputDevice())
        device->SetKeyboardListener(nullptr);
    return false;
}

bool BaseListboxWidget::OnKey(uint key, uint)
{
    return HandleEvent(WidgetEventKeyDown(this, 0, 0, key));
}

bool BaseListboxWidget::OnChar(uint)
{
    return false;
}

bool BaseListboxWidget::OnController(const WidgetEventController& event)
{
    const bool up = event.m_iCode == kListUpCode, down = event.m_iCode == kListDownCode;
    if (IsFlagSet(WF_DISABLED) || IsEmpty() || event.m_iValue >= 0 || (!up && !down))
        return UIWidget::OnController(event);
    const int selected = GetSelectedRow();
    int row = 0;
    if (selected >= 0)
        row = up ? std::max(selected - 1, 0) : std::min(selected + 1, static_cast<int>(GetNumItems()) - 1);
    row = std::max(row, 0);
    if (row == selected)
        return UIWidget::OnController(event);
    SetSelected(static_cast<uint>(row), m_iSelectedColumn);
    EnsureVisible(static_cast<uint>(row));
    return true;
}

// --- drawing

void BaseListboxWidget::Render(const DrawContext& ctx)
{
    if (WidgetStyle* style = GetStyle())
        RenderBackground(ctx, style, GetSnappedRect());
}

void BaseListboxWidget::RenderBackground(const DrawContext& ctx, WidgetStyle* style, const Rect2D& rect)
{
    if (!BeginStyledQuads())
        return;
    IWidgetManager* manager = GetManager();
    const bool disabled = IsFlagSet(WF_DISABLED);
    const uint state = disabled && style->IsStateUsed(BaseListboxWidgetClass::DISABLED)
                           ? BaseListboxWidgetClass::DISABLED
                           : BaseListboxWidgetClass::NORMAL;
    Frame frame = MeasureFrame(state);
    frame.rect = rect;
    frame.bodyTop = rect.y + frame.header;
    frame.innerW = rect.width - frame.leftW - frame.rightW;
    frame.innerH = rect.height - frame.header - frame.topH - frame.bottomH;
    DrawBackground(ctx, style, frame, state, ctx.colour);
    if (style->IsStateUsed(BaseListboxWidgetClass::FOCUS) && manager && manager->GetFocus() == this)
        DrawBackground(ctx, style, MeasureFrame(BaseListboxWidgetClass::FOCUS), BaseListboxWidgetClass::FOCUS,
                       ctx.colour);
    EndQuads();

    RenderFont* font = GetFont();
    if (!m_bTitleVisible || !font)
        return;
    std::vector<float> offsets, widths;
    ColumnSpans(frame, offsets, widths);
    const Rect2D& p = GetPhysicalRect();
    const uint colour = disabled ? GetDisabledTextColor() : GetTextColor();
    for (uint i = 0; i < GetNumColumns(); ++i) {
        const WString& title = m_Columns[i].title;
        if (title.Length() == 0)
            continue;
        const auto* text = reinterpret_cast<const ushort*>(title.cstr());
        PSize size;
        font->MeasureText(text, title.Length(), &size, 1.0f);
        const int x = TruncToInt(p.x + frame.leftW + offsets[i]);
        const int y = TruncToInt(p.y + frame.headerTopH) + 1;
        const Rect2D clip{static_cast<float>(x), static_cast<float>(y), frame.innerW, frame.titleH};
        if (!font->BeginDraw(FONT_CLIP, &clip))
            continue;
        font->DrawText(x, y, text, title.Length(), colour, 0.0f, 1.0f, 1.0f);
        font->EndDraw();
    }
    if (manager)
        manager->SetCommonStates();
}

void BaseListboxWidget::DrawBackground(const DrawContext& ctx, WidgetStyle* style, const Frame& f, uint state,
                                       uint colour)
{
    using C = BaseListboxWidgetClass;
    auto at = [&](uint item, float x, float y, uint tint) {
        if (uint image = style->GetImageIndex(state, item))
            Draw(ctx, Vector2(x, y), image, tint);
    };
    auto over = [&](uint item, float x, float y, float w, float h, uint tint) {
        const uint image = style->GetImageIndex(state, item);
        if (image && w > 0.0f && h > 0.0f)
            DrawTiled(ctx, Rect2D{x, y, w, h}, image, tint);
    };
    const float left = f.rect.x, top = f.rect.y, right = left + f.leftW + f.innerW;
    if (m_bTitleVisible) {
        const float titleY = top + f.headerTopH, bottomY = titleY + f.titleH;
        at(C::HEADERLEFTTOP, left, top, colour);
        at(C::HEADERRIGHTTOP, right, top, colour);
        over(C::HEADERTOPCENTER, left + f.leftW, top, f.innerW, f.headerTopH, colour);
        over(C::HEADERLEFTCENTER, left, titleY, f.leftW, f.titleH, colour);
        over(C::HEADERRIGHTCENTER, right, titleY, f.rightW, f.titleH, colour);
        over(C::HEADERCENTER, left + f.leftW, titleY, f.innerW, f.titleH, colour);
        over(C::HEADERBOTTOMCENTER, left + f.leftW, bottomY, f.innerW, f.headerBottomH, colour);
        at(C::HEADERLEFTBOTTOM, left, bottomY, colour);
        at(C::HEADERRIGHTBOTTOM, right, bottomY, colour);
    }
    const float bottom = top + f.rect.height - f.bottomH, middle = f.bodyTop + f.topH;
    at(m_bTitleVisible ? C::LEFTTOPWITHTITLE : C::LEFTTOP, left, f.bodyTop, colour);
    at(m_bTitleVisible ? C::RIGHTTOPWITHTITLE : C::RIGHTTOP, right, f.bodyTop, colour);
    at(C::LEFTBOTTOM, left, bottom, colour);
    at(C::RIGHTBOTTOM, right, bottom, colour);
    std::vector<float> offsets, widths;
    ColumnSpans(f, offsets, widths);
    for (uint i = 0; i < GetNumColumns(); ++i) {
        const float x = left + f.leftW + offsets[i];
        over(C::TOPCENTER, x, f.bodyTop, widths[i], f.topH, colour);
        over(C::CENTER, x, middle, widths[i], f.innerH, colour);
        over(C::BOTTOMCENTER, x, bottom, widths[i], f.bottomH, colour);
    }
    over(C::LEFTCENTER, left, middle, f.leftW, f.innerH, colour);
    over(C::RIGHTCENTER, right, middle, f.rightW, f.innerH, colour);
    if (m_fSliderScale > 0.0f) {
        const uint thumb = m_bDragging ? 0xFF000000u : colour;
        const float length = m_fSliderScale * f.innerH;
        const float t = middle + (f.innerH - length) * m_fSliderPos;
        const float capH = style->GetImage(state, C::SCROLLBARTOP).height;
        at(C::SCROLLBARTOP, right, t, thumb);
        over(C::SCROLLBARCENTER, right, t + capH, style->GetImage(state, C::SCROLLBARCENTER).width, length, thumb);
        at(C::SCROLLBARBOTTOM, right, t + capH + length, thumb);
    }
}

} // namespace qlr
