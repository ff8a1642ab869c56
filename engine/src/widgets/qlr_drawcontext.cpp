// The drawing primitives every widget shares: the vertex batch, images of
// the current image set at their size or tiled, immediate quads, textures
// over the widget, thick lines, and the sampler, blend and pixel-shader
// states they need. Everything goes through the renderer's state cache.
#include <cmath>

#include "materials/qlr_supershader.h"
#include "render/qlr_materialtextures.h"
#include "render/qlr_renderer.h"
#include "render/qlr_texture.h"
#include "widgets/qlr_imageset.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_widget.h"

namespace qlr {

Widget::Vert Widget::m_Verts[Widget::MAX_VERTS];
uint Widget::m_iNumVerts = 0;
ImageSet* Widget::m_pCurrentImageSet = nullptr;
uint Widget::m_iTileFlags = Widget::FILTER_UNSET;

namespace {

constexpr uint kVertStride = sizeof(Widget::Vert);
static_assert(sizeof(Widget::Vert) == 20, "the device reads widget vertices with a 20-byte stride");

constexpr BlendState kBlendAlpha(BLEND_ONE, BLENDOP_ADD, BLEND_INVSRCALPHA);
constexpr BlendState kBlendAdditive(BLEND_ONE, BLENDOP_ADD, BLEND_ONE);
constexpr uint kPointMode = 3;

uint FilterOfMode(uint mode)
{
    switch (mode) {
    case 0:
        return SAMPLERFILTER_LINEAR;
    case 1:
        return SAMPLERFILTER_LINEARMAG;
    case 2:
        return SAMPLERFILTER_LINEARMIN;
    default:
        return SAMPLERFILTER_POINT;
    }
}

void PutVert(Widget::Vert& v, float x, float y, uint colour, float u, float t)
{
    v.x = x;
    v.y = y;
    v.colour = colour;
    v.u = u;
    v.v = t;
}

} // namespace

void Widget::FlushVerts()
{
    if (m_iNumVerts && g_pRender)
        g_pRender->DrawPrimitiveUP(plat::gfx9::PT_TRIANGLELIST, m_iNumVerts / 3, m_Verts, kVertStride);
    m_iNumVerts = 0;
}

bool Widget::BeginQuads()
{
    m_iNumVerts = 0;
    m_iTileFlags = FILTER_UNSET;
    return true;
}

bool Widget::BeginLines()
{
    m_iNumVerts = 0;
    return true;
}

Widget::Vert* Widget::AllocVerts(uint count)
{
    if (m_iNumVerts + count >= MAX_VERTS)
        FlushVerts();
    if (count > MAX_VERTS)
        return nullptr;
    Vert* out = &m_Verts[m_iNumVerts];
    m_iNumVerts += count;
    return out;
}

void Widget::AddQuad(const ImageQuad& q)
{
    Vert* v = AllocVerts(6);
    PutVert(v[0], q.x0, q.y0, q.colour, q.ua, q.va);
    PutVert(v[1], q.x1, q.y0, q.colour, q.ub, q.va);
    PutVert(v[2], q.x1, q.y1, q.colour, q.ub, q.vb);
    PutVert(v[3], q.x0, q.y0, q.colour, q.ua, q.va);
    PutVert(v[4], q.x1, q.y1, q.colour, q.ub, q.vb);
    PutVert(v[5], q.x0, q.y1, q.colour, q.ua, q.vb);
}

void Widget::Draw(const ImageQuad& q)
{
    Vert strip[4];
    PutVert(strip[0], q.x0, q.y0, q.colour, q.ua, q.va);
    PutVert(strip[1], q.x1, q.y0, q.colour, q.ub, q.va);
    PutVert(strip[2], q.x0, q.y1, q.colour, q.ua, q.vb);
    PutVert(strip[3], q.x1, q.y1, q.colour, q.ub, q.vb);
    if (g_pRender)
        g_pRender->DrawPrimitiveUP(plat::gfx9::PT_TRIANGLESTRIP, 2, strip, kVertStride);
}

bool Widget::BeginImageSet(ImageSet* set)
{
    if (g_pRender)
        g_pRender->SetTexture(0, set ? set->GetTexture() : nullptr);
    m_pCurrentImageSet = set;
    return true;
}

void Widget::SetPointFilter()
{
    if (m_iTileFlags == kPointMode)
        return;
    m_iTileFlags = kPointMode;
    FlushVerts();
    if (g_pRender)
        g_pRender->SetSamplerFilterState(0, SAMPLERFILTER_POINT);
}

void Widget::SetFilter(uint mode)
{
    if (mode == m_iTileFlags)
        return;
    m_iTileFlags = mode;
    FlushVerts();
    if (g_pRender)
        g_pRender->SetSamplerFilterState(0, FilterOfMode(mode));
}

void Widget::Draw(const DrawContext& ctx, const Vector2& p, uint index, uint colour)
{
    if (index == 0 || !m_pCurrentImageSet || index >= m_pCurrentImageSet->GetNumImages())
        return;
    const ImageDef& image = m_pCurrentImageSet->GetImage(index);
    const Rect2D& clip = ctx.clip;
    if (p.y > clip.y + clip.height || clip.y > p.y + image.height || p.x > clip.x + clip.width ||
        clip.x > p.x + image.width)
        return;
    SetPointFilter();
    AddQuad({p.x, p.y, p.x + image.width, p.y + image.height, image.ua, image.va, image.ub, image.vb, colour});
}

void Widget::DrawTiled(const DrawContext& ctx, const Rect2D& r, uint index, uint colour)
{
    if (index == 0 || !(r.width > 0.0f) || !(r.height > 0.0f) || !m_pCurrentImageSet ||
        index >= m_pCurrentImageSet->GetNumImages())
        return;
    const ImageDef& image = m_pCurrentImageSet->GetImage(index);
    float tileW = (image.flags & IMAGE_TILE_H) ? image.width : r.width;
    float tileH = (image.flags & IMAGE_TILE_V) ? image.height : r.height;
    // An image of no size would never cover the rectangle: it is stretched
    // over it in one tile.
    if (!(tileW > 0.0f))
        tileW = r.width;
    if (!(tileH > 0.0f))
        tileH = r.height;
    SetPointFilter();
    const Rect2D& clip = ctx.clip;
    for (float oy = 0.0f; oy < r.height; oy += tileH) {
        const float ty = r.y + oy;
        if (ty > clip.y + clip.height)
            break;
        if (clip.y > ty + tileH)
            continue;
        const float h = std::fmin(tileH, r.height - oy);
        for (float ox = 0.0f; ox < r.width; ox += tileW) {
            const float tx = r.x + ox;
            if (tx > clip.x + clip.width)
                break;
            if (tx + tileW >= clip.x)
                AddQuad({tx, ty, tx + std::fmin(tileW, r.width - ox), ty + h, image.ua, image.va, image.ub, image.vb,
                         colour});
        }
    }
}

void Widget::SetSampler(uint stage, bool filter, bool wrap)
{
    if (!g_pRender)
        return;
    g_pRender->SetSamplerFilterState(stage, filter ? SAMPLERFILTER_LINEAR : SAMPLERFILTER_POINT);
    g_pRender->SetSamplerAddressState(stage, wrap ? SAMPLERADDRESS_WRAP : SAMPLERADDRESS_CLAMP);
}

void Widget::SetRenderMode(bool textured, bool alphaFromTexture, RenderMode mode)
{
    Renderer* r = g_pRender;
    if (!r)
        return;
    static const float kOnes[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    static const float kZeros[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    if (mode != RENDERMODE_OPAQUE) {
        r->SetRenderState(plat::gfx9::RS_ALPHATESTENABLE, 1);
        r->SetRenderState(plat::gfx9::RS_ALPHAREF, 0);
        r->SetRenderState(plat::gfx9::RS_ALPHAFUNC, CMPFUNC_GREATER);
        r->SetBlendState(0, mode == RENDERMODE_ADDITIVE ? kBlendAdditive : kBlendAlpha);
        r->SetPixelShaderConstantF(1, textured && alphaFromTexture ? kOnes : kZeros, 1);
    } else {
        r->SetPixelShaderConstantF(1, kZeros, 1);
        r->SetBlendState(0, false);
        r->SetRenderState(plat::gfx9::RS_ALPHATESTENABLE, 0);
    }
    if (m_pManager)
        r->SetPixelShader(m_pManager->GetWidgetPixelShader(textured));
}

void Widget::SetYUVRenderMode(RenderMode mode)
{
    SetRenderMode(false, false, mode);
    if (g_pRender && m_pManager)
        g_pRender->SetPixelShader(m_pManager->GetYUVPixelShader());
}

void Widget::RenderImage(Texture* t, const Vector2* corners, const DrawContext& ctx)
{
    const uint f = m_iFlags;
    if (!t && (f & WF_BLEND) && (ctx.colour >> 24) == 0)
        return;
    SetSampler(0, !(f & WF_NOFILTER), !(f & WF_NOWRAP));
    if (g_pRender)
        g_pRender->SetTexture(0, t);
    const RenderMode mode = !(f & (WF_BLEND | WF_ADDITIVE)) ? RENDERMODE_OPAQUE
                            : (f & WF_ADDITIVE)               ? RENDERMODE_ADDITIVE
                                                              : RENDERMODE_BLEND;
    SetRenderMode(t != nullptr, (f & WF_SOURCEALPHA) != 0, mode);
    const Rect2D& pr = m_PhysicalRect;
    const float x0 = std::floor(pr.x), y0 = std::floor(pr.y);
    const float x1 = std::floor(x0 + pr.width), y1 = std::floor(y0 + pr.height);
    if (corners) {
        // Corners: 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left.
        // Each strip vertex takes its corner's coordinates, the u of the
        // left-right mirror with flip u and the v of the top-bottom mirror
        // with flip v.
        static const uint kStripCorner[4] = {0, 1, 3, 2};
        static const uint kMirrorH[4] = {1, 0, 3, 2};
        static const uint kMirrorV[4] = {3, 2, 1, 0};
        const float xs[4] = {x0, x1, x0, x1};
        const float ys[4] = {y0, y0, y1, y1};
        Vert strip[4];
        for (uint i = 0; i < 4; ++i) {
            const uint c = kStripCorner[i];
            const float u = corners[(f & WF_FLIPU) ? kMirrorH[c] : c].x;
            const float v = corners[(f & WF_FLIPV) ? kMirrorV[c] : c].y;
            PutVert(strip[i], xs[i], ys[i], ctx.colour, u, v);
        }
        if (g_pRender)
            g_pRender->DrawPrimitiveUP(plat::gfx9::PT_TRIANGLESTRIP, 2, strip, kVertStride);
        return;
    }
    float du = 0.0f, dv = 0.0f, eu = 0.0f, ev = 0.0f;
    if (t && t->GetWidth() && t->GetHeight()) {
        const float tw = float(t->GetWidth()), th = float(t->GetHeight());
        du = 0.5f / tw;
        dv = 0.5f / th;
        if (f & WF_STRETCH) {
            eu = 1.0f - 1.0f / tw;
            ev = 1.0f - 1.0f / th;
        } else {
            // One texel per workspace unit from the top-left corner; a
            // texture one texel wide or high repeats that texel.
            eu = tw > 1.0f ? m_Rect.width / (tw - 1.0f) : 0.0f;
            ev = th > 1.0f ? m_Rect.height / (th - 1.0f) : 0.0f;
        }
    }
    float ua = du, ub = du + eu, va = dv, vb = dv + ev;
    if (f & WF_FLIPU)
        std::swap(ua, ub);
    if (f & WF_FLIPV)
        std::swap(va, vb);
    Draw(ImageQuad{x0, y0, x1, y1, ua, va, ub, vb, ctx.colour});
}

namespace {

struct LinePoint {
    float x, y;
};

// A segment along an axis keeps its two edges parallel to it: along the
// coordinate c (y for a horizontal segment, x for a vertical one) the end
// of the outer edge takes its start's, and the start of the inner edge its
// end's, or the other way round when the start's joint normal is not the
// unit normal.
void KeepEdgesStraight(float LinePoint::*c, const LinePoint& ja, const LinePoint& jb, LinePoint& sp, LinePoint& sm,
                       LinePoint& ep, LinePoint& em)
{
    if (ja.*c == 1.0f) {
        if (jb.*c != 1.0f) {
            ep.*c = sp.*c;
            sm.*c = em.*c;
        }
    } else {
        sp.*c = ep.*c;
        em.*c = sm.*c;
    }
}

LinePoint Normalised(LinePoint n)
{
    const float len = std::sqrt(n.x * n.x + n.y * n.y);
    return len > 0.0f ? LinePoint{n.x / len, n.y / len} : n;
}

} // namespace

void Widget::DrawLine(const LineVertex* points, uint count)
{
    if (!points || count < 2)
        return;
    // The batch takes at most MAX_VERTS / 6 segments at once: longer lines
    // go in pieces that share their end points.
    constexpr uint kMaxSegments = MAX_VERTS / 6;
    if (count - 1 > kMaxSegments) {
        for (uint first = 0; first + 1 < count; first += kMaxSegments) {
            const uint n = count - first < kMaxSegments + 1 ? count - first : kMaxSegments + 1;
            DrawLine(points + first, n);
        }
        return;
    }
    const uint segments = count - 1;
    LinePoint normals[kMaxSegments];
    for (uint k = 0; k < segments; ++k) {
        const LinePoint d{points[k + 1].x - points[k].x, points[k + 1].y - points[k].y};
        normals[k] = Normalised({d.y, -d.x});
    }
    auto joint = [&](uint k) -> LinePoint {
        if (k == 0)
            return normals[0];
        if (k == segments)
            return normals[segments - 1];
        return Normalised({normals[k - 1].x + normals[k].x, normals[k - 1].y + normals[k].y});
    };
    Vert* v = AllocVerts(6 * segments);
    if (!v)
        return;
    for (uint k = 0; k < segments; ++k) {
        const LineVertex& a = points[k];
        const LineVertex& b = points[k + 1];
        const LinePoint ja = joint(k), jb = joint(k + 1);
        const float ha = a.width * 0.5f, hb = b.width * 0.5f;
        LinePoint sp{a.x + ja.x * ha, a.y + ja.y * ha}, sm{a.x - ja.x * ha, a.y - ja.y * ha};
        LinePoint ep{b.x + jb.x * hb, b.y + jb.y * hb}, em{b.x - jb.x * hb, b.y - jb.y * hb};
        const LinePoint n = normals[k];
        if (std::fabs(n.y) == 1.0f)
            KeepEdgesStraight(&LinePoint::y, ja, jb, sp, sm, ep, em);
        else if (std::fabs(n.x) == 1.0f)
            KeepEdgesStraight(&LinePoint::x, ja, jb, sp, sm, ep, em);
        Vert* t = v + 6 * k;
        PutVert(t[0], sp.x, sp.y, a.colour, 0.0f, 0.0f);
        PutVert(t[1], ep.x, ep.y, b.colour, 0.0f, 0.0f);
        PutVert(t[2], em.x, em.y, b.colour, 0.0f, 0.0f);
        PutVert(t[3], sp.x, sp.y, a.colour, 0.0f, 0.0f);
        PutVert(t[4], em.x, em.y, b.colour, 0.0f, 0.0f);
        PutVert(t[5], sm.x, sm.y, a.colour, 0.0f, 0.0f);
    }
}

} // namespace qlr
