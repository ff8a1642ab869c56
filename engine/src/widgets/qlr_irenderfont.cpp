#include "widgets/qlr_irenderfont.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "materials/qlr_supershader.h"
#include "render/qlr_renderer.h"
#include "render/qlr_rendvertexbuffer.h"
#include "render/qlr_texture.h"
#include "widgets/qlr_fontfile.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_truncint.h"

namespace qlr {

int IRenderFont::s_iQuads = -1;
uint IRenderFont::s_iRoom = 0;
IRenderFont::Vertex* IRenderFont::s_pWrite = nullptr;
bool IRenderFont::s_bLocked = false;
bool IRenderFont::s_bClipSaved = false;
Rect2D IRenderFont::s_SavedClip;

namespace {

static_assert(sizeof(IRenderFont::Vertex) == 16, "font vertices are 16 bytes");

constexpr uint kSpace = 32;
constexpr BlendState kFontBlend(BLEND_ONE, BLENDOP_ADD, BLEND_INVSRCALPHA);

short FontCoord(uint texel, uint size, int half)
{
    long long c = (long long)texel * 32767 / size + half;
    return short(std::clamp<long long>(c, 0, 32767));
}

} // namespace

IRenderFont* IRenderFont::Create(IWidgetManager* manager, Texture* texture, const FontFile& file, float scale)
{
    const float s = scale == 0.0f ? 1.0f : scale;
    const uint W = texture ? texture->GetWidth() : 0;
    const uint H = texture ? texture->GetHeight() : 0;
    // Every code of 32 and above takes the next glyph, so the glyphs mapped
    // must exist and have their texture records.
    uint mapSize = 0, mapped = 0;
    for (uint i = 0; i < file.ranges.Count(); ++i) {
        const FontFile::Range& r = file.ranges[i];
        mapSize = std::max<uint>(mapSize, uint(r.first) + r.count);
        for (uint k = 0; k < r.count; ++k)
            mapped += uint(r.first) + k >= kSpace ? 1 : 0;
    }
    if (!texture || W == 0 || H == 0 || mapped > file.glyphCount || file.glyphCount > file.glyphs.Count() ||
        file.glyphCount >= NO_GLYPH) {
        if (texture)
            texture->Release();
        return nullptr;
    }
    auto* font = new IRenderFont();
    font->m_pManager = manager;
    font->m_pTexture = texture;
    font->m_iTextureWidth = W;
    font->m_iTextureHeight = H;
    font->SetName(static_cast<const Texture*>(texture)->GetName().cstr());
    font->m_iHeight =
        file.glyphCount ? uint(std::clamp(std::ceil(double(file.glyphs[0].height) * s), 0.0, double(UINT_MAX))) : 0;
    font->m_fHeight = float(font->m_iHeight);
    font->m_iVerticalOffset = TruncToInt(double(file.verticalOffset) * s);
    font->m_fScale = s;
    font->m_iOriginalHeight = file.unscaledHeight;
    font->m_FaceName = file.faceName;

    font->m_CharMap.SetCapacity(mapSize);
    for (uint i = 0; i < mapSize; ++i)
        font->m_CharMap.Insert(NO_GLYPH);
    ushort next = 0;
    for (uint i = 0; i < file.ranges.Count(); ++i) {
        const FontFile::Range& r = file.ranges[i];
        for (uint k = 0; k < r.count; ++k)
            if (uint(r.first) + k >= kSpace)
                font->m_CharMap[uint(r.first) + k] = next++;
    }
    const int hu = int((32767 / W) / 2), hv = int((32767 / H) / 2);
    font->m_Glyphs.SetCapacity(file.glyphCount);
    for (uint i = 0; i < file.glyphCount; ++i) {
        const FontFile::GlyphRect& g = file.glyphs[i];
        Glyph out;
        out.uL = FontCoord(g.x, W, hu);
        out.vT = FontCoord(g.y, H, hv);
        out.uR = FontCoord(uint(g.x) + g.width, W, hu);
        out.vB = FontCoord(uint(g.y) + g.height, H, hv);
        out.width = g.width * s;
        out.left = g.left * s;
        out.right = g.right * s;
        font->m_Glyphs.Insert(out);
    }
    font->m_Kerning.SetCapacity(file.kerning.Count());
    for (uint i = 0; i < file.kerning.Count(); ++i) {
        const FontFile::KernPair& k = file.kerning[i];
        font->m_Kerning.Insert({uint(k.first) << 16 | k.second, k.amount * s});
    }
    for (uint code = 0; code < NARROW_CODES; ++code) {
        const Glyph& g = font->WideGlyphOf(code);
        font->m_Narrow[code] = &g;
        font->m_NarrowAdvance[code] = g.left + g.width + g.right;
    }
    auto whole = [](float v) { return v == std::trunc(v) && std::fabs(v) < 65536.0f; };
    font->m_bWholeMetrics = whole(font->m_Blank.width);
    for (uint i = 0; i < font->m_Glyphs.Count(); ++i) {
        const Glyph& g = font->m_Glyphs[i];
        font->m_bWholeMetrics = font->m_bWholeMetrics && whole(g.width) && whole(g.left) && whole(g.right);
    }
    for (uint i = 0; i < font->m_Kerning.Count(); ++i)
        font->m_bWholeMetrics = font->m_bWholeMetrics && whole(font->m_Kerning[i].amount);
    font->m_bPlainNarrow = font->m_bWholeMetrics && font->m_Kerning.Count() == 0;
    for (uint code = 0; code < NARROW_CODES && font->m_bPlainNarrow; ++code) {
        const Glyph& g = *font->m_Narrow[code];
        font->m_bPlainNarrow = g.left == 0.0f && g.width >= 0.0f && g.right >= 0.0f;
    }
    // The lookup halves the pairs: a file out of order is put in order.
    Kern* pairs = font->m_Kerning.GetData();
    if (pairs && !std::is_sorted(pairs, pairs + font->m_Kerning.Count()))
        std::stable_sort(pairs, pairs + font->m_Kerning.Count());
    return font;
}

IRenderFont::~IRenderFont()
{
    if (m_pTexture)
        m_pTexture->Release();
    m_pTexture = nullptr;
    if (m_pManager)
        m_pManager->RemoveFont(this);
}

const IRenderFont::Glyph& IRenderFont::WideGlyphOf(uint code) const
{
    if (code < m_CharMap.Count() && m_CharMap[code] != NO_GLYPH)
        return m_Glyphs[m_CharMap[code]];
    // A font without a space draws nothing for codes it lacks.
    if (kSpace < m_CharMap.Count() && m_CharMap[kSpace] != NO_GLYPH)
        return m_Glyphs[m_CharMap[kSpace]];
    return m_Blank;
}

float IRenderFont::FindKerning(uint current, uint next) const
{
    const uint key = (current & 0xFFFF) << 16 | (next & 0xFFFF);
    const Kern* begin = m_Kerning.GetData();
    const Kern* end = begin + m_Kerning.Count();
    const Kern* at = std::lower_bound(begin, end, Kern{key, 0.0f});
    return at != end && at->key == key ? at->amount : 0.0f;
}

bool IRenderFont::BeginDraw(uint flags, const Rect2D* clip)
{
    if (s_iQuads >= 0)
        return false;
    s_iQuads = 0;
    s_iRoom = 0;
    s_pWrite = nullptr;
    s_bLocked = false;
    s_bClipSaved = false;
    Renderer* r = g_pRender;
    if (!r)
        return true;
    r->SetTexture(0, m_pTexture);
    if (m_pManager && m_pManager->GetFontVertexShaders())
        r->SetVertexShader(m_pManager->GetFontVertexShaders()->GetVShader((flags & FONT_XFORM) ? 1 : 0));
    const RenderViewport& vp = r->GetViewport();
    const float viewport[4] = {float(vp.x), float(vp.y), float(vp.width), float(vp.height)};
    r->SetVertexShaderConstantF(0, viewport, 1);
    r->SetRenderState(plat::gfx9::RS_CULLMODE, plat::gfx9::CULL_NONE);
    r->SetRenderState(plat::gfx9::RS_FILLMODE, plat::gfx9::FILL_SOLID);
    r->SetRenderState(plat::gfx9::RS_COLORWRITEENABLE, 0xF);
    r->SetDepthStencilState(DEPTHSTENCIL_NONE, 0);
    if (flags & FONT_OPAQUE) {
        r->SetBlendState(0, false);
        r->SetRenderState(plat::gfx9::RS_ALPHATESTENABLE, 0);
    } else {
        r->SetBlendState(0, kFontBlend);
        r->SetRenderState(plat::gfx9::RS_ALPHATESTENABLE, 1);
        r->SetRenderState(plat::gfx9::RS_ALPHAREF, 1);
        r->SetRenderState(plat::gfx9::RS_ALPHAFUNC, CMPFUNC_GREATEREQUAL);
    }
    if ((flags & FONT_CLIP) && clip) {
        if (m_pManager) {
            s_SavedClip = m_pManager->SetClipRect(*clip);
            s_bClipSaved = true;
        } else {
            const float edges[4] = {clip->x, clip->y, clip->x + clip->width, clip->y + clip->height};
            r->SetPixelShaderConstantF(4, edges, 1);
        }
    }
    if (flags & FONT_SHADOW) {
        const float a = 1.5f / float(m_iTextureWidth), b = 1.5f / float(m_iTextureHeight);
        const float offsets[8][4] = {{-a, -b, 0.5f, 0}, {0, -b, 1, 0}, {a, -b, 0.5f, 0}, {-a, 0, 1, 0},
                                     {a, 0, 1, 0},      {-a, b, 0.5f, 0}, {0, b, 1, 0},  {a, b, 0.5f, 0}};
        r->SetPixelShaderConstantF(8, &offsets[0][0], 8);
        const float shadow[4] = {0, 0, 0, 1};
        r->SetPixelShaderConstantF(5, shadow, 1);
    }
    const float ones[4] = {1, 1, 1, 1};
    r->SetPixelShaderConstantF(1, ones, 1);
    if (m_pManager && m_pManager->GetFontPixelShaders())
        r->SetPixelShader(
            m_pManager->GetFontPixelShaders()->GetPShader((flags & FONT_CLIP) ? 1 : 0, (flags & FONT_SHADOW) ? 1 : 0));
    r->SetSamplerFilterState(0, (flags & FONT_POINT) ? SamplerFilterState(TEXF_POINT, TEXF_POINT, TEXF_NONE).m_iValue
                                                     : SamplerFilterState(TEXF_LINEAR, TEXF_LINEAR, TEXF_NONE).m_iValue);
    if (m_pManager) {
        r->SetVertexDeclaration(m_pManager->GetFontDeclaration());
        r->SetStreamSource(0, m_pManager->GetFontBuffer(), 0, sizeof(Vertex));
    }
    return true;
}

void IRenderFont::Flush()
{
    VertexBuffer* buffer = m_pManager ? m_pManager->GetFontBuffer() : nullptr;
    if (s_bLocked && buffer) {
        const uint first = buffer->EndAlloc();
        if (s_iQuads > 0 && g_pRender) {
            g_pRender->SetStreamSource(0, buffer, 0, sizeof(Vertex));
            g_pRender->DrawPrimitive(plat::gfx9::PT_TRIANGLELIST, first, 2 * uint(s_iQuads));
        }
    }
    s_bLocked = false;
    s_pWrite = nullptr;
    s_iRoom = 0;
    if (s_iQuads > 0)
        s_iQuads = 0;
}

void IRenderFont::EndDraw()
{
    if (s_iQuads < 0)
        return;
    Flush();
    s_iQuads = -1;
    if (s_bClipSaved && m_pManager)
        m_pManager->SetClipRect(s_SavedClip);
    s_bClipSaved = false;
}

bool IRenderFont::DrawText(int x, int y, const char* text, uint length, uint colour, float unused, float xScale,
                           float yScale)
{
    if (length == 0)
        return true;
    if (!text)
        return false;
    // The bytes and the one after them (the next character of a kerning
    // pair), each byte's value as the character.
    static Array<ushort> wide;
    wide.Clear();
    wide.SetCapacity(length + 1);
    for (uint i = 0; i <= length; ++i)
        wide.Insert(ushort(uchar(text[i])));
    return DrawText(x, y, wide.GetData(), length, colour, unused, xScale, yScale);
}

bool IRenderFont::DrawText(int x, int y, const ushort* text, uint length, uint colour, float, float xScale,
                           float yScale)
{
    if (s_iQuads < 0)
        return false;
    if (!text)
        return false;
    uint n = 0;
    for (uint i = 0; i < length; ++i)
        n += text[i] >= kSpace ? 1 : 0;
    if (n == 0)
        return true;
    const float sx = xScale == 0.0f ? m_fScale : xScale;
    const float sy = yScale == 0.0f ? m_fScale : yScale;
    const float x0 = float(x) + 0.5f;
    float penX = x0;
    float penY = float(y) - 0.5f + float(m_iVerticalOffset);
    const float G = m_fHeight * sy;
    VertexBuffer* buffer = m_pManager ? m_pManager->GetFontBuffer() : nullptr;
    uint drawn = 0;
    for (uint i = 0; drawn < n; ++i) {
        if (s_iRoom == 0) {
            Flush();
            if (!buffer)
                return false;
            const uint want = std::min(6 * (n - drawn), MAX_BATCH_VERTS);
            s_pWrite = static_cast<Vertex*>(buffer->BeginAlloc(want, nullptr));
            if (!s_pWrite)
                return false;
            s_bLocked = true;
            s_iRoom = want;
        }
        const uint code = text[i];
        if (code == 10) {
            penY += m_fHeight;
            penX = x0;
            continue;
        }
        if (code < kSpace)
            continue;
        const Glyph& g = GlyphOf(code);
        const uint next = text[i + 1];
        const float kern = length - drawn > 1 ? Kerning(code, next) * sx : 0.0f;
        const float b = g.width * sx;
        const float r = g.right * sx + kern;
        if (drawn > 0) {
            penX += g.left * sx;
        } else if (length > 1) {
            const float t = b + penX + r + GlyphOf(next).left;
            if (x0 > t)
                penX += x0 - t;
        }
        const float L = penX, R = penX + b, T = penY, B = penY + G;
        Vertex* v = s_pWrite;
        v[0] = {L, B, colour, g.uL, g.vB};
        v[1] = {L, T, colour, g.uL, g.vT};
        v[2] = {R, B, colour, g.uR, g.vB};
        v[3] = {R, T, colour, g.uR, g.vT};
        v[4] = {R, B, colour, g.uR, g.vB};
        v[5] = {L, T, colour, g.uL, g.vT};
        s_pWrite += 6;
        s_iRoom -= 6;
        penX += b + r;
        ++s_iQuads;
        ++drawn;
    }
    return true;
}

template <class Char> bool IRenderFont::Measure(const Char* text, uint length, PSize* size, float scale)
{
    if (!text || !size)
        return false;
    const float s = scale == 0.0f ? m_fScale : scale;
    const float lineHeight = m_fHeight * s;
    float x = 0.0f, widest = 0.0f, y = lineHeight;
    const bool kerned = m_Kerning.Count() != 0;
    // At scale 1 with whole metrics (each below 2^16) every sum below is
    // exact while the pen stays within 2^23 pixels, so a glyph's bearing,
    // width and right side may be added as one step.
    const bool exact = s == 1.0f && m_bWholeMetrics;
    for (uint i = 0; i < length; ++i) {
        const uint code = uint(text[i]);
        if (code < kSpace) {
            if (code == 0)
                break;
            if (code == 10) {
                x = 0.0f;
                y += lineHeight + 1.0f;
            }
            continue;
        }
        const float kern = kerned && i + 2 < length ? FindKerning(code, uint(text[i + 1])) * s : 0.0f;
        if (exact && i > 0 && std::fabs(x) < 8388608.0f) {
            if (code < NARROW_CODES) {
                x += m_NarrowAdvance[code] + kern;
            } else {
                const Glyph& g = WideGlyphOf(code);
                x += g.left + g.width + g.right + kern;
            }
        } else {
            const Glyph& g = GlyphOf(code);
            const float b = g.width * s;
            const float r = g.right * s + kern;
            if (i > 0) {
                x += g.left * s;
            } else if (i + 1 < length) {
                const float t = b + x + r + GlyphOf(uint(text[i + 1])).left;
                if (t < 0.0f)
                    x -= t;
            }
            x += b + r;
        }
        if (x > widest)
            widest = x;
    }
    size->cx = TruncToInt(widest);
    size->cy = TruncToInt(y);
    return true;
}

const float* IRenderFont::GetPlainAdvances(float scale) const
{
    const float s = scale == 0.0f ? m_fScale : scale;
    return s == 1.0f && m_bPlainNarrow ? m_NarrowAdvance : nullptr;
}

bool IRenderFont::MeasureText(const char* text, uint length, PSize* size, float scale)
{
    return Measure(reinterpret_cast<const uchar*>(text), length, size, scale);
}

bool IRenderFont::MeasureText(const ushort* text, uint length, PSize* size, float scale)
{
    return Measure(text, length, size, scale);
}

} // namespace qlr
