#include "widgets/qlr_textwidget.h"

#include <algorithm>
#include <climits>

#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_textwidgetclass.h"
#include "widgets/qlr_widgetsource.h"

namespace qlr {

int TextWidget::Cut(double value)
{
    if (!(value == value))
        return 0;
    return int(std::clamp(value, double(INT_MIN), double(INT_MAX)));
}

TextWidget::~TextWidget()
{
    if (m_pFont)
        m_pFont->Release();
    m_pFont = nullptr;
}

void TextWidget::OnInsert()
{
    if (m_pFont || !GetManager())
        return;
    m_pFont = GetManager()->GetDefaultFont();
    if (m_pFont)
        m_pFont->AddRef();
}

void TextWidget::SetFont(RenderFont* font)
{
    if (!font && GetManager())
        font = GetManager()->GetDefaultFont();
    if (font)
        font->AddRef();
    if (m_pFont)
        m_pFont->Release();
    m_pFont = font;
}

void TextWidget::Expand(WString& out, const char* text, const char* const* values) const
{
    const WidgetManager* manager = GetManager() ? GetManager() : g_pWidgetManager;
    if (manager) {
        manager->TranslateString(out, text, values);
        return;
    }
    out.Empty();
    for (const char* c = text ? text : ""; *c; ++c)
        out.Append(wchar(uchar(*c)));
}

void TextWidget::SetTextEx(const char* text, const char* const* values)
{
    Expand(m_Text, text, values);
}

void TextWidget::SetText(const char* text)
{
    m_Text.Empty();
    if (!text)
        return;
    const uint length = CStr(text).Length();
    if (!m_Text.Reserve(length))
        return;
    for (uint i = 0; i < length; ++i)
        m_Text.Append(wchar(uchar(text[i])));
}

float TextWidget::GetTextScale() const
{
    if (IsFlagSet(WF_EXACTTEXT))
        return 1.0f;
    const float logical = GetRect().height;
    // A widget of no logical height has no proportion to keep.
    if (logical == 0.0f)
        return 1.0f;
    return float(double(GetPhysicalRect().height) / double(logical));
}

int TextWidget::Measure(const wchar* text, uint length, float scale) const
{
    PSize size;
    if (!m_pFont || !m_pFont->MeasureText(reinterpret_cast<const ushort*>(text), length, &size, scale))
        return 0;
    return size.cx;
}

PSize TextWidget::GetTextSize() const
{
    PSize size;
    if (!m_pFont ||
        !m_pFont->MeasureText(reinterpret_cast<const ushort*>(m_Text.cstr()), m_Text.Length(), &size, GetTextScale()))
        return PSize();
    return size;
}

bool TextWidget::BeginText(const DrawContext& ctx) const
{
    if (IsFlagSet(WF_CLIPCHILDREN))
        return m_pFont->BeginDraw(FONT_CLIP, &ctx.clip);
    return m_pFont->BeginDraw(0, nullptr);
}

void TextWidget::DrawAligned(const wchar* text, uint length, float y, float scale, const DrawContext& ctx) const
{
    const Rect2D& r = GetPhysicalRect();
    int base = Cut(r.x);
    if (IsFlagSet(WF_CENTER | WF_RALIGN)) {
        const int measured = Measure(text, length, scale);
        if (IsFlagSet(WF_CENTER))
            base = Cut((r.width - float(measured)) * 0.5f + r.x);
        if (IsFlagSet(WF_RALIGN))
            base = Cut(r.width - float(measured) + r.x);
    }
    const int x = Cut(float(m_iOffsetX) * scale + float(base));
    m_pFont->DrawText(x, Cut(y), reinterpret_cast<const ushort*>(text), length, ctx.colour, 0.0f, scale, scale);
}

void TextWidget::Render(const DrawContext& ctx)
{
    if (m_pFont && !m_Text.IsEmpty()) {
        const float scale = GetTextScale();
        const Rect2D& r = GetPhysicalRect();
        float base = r.y;
        if (IsFlagSet(WF_VCENTER))
            base = r.y + (r.height - (float(m_iSpacingY) + m_pFont->GetHeightF()) * scale) * 0.5f;
        const float y = float(m_iOffsetY) * scale + base;
        if (BeginText(ctx)) {
            DrawAligned(m_Text.cstr(), m_Text.Length(), y, scale, ctx);
            m_pFont->EndDraw();
        }
    }
    RestoreStates();
}

void TextWidget::InitTextFromSource(const WidgetSource* source)
{
    Widget::InitFromSource(source);
    uint flags = uint(source->GetIntegerDef(TextWidgetClass::TEXTHALIGN, 0)) |
                 uint(source->GetIntegerDef(TextWidgetClass::TEXTVALIGN, 0));
    if (source->GetBooleanDef(TextWidgetClass::EXACTTEXT, false))
        flags |= WF_EXACTTEXT;
    SetFlags(flags, false);
}

void TextWidget::InitFromSource(const WidgetSource* source)
{
    InitTextFromSource(source);
    Update();
    SetTextEx(source->GetStringDef(TextWidgetClass::TEXT, CStr("")).cstr(), nullptr);
    InitFontFromSource(source);
}

bool TextWidget::InitLinesFromSource(const WidgetSource* source)
{
    InitTextFromSource(source);
    const bool wrap = source->GetBooleanDef("wrap", false);
    Update();
    InitFontFromSource(source);
    return wrap;
}

void TextWidget::RestoreStates() const
{
    if (GetManager())
        GetManager()->SetCommonStates();
}

void TextWidget::InitFontFromSource(const WidgetSource* source)
{
    SetFont(nullptr);
    const CStr name = source->GetStringDef(TextWidgetClass::FONT, CStr(""));
    if (GetManager() && !name.IsEmpty()) {
        // The manager's reference is ours until SetFont has taken its own.
        if (RenderFont* named = GetManager()->GetFont(name, 0.0f)) {
            SetFont(named);
            named->Release();
        }
    }
    const Vector2 offset = source->GetVector2Def(TextWidgetClass::TEXTOFFSET, Vector2(0.0f, 0.0f));
    const Vector2 spacing = source->GetVector2Def(TextWidgetClass::TEXTSPACING, Vector2(0.0f, 0.0f));
    SetTextOffset(Cut(offset.x), Cut(offset.y));
    SetTextSpacing(Cut(spacing.x), Cut(spacing.y));
}

} // namespace qlr
