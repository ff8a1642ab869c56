// Mip filtering and surface-to-surface copies for gfx9 textures.
#include "plat_gfx9_filter.h"
#include "plat_gfx9_internal.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace plat::gfx9 {

namespace {

// How a pixel's channels (r, g, b, a) lie in its bytes.
struct Layout {
    enum Kind { Packed, Half, Float } kind;
    uint32_t bytes;
    uint8_t shift[4];
    uint8_t bits[4]; // 0: the format has no such channel
    bool luminance;  // r is a luminance shown in r, g and b

    // Member by member: the padding after `luminance` holds whatever the
    // layout's storage held before.
    bool operator==(const Layout&) const = default;
};

bool GetLayout(uint32_t format, Layout* l)
{
    switch (format) {
    case FMT_A8R8G8B8:
        *l = {Layout::Packed, 4, {16, 8, 0, 24}, {8, 8, 8, 8}, false};
        return true;
    case FMT_X8R8G8B8:
        *l = {Layout::Packed, 4, {16, 8, 0, 24}, {8, 8, 8, 0}, false};
        return true;
    case FMT_A8B8G8R8:
        *l = {Layout::Packed, 4, {0, 8, 16, 24}, {8, 8, 8, 8}, false};
        return true;
    case FMT_X8B8G8R8:
        *l = {Layout::Packed, 4, {0, 8, 16, 24}, {8, 8, 8, 0}, false};
        return true;
    case FMT_R5G6B5:
        *l = {Layout::Packed, 2, {11, 5, 0, 0}, {5, 6, 5, 0}, false};
        return true;
    case FMT_X1R5G5B5:
        *l = {Layout::Packed, 2, {10, 5, 0, 15}, {5, 5, 5, 0}, false};
        return true;
    case FMT_A1R5G5B5:
        *l = {Layout::Packed, 2, {10, 5, 0, 15}, {5, 5, 5, 1}, false};
        return true;
    case FMT_A4R4G4B4:
        *l = {Layout::Packed, 2, {8, 4, 0, 12}, {4, 4, 4, 4}, false};
        return true;
    case FMT_X4R4G4B4:
        *l = {Layout::Packed, 2, {8, 4, 0, 12}, {4, 4, 4, 0}, false};
        return true;
    case FMT_A2R10G10B10:
        *l = {Layout::Packed, 4, {20, 10, 0, 30}, {10, 10, 10, 2}, false};
        return true;
    case FMT_G16R16:
        *l = {Layout::Packed, 4, {0, 16, 0, 0}, {16, 16, 0, 0}, false};
        return true;
    case FMT_A8:
        *l = {Layout::Packed, 1, {0, 0, 0, 0}, {0, 0, 0, 8}, false};
        return true;
    case FMT_L8:
        *l = {Layout::Packed, 1, {0, 0, 0, 0}, {8, 0, 0, 0}, true};
        return true;
    case FMT_A8L8:
        *l = {Layout::Packed, 2, {0, 0, 0, 8}, {8, 0, 0, 8}, true};
        return true;
    case FMT_L16:
        *l = {Layout::Packed, 2, {0, 0, 0, 0}, {16, 0, 0, 0}, true};
        return true;
    case FMT_R16F:
        *l = {Layout::Half, 2, {}, {16, 0, 0, 0}, false};
        return true;
    case FMT_G16R16F:
        *l = {Layout::Half, 4, {}, {16, 16, 0, 0}, false};
        return true;
    case FMT_A16B16G16R16F:
        *l = {Layout::Half, 8, {}, {16, 16, 16, 16}, false};
        return true;
    case FMT_R32F:
        *l = {Layout::Float, 4, {}, {32, 0, 0, 0}, false};
        return true;
    case FMT_G32R32F:
        *l = {Layout::Float, 8, {}, {32, 32, 0, 0}, false};
        return true;
    case FMT_A32B32G32R32F:
        *l = {Layout::Float, 16, {}, {32, 32, 32, 32}, false};
        return true;
    default:
        return false;
    }
}

float FloatFromHalf(uint16_t h)
{
    const uint32_t sign = uint32_t(h & 0x8000) << 16;
    uint32_t exponent = (h >> 10) & 0x1F, mantissa = h & 0x3FF, f;
    if (exponent == 0) {
        if (!mantissa)
            f = sign;
        else {
            exponent = 127 - 15 + 1;
            while (!(mantissa & 0x400)) {
                mantissa <<= 1;
                --exponent;
            }
            f = sign | exponent << 23 | (mantissa & 0x3FF) << 13;
        }
    } else if (exponent == 31) {
        f = sign | 0x7F800000 | mantissa << 13;
    } else {
        f = sign | (exponent + 127 - 15) << 23 | mantissa << 13;
    }
    float v;
    std::memcpy(&v, &f, 4);
    return v;
}

// FloatFromHalf of every half, for decoding runs of texels.
const float* HalfTable()
{
    static const std::vector<float> table = [] {
        std::vector<float> t(65536);
        for (uint32_t h = 0; h < 65536; ++h)
            t[h] = FloatFromHalf(uint16_t(h));
        return t;
    }();
    return table.data();
}

// The largest raw value of a channel (1 for float channels).
double ChannelMax(const Layout& l, int c)
{
    return l.kind == Layout::Packed ? double((uint64_t(1) << l.bits[c]) - 1) : 1.0;
}

// Raw channel values: integers for packed channels, floats otherwise.
void Decode(const Layout& l, const uint8_t* p, double out[4])
{
    if (l.kind == Layout::Packed) {
        uint32_t word = 0;
        std::memcpy(&word, p, l.bytes);
        for (int c = 0; c < 4; ++c)
            out[c] = l.bits[c] ? double((word >> l.shift[c]) & ((uint64_t(1) << l.bits[c]) - 1)) : 0.0;
        return;
    }
    int n = 0;
    for (int c = 0; c < 4; ++c) {
        if (!l.bits[c]) {
            out[c] = 0.0;
            continue;
        }
        if (l.kind == Layout::Half) {
            uint16_t h;
            std::memcpy(&h, p + n * 2, 2);
            out[c] = HalfTable()[h];
        } else {
            float f;
            std::memcpy(&f, p + n * 4, 4);
            out[c] = f;
        }
        ++n;
    }
}

void Encode(const Layout& l, const double in[4], uint8_t* p)
{
    if (l.kind == Layout::Packed) {
        uint32_t word = 0;
        for (int c = 0; c < 4; ++c) {
            if (!l.bits[c])
                continue;
            const double max = ChannelMax(l, c);
            double v = std::floor(in[c] + 0.5);
            v = v < 0 ? 0 : v > max ? max : v;
            word |= uint32_t(v) << l.shift[c];
        }
        // Channels the format leaves unused read as ones (the X of X8R8G8B8).
        if (!l.bits[3] && l.shift[3])
            word |= ((l.bytes == 4 ? 0xFFFFFFFFu : 0xFFFFu) >> l.shift[3]) << l.shift[3];
        std::memcpy(p, &word, l.bytes);
        return;
    }
    int n = 0;
    for (int c = 0; c < 4; ++c) {
        if (!l.bits[c])
            continue;
        if (l.kind == Layout::Half) {
            uint16_t h = HalfFromFloat(float(in[c]));
            std::memcpy(p + n * 2, &h, 2);
        } else {
            float f = float(in[c]);
            std::memcpy(p + n * 4, &f, 4);
        }
        ++n;
    }
}

// Converts raw values of one layout into raw values of another.
void Convert(const Layout& from, const Layout& to, double v[4])
{
    double n[4];
    for (int c = 0; c < 4; ++c)
        n[c] = from.bits[c] ? v[c] / ChannelMax(from, c) : (c == 3 ? 1.0 : 0.0);
    if (from.luminance)
        n[1] = n[2] = n[0];
    for (int c = 0; c < 4; ++c)
        v[c] = n[c] * ChannelMax(to, c);
}

struct Image {
    const uint8_t* bits;
    int32_t pitch;
    uint32_t width, height;
    Layout layout;
    void Get(int64_t x, int64_t y, double out[4]) const
    {
        Decode(layout, bits + size_t(y) * pitch + size_t(x) * layout.bytes, out);
    }
};

int64_t Address(int64_t i, int64_t n, bool mirror)
{
    if (mirror) {
        int64_t m = ((i % (2 * n)) + 2 * n) % (2 * n);
        return m < n ? m : 2 * n - 1 - m;
    }
    return ((i % n) + n) % n;
}

enum class Mode { Point, Linear, Box };

void Resample(const Image& src, uint8_t* dst, int32_t dstPitch, uint32_t dw, uint32_t dh, const Layout& out,
              Mode mode, uint32_t filter)
{
    const bool mirrorU = filter != FILTER_DEFAULT && (filter & FILTER_MIRROR_U);
    const bool mirrorV = filter != FILTER_DEFAULT && (filter & FILTER_MIRROR_V);
    const double sx = double(src.width) / dw, sy = double(src.height) / dh;
    const bool convert = src.layout != out;
    if (mode == Mode::Box && !convert && out.kind == Layout::Packed && src.width == 2 * dw && src.height == 2 * dh) {
        // Exact halves: each channel is (a + b + c + d + 2) / 4, the same as
        // the area average rounded to nearest.
        for (uint32_t y = 0; y < dh; ++y) {
            const uint8_t* row0 = src.bits + size_t(2 * y) * src.pitch;
            const uint8_t* row1 = row0 + src.pitch;
            uint8_t* o = dst + size_t(y) * dstPitch;
            for (uint32_t x = 0; x < dw; ++x, o += out.bytes) {
                uint32_t p[4] = {};
                std::memcpy(&p[0], row0 + size_t(2 * x) * out.bytes, out.bytes);
                std::memcpy(&p[1], row0 + size_t(2 * x + 1) * out.bytes, out.bytes);
                std::memcpy(&p[2], row1 + size_t(2 * x) * out.bytes, out.bytes);
                std::memcpy(&p[3], row1 + size_t(2 * x + 1) * out.bytes, out.bytes);
                uint32_t word = 0;
                for (int c = 0; c < 4; ++c) {
                    if (!out.bits[c])
                        continue;
                    const uint32_t mask = uint32_t((uint64_t(1) << out.bits[c]) - 1);
                    uint32_t sum = 2;
                    for (uint32_t v : p)
                        sum += (v >> out.shift[c]) & mask;
                    word |= (sum >> 2) << out.shift[c];
                }
                if (!out.bits[3] && out.shift[3])
                    word |= ((out.bytes == 4 ? 0xFFFFFFFFu : 0xFFFFu) >> out.shift[3]) << out.shift[3];
                std::memcpy(o, &word, out.bytes);
            }
        }
        return;
    }
    for (uint32_t y = 0; y < dh; ++y)
        for (uint32_t x = 0; x < dw; ++x) {
            double v[4] = {0, 0, 0, 0}, t[4];
            if (mode == Mode::Point) {
                int64_t ix = int64_t((x + 0.5) * sx), iy = int64_t((y + 0.5) * sy);
                src.Get(ix < int64_t(src.width) ? ix : src.width - 1, iy < int64_t(src.height) ? iy : src.height - 1,
                        v);
            } else if (mode == Mode::Linear) {
                const double u = (x + 0.5) * sx - 0.5, w = (y + 0.5) * sy - 0.5;
                const int64_t x0 = int64_t(std::floor(u)), y0 = int64_t(std::floor(w));
                const double fx = u - x0, fy = w - y0;
                for (int k = 0; k < 4; ++k) {
                    const int64_t ix = Address(x0 + (k & 1), src.width, mirrorU);
                    const int64_t iy = Address(y0 + (k >> 1), src.height, mirrorV);
                    const double weight = ((k & 1) ? fx : 1 - fx) * ((k >> 1) ? fy : 1 - fy);
                    if (weight == 0)
                        continue;
                    src.Get(ix, iy, t);
                    for (int c = 0; c < 4; ++c)
                        v[c] += t[c] * weight;
                }
            } else {
                // Area average of the texels the target texel covers.
                const double x0 = x * sx, x1 = (x + 1) * sx, y0 = y * sy, y1 = (y + 1) * sy;
                double total = 0;
                for (int64_t iy = int64_t(y0); iy < int64_t(std::ceil(y1)) && iy < int64_t(src.height); ++iy)
                    for (int64_t ix = int64_t(x0); ix < int64_t(std::ceil(x1)) && ix < int64_t(src.width); ++ix) {
                        const double wx = std::fmin(x1, double(ix + 1)) - std::fmax(x0, double(ix));
                        const double wy = std::fmin(y1, double(iy + 1)) - std::fmax(y0, double(iy));
                        if (wx <= 0 || wy <= 0)
                            continue;
                        src.Get(ix, iy, t);
                        for (int c = 0; c < 4; ++c)
                            v[c] += t[c] * wx * wy;
                        total += wx * wy;
                    }
                for (int c = 0; c < 4; ++c)
                    v[c] /= total;
            }
            if (convert)
                Convert(src.layout, out, v);
            Encode(out, v, dst + size_t(y) * dstPitch + size_t(x) * out.bytes);
        }
}

Mode ModeOf(uint32_t filter)
{
    if (filter == FILTER_DEFAULT)
        return Mode::Box;
    switch (filter & 0xFF) {
    case FILTER_NONE:
    case FILTER_POINT:
        return Mode::Point;
    case FILTER_LINEAR:
        return Mode::Linear;
    default:
        return Mode::Box;
    }
}

bool ValidFilter(uint32_t filter)
{
    if (filter == FILTER_DEFAULT)
        return true;
    const uint32_t kind = filter & 0xFF;
    return kind >= FILTER_NONE && kind <= FILTER_BOX;
}

// Builds one level from the level above: block formats copy the nearest
// block, others resample.
Result FilterLevel(Surface* from, Surface* to, uint32_t filter)
{
    LockedRect in, out;
    Result r = from->LockRect(&in, nullptr, LOCK_READONLY);
    if (r != OK)
        return r;
    r = to->LockRect(&out, nullptr, 0);
    if (r != OK) {
        from->UnlockRect();
        return r;
    }
    const FormatInfo info = GetFormatInfo(from->GetFormat());
    Layout layout;
    if (info.block) {
        const uint32_t fromCols = (from->GetWidth() + 3) / 4, fromRows = (from->GetHeight() + 3) / 4;
        const uint32_t toCols = (to->GetWidth() + 3) / 4, toRows = (to->GetHeight() + 3) / 4;
        for (uint32_t by = 0; by < toRows; ++by)
            for (uint32_t bx = 0; bx < toCols; ++bx) {
                const uint32_t sx = 2 * bx < fromCols ? 2 * bx : fromCols - 1;
                const uint32_t sy = 2 * by < fromRows ? 2 * by : fromRows - 1;
                std::memcpy(static_cast<uint8_t*>(out.bits) + size_t(by) * out.pitch + size_t(bx) * info.bytes,
                            static_cast<const uint8_t*>(in.bits) + size_t(sy) * in.pitch + size_t(sx) * info.bytes,
                            info.bytes);
            }
    } else if (GetLayout(from->GetFormat(), &layout)) {
        Image image{static_cast<const uint8_t*>(in.bits), in.pitch, from->GetWidth(), from->GetHeight(), layout};
        Resample(image, static_cast<uint8_t*>(out.bits), out.pitch, to->GetWidth(), to->GetHeight(), layout,
                 ModeOf(filter), filter);
    } else {
        r = ERR_INVALIDCALL;
    }
    to->UnlockRect();
    from->UnlockRect();
    return r;
}

} // namespace

