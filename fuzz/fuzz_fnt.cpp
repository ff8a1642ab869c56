// Reads arbitrary bytes as a font file: the file is refused, or the font
// built from it over a 64 x 32 texture measures texts of its own bytes and
// answers glyph and kerning lookups without reading outside its tables.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "common/qlr_stream.h"
#include "fuzz_render_common.h"
#include "render/qlr_texture.h"
#include "widgets/qlr_fontfile.h"
#include "widgets/qlr_irenderfont.h"

using namespace qlr;

namespace {

Texture* FontTexture()
{
    static Texture* texture = fuzzrender::MakeTargetTexture("fuzzfont", 64, 32, 0);
    return texture;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fuzzrender::InputLines inputLines;
    Texture* texture = FontTexture();
    CBufferInputStream stream(data, static_cast<int>(size));
    FontFile file;
    if (!file.Read(stream))
        return 0;
    texture->AddRef();
    IRenderFont* font = IRenderFont::Create(nullptr, texture, file, size % 3 ? 1.0f : 1.5f);
    if (!font)
        return 0;
    // Texts of the input's own bytes, narrow and wide, whole and cut.
    const uint length = static_cast<uint>(size < 64 ? size : 64);
    char narrow[65] = {};
    ushort wide[33] = {};
    for (uint i = 0; i < length; ++i)
        narrow[i] = static_cast<char>(data[size - length + i]);
    for (uint i = 0; i + 1 < length && i / 2 < 32; i += 2)
        wide[i / 2] = static_cast<ushort>(narrow[i] | narrow[i + 1] << 8);
    PSize measured;
    font->MeasureText(narrow, length, &measured, 0.0f);
    font->MeasureText(narrow, 0xFFFFFFFFu, &measured, 2.0f);
    font->MeasureText(wide, 32, &measured, 0.0f);
    for (uint i = 0; i + 1 < length; ++i) {
        const IRenderFont::Glyph& g = font->GlyphOf(uchar(narrow[i]));
        if (g.uL < 0 || g.uR < 0 || g.vT < 0 || g.vB < 0)
            std::abort();
        font->Kerning(uchar(narrow[i]), uchar(narrow[i + 1]));
    }
    // Drawing without an open batch is refused.
    if (font->DrawText(0, 0, narrow, length, 0xFFFFFFFFu, 0.0f, 0.0f, 0.0f))
        std::abort();
    font->Release();
    return 0;
}
