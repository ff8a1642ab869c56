// Writes the interface art of the data folder: the default font
// ("ui/default.fnt" with its texture "ui/default.tga"), drawn here as a
// small bitmap font of printable ASCII, the same font as the engine's system
// font ("system.fnt", "system.tga"), the skin texture "ui/skin.tga" that
// "ui/skin.xml" cuts into images, the engine console's background
// "console01.tga", and a short video in the engine's own container,
// "videos/intro.wmv": ten pictures of 32 x 16 at 25 a second and 1.25
// seconds of a 22,050 Hz stereo square wave.
//   qlr_uiart <data folder>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int kCell = 8;
constexpr int kHeight = 12;
constexpr int kSide = 128;

// A 32-bit TGA, top row first.
Bytes Tga(int w, int h, const std::vector<uint32_t>& pixels)
{
    Bytes b(18, 0);
    b[2] = 2;
    b[12] = uint8_t(w), b[13] = uint8_t(w >> 8), b[14] = uint8_t(h), b[15] = uint8_t(h >> 8);
    b[16] = 32;
    b[17] = 0x28; // top-left origin, 8 alpha bits
    for (uint32_t p : pixels)
        for (int k = 0; k < 4; ++k)
            b.push_back(uint8_t(p >> (8 * k)));
    return b;
}

