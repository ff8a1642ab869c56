// A bitmap font as widgets use it: a counted item named after its texture
// that measures and draws narrow and wide text in batches bracketed by
// BeginDraw and EndDraw. IRenderFont is the one the widget manager makes.
#pragma once
#include "core/qlr_item.h"
#include "core/qlr_services.h"
#include "math/qlr_rect2d.h"

namespace qlr {

struct PSize {
    int cx = 0, cy = 0;
};

// Text batch flags.
enum : uint {
    FONT_OPAQUE = 0x01,
    FONT_CLIP = 0x02,
    FONT_POINT = 0x04,
    FONT_XFORM = 0x08,
    FONT_SHADOW = 0x10,
};

class QLR_API RenderFont : public Item, public FontService {
public:
    // The font the engine object holds (null for null).
    static RenderFont* From(FontService* font) { return static_cast<RenderFont*>(font); }

    uint GetHeight() const { return m_iHeight; }
    float GetHeightF() const { return m_fHeight; }
    int GetVerticalOffset() const { return m_iVerticalOffset; }
    float GetScale() const { return m_fScale; }
    uint GetOriginalHeight() const { return m_iOriginalHeight; }

    virtual CStr GetFontName() const = 0;
    // False when a batch is open already (of any font).
    virtual bool BeginDraw(uint flags, const Rect2D* clip) = 0;
    // Length characters from (x, y); scales of 0 are the font's. False when
    // no batch is open.
    virtual bool DrawText(int x, int y, const char* text, uint length, uint colour, float unused, float xScale,
                          float yScale) = 0;
    virtual bool DrawText(int x, int y, const ushort* text, uint length, uint colour, float unused, float xScale,
                          float yScale) = 0;
    virtual void EndDraw() = 0;
    // Width and height in whole pixels of the text up to its zero or length
    // characters; false for a null text or result.
    virtual bool MeasureText(const char* text, uint length, PSize* size, float scale) = 0;
    virtual bool MeasureText(const ushort* text, uint length, PSize* size, float scale) = 0;
    // When every measure at the scale of a text of codes 32 to 255 is the
    // sum of their advances (whole numbers, none below 0), the table of
    // those advances by code; otherwise null, and only MeasureText tells.
    virtual const float* GetPlainAdvances(float) const { return nullptr; }

protected:
    RenderFont() = default;

    uint m_iHeight = 0;
    float m_fHeight = 0.0f;
    int m_iVerticalOffset = 0;
    float m_fScale = 1.0f;
    uint m_iOriginalHeight = 0;
};

} // namespace qlr
