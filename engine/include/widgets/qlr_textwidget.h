// One line of wide text drawn with a font in the widget's rectangle, scaled
// with the widget (unless its text is exact) and aligned by its flags. The
// widget holds one reference to its font. The multiline and rich text
// widgets build on it and take its font, offset, spacing and flags.
#pragma once
#include "common/qlr_strings.h"
#include "math/qlr_vector.h"
#include "widgets/qlr_renderfont.h"
#include "widgets/qlr_widget.h"

namespace qlr {

class QLR_API TextWidget : public Widget {
    QLR_TYPE_INFO(TextWidget, Widget, WIDGETTYPE_TEXTWIDGET)
public:
    // The flag bits text widgets read (image widgets give the same bits
    // other meanings).
    enum : uint {
        WF_CENTER = 0x40000,
        WF_VCENTER = 0x80000,
        WF_RALIGN = 0x100000,
        WF_EXACTTEXT = 0x200000,
    };
    static constexpr uint CLASS_TYPE_ID = 3001;

    TextWidget() = default;
    ~TextWidget() override;

    void Render(const DrawContext& ctx) override;
    // Without a font the widget takes the manager's default font.
    void OnInsert() override;
    uint GetClassTypeID() const override { return CLASS_TYPE_ID; }
    void InitFromSource(const WidgetSource* source) override;

    // The text expanded through the manager's string table with the values
    // (a null-terminated list of texts, or null).
    virtual void SetTextEx(const char* text, const char* const* values);
    // The bytes of text, each widened to the character of its value; null
    // empties the text.
    virtual void SetText(const char* text);
    virtual void Clear() { m_Text.Empty(); }

    // A reference to the font, or to the manager's default font for null;
    // the font before is released.
    void SetFont(RenderFont* font);
    RenderFont* GetFont() const { return m_pFont; }
    void SetTextOffset(int x, int y)
    {
        m_iOffsetX = x;
        m_iOffsetY = y;
    }
    Vector2 GetTextOffset() const { return Vector2(float(m_iOffsetX), float(m_iOffsetY)); }
    void SetTextSpacing(int x, int y)
    {
        m_iSpacingX = x;
        m_iSpacingY = y;
    }
    float GetXSpacing() const { return float(m_iSpacingX); }
    float GetYSpacing() const { return float(m_iSpacingY); }
    // The whole text measured at the text scale; (0, 0) without a font.
    PSize GetTextSize() const;
    const WString& GetText() const { return m_Text; }

    // 1 for exact text, else the physical height over the logical one.
    float GetTextScale() const;

protected:
    // Expands text with values into out (the bytes widened when there is
    // no manager to ask).
    void Expand(WString& out, const char* text, const char* const* values) const;
    // The widget's own settings and the text flags from the source.
    void InitTextFromSource(const WidgetSource* source);
    // The default font, then the source's font when the manager has it;
    // the offset and spacing (0 where the source gives none).
    void InitFontFromSource(const WidgetSource* source);
    // The text settings, "wrap" read, the rectangles updated, then the font,
    // offset and spacing: what a widget of lines reads before laying out
    // the source's text. Answers "wrap".
    bool InitLinesFromSource(const WidgetSource* source);
    // The manager's common render states back after drawing.
    void RestoreStates() const;
    // Cut toward zero and kept within int (0 for no number).
    static int Cut(double value);
    // Opens the font's batch, clipped to the context when the widget clips;
    // false when the font cannot open one.
    bool BeginText(const DrawContext& ctx) const;
    // One line at y, aligned by the horizontal flags.
    void DrawAligned(const wchar* text, uint length, float y, float scale, const DrawContext& ctx) const;
    // The width of length characters at the scale (0 when the font fails).
    int Measure(const wchar* text, uint length, float scale) const;

    WString m_Text;
    RenderFont* m_pFont = nullptr;
    int m_iOffsetX = 0, m_iOffsetY = 0;
    int m_iSpacingX = 0, m_iSpacingY = 2;
};

} // namespace qlr
