#include "particles/qlr_postprocesspasses.h"

#include <cmath>
#include <cstring>

#include "materials/qlr_materialsystem.h"
#include "particles/qlr_postprocesseffectdx9.h"
#include "render/qlr_materialtextures.h"
#include "render/qlr_renderer.h"
#include "render/qlr_rendrendertarget.h"
#include "render/qlr_rendvertexbuffer.h"
#include "render/qlr_texture.h"
#include "render/qlr_vcache.h"
#include "world/qlr_pipeline.h"

namespace qlr {

namespace {

// Direct3D render states and values an image pass sets.
enum : uint {
    PP_RS_FILLMODE = 8,
    PP_RS_ALPHATESTENABLE = 15,
    PP_RS_CULLMODE = 22,
    PP_RS_POINTSPRITEENABLE = 156,
    PP_RS_COLORWRITEENABLE = 168,
    PP_FILL_SOLID = 3,
    PP_CULL_NONE = 1,
};

// A8R8G8B8 in the device's numbering.
constexpr uint kScaledTargetFormat = 21;
constexpr uint kMaxGrid = 8;

// The screen quad: position and corner number of each vertex.
const float kScreenQuad[4][4] = {
    {-1.0f, -1.0f, 1.0f, 0.0f},
    {-1.0f, 1.0f, 1.0f, 1.0f},
    {1.0f, -1.0f, 1.0f, 2.0f},
    {1.0f, 1.0f, 1.0f, 3.0f},
};

// A size as a divisor: never 0.
float TexelsOf(uint size)
{
    return static_cast<float>(size ? size : 1u);
}

float WidthOf(const Texture* texture)
{
    return TexelsOf(texture ? texture->GetWidth() : 1u);
}

float HeightOf(const Texture* texture)
{
    return TexelsOf(texture ? texture->GetHeight() : 1u);
}

// A rectangle's length trimmed to a reference of another length.
int TrimToReference(int length, int reference)
{
    if (reference == length)
        return length;
    if (reference > 0 && reference < length)
        return length - length % reference;
    return length - 1;
}

bool CoversTexture(const PPRect& rect, const Texture* texture)
{
    return texture && rect.x == 0 && rect.y == 0 && rect.w == static_cast<int>(texture->GetWidth()) &&
           rect.h == static_cast<int>(texture->GetHeight());
}

} // namespace

void SetFullscreenStates()
{
    Renderer* r = g_pRender;
    if (!r)
        return;
    r->SetRenderState(PP_RS_COLORWRITEENABLE, 15);
    r->SetRenderState(PP_RS_POINTSPRITEENABLE, 0);
    r->SetDepthStencilState(0, 0);
    r->SetRenderState(PP_RS_FILLMODE, PP_FILL_SOLID);
    r->SetRenderState(PP_RS_CULLMODE, PP_CULL_NONE);
    r->SetBlendState(0, false);
    r->SetRenderState(PP_RS_ALPHATESTENABLE, 0);
}

bool BindScreenQuad(Pipeline* pipeline, PostProcessEffectDX9* effect, uint declaration)
{
    Renderer* r = g_pRender;
    if (!r || !pipeline || !effect)
        return false;
    VCache* ring = pipeline->GetDynamicCache();
    VertexBuffer* current = ring->GetVertexBuffer();
    if (!current)
        return false;
    PostProcessEffectDX9::ScreenQuad& quad = effect->GetScreenQuad();
    const VCacheEntry kept = {quad.byteOffset, static_cast<uint>(quad.generation)};
    const bool valid = quad.buffer == current && quad.generation >= 0 && ring->IsValidEntry(kept);
    if (!valid) {
        VCacheEntry entry;
        void* data = ring->Alloc(0, 4, MatPostprocess::QUAD_STRIDE, &entry);
        if (!data) {
            quad = PostProcessEffectDX9::ScreenQuad();
            return false;
        }
        std::memcpy(data, kScreenQuad, sizeof kScreenQuad);
        ring->EndAlloc();
        quad.buffer = current;
        quad.byteOffset = entry.offset;
        quad.generation = static_cast<int>(entry.id);
    }
    quad.startVertex = static_cast<int>(quad.byteOffset / MatPostprocess::QUAD_STRIDE);
    r->SetStreamSource(0, quad.buffer, 0, MatPostprocess::QUAD_STRIDE);
    r->SetIndices(nullptr);
    r->SetVertexDeclaration(declaration);
    return true;
}

void DrawScreenQuad(const PostProcessEffectDX9* effect)
{
    Renderer* r = g_pRender;
    if (!r || !effect || effect->GetScreenQuad().startVertex < 0)
        return;
    r->DrawQuad(static_cast<uint>(effect->GetScreenQuad().startVertex));
}

void RenderScreenPass(const PostProcessEffectDX9* effect, Texture* source, const PPRect& targetRect, VertexShader* vs,
                      Texture* target, PixelShader* ps)
{
    Renderer* r = g_pRender;
    if (!r || !source || !target || !target->HasType(RenderTarget::TYPE_ID))
        return;
    auto* renderTarget = static_cast<RenderTarget*>(target);
    r->SetTexture(0, source);
    r->SetPixelShader(ps);
    r->SetVertexShader(vs);
    const RenderViewport saved = r->GetViewport();
    if (!r->PushRenderTarget(0, renderTarget, 0, 0))
        return;
    const RenderViewport viewport = {static_cast<uint>(targetRect.x > 0 ? targetRect.x : 0),
                                     static_cast<uint>(targetRect.y > 0 ? targetRect.y : 0),
                                     static_cast<uint>(targetRect.w > 0 ? targetRect.w : 0),
                                     static_cast<uint>(targetRect.h > 0 ? targetRect.h : 0), 0.0f, 1.0f};
    r->SetViewport(viewport);
    DrawScreenQuad(effect);
    if (renderTarget->GetFSAAType())
        renderTarget->Resolve(0, nullptr, nullptr);
    r->PopRenderTarget(0);
    r->SetViewport(saved);
}

void SetScreenTexCoords(const PPRect* const* rects, Texture* const* textures, uint count, bool fullTexel,
                        uint rectCount, const PPRect* reference, float (*cornerCopy)[8])
{
    float constants[8][4] = {};
    if (count > 4)
        count = 4;
    for (uint t = 0; t < count; ++t) {
        const Texture* texture = textures ? textures[t] : nullptr;
        const float tu = 1.0f / WidthOf(texture);
        const float tv = 1.0f / HeightOf(texture);
        const float k = fullTexel ? 1.0f : 0.5f;
        const float ou = tu * k;
        const float ov = tv * k;
        float ulo = ou, uhi = ou + 1.0f, vlo = ov, vhi = ov + 1.0f;
        const PPRect* rect = rects && t < rectCount ? rects[t] : nullptr;
        if (rect) {
            int w = rect->w;
            int h = rect->h;
            if (reference) {
                w = TrimToReference(w, reference->w);
                h = TrimToReference(h, reference->h);
            }
            ulo = static_cast<float>(rect->x) * tu + ou;
            uhi = static_cast<float>(rect->x + w) * tu + ou;
            vlo = static_cast<float>(rect->y) * tv + ov;
            vhi = static_cast<float>(rect->y + h) * tv + ov;
        }
        const float u[4] = {ulo, ulo, uhi, uhi};
        const float v[4] = {vhi, vlo, vhi, vlo};
        for (uint corner = 0; corner < 4; ++corner) {
            constants[corner][t] = u[corner];
            constants[4 + corner][t] = v[corner];
        }
        if (cornerCopy) {
            for (uint i = 0; i < 4; ++i) {
                cornerCopy[t][i] = u[i];
                cornerCopy[t][4 + i] = v[i];
            }
        }
    }
    if (Renderer* r = g_pRender)
        r->SetVertexShaderConstantF(0, &constants[0][0], 8);
}

void SetRectTexCoords(const PPRect* rect, uint width, uint height)
{
    const float w = TexelsOf(width);
    const float h = TexelsOf(height);
    float ulo = 0.5f / w, uhi = 1.0f + 0.5f / w, vlo = 0.5f / h, vhi = 1.0f + 0.5f / h;
    if (rect) {
        ulo = (static_cast<float>(rect->x) + 0.5f) / w;
        uhi = (static_cast<float>(rect->x + rect->w) + 0.5f) / w;
        vlo = (static_cast<float>(rect->y) + 0.5f) / h;
        vhi = (static_cast<float>(rect->y + rect->h) + 0.5f) / h;
    }
    float constants[8][4] = {};
    const float u[4] = {ulo, ulo, uhi, uhi};
    const float v[4] = {vhi, vlo, vhi, vlo};
    for (uint corner = 0; corner < 4; ++corner) {
        constants[corner][0] = u[corner];
        constants[4 + corner][0] = v[corner];
    }
    if (Renderer* r = g_pRender)
        r->SetVertexShaderConstantF(0, &constants[0][0], 8);
}

uint ScaledTargetSize(uint screen, uint requested)
{
    // A request below one texel counts as one (the quotient would divide by
    // zero).
    const uint ratio = screen / (requested ? requested : 1u);
    if (ratio == 0)
        return screen;
    uint shift = 0;
    while ((ratio >> (shift + 1)) != 0)
        ++shift;
    return screen >> shift;
}

Texture* GetScaledRenderTarget(MaterialSystem* materials, uint screenHeight, uint width, uint height,
                               uint screenWidth, uint* id)
{
    if (id)
        *id = 0;
    if (!materials)
        return nullptr;
    uint slot = 0;
    RenderTarget* target = materials->GetRenderTarget(ScaledTargetSize(screenWidth, width),
                                                      ScaledTargetSize(screenHeight, height), kScaledTargetFormat,
                                                      0, 0, 0, 0, &slot, 0);
    if (id)
        *id = target ? slot : 0;
    return target;
}

void SetSampleGrid(Texture* texture, uint n, uint reg, int start)
{
    Renderer* r = g_pRender;
    if (!r || n == 0)
        return;
    if (n > kMaxGrid)
        n = kMaxGrid;
    const float tu = 1.0f / WidthOf(texture);
    const float tv = 1.0f / HeightOf(texture);
    float constants[kMaxGrid * kMaxGrid / 2][4] = {};
    uint i = 0;
    for (uint row = 0; row < n; ++row) {
        for (uint column = 0; column < n; ++column, ++i) {
            float* slot = &constants[i / 2][(i % 2) * 2];
            slot[0] = static_cast<float>(start + static_cast<int>(column)) * tu;
            slot[1] = static_cast<float>(start + static_cast<int>(row)) * tv;
        }
    }
    r->SetPixelShaderConstantF(reg, &constants[0][0], (n * n + 1) / 2);
}

void SetClampRect(const PPRect& rect, Texture* texture, uint reg)
{
    Renderer* r = g_pRender;
    if (!r)
        return;
    const float w = WidthOf(texture);
    const float h = HeightOf(texture);
    const float row[4] = {(static_cast<float>(rect.x + rect.w) - 0.5f) / w,
                          (static_cast<float>(rect.y + rect.h) - 0.5f) / h, (static_cast<float>(rect.x) + 0.5f) / w,
                          (static_cast<float>(rect.y) + 0.5f) / h};
    r->SetPixelShaderConstantF(reg, row, 1);
}

void DownsizePass(bool linear, const PPRect& sourceRect, const PostProcessEffectDX9* effect,
                  const MatPostprocess* cls, Texture* source, Texture* target, uint samples, const PPRect& targetRect,
                  DownsizeMode mode)
{
    Renderer* r = g_pRender;
    if (!r || !cls || !source || !target)
        return;
    const bool clamp = !CoversTexture(sourceRect, source);
    if (clamp)
        SetClampRect(sourceRect, source, 0);
    const PPRect* rects[1] = {&sourceRect};
    Texture* textures[1] = {source};
    SetScreenTexCoords(rects, textures, 1, linear, 1, &targetRect);
    const uint n = linear ? (samples ? samples - 1 : 0) : samples;
    SetSampleGrid(source, n, 2, 0);
    r->SetSamplerFilterState(0, linear ? SAMPLERFILTER_LINEAR : SAMPLERFILTER_POINT);
    RenderScreenPass(effect, source, targetRect, cls->GetScreenSpaceVS(1), target, cls->GetDownSizePS(n, mode, clamp));
}

void GaussBlur9(MaterialSystem* materials, const float weights[9], const PostProcessEffectDX9* effect,
                const MatPostprocess* cls, Texture* texture, const PPRect& rect, uint screenWidth, uint screenHeight,
                Texture* first)
{
    Renderer* r = g_pRender;
    if (!r || !materials || !cls || !texture || !weights)
        return;
    uint id = 0;
    Texture* temporary = GetScaledRenderTarget(materials, screenHeight, static_cast<uint>(rect.w > 0 ? rect.w : 0),
                                               static_cast<uint>(rect.h > 0 ? rect.h : 0), screenWidth, &id);
    if (!temporary)
        return;
    Texture* firstSource = first ? first : texture;
    const PPRect* rects[1] = {&rect};
    Texture* textures[1] = {firstSource};
    SetScreenTexCoords(rects, textures, 1, false, 1, nullptr);
    const float tu = 1.0f / WidthOf(texture);
    const float tv = 1.0f / HeightOf(texture);
    float horizontal[9][4] = {};
    float vertical[9][4] = {};
    for (int k = 0; k < 9; ++k) {
        horizontal[k][0] = static_cast<float>(k - 4) * tu;
        horizontal[k][3] = weights[k];
        vertical[k][1] = static_cast<float>(k - 4) * tv;
        vertical[k][3] = weights[k];
    }
    const bool clamp = !CoversTexture(rect, texture);
    if (clamp)
        SetClampRect(rect, texture, 10);
    r->SetPixelShaderConstantF(0, &horizontal[0][0], 9);
    RenderScreenPass(effect, firstSource, rect, cls->GetScreenSpaceVS(1), temporary, cls->GetGaussPS(clamp));
    r->SetPixelShaderConstantF(0, &vertical[0][0], 9);
    RenderScreenPass(effect, temporary, rect, cls->GetScreenSpaceVS(1), texture, cls->GetGaussPS(clamp));
    materials->ReleaseRenderTarget(id);
}

void ComputeGaussWeights9(float weights[9], float offset, float deviation)
{
    const float twoSigma2 = 2.0f * deviation * deviation;
    float sum = 0.0f;
    for (int i = 0; i < 9; ++i) {
        const float x = static_cast<float>(i - 4) - offset;
        weights[i] = twoSigma2 > 0.0f ? std::exp(-x * x / twoSigma2) : (x == 0.0f ? 1.0f : 0.0f);
        sum += weights[i];
    }
    if (!(sum > 0.0f) || !std::isfinite(sum)) {
        // An offset or deviation that leaves no finite weight: the centre
        // tap alone, so that a blur copies instead of uploading
        // non-numbers.
        for (int i = 0; i < 9; ++i)
            weights[i] = i == 4 ? 1.0f : 0.0f;
        return;
    }
    for (int i = 0; i < 9; ++i)
        weights[i] /= sum;
}

namespace {

// At most this many registers go up at once.
constexpr uint kMaxFiniteRows = 16;

template <class Upload> void UploadFinite(uint reg, const float* rows, uint count, Upload upload)
{
    float copy[kMaxFiniteRows][4];
    while (count) {
        const uint n = count < kMaxFiniteRows ? count : kMaxFiniteRows;
        for (uint i = 0; i < n; ++i)
            for (uint k = 0; k < 4; ++k)
                copy[i][k] = std::isfinite(rows[i * 4 + k]) ? rows[i * 4 + k] : 0.0f;
        upload(reg, &copy[0][0], n);
        reg += n;
        rows += n * 4;
        count -= n;
    }
}

} // namespace

void SetFiniteVSConstants(uint reg, const float* rows, uint count)
{
    if (Renderer* r = g_pRender)
        UploadFinite(reg, rows, count, [r](uint at, const float* data, uint n) { r->SetVertexShaderConstantF(at, data, n); });
}

void SetFinitePSConstants(uint reg, const float* rows, uint count)
{
    if (Renderer* r = g_pRender)
        UploadFinite(reg, rows, count, [r](uint at, const float* data, uint n) { r->SetPixelShaderConstantF(at, data, n); });
}

} // namespace qlr
