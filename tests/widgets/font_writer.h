// Writes font files (".fnt") as the font tools do: an IFF form "FNT2" or
// "FNT3" with big-endian chunk headers and little-endian values inside.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace fontwriter {

struct Glyph {
    uint16_t x, y, w, h;
    int16_t left = 0, right = 0;
};
struct Kern {
    uint16_t first, second;
    int32_t amount;
};

struct FontSpec {
    std::string form = "FNT3";
    bool head = true, glps = true, tcrd = true, kern = true;
    std::string face = "Test Face";
    uint32_t unscaledHeight = 16;
    int32_t verticalOffset = 0;
    uint32_t glyphCount = 0;
    std::vector<std::pair<uint16_t, uint16_t>> ranges; // first code, count
    std::vector<Glyph> glyphs;
    std::vector<Kern> kerning;
};

inline void Le(std::vector<uint8_t>& b, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}

inline void Chunk(std::vector<uint8_t>& out, const char* id, const std::vector<uint8_t>& body)
{
    out.insert(out.end(), id, id + 4);
    const uint32_t n = uint32_t(body.size());
    for (int i = 3; i >= 0; --i)
        out.push_back(uint8_t(n >> (8 * i)));
    out.insert(out.end(), body.begin(), body.end());
}

inline std::vector<uint8_t> WriteFont(const FontSpec& s)
{
    std::vector<uint8_t> chunks;
    if (s.head) {
        std::vector<uint8_t> b;
        Le(b, uint32_t(s.face.size() + 1), 4);
        for (const char c : s.face)
            b.push_back(uint8_t(c));
        b.push_back(0);
        Le(b, s.unscaledHeight, 4);
        Le(b, uint32_t(s.verticalOffset), 4);
        Chunk(chunks, "HEAD", b);
    }
    if (s.glps) {
        std::vector<uint8_t> b;
        Le(b, 0, 4);
        Le(b, 0, 4);
        Le(b, s.glyphCount, 4);
        Le(b, uint32_t(s.ranges.size()), 4);
        for (const auto& r : s.ranges) {
            Le(b, r.first, 2);
            Le(b, r.second, 2);
        }
        Chunk(chunks, "GLPS", b);
    }
    if (s.tcrd) {
        std::vector<uint8_t> b;
        for (const Glyph& g : s.glyphs) {
            Le(b, g.x, 2);
            Le(b, g.y, 2);
            Le(b, g.w, 2);
            Le(b, g.h, 2);
            if (s.form == "FNT3") {
                Le(b, uint16_t(g.left), 2);
                Le(b, uint16_t(g.right), 2);
            }
        }
        Chunk(chunks, "TCRD", b);
    }
    if (s.kern && !s.kerning.empty()) {
        std::vector<uint8_t> b;
        for (const Kern& k : s.kerning) {
            Le(b, k.first, 2);
            Le(b, k.second, 2);
            Le(b, uint32_t(k.amount), 4);
        }
        Chunk(chunks, "KERN", b);
    }
    std::vector<uint8_t> out = {'F', 'O', 'R', 'M'};
    const uint32_t n = uint32_t(chunks.size() + 4);
    for (int i = 3; i >= 0; --i)
        out.push_back(uint8_t(n >> (8 * i)));
    out.insert(out.end(), s.form.begin(), s.form.end());
    out.insert(out.end(), chunks.begin(), chunks.end());
    return out;
}

// The font of the tests: codes 30 to 33 (30 and 31 get no glyph; space and
// '!'), then 'A' to 'C'; glyphs 10 pixels high on a 64 x 32 texture; the
// kerning pairs out of order.
inline FontSpec TestFont()
{
    FontSpec s;
    s.glyphCount = 5;
    s.ranges = {{30, 4}, {65, 3}};
    s.glyphs = {{0, 0, 4, 10, 0, 0}, {4, 0, 2, 10, 1, 1}, {8, 0, 6, 10, 1, 2}, {16, 0, 5, 10, -1, 1},
                {24, 0, 4, 10, -9, 0}};
    s.kerning = {{'B', 'A', 3}, {'A', 'B', -2}};
    return s;
}

} // namespace fontwriter
