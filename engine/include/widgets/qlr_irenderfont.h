// The font the widget manager loads: its texture, the glyphs' texture
// coordinates (signed 16-bit, 32767 for 1.0, on the half texel), widths and
// bearings, the map from character code to glyph, and the kerning pairs
// sorted by key. Text is written into the manager's font vertex buffer, at
// most 6144 vertices per draw; one batch of any font is open at a time.
#pragma once
#include "common/qlr_containers.h"
#include "common/qlr_strings.h"
#include "widgets/qlr_renderfont.h"

namespace qlr {

class FontFile;
class IWidgetManager;
class Texture;

class QLR_API IRenderFont : public RenderFont {
public:
    static constexpr uint MAX_BATCH_VERTS = 6144;
    static constexpr ushort NO_GLYPH = 0xFFFF;

    struct Glyph {
        short uL, vT, uR, vB;
        float width;
        float left;
        float right;
    };
    struct Kern {
        uint key;
        float amount;
        bool operator<(const Kern& other) const { return key < other.key; }
    };
    // One vertex of the font buffer.
    struct Vertex {
        float x, y;
        uint colour;
        short u, v;
    };

    // A font over the texture (one reference taken over from the caller)
    // built from the file at the scale (0 means 1); null, with the texture
    // released, when the file does not describe a usable font: a mapped
    // glyph past the glyph count, fewer texture records than glyphs, or a
    // texture of no size.
    static IRenderFont* Create(IWidgetManager* manager, Texture* texture, const FontFile& file, float scale);
    ~IRenderFont() override;

    CStr GetFontName() const override { return CStr(m_FaceName.cstr()); }
    bool BeginDraw(uint flags, const Rect2D* clip) override;
    bool DrawText(int x, int y, const char* text, uint length, uint colour, float unused, float xScale,
                  float yScale) override;
    bool DrawText(int x, int y, const ushort* text, uint length, uint colour, float unused, float xScale,
                  float yScale) override;
    void EndDraw() override;
    bool MeasureText(const char* text, uint length, PSize* size, float scale) override;
    bool MeasureText(const ushort* text, uint length, PSize* size, float scale) override;
    // At scale 1 (or 0 with a font of scale 1), for a font of whole metrics
    // without kerning whose glyphs of the narrow codes have no left bearing
    // and no negative width or right side.
    const float* GetPlainAdvances(float scale) const override;

    Texture* GetTexture() const { return m_pTexture; }
    uint GetNumGlyphs() const { return m_Glyphs.Count(); }
    const Glyph& GetGlyph(uint index) const { return m_Glyphs[index]; }
    // The glyph of a code: its own, or the space's when it has none.
    const Glyph& GlyphOf(uint code) const { return code < NARROW_CODES ? *m_Narrow[code] : WideGlyphOf(code); }
    float Kerning(uint current, uint next) const { return m_Kerning.Count() ? FindKerning(current, next) : 0.0f; }
    // Whether a text batch is open (of any font).
    static bool IsBatchOpen() { return s_iQuads >= 0; }

private:
    // Codes below this find their glyph in one step.
    static constexpr uint NARROW_CODES = 256;

    IRenderFont() = default;
    const Glyph& WideGlyphOf(uint code) const;
    float FindKerning(uint current, uint next) const;
    void Flush();
    template <class Char> bool Measure(const Char* text, uint length, PSize* size, float scale);

    IWidgetManager* m_pManager = nullptr;
    Texture* m_pTexture = nullptr;
    uint m_iTextureWidth = 0;
    uint m_iTextureHeight = 0;
    String m_FaceName;
    Array<Glyph> m_Glyphs;
    Array<ushort> m_CharMap;
    Array<Kern> m_Kerning;
    Glyph m_Blank = {};
    const Glyph* m_Narrow[NARROW_CODES] = {};
    // Left bearing + width + right bearing of those glyphs.
    float m_NarrowAdvance[NARROW_CODES] = {};
    // Every glyph's width and bearings and every kerning amount is a whole
    // number: sums of them are exact in any order.
    bool m_bWholeMetrics = false;
    // The narrow glyphs' measures are sums of their advances.
    bool m_bPlainNarrow = false;

    // The text batch shared by every font.
    static int s_iQuads;
    static uint s_iRoom;
    static Vertex* s_pWrite;
    static bool s_bLocked;
    static bool s_bClipSaved;
    static Rect2D s_SavedClip;
};

} // namespace qlr
