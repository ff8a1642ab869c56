#include "ZeveDed/GUI/TextScrollWidget.h"

#include <algorithm>
#include <cmath>

#include "ZeveDed/GUI/TextScrollWidgetClass.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_renderfont.h"
#include "widgets/qlr_textwidget.h"
#include "widgets/qlr_widgetsource.h"

namespace {

int Round(float value)
{
    return value == value ? static_cast<int>(std::lround(value)) : 0;
}

} // namespace

TextScrollWidget::~TextScrollWidget()
{
    if (m_font)
        m_font->Release();
    m_font = nullptr;
}

void TextScrollWidget::InitFromSource(const qlr::WidgetSource* source)
{
    qlr::Widget::InitFromSource(source);
    SetFlags(0, false);
    Update();
    SetFont(nullptr);
    const qlr::CStr name = source->GetStringDef(TextScrollWidgetClass::FONT, qlr::CStr(""));
    if (GetManager() && !name.IsEmpty()) {
        // The manager's reference is ours until SetFont has taken its own.
        if (qlr::RenderFont* named = GetManager()->GetFont(name, 0.0f)) {
            SetFont(named);
            named->Release();
        }
    }
    SetTextEx(source->GetStringDef(TextScrollWidgetClass::TEXT, qlr::CStr("")).cstr(), nullptr);
}

void TextScrollWidget::SetFont(qlr::RenderFont* font)
{
    if (!font && GetManager())
        font = GetManager()->GetDefaultFont();
    if (font)
        font->AddRef();
    if (m_font)
        m_font->Release();
    m_font = font;
}

void TextScrollWidget::SetTextEx(const char* text, const char* const* params)
{
    const qlr::WidgetManager* manager = GetManager() ? GetManager() : qlr::g_pWidgetManager;
    if (manager) {
        manager->TranslateString(m_text, text ? text : "", params);
    } else {
        m_text.Empty();
        for (const char* c = text ? text : ""; *c; ++c)
            m_text.Append(qlr::wchar(static_cast<unsigned char>(*c)));
    }
    m_textWidth = MeasureText() + 4.0f;
}

void TextScrollWidget::SetText(const char* text)
{
    m_text.Empty();
    for (const char* c = text ? text : ""; *c; ++c)
        m_text.Append(qlr::wchar(static_cast<unsigned char>(*c)));
}

void TextScrollWidget::Clear()
{
    m_text.Empty();
}

float TextScrollWidget::MeasureText() const
{
    if (!m_font)
        return 0.0f;
    float scale = 1.0f;
    if (!IsFlagSet(qlr::TextWidget::WF_EXACTTEXT) && GetRect().height != 0.0f)
        scale = GetPhysicalRect().height / GetRect().height;
    qlr::PSize size;
    if (!m_font->MeasureText(reinterpret_cast<const qlr::ushort*>(m_text.cstr()), m_text.Length(), &size, scale))
        return 0.0f;
    return static_cast<float>(size.cx);
}

bool TextScrollWidget::FitsWidth() const
{
    return GetPhysicalRect().width >= m_textWidth;
}

float TextScrollWidget::GetGap() const
{
    return std::max(MinimumGap, GetPhysicalRect().width - m_textWidth);
}

void TextScrollWidget::SetScrollMode(qlr::uint mode)
{
    m_scrollMode = mode;
    if (mode == SCROLLING && m_scrollOffset == 0.0f)
        m_pauseTime = StartPause;
}

void TextScrollWidget::Update(float dt)
{
    if (m_scrollMode == SCROLLING) {
        if (m_pauseTime != 0.0f) {
            m_pauseTime -= dt;
            if (m_pauseTime <= 0.0f)
                m_pauseTime = 0.0f;
            return;
        }
        m_scrollOffset -= Speed * dt;
        if (m_scrollOffset <= -(m_textWidth + GetGap())) {
            m_scrollOffset = 0.0f;
            m_pauseTime = CyclePause;
        }
    } else if (m_scrollMode == REWIND) {
        m_scrollOffset = 0.0f;
        m_pauseTime = 0.0f;
        m_scrollMode = STILL;
    }
}

void TextScrollWidget::Render(const qlr::DrawContext& ctx)
{
    if (!m_font)
        return;
    const qlr::Rect2D& rect = GetPhysicalRect();
    const bool begun =
        IsFlagSet(qlr::WF_CLIPCHILDREN) ? m_font->BeginDraw(qlr::FONT_CLIP, &rect) : m_font->BeginDraw(0, nullptr);
    if (!begun)
        return;
    const auto* text = reinterpret_cast<const qlr::ushort*>(m_text.cstr());
    const int x = Round(rect.x + m_scrollOffset);
    const int y = Round(rect.y);
    m_font->DrawText(x, y, text, m_text.Length(), ctx.colour, 0.0f, 1.0f, 1.0f);
    if (!FitsWidth())
        m_font->DrawText(Round(static_cast<float>(x) + m_textWidth + GetGap()), y, text, m_text.Length(), ctx.colour,
                         0.0f, 1.0f, 1.0f);
    m_font->EndDraw();
    if (qlr::IWidgetManager* manager = GetManager())
        manager->SetCommonStates();
}