uint32_t TexelBytes(uint32_t format)
{
    Layout l;
    return GetLayout(format, &l) ? l.bytes : 0;
}

bool ReadTexel(uint32_t format, const uint8_t* texel, float out[4])
{
    Layout l;
    if (!GetLayout(format, &l))
        return false;
    double raw[4];
    Decode(l, texel, raw);
    for (int c = 0; c < 4; ++c)
        out[c] = l.bits[c] ? float(raw[c] / ChannelMax(l, c)) : (c == 3 ? 1.0f : 0.0f);
    if (l.luminance)
        out[1] = out[2] = out[0];
    return true;
}

bool ReadTexels(uint32_t format, const uint8_t* first, ptrdiff_t step, uint32_t count, float (*out)[4])
{
    Layout l;
    if (!GetLayout(format, &l))
        return false;
    if (l.kind == Layout::Packed) {
        for (uint32_t i = 0; i < count; ++i)
            ReadTexel(format, first + step * ptrdiff_t(i), out[i]);
        return true;
    }
    // Half and float channels in ReadTexel's steps, without its look at the
    // format for every texel.
    const bool half = l.kind == Layout::Half;
    const float* halves = half ? HalfTable() : nullptr;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* p = first + step * ptrdiff_t(i);
        for (int c = 0, n = 0; c < 4; ++c) {
            if (!l.bits[c]) {
                out[i][c] = c == 3 ? 1.0f : 0.0f;
                continue;
            }
            float v;
            if (half) {
                uint16_t h;
                std::memcpy(&h, p + n * 2, 2);
                v = halves[h];
            } else {
                std::memcpy(&v, p + n * 4, 4);
            }
            out[i][c] = float(double(v) / ChannelMax(l, c));
            ++n;
        }
    }
    return true;
}

