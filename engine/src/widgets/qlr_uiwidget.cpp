#include "widgets/qlr_uiwidget.h"

#include <algorithm>
#include <cmath>

#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_renderfont.h"
#include "widgets/qlr_truncint.h"
#include "widgets/qlr_uiwidgetclass.h"
#include "widgets/qlr_widgetsource.h"
#include "widgets/qlr_widgetstyle.h"

namespace qlr {

namespace {

uint ColourChannel(float component)
{
    return static_cast<uint>(TruncToInt(component * 255.0f)) & 0xFFu;
}

} // namespace

UIWidget::UIWidget() = default;

UIWidget::~UIWidget()
{
    SetStyle(nullptr);
    if (m_pFont)
        m_pFont->Release();
    m_pFont = nullptr;
}

void UIWidget::OnInsert()
{
    if (m_pFont)
        return;
    IWidgetManager* manager = GetManager();
    if (RenderFont* font = manager ? manager->GetDefaultFont() : nullptr) {
        font->AddRef();
        m_pFont = font;
    }
}

void UIWidget::SetStyle(WidgetStyle* style)
{
    if (style)
        style->AddRef();
    if (m_pStyle)
        m_pStyle->Release();
    m_pStyle = style;
}

void UIWidget::SetFont(RenderFont* font)
{
    if (!font) {
        IWidgetManager* manager = GetManager();
        font = manager ? manager->GetDefaultFont() : nullptr;
    }
    if (font)
        font->AddRef();
    if (m_pFont)
        m_pFont->Release();
    m_pFont = font;
}

CStr UIWidget::GetStyleName() const
{
    const CStr name = m_pStyle ? m_pStyle->GetName() : CStr("");
    return name.cstr() ? name : CStr("");
}

uint UIWidget::PackColor(const FColor& c)
{
    return ColourChannel(c.a) << 24 | ColourChannel(c.r) << 16 | ColourChannel(c.g) << 8 | ColourChannel(c.b);
}

uint UIWidget::ModulateAlpha(uint colour, uint alpha)
{
    const uint a = ((alpha >> 24) * (colour >> 24)) / 256;
    return (colour & 0x00FFFFFFu) | a << 24;
}

void UIWidget::InitFromSource(const WidgetSource* source)
{
    Widget::InitFromSource(source);
    const WidgetClass* cls = source->GetClass();
    const auto* ui = cls && cls->HasType(UIWidgetClass::TYPE_ID) ? static_cast<const UIWidgetClass*>(cls) : nullptr;
    const uint position = static_cast<uint>(source->GetIntegerDef(UIWidgetClass::STYLE, 0));
    SetStyle(ui ? ui->GetStyle(position) : nullptr);
    if (source->GetBooleanDef(UIWidgetClass::NOFOCUS, false))
        SetFlags(WF_NOFOCUS, false);
    const CStr fontName = source->GetStringDef(UIWidgetClass::FONT, CStr(""));
    if (!fontName.IsEmpty()) {
        if (IWidgetManager* manager = GetManager()) {
            if (RenderFont* font = manager->GetFont(fontName, 0.0f)) {
                SetFont(font);
                font->Release();
            }
        }
    }
    const FColor white = {1.0f, 1.0f, 1.0f, 1.0f};
    m_iTextColour = PackColor(source->GetColorDef(UIWidgetClass::TEXTCOLOR, white));
    m_iDisabledTextColour = PackColor(source->GetColorDef(UIWidgetClass::DISABLEDTEXTCOLOR, white));
    auto name = [source](uint index) {
        const CStr text = source->GetStringDef(index, CStr(""));
        return String(text.cstr() ? text.cstr() : "");
    };
    m_NextLeft = name(UIWidgetClass::NEXTLEFT);
    m_NextRight = name(UIWidgetClass::NEXTRIGHT);
    m_NextUp = name(UIWidgetClass::NEXTUP);
    m_NextDown = name(UIWidgetClass::NEXTDOWN);
}

void UIWidget::Localise(WString& out, CStr text) const
{
    if (IWidgetManager* manager = GetManager()) {
        manager->TranslateString(out, text.cstr(), nullptr);
        return;
    }
    out = WString();
    for (const char* p = text.cstr() ? text.cstr() : ""; *p; ++p)
        out.Append(static_cast<wchar>(static_cast<unsigned char>(*p)));
}

void UIWidget::Draw3x3(const DrawContext& ctx, const Rect2D& rect, const WidgetStyle* style, uint state, uint colour,
                       const uint* items)
{
    if (!style || !items || !style->GetImageSet())
        return;
    uint image[PIECE_COUNT];
    float w[PIECE_COUNT], h[PIECE_COUNT];
    for (uint i = 0; i < PIECE_COUNT; ++i) {
        image[i] = style->GetImageIndex(state, items[i]);
        const ImageDef& def = style->GetImage(state, items[i]);
        w[i] = def.width;
        h[i] = def.height;
    }
    const float x = rect.x, y = rect.y, rw = rect.width, rh = rect.height;
    auto corner = [&](uint piece, float px, float py) {
        if (image[piece])
            Draw(ctx, Vector2(px, py), image[piece], colour);
    };
    auto tiled = [&](uint piece, float px, float py, float pw, float ph) {
        if (image[piece] && pw > 0.0f && ph > 0.0f)
            DrawTiled(ctx, Rect2D{px, py, pw, ph}, image[piece], colour);
    };
    const float bottomTop = y + rh - h[PIECE_LEFTBOTTOM];
    corner(PIECE_LEFTTOP, x, y);
    corner(PIECE_RIGHTTOP, x + rw - w[PIECE_RIGHTTOP], y);
    corner(PIECE_LEFTBOTTOM, x, bottomTop);
    corner(PIECE_RIGHTBOTTOM, x + rw - w[PIECE_RIGHTBOTTOM], bottomTop);
    const float middleHeight = rh - h[PIECE_LEFTTOP] - h[PIECE_LEFTBOTTOM];
    tiled(PIECE_TOP, x + w[PIECE_LEFTTOP], y, rw - w[PIECE_LEFTTOP] - w[PIECE_RIGHTTOP], h[PIECE_LEFTTOP]);
    tiled(PIECE_BOTTOM, x + w[PIECE_LEFTBOTTOM], bottomTop, rw - w[PIECE_LEFTBOTTOM] - w[PIECE_RIGHTBOTTOM],
          h[PIECE_LEFTBOTTOM]);
    tiled(PIECE_LEFT, x, y + h[PIECE_LEFTTOP], w[PIECE_LEFT], middleHeight);
    tiled(PIECE_RIGHT, x + rw - w[PIECE_RIGHT], y + h[PIECE_LEFTTOP], w[PIECE_RIGHT], middleHeight);
    tiled(PIECE_CENTER, x + w[PIECE_LEFT], y + h[PIECE_LEFTTOP], rw - w[PIECE_LEFT] - w[PIECE_RIGHT], middleHeight);
}

WidgetStyle* UIWidget::BeginStyledQuads()
{
    if (!m_pStyle || !m_pStyle->GetImageSet())
        return nullptr;
    BeginQuads();
    BeginImageSet(m_pStyle->GetImageSet());
    return m_pStyle;
}

bool UIWidget::BeginCaption(const DrawContext& ctx, const WString& text, bool scaled, float* scale, PSize* size)
{
    if (!m_pFont)
        return false;
    const float logicalHeight = GetRect().height;
    *scale = scaled && logicalHeight != 0.0f ? GetPhysicalRect().height / logicalHeight : 1.0f;
    m_pFont->MeasureText(reinterpret_cast<const ushort*>(text.cstr()), text.Length(), size, *scale);
    return IsFlagSet(WF_CLIPCHILDREN) ? m_pFont->BeginDraw(FONT_CLIP, &ctx.clip) : m_pFont->BeginDraw(0, nullptr);
}

void UIWidget::EndCaption()
{
    m_pFont->EndDraw();
    if (IWidgetManager* manager = GetManager())
        manager->SetCommonStates();
}

Rect2D UIWidget::GetSnappedRect() const
{
    const Rect2D& p = GetPhysicalRect();
    Rect2D rect;
    rect.x = std::floor(p.x);
    rect.y = std::floor(p.y);
    rect.width = std::floor(p.x + p.width) - rect.x;
    rect.height = std::floor(p.y + p.height) - rect.y;
    return rect;
}

void UIWidget::DrawFilledBar(const DrawContext& ctx, const Rect2D& rect, const WidgetStyle* style, uint state,
                             const uint* items, float minimum, float maximum, float current, bool vertical,
                             bool flipped)
{
    const float range = maximum - minimum;
    const float filled = std::min(std::max(current, minimum), maximum) - minimum;
    if (!(range > 0.0f) || !(filled > 0.0f))
        return;
    Rect2D bar = rect;
    if (vertical) {
        bar.height = rect.height * filled / range;
        if (flipped)
            bar.y = rect.y + rect.height - bar.height;
    } else {
        bar.width = rect.width * filled / range;
        if (flipped)
            bar.x = rect.x + rect.width - bar.width;
    }
    IWidgetManager* manager = GetManager();
    Commit();
    const Rect2D before = manager ? manager->SetClipRect(IWidgetManager::IntersectClip(bar, ctx.clip)) : Rect2D{};
    DrawContext barContext = ctx;
    barContext.clip = bar;
    Draw3x3(barContext, rect, style, state, ctx.colour, items);
    Commit();
    if (manager)
        manager->SetClipRect(before);
}

} // namespace qlr
