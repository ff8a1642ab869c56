// The contents of a font file (".fnt"): an IFF form "FNT2" or "FNT3" with
// the chunks "HEAD" (face name, unscaled height, vertical offset), "GLPS"
// (glyph count and the ranges of character codes), "TCRD" (each glyph's
// rectangle in the texture, and in version 3 its bearings) and "KERN"
// (kerning pairs). Values inside the chunks are little-endian. A chunk that
// is missing leaves its data empty; other chunks are skipped.
#pragma once
#include "common/qlr_containers.h"
#include "common/qlr_strings.h"

namespace qlr {

class CInputStream;

class QLR_API FontFile {
public:
    struct Range {
        ushort first;
        ushort count;
    };
    // A glyph's texture rectangle in pixels and its bearings (0 in version
    // 2 files).
    struct GlyphRect {
        ushort x, y, width, height;
        short left, right;
    };
    struct KernPair {
        ushort first, second;
        int amount;
    };

    // False for a stream that is no "FNT2" or "FNT3" form, or a chunk whose
    // counts do not fit inside it.
    bool Read(CInputStream& stream);

    uint version = 0;
    String faceName;
    uint unscaledHeight = 0;
    int verticalOffset = 0;
    uint glyphCount = 0;
    Array<Range> ranges;
    Array<GlyphRect> glyphs;
    Array<KernPair> kerning;
};

} // namespace qlr