bool WriteTexel(uint32_t format, const float in[4], uint8_t* texel)
{
    Layout l;
    if (!GetLayout(format, &l))
        return false;
    double raw[4];
    for (int c = 0; c < 4; ++c)
        raw[c] = double(in[c]) * ChannelMax(l, c);
    Encode(l, raw, texel);
    return true;
}

bool WriteTexels(uint32_t format, const float (*in)[4], uint32_t count, uint8_t* first)
{
    Layout l;
    if (!GetLayout(format, &l))
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        double raw[4];
        for (int c = 0; c < 4; ++c)
            raw[c] = double(in[i][c]) * ChannelMax(l, c);
        Encode(l, raw, first + size_t(i) * l.bytes);
    }
    return true;
}

Result FilterTexture(BaseTexture* texture, const void*, uint32_t sourceLevel, uint32_t filter)
{
    if (!texture || !texture->GetDevice() || !ValidFilter(filter))
        return ERR_INVALIDCALL;
    if (sourceLevel == FILTER_DEFAULT)
        sourceLevel = 0;
    if (sourceLevel >= texture->GetLevelCount())
        return ERR_INVALIDCALL;
    const FormatInfo info = GetFormatInfo(texture->GetFormat());
    Layout layout;
    if (!info.block && !GetLayout(texture->GetFormat(), &layout))
        return ERR_INVALIDCALL;
    for (uint32_t face = 0; face < texture->GetFaceCount(); ++face)
        for (uint32_t level = sourceLevel + 1; level < texture->GetLevelCount(); ++level) {
            Result r = FilterLevel(texture->PeekLevel(face, level - 1), texture->PeekLevel(face, level), filter);
            if (r != OK)
                return r;
        }
    return OK;
}