void Le(Bytes& b, uint32_t v, int n)
{
    for (int i = 0; i < n; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}

void Chunk(Bytes& out, const char* id, const Bytes& body)
{
    out.insert(out.end(), id, id + 4);
    for (int i = 3; i >= 0; --i)
        out.push_back(uint8_t(body.size() >> (8 * i)));
    out.insert(out.end(), body.begin(), body.end());
}

int GlyphWidth(int c)
{
    if (c == ' ')
        return 4;
    if (c == 'i' || c == 'l' || c == '.' || c == ',' || c == '\'' || c == '!' || c == '|')
        return 2;
    if (c == 'm' || c == 'w' || c == 'M' || c == 'W')
        return 7;
    return 4 + c % 3;
}

// Each glyph: a stem on the left, bars chosen by the code's bits and a
// right stem for some; space stays empty.
void DrawGlyph(std::vector<uint32_t>& pixels, int c, int x0, int y0)
{
    if (c == ' ')
        return;
    const int w = GlyphWidth(c);
    auto set = [&](int x, int y) { pixels[size_t(y0 + y) * kSide + size_t(x0 + x)] = 0xFFFFFFFFu; };
    for (int y = 2; y < 10; ++y)
        set(0, y);
    const int bars[3] = {2, 5, 9};
    for (int k = 0; k < 3; ++k)
        if (c & (1 << k))
            for (int x = 0; x < w; ++x)
                set(x, bars[k]);
    if (c & 8)
        for (int y = 2; y < 10; ++y)
            set(w - 1, y);
}

// A chunk of the video container: identifier, little-endian length, body.
void VideoChunk(Bytes& out, const char* id, const Bytes& body)
{
    out.insert(out.end(), id, id + 4);
    Le(out, uint32_t(body.size()), 4);
    out.insert(out.end(), body.begin(), body.end());
}

Bytes IntroVideo()
{
    constexpr uint32_t kWidth = 32, kHeight = 16, kFrameTime = 400000, kRate = 22050;
    Bytes body = {'Q', 'V', 'I', 'D'};
    Bytes header;
    for (uint32_t v : {kWidth, kHeight, kFrameTime, 2u})
        Le(header, v, 4);
    VideoChunk(body, "vidh", header);
    Bytes audio;
    Le(audio, 1, 2);
    Le(audio, 2, 2);
    Le(audio, kRate, 4);
    Le(audio, kRate * 4, 4);
    Le(audio, 4, 2);
    Le(audio, 16, 2);
    Le(audio, 0, 2);
    VideoChunk(body, "audh", audio);
    for (uint32_t i = 0; i < 10; ++i) {
        if (i % 2 == 0) {
            // A quarter of a second of sound before every other picture:
            // the sound system plays whole buffers of one second.
            Bytes sound;
            Le(sound, i * kFrameTime, 4);
            Le(sound, 0, 4);
            for (uint32_t k = 0; k < kRate / 4; ++k)
                for (int channel = 0; channel < 2; ++channel)
                    Le(sound, (k / 25) % 2 ? 0xE000u : 0x2000u, 2);
            VideoChunk(body, "auds", sound);
        }
        Bytes frame;
        Le(frame, i * kFrameTime, 4);
        Le(frame, 0, 4);
        Le(frame, kFrameTime, 4);
        Le(frame, 0, 4);
        Le(frame, 1, 4); // a clean point
        for (uint32_t y = 0; y < kHeight; ++y)
            for (uint32_t x = 0; x < kWidth; ++x)
                Le(frame, 0xFF000000u | (i * 25) << 16 | (y * 16) << 8 | x * 8, 4);
        VideoChunk(body, "vfrm", frame);
    }
    Bytes video = {'R', 'I', 'F', 'F'};
    Le(video, uint32_t(body.size()), 4);
    video.insert(video.end(), body.begin(), body.end());
    return video;
}

bool Write(const std::string& path, const Bytes& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: qlr_uiart <data folder>\n");
        return 2;
    }
    const std::string root = std::string(argv[1]) + "/";
    const std::string ui = root + "ui/";

    // The font: codes 32 to 126, 16 cells a row.
    std::vector<uint32_t> pixels(size_t(kSide) * kSide, 0x00FFFFFFu);
    Bytes rects;
    for (int c = 32; c < 127; ++c) {
        const int i = c - 32, x = (i % 16) * kCell, y = (i / 16) * kHeight;
        DrawGlyph(pixels, c, x, y);
        Le(rects, uint32_t(x), 2);
        Le(rects, uint32_t(y), 2);
        Le(rects, uint32_t(GlyphWidth(c)), 2);
        Le(rects, uint32_t(kHeight), 2);
        Le(rects, 0, 2);               // left bearing
        Le(rects, c == ' ' ? 0 : 1, 2); // right bearing: one pixel apart
    }
    const std::string face = "Default";
    Bytes head;
    Le(head, uint32_t(face.size() + 1), 4);
    head.insert(head.end(), face.begin(), face.end());
    head.push_back(0);
    Le(head, kHeight, 4);
    Le(head, 0, 4);
    Bytes glyphs;
    Le(glyphs, 0, 4);
    Le(glyphs, 0, 4);
    Le(glyphs, 95, 4);
    Le(glyphs, 1, 4);
    Le(glyphs, 32, 2);
    Le(glyphs, 95, 2);
    Bytes kern; // in ascending order of first x 65536 + second
    for (const auto& pair : {std::pair<int, int>{'A', 'V'}, {'T', 'o'}, {'V', 'A'}}) {
        Le(kern, uint32_t(pair.first), 2);
        Le(kern, uint32_t(pair.second), 2);
        Le(kern, uint32_t(-1), 4);
    }
    Bytes chunks;
    Chunk(chunks, "HEAD", head);
    Chunk(chunks, "GLPS", glyphs);
    Chunk(chunks, "TCRD", rects);
    Chunk(chunks, "KERN", kern);
    Bytes font = {'F', 'O', 'R', 'M'};
    for (int i = 3; i >= 0; --i)
        font.push_back(uint8_t((chunks.size() + 4) >> (8 * i)));
    font.insert(font.end(), {'F', 'N', 'T', '3'});
    font.insert(font.end(), chunks.begin(), chunks.end());

    // The skin: a 32 x 32 frame of nine 8 x 8 pieces and a 16 x 8 bar.
    std::vector<uint32_t> skin(32 * 32, 0);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) {
            const bool edge = x % 8 == 0 || y % 8 == 0;
            skin[size_t(y) * 32 + size_t(x)] = edge ? 0xFFC0C8D0u : 0xC0304050u;
        }
    for (int y = 24; y < 32; ++y)
        for (int x = 0; x < 16; ++x)
            skin[size_t(y) * 32 + size_t(x)] = 0xFF20A040u;

    // The console's background: a dark blue-grey, three quarters opaque.
    const std::vector<uint32_t> console(16 * 16, 0xC0203040u);

    std::error_code made;
    if (!Write(ui + "default.tga", Tga(kSide, kSide, pixels)) || !Write(ui + "default.fnt", font) ||
        !Write(root + "system.tga", Tga(kSide, kSide, pixels)) || !Write(root + "system.fnt", font) ||
        !Write(ui + "skin.tga", Tga(32, 32, skin)) || !Write(root + "console01.tga", Tga(16, 16, console)) ||
        !(std::filesystem::create_directories(root + "videos", made), true) ||
        !Write(root + "videos/intro.wmv", IntroVideo())) {
        std::fprintf(stderr, "qlr_uiart: cannot write into %s\n", ui.c_str());
        return 1;
    }
    std::printf("qlr_uiart: wrote the default and system fonts, the skin, the console background and the intro video into %s\n", root.c_str());
    return 0;
}
