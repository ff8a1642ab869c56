// The base of every styled control: its style (a counted reference), its
// font, its two text colours and the names of its four navigation
// neighbours, read from the layout; and the nine-piece frame it draws from
// a style.
#pragma once
#include "widgets/qlr_widget.h"

namespace qlr {

class RenderFont;
struct PSize;
class WidgetStyle;

class QLR_API UIWidget : public Widget {
    QLR_TYPE_INFO(UIWidget, Widget, 257)
public:
    // The positions of a frame's pieces in the item table Draw3x3 takes.
    enum Piece : uint {
        PIECE_LEFTTOP,
        PIECE_TOP,
        PIECE_RIGHTTOP,
        PIECE_LEFT,
        PIECE_CENTER,
        PIECE_RIGHT,
        PIECE_LEFTBOTTOM,
        PIECE_BOTTOM,
        PIECE_RIGHTBOTTOM,
        PIECE_COUNT
    };

    UIWidget();
    ~UIWidget() override;

    void OnInsert() override;
    uint GetClassTypeID() const override { return 3011; }
    void InitFromSource(const WidgetSource* source) override;
    CStr GetNextLeft() const override { return CStr(m_NextLeft.cstr()); }
    CStr GetNextRight() const override { return CStr(m_NextRight.cstr()); }
    CStr GetNextUp() const override { return CStr(m_NextUp.cstr()); }
    CStr GetNextDown() const override { return CStr(m_NextDown.cstr()); }
    CStr GetStyleName() const override;
    bool OnController(const WidgetEventController& event) override { return Widget::OnController(event); }

    // Takes a reference to the new style (null for none) and lets the old go.
    void SetStyle(WidgetStyle* style);
    WidgetStyle* GetStyle() const { return m_pStyle; }
    // Null takes the manager's default font.
    void SetFont(RenderFont* font);
    RenderFont* GetFont() const { return m_pFont; }
    void SetTextColor(uint colour) { m_iTextColour = colour; }
    uint GetTextColor() const { return m_iTextColour; }
    uint GetDisabledTextColor() const { return m_iDisabledTextColour; }

    // The colour with its alpha multiplied by alpha (the top byte of
    // alpha): (alpha x colour alpha) / 256.
    static uint ModulateAlpha(uint colour, uint alpha);
    // A colour from a layout's components: each x 255, cut toward zero,
    // modulo 256.
    static uint PackColor(const FColor& colour);

protected:
    // The text through the manager's string table ("#id" texts localised);
    // without a manager each byte is widened as it is.
    void Localise(WString& out, CStr text) const;
    // The frame of the style's state over rect; items names the style's
    // item for each Piece. The style's image set is current already.
    void Draw3x3(const DrawContext& ctx, const Rect2D& rect, const WidgetStyle* style, uint state, uint colour,
                 const uint* items);
    // Begins a batch of quads in the style's image set: the style, or null
    // (nothing begun) when there is none to draw with.
    WidgetStyle* BeginStyledQuads();
    // With the widget's font: measures the text at the physical height over
    // the logical one (at 1 unless scaled; the scale used into scale) and
    // begins text, clipped to the context when the widget clips its
    // children. False when there is no font or it refuses.
    bool BeginCaption(const DrawContext& ctx, const WString& text, bool scaled, float* scale, PSize* size);
    // Ends the text and gives the manager's common states back.
    void EndCaption();
    // The physical rectangle snapped to whole pixels: left and top floored,
    // right and bottom edges floored from the unsnapped ones.
    Rect2D GetSnappedRect() const;
    // The filled part of a bar showing current between minimum and maximum
    // over rect: the frame of items is laid out over the whole rectangle and
    // clipped to the part that is filled (from the right or the bottom when
    // flipped). Nothing when the range or the filled part is not above 0.
    void DrawFilledBar(const DrawContext& ctx, const Rect2D& rect, const WidgetStyle* style, uint state,
                       const uint* items, float minimum, float maximum, float current, bool vertical, bool flipped);

private:
    WidgetStyle* m_pStyle = nullptr;
    RenderFont* m_pFont = nullptr;
    uint m_iTextColour = 0xFFFFFFFFu;
    uint m_iDisabledTextColour = 0xFFFFFFFFu;
    String m_NextLeft, m_NextRight, m_NextUp, m_NextDown;
};

} // namespace qlr