Result LoadSurfaceFromSurface(Surface* dest, const void*, const Rect* destRect, Surface* source, const void*,
                              const Rect* sourceRect, uint32_t filter, uint32_t colorKey)
{
    if (!dest || !source || colorKey || !ValidFilter(filter) || dest == source)
        return ERR_INVALIDCALL;
    const Rect from =
        sourceRect ? *sourceRect : Rect{0, 0, int32_t(source->GetWidth()), int32_t(source->GetHeight())};
    const Rect to = destRect ? *destRect : Rect{0, 0, int32_t(dest->GetWidth()), int32_t(dest->GetHeight())};
    const uint32_t sw = uint32_t(from.right - from.left), sh = uint32_t(from.bottom - from.top);
    const uint32_t dw = uint32_t(to.right - to.left), dh = uint32_t(to.bottom - to.top);
    const FormatInfo sourceInfo = GetFormatInfo(source->GetFormat());
    const FormatInfo destInfo = GetFormatInfo(dest->GetFormat());
    const bool plain = source->GetFormat() == dest->GetFormat() && sw == dw && sh == dh;
    Layout inLayout, outLayout;
    if (!plain && (sourceInfo.block || destInfo.block || !GetLayout(source->GetFormat(), &inLayout) ||
                   !GetLayout(dest->GetFormat(), &outLayout)))
        return ERR_INVALIDCALL;
    LockedRect in, out;
    Result r = source->LockRect(&in, &from, LOCK_READONLY);
    if (r != OK)
        return r;
    r = dest->LockRect(&out, &to, 0);
    if (r != OK) {
        source->UnlockRect();
        return r;
    }
    if (plain) {
        const uint32_t block = sourceInfo.block ? 4 : 1;
        const size_t bytes = size_t((sw + block - 1) / block) * sourceInfo.bytes;
        for (uint32_t y = 0; y < (sh + block - 1) / block; ++y)
            std::memcpy(static_cast<uint8_t*>(out.bits) + size_t(y) * out.pitch,
                        static_cast<const uint8_t*>(in.bits) + size_t(y) * in.pitch, bytes);
    } else {
        Image image{static_cast<const uint8_t*>(in.bits), in.pitch, sw, sh, inLayout};
        Resample(image, static_cast<uint8_t*>(out.bits), out.pitch, dw, dh, outLayout, ModeOf(filter), filter);
    }
    dest->UnlockRect();
    source->UnlockRect();
    return OK;
}

} // namespace plat::gfx9
