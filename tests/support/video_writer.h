// Writes videos in the engine's own container (sound/qlr_wmvstream.h): the
// header chunks, then pictures and sound chunks in the order given.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace videowriter {

using Bytes = std::vector<uint8_t>;

inline void Le(Bytes& b, uint64_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}

inline void Chunk(Bytes& out, const char* id, const Bytes& body)
{
    out.insert(out.end(), id, id + 4);
    Le(out, body.size(), 4);
    out.insert(out.end(), body.begin(), body.end());
}

struct Video {
    int32_t width = 4, height = 2;
    uint32_t frameTime = 400000; // 100-nanosecond units: 25 frames a second
    uint32_t pixelCode = 2;
    bool sound = false;
    uint16_t channels = 2, bits = 16;
    uint32_t rate = 22050;
    Bytes chunks; // after the headers

    uint32_t BytesPerPixel() const { return pixelCode == 1 ? 3 : 4; }
    // A picture of bottom-up rows; each pixel blue, green, red (and a
    // fourth byte for RGB32) from the function of its stored row and column.
    template <class Pixel> void Frame(uint64_t time, uint64_t duration, uint32_t flags, Pixel pixel)
    {
        Bytes b;
        Le(b, time, 8);
        Le(b, duration, 8);
        Le(b, flags, 4);
        for (int32_t row = 0; row < height; ++row)
            for (int32_t x = 0; x < width; ++x) {
                const uint32_t bgr = pixel(row, x); // 0xRRGGBB
                b.push_back(uint8_t(bgr));
                b.push_back(uint8_t(bgr >> 8));
                b.push_back(uint8_t(bgr >> 16));
                if (BytesPerPixel() == 4)
                    b.push_back(0x5A);
            }
        Chunk(chunks, "vfrm", b);
    }
    // A planar picture (pixel codes 4, I420, and 5, P422): the Y plane,
    // then the U and the V plane, each in top-down rows, one byte a sample
    // from the function of its row and column.
    int32_t ChromaWidth() const { return (width + 1) / 2; }
    int32_t ChromaHeight() const { return pixelCode == 5 ? height : (height + 1) / 2; }
    template <class Y, class U, class V>
    void PlanarFrame(uint64_t time, uint64_t duration, uint32_t flags, Y y, U u, V v)
    {
        Bytes b;
        Le(b, time, 8);
        Le(b, duration, 8);
        Le(b, flags, 4);
        for (int32_t row = 0; row < height; ++row)
            for (int32_t x = 0; x < width; ++x)
                b.push_back(uint8_t(y(row, x)));
        for (int32_t row = 0; row < ChromaHeight(); ++row)
            for (int32_t x = 0; x < ChromaWidth(); ++x)
                b.push_back(uint8_t(u(row, x)));
        for (int32_t row = 0; row < ChromaHeight(); ++row)
            for (int32_t x = 0; x < ChromaWidth(); ++x)
                b.push_back(uint8_t(v(row, x)));
        Chunk(chunks, "vfrm", b);
    }
    void RawFrame(uint64_t time, uint64_t duration, uint32_t flags, size_t bytes)
    {
        Bytes b;
        Le(b, time, 8);
        Le(b, duration, 8);
        Le(b, flags, 4);
        b.resize(b.size() + bytes, 0x11);
        Chunk(chunks, "vfrm", b);
    }
    void Sound(uint64_t time, const std::vector<int16_t>& values)
    {
        Bytes b;
        Le(b, time, 8);
        for (int16_t v : values)
            Le(b, uint16_t(v), 2);
        Chunk(chunks, "auds", b);
    }
    Bytes Write() const
    {
        Bytes body = {'Q', 'V', 'I', 'D'};
        Bytes vidh;
        Le(vidh, uint32_t(width), 4);
        Le(vidh, uint32_t(height), 4);
        Le(vidh, frameTime, 4);
        Le(vidh, pixelCode, 4);
        Chunk(body, "vidh", vidh);
        if (sound) {
            Bytes audh;
            Le(audh, 1, 2);
            Le(audh, channels, 2);
            Le(audh, rate, 4);
            Le(audh, uint64_t(rate) * channels * bits / 8, 4);
            Le(audh, channels * bits / 8, 2);
            Le(audh, bits, 2);
            Le(audh, 0, 2);
            Chunk(body, "audh", audh);
        }
        body.insert(body.end(), chunks.begin(), chunks.end());
        Bytes out = {'R', 'I', 'F', 'F'};
        Le(out, body.size(), 4);
        out.insert(out.end(), body.begin(), body.end());
        return out;
    }
};

} // namespace videowriter
