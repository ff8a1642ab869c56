// gfx9 memory operations: Clear, ColorFill, StretchRect, UpdateSurface and
// GetRenderTargetData, each an exact copy or fill of the surfaces' bytes.
// A fill or a copy that a surface holds already (the same one, from the same
// content, with nothing written since) is not written again: the post
// effects copy an unchanged screen several times a frame.
#include "plat_gfx9_internal.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace plat::gfx9 {

namespace {

// Packs an A8R8G8B8 colour into a pixel of `format`; false for a format
// the device cannot express a colour in.
bool PackColor(uint32_t format, uint32_t argb, uint8_t* out, uint32_t* size)
{
    const uint32_t a = argb >> 24, r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    uint32_t word = 0;
    auto put16 = [&](uint32_t v) {
        out[0] = uint8_t(v);
        out[1] = uint8_t(v >> 8);
        *size = 2;
    };
    auto put32 = [&](uint32_t v) {
        std::memcpy(out, &v, 4);
        *size = 4;
    };
    auto putFloats = [&](int n) {
        const float v[4] = {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
        std::memcpy(out, v, size_t(n) * 4);
        *size = uint32_t(n) * 4;
    };
    auto putHalfs = [&](int n) {
        const float v[4] = {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
        for (int i = 0; i < n; ++i) {
            uint16_t h = HalfFromFloat(v[i]);
            std::memcpy(out + i * 2, &h, 2);
        }
        *size = uint32_t(n) * 2;
    };
    switch (format) {
    case FMT_A8R8G8B8:
    case FMT_X8R8G8B8:
        put32(argb);
        return true;
    case FMT_A8B8G8R8:
    case FMT_X8B8G8R8:
        put32(a << 24 | b << 16 | g << 8 | r);
        return true;
    case FMT_R5G6B5:
        put16((r >> 3) << 11 | (g >> 2) << 5 | b >> 3);
        return true;
    case FMT_X1R5G5B5:
        put16((r >> 3) << 10 | (g >> 3) << 5 | b >> 3);
        return true;
    case FMT_A1R5G5B5:
        put16((a >> 7) << 15 | (r >> 3) << 10 | (g >> 3) << 5 | b >> 3);
        return true;
    case FMT_A4R4G4B4:
        put16((a >> 4) << 12 | (r >> 4) << 8 | (g >> 4) << 4 | b >> 4);
        return true;
    case FMT_X4R4G4B4:
        put16((r >> 4) << 8 | (g >> 4) << 4 | b >> 4);
        return true;
    case FMT_A8:
        out[0] = uint8_t(a);
        *size = 1;
        return true;
    case FMT_L8:
        out[0] = uint8_t(r);
        *size = 1;
        return true;
    case FMT_A8L8:
        put16(a << 8 | r);
        return true;
    case FMT_L16:
        put16(r * 257);
        return true;
    case FMT_G16R16:
        put32((g * 257) << 16 | r * 257);
        return true;
    case FMT_A2R10G10B10:
        word = (a >> 6) << 30 | (r * 1023 / 255) << 20 | (g * 1023 / 255) << 10 | b * 1023 / 255;
        put32(word);
        return true;
    case FMT_R16F:
        putHalfs(1);
        return true;
    case FMT_G16R16F:
        putHalfs(2);
        return true;
    case FMT_A16B16G16R16F:
        putHalfs(4);
        return true;
    case FMT_R32F:
        putFloats(1);
        return true;
    case FMT_G32R32F:
        putFloats(2);
        return true;
    case FMT_A32B32G32R32F:
        putFloats(4);
        return true;
    default:
        return false;
    }
}

bool Intersect(Rect* r, const Rect& with)
{
    r->left = std::max(r->left, with.left);
    r->top = std::max(r->top, with.top);
    r->right = std::min(r->right, with.right);
    r->bottom = std::min(r->bottom, with.bottom);
    return r->left < r->right && r->top < r->bottom;
}

bool Inside(const Rect& r, const Surface* s)
{
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && r.right <= int32_t(s->GetWidth()) &&
           r.bottom <= int32_t(s->GetHeight());
}

Rect Whole(const Surface* s)
{
    return {0, 0, int32_t(s->GetWidth()), int32_t(s->GetHeight())};
}

// Formats whose pixels may be copied into each other unchanged.
bool SameLayout(uint32_t a, uint32_t b)
{
    if (a == b)
        return true;
    auto rgb32 = [](uint32_t f) { return f == FMT_A8R8G8B8 || f == FMT_X8R8G8B8; };
    return rgb32(a) && rgb32(b);
}

// A surface the device itself renders to (standalone render target, back
// buffer, or a level of a render-target texture).
bool IsRenderTarget(const Surface* s)
{
    return (s->GetUsage() & USAGE_RENDERTARGET) != 0;
}

} // namespace

bool Surface::Holds(const LastWrite& write) const
{
    auto same = [](const Rect& a, const Rect& b) {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    };
    const LastWrite& last = m_LastWrite;
    return last.stamp != 0 && last.stamp == m_iStamp && last.sourceStamp == write.sourceStamp &&
           same(last.from, write.from) && same(last.to, write.to) && last.patternSize == write.patternSize &&
           std::memcmp(last.pattern, write.pattern, sizeof last.pattern) == 0;
}

void Surface::Remember(LastWrite write)
{
    Touch();
    write.stamp = m_iStamp;
    m_LastWrite = write;
}

void Surface::FillRect(const Rect& r, const uint8_t* pixel, uint32_t size)
{
    if (r.top >= r.bottom || r.left >= r.right || size > sizeof(LastWrite::pattern))
        return;
    LastWrite fill;
    fill.to = r;
    std::memcpy(fill.pattern, pixel, size);
    fill.patternSize = size;
    if (Holds(fill))
        return;
    // The first row pixel by pixel, the others copied from it.
    const size_t bytes = size_t(r.right - r.left) * size;
    uint8_t* memory = m_Bytes.data();
    uint8_t* first = memory + size_t(r.top) * m_iPitch + size_t(r.left) * size;
    if (size == 4) {
        uint32_t v;
        std::memcpy(&v, pixel, 4);
        for (size_t at = 0; at < bytes; at += 4)
            std::memcpy(first + at, &v, 4);
    } else {
        for (size_t at = 0; at < bytes; at += size)
            std::memcpy(first + at, pixel, size);
    }
    for (int32_t y = r.top + 1; y < r.bottom; ++y)
        std::memcpy(memory + size_t(y) * m_iPitch + size_t(r.left) * size, first, bytes);
    Remember(fill);
}

void Surface::StretchFrom(const Surface& source, const Rect& from, const Rect& to)
{
    LastWrite copy;
    copy.sourceStamp = source.m_iStamp;
    copy.from = from;
    copy.to = to;
    // A copy within one surface changes its source: it is never the same
    // copy twice.
    if (&source != this && Holds(copy))
        return;
    const uint32_t size = GetFormatInfo(source.GetFormat()).bytes;
    const int64_t sw = from.right - from.left, sh = from.bottom - from.top;
    const int64_t dw = to.right - to.left, dh = to.bottom - to.top;
    for (int64_t y = 0; y < dh; ++y) {
        const int64_t sy = from.top + ((2 * y + 1) * sh) / (2 * dh);
        uint8_t* out = m_Bytes.data() + size_t(to.top + y) * m_iPitch + size_t(to.left) * size;
        const uint8_t* in = source.m_Bytes.data() + size_t(sy) * source.m_iPitch;
        if (sw == dw) {
            std::memcpy(out, in + size_t(from.left) * size, size_t(dw) * size);
            continue;
        }
        for (int64_t x = 0; x < dw; ++x, out += size) {
            const int64_t sx = from.left + ((2 * x + 1) * sw) / (2 * dw);
            std::memcpy(out, in + size_t(sx) * size, size);
        }
    }
    Remember(copy);
}

Result Device::Clear(uint32_t count, const Rect* rects, uint32_t flags, uint32_t color, float z, uint32_t stencil)
{
    CallScope scope(this, Call::Clear);
    Result r = OK;
    const uint32_t known = CLEAR_TARGET | CLEAR_ZBUFFER | CLEAR_STENCIL;
    Surface* depth = m_pDepthStencil;
    const FormatInfo depthInfo = depth ? GetFormatInfo(depth->GetFormat()) : FormatInfo{};
    if (!flags || (flags & ~known) || (count && !rects) || (!count && rects))
        r = ERR_INVALIDCALL;
    else if ((flags & (CLEAR_ZBUFFER | CLEAR_STENCIL)) && !depth)
        r = ERR_INVALIDCALL;
    else if ((flags & CLEAR_STENCIL) && !depthInfo.stencilBits)
        r = ERR_INVALIDCALL;
    else if ((flags & CLEAR_ZBUFFER) && !(z >= 0.0f && z <= 1.0f))
        r = ERR_INVALIDCALL;
    uint8_t pixels[MAX_RENDERTARGETS][16];
    uint32_t sizes[MAX_RENDERTARGETS] = {};
    if (r == OK && (flags & CLEAR_TARGET))
        for (uint32_t i = 0; i < MAX_RENDERTARGETS && r == OK; ++i)
            if (m_RenderTargets[i] && !PackColor(m_RenderTargets[i]->GetFormat(), color, pixels[i], &sizes[i]))
                r = ERR_INVALIDCALL;
    if (r == OK) {
        Rect area = {int32_t(m_Viewport.x), int32_t(m_Viewport.y), int32_t(m_Viewport.x + m_Viewport.width),
                     int32_t(m_Viewport.y + m_Viewport.height)};
        if (m_RenderStates[RS_SCISSORTESTENABLE])
            Intersect(&area, m_Scissor);
        const uint32_t parts = count ? count : 1;
        for (uint32_t k = 0; k < parts; ++k) {
            Rect part = area;
            if (count && !Intersect(&part, rects[k]))
                continue;
            if (flags & CLEAR_TARGET)
                for (uint32_t i = 0; i < MAX_RENDERTARGETS; ++i) {
                    Rect t = part;
                    if (m_RenderTargets[i] && Intersect(&t, Whole(m_RenderTargets[i])))
                        m_RenderTargets[i]->FillRect(t, pixels[i], sizes[i]);
                }
            Rect d = part;
            if ((flags & (CLEAR_ZBUFFER | CLEAR_STENCIL)) && Intersect(&d, Whole(depth))) {
                const uint32_t size = depthInfo.bytes;
                // The bits a pixel keeps and the bits it takes, the same for
                // every pixel.
                uint32_t keep = 0, set = 0;
                if (size == 2) {
                    set = uint32_t(std::lround(double(z) * 65535.0));
                } else if (depth->GetFormat() == FMT_D32) {
                    set = uint32_t(std::llround(double(z) * 4294967295.0));
                } else {
                    keep = 0xFFFFFFFFu;
                    if (flags & CLEAR_ZBUFFER) {
                        keep &= 0xFFu;
                        set |= uint32_t(std::lround(double(z) * 16777215.0)) << 8;
                    }
                    if (flags & CLEAR_STENCIL) {
                        keep &= ~0xFFu;
                        set |= stencil & 0xFF;
                    }
                }
                // A pixel that keeps none of its bits takes the same
                // pattern as every other: filled like a colour.
                if (size == 2 || (size == 4 && keep == 0)) {
                    uint8_t pattern[4];
                    const uint16_t half = uint16_t(set);
                    if (size == 2)
                        std::memcpy(pattern, &half, 2);
                    else
                        std::memcpy(pattern, &set, 4);
                    depth->FillRect(d, pattern, size);
                    continue;
                }
                for (int32_t y = d.top; y < d.bottom; ++y) {
                    uint8_t* p = depth->Bits() + size_t(y) * depth->Pitch() + size_t(d.left) * size;
                    for (int32_t x = d.left; x < d.right; ++x, p += size) {
                        uint32_t v;
                        std::memcpy(&v, p, 4);
                        v = (v & keep) | set;
                        std::memcpy(p, &v, 4);
                    }
                }
            }
        }
    }
    Record(
        Call::Clear, r, count, flags, color,
        [z] {
            uint32_t u;
            std::memcpy(&u, &z, 4);
            return u;
        }(),
        stencil);
    return r;
}

Result Device::ColorFill(Surface* surface, const Rect* rect, uint32_t color)
{
    CallScope scope(this, Call::ColorFill);
    Result r = OK;
    uint8_t pixel[16];
    uint32_t size = 0;
    const Rect area = rect ? *rect : (surface ? Whole(surface) : Rect{});
    if (!surface || surface->OwnerDevice() != this || surface->GetPool() != POOL_DEFAULT ||
        GetFormatInfo(surface->GetFormat()).depth || !Inside(area, surface) ||
        !PackColor(surface->GetFormat(), color, pixel, &size))
        r = ERR_INVALIDCALL;
    else
        surface->FillRect(area, pixel, size);
    Record(Call::ColorFill, r, surface ? surface->GetId() : 0, color);
    return r;
}

Result Device::StretchRect(Surface* source, const Rect* sourceRect, Surface* dest, const Rect* destRect,
                           uint32_t filter)
{
    CallScope scope(this, Call::StretchRect);
    Result r = OK;
    Rect from = sourceRect ? *sourceRect : (source ? Whole(source) : Rect{});
    Rect to = destRect ? *destRect : (dest ? Whole(dest) : Rect{});
    if (!source || !dest || source->OwnerDevice() != this || dest->OwnerDevice() != this ||
        source->GetPool() != POOL_DEFAULT || dest->GetPool() != POOL_DEFAULT || filter > 2) {
        r = ERR_INVALIDCALL;
    } else if (GetFormatInfo(source->GetFormat()).depth || GetFormatInfo(dest->GetFormat()).depth) {
        // Depth copies: whole surfaces of one size and format, outside a scene.
        if (source->GetFormat() != dest->GetFormat() || sourceRect || destRect || m_bInScene ||
            source->GetWidth() != dest->GetWidth() || source->GetHeight() != dest->GetHeight() || source == dest)
            r = ERR_INVALIDCALL;
        else
            for (uint32_t y = 0; y < source->Rows(); ++y)
                std::memcpy(dest->Bits() + size_t(y) * dest->Pitch(),
                            std::as_const(*source).Bits() + size_t(y) * source->Pitch(), source->RowBytes());
    } else if (!(IsRenderTarget(dest) || (!dest->GetContainer() && dest->GetUsage() == 0)) ||
               dest->GetMultiSampleType() != MULTISAMPLE_NONE || GetFormatInfo(source->GetFormat()).block ||
               !SameLayout(source->GetFormat(), dest->GetFormat()) || !Inside(from, source) || !Inside(to, dest)) {
        r = ERR_INVALIDCALL;
    } else if (source->GetMultiSampleType() != MULTISAMPLE_NONE &&
               (from.right - from.left != to.right - to.left || from.bottom - from.top != to.bottom - to.top)) {
        r = ERR_INVALIDCALL; // a resolve does not stretch
    } else if (source == dest) {
        Rect overlap = from;
        if (Intersect(&overlap, to))
            r = ERR_INVALIDCALL;
    }
    if (r == OK && !GetFormatInfo(source->GetFormat()).depth)
        dest->StretchFrom(*source, from, to);
    Record(Call::StretchRect, r, source ? source->GetId() : 0, dest ? dest->GetId() : 0, filter);
    return r;
}

Result Device::UpdateSurface(Surface* source, const Rect* sourceRect, Surface* dest, const Point* destPoint)
{
    CallScope scope(this, Call::UpdateSurface);
    Result r = OK;
    const Rect from = sourceRect ? *sourceRect : (source ? Whole(source) : Rect{});
    const Point at = destPoint ? *destPoint : Point{0, 0};
    const FormatInfo info = source ? GetFormatInfo(source->GetFormat()) : FormatInfo{};
    const int32_t block = info.block ? 4 : 1;
    if (!source || !dest || source->OwnerDevice() != this || dest->OwnerDevice() != this ||
        source->GetPool() != POOL_SYSTEMMEM || dest->GetPool() != POOL_DEFAULT ||
        source->GetFormat() != dest->GetFormat() || info.depth || source->GetMultiSampleType() ||
        dest->GetMultiSampleType() || source->IsLocked() || dest->IsLocked() || !Inside(from, source))
        r = ERR_INVALIDCALL;
    else {
        const Rect to = {at.x, at.y, at.x + (from.right - from.left), at.y + (from.bottom - from.top)};
        if (!Inside(to, dest))
            r = ERR_INVALIDCALL;
        else if (block > 1 && (from.left % 4 || from.top % 4 || at.x % 4 || at.y % 4 ||
                               ((from.right - from.left) % 4 && to.right != int32_t(dest->GetWidth())) ||
                               ((from.bottom - from.top) % 4 && to.bottom != int32_t(dest->GetHeight()))))
            r = ERR_INVALIDCALL;
        else {
            const uint32_t rows = uint32_t((from.bottom - from.top + block - 1) / block);
            const size_t bytes = size_t((from.right - from.left + block - 1) / block) * info.bytes;
            for (uint32_t y = 0; y < rows; ++y)
                std::memcpy(dest->Bits() + size_t(at.y / block + int32_t(y)) * dest->Pitch() +
                                size_t(at.x / block) * info.bytes,
                            std::as_const(*source).Bits() + size_t(from.top / block + int32_t(y)) * source->Pitch() +
                                size_t(from.left / block) * info.bytes,
                            bytes);
        }
    }
    Record(Call::UpdateSurface, r, source ? source->GetId() : 0, dest ? dest->GetId() : 0);
    return r;
}

Result Device::GetRenderTargetData(Surface* renderTarget, Surface* dest)
{
    CallScope scope(this, Call::GetRenderTargetData);
    Result r = OK;
    if (m_iFailReadBacks) {
        --m_iFailReadBacks;
        r = ERR_DEVICELOST;
    } else if (!renderTarget || !dest || renderTarget->OwnerDevice() != this || dest->OwnerDevice() != this ||
               !IsRenderTarget(renderTarget) || renderTarget->GetPool() != POOL_DEFAULT ||
               renderTarget->GetMultiSampleType() != MULTISAMPLE_NONE || dest->GetPool() != POOL_SYSTEMMEM ||
               renderTarget->GetWidth() != dest->GetWidth() || renderTarget->GetHeight() != dest->GetHeight() ||
               renderTarget->GetFormat() != dest->GetFormat() || dest->IsLocked()) {
        r = ERR_INVALIDCALL;
    } else {
        for (uint32_t y = 0; y < renderTarget->Rows(); ++y)
            std::memcpy(dest->Bits() + size_t(y) * dest->Pitch(),
                        std::as_const(*renderTarget).Bits() + size_t(y) * renderTarget->Pitch(),
                        renderTarget->RowBytes());
    }
    Record(Call::GetRenderTargetData, r, renderTarget ? renderTarget->GetId() : 0, dest ? dest->GetId() : 0);
    return r;
}

} // namespace plat::gfx9
