// The bitmap font of the benchmarks that compare text with Dear ImGui:
// printable ASCII in 8 x 12 cells on a 128 x 128 texture, advances 5 to 9
// (widths 4 to 8 and a right side of 1); and the same glyphs as an ImFont.
#pragma once
#include <imgui/imgui.h>
#include <imgui/imgui_internal.h>

#include "widgets/font_writer.h"

namespace benchfont {

constexpr float kGlyphHeight = 12.0f;

inline fontwriter::FontSpec BitmapFont()
{
    fontwriter::FontSpec s;
    s.ranges = {{32, 95}};
    s.glyphCount = 95;
    for (int c = 32; c < 127; ++c) {
        const int i = c - 32;
        s.glyphs.push_back({uint16_t((i % 16) * 8), uint16_t((i / 16) * 12), uint16_t(4 + c % 5),
                            uint16_t(kGlyphHeight), 0, 1});
    }
    return s;
}

// A new ImFont of the atlas with the glyphs and advances of BitmapFont;
// the caller deletes it with IM_DELETE.
inline ImFont* NewImFont(ImFontAtlas& atlas)
{
    ImFont* font = IM_NEW(ImFont)();
    font->ContainerAtlas = &atlas;
    font->FontSize = kGlyphHeight;
    const fontwriter::FontSpec spec = BitmapFont();
    for (int c = 32; c < 127; ++c) {
        const fontwriter::Glyph& g = spec.glyphs[size_t(c - 32)];
        font->AddGlyph(nullptr, ImWchar(c), 0, 0, g.w, g.h, g.x / 128.0f, g.y / 128.0f, (g.x + g.w) / 128.0f,
                       (g.y + g.h) / 128.0f, float(g.w + g.right));
    }
    font->BuildLookupTable();
    return font;
}

} // namespace benchfont
