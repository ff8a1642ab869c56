#include "environment/qlr_gpufft.h"

#include <cmath>

#include "environment/qlr_halffloat.h"
#include "environment/qlr_oceanpixelstage.h"
#include "plat_gfx9.h"
#include "render/qlr_materialtextures.h"
#include "render/qlr_renderer.h"
#include "render/qlr_rendrendertarget.h"
#include "render/qlr_rendshader.h"
#include "render/qlr_rendvertexbuffer.h"
#include "render/qlr_texture.h"
#include "render/qlr_vertexdeclaration.h"

namespace qlr {

namespace {

constexpr uint FFT_TABLE_FLAGS = 72;
constexpr uint FFT_VERTEX_STRIDE = 20;
constexpr uint FFT_QUAD_TRANSPOSING = 4;
constexpr float FFT_TWO_PI = 6.2831855f;

// One vertex of the passes' quads: clip-space position and texture
// coordinate 0.
struct FFTVertex {
    float x, y, z, u, v;
};

// The renderer's textures are its own Texture objects.
Texture* MakeFFTTable(Renderer* renderer, const char* name, uint width, uint height, uint format)
{
    return static_cast<Texture*>(
        renderer->CreateTextureWithFormat(CStr(name), width, height, format, FFT_TABLE_FLAGS, TEXUSAGE_POSTPROCESS));
}

void ReleaseFFTRef(RefCountObject* object)
{
    if (object)
        object->Release();
}

} // namespace

uint GPU_FFT::Passes(uint size)
{
    uint passes = 0;
    while (size > 1) {
        size >>= 1;
        ++passes;
    }
    return passes;
}

GPU_FFT::GPU_FFT(uint N) : m_iWidth(N), m_iHeight(N), m_pRenderer(g_pRender)
{
    RegisterOceanPixelFunctions();
    m_iPassesHeight = Passes(m_iHeight);
    m_iPassesWidth = Passes(m_iWidth);
    if (!m_pRenderer)
        return;
    ReloadShaders();

    m_pSource = m_pRenderer->CreateRenderTarget(N, N, plat::gfx9::FMT_G16R16F, 0, 0, 0, 0, 0, CStr("FFTSource"));
    m_pDestination =
        m_pRenderer->CreateRenderTarget(N, N, plat::gfx9::FMT_G16R16F, 0, 0, 0, 0, 0, CStr("FFTDestination"));
    for (RenderTarget* target : {m_pSource, m_pDestination})
        if (target)
            target->FillColor(0u, 0, 0, N, N);

    const uint P = m_iPassesWidth;
    m_pAngleTexture = MakeFFTTable(m_pRenderer, "TangleTexFFT", N, 1, plat::gfx9::FMT_R32F);
    m_pTwiddleReal = MakeFFTTable(m_pRenderer, "TwiddleTexRFFT", N, P, plat::gfx9::FMT_R32F);
    m_pTwiddleImaginary = MakeFFTTable(m_pRenderer, "TwiddleTexIFFT", N, P, plat::gfx9::FMT_R32F);
    m_pLookupTexture = MakeFFTTable(m_pRenderer, "LookUpTexFFT", N, P, plat::gfx9::FMT_G16R16F);
    {
        std::vector<uint> bitReverse;
        std::vector<std::vector<Vector2>> twiddles;
        RecomputeInternals(N, bitReverse, twiddles);
        CreateAngleTexture(m_pAngleTexture, bitReverse);
        CreateTwiddleTexture(m_pTwiddleReal, 0, twiddles);
        CreateTwiddleTexture(m_pTwiddleImaginary, 1, twiddles);
        CreateLookupTexture(m_pLookupTexture);
    }

    VertexDeclaration declaration;
    declaration.Append(0, DECLTYPE_FLOAT3, DECLUSAGE_POSITION, 0);
    declaration.Append(0, DECLTYPE_FLOAT2, DECLUSAGE_TEXCOORD, 0);
    declaration.End();
    m_iDeclaration = m_pRenderer->CreateVertexDeclaration(declaration);

    m_pVertexBuffer = m_pRenderer->CreateVertexBuffer(8, 12, FFT_VERTEX_STRIDE, CStr("GPU_FFT"));
    CreateVertexBuffer(m_pVertexBuffer);
}

GPU_FFT::~GPU_FFT()
{
    ReleaseFFTRef(m_pSource);
    ReleaseFFTRef(m_pDestination);
    ReleaseFFTRef(m_pVertexBuffer);
    ReleaseFFTRef(m_pLookupTexture);
    ReleaseFFTRef(m_pTwiddleImaginary);
    ReleaseFFTRef(m_pTwiddleReal);
    ReleaseFFTRef(m_pAngleTexture);
    for (RenderShader* shader : {static_cast<RenderShader*>(m_pFFTShader), static_cast<RenderShader*>(m_pTransposeShader),
                                 static_cast<RenderShader*>(m_pConjugationShader),
                                 static_cast<RenderShader*>(m_pAngleShader), static_cast<RenderShader*>(m_pVertexShader)})
        ReleaseFFTRef(shader);
}

void GPU_FFT::RecomputeInternals(uint N, std::vector<uint>& bitReverse, std::vector<std::vector<Vector2>>& twiddles)
{
    const uint P = Passes(N);
    twiddles.assign(P, std::vector<Vector2>(N, Vector2(0.0f, 0.0f)));
    for (uint p = 0; p < P; ++p) {
        const uint h = 1u << p;
        for (uint j = 0; j < h; ++j) {
            const float a = float(double(j) * double(FFT_TWO_PI) / double(2 * h));
            const float c = std::cos(a), s = std::sin(a);
            for (uint x = j; x < N; x += 2 * h) {
                twiddles[p][x] = Vector2(c, -s);
                if (x + h < N)
                    twiddles[p][x + h] = Vector2(-c, s);
            }
        }
    }
    bitReverse.assign(N, 0);
    uint r = 0;
    for (uint i = 0; i + 1 < N; ++i) {
        bitReverse[i] = r;
        uint m = N / 2;
        while (m && r >= m) {
            r -= m;
            m /= 2;
        }
        r += m;
    }
    if (N)
        bitReverse[N - 1] = N - 1;
}

void GPU_FFT::CreateAngleTexture(Texture* texture, const std::vector<uint>& bitReverse)
{
    if (!texture)
        return;
    const float step = 1.0f / float(m_iWidth);
    std::vector<float> texels(m_iWidth);
    for (uint x = 0; x < m_iWidth; ++x)
        texels[x] = (float(bitReverse[x]) + 0.5f) * step;
    texture->CopyData(0, texels.data(), uint(texels.size() * sizeof(float)), RRect{0, 0, m_iWidth, 1});
}

void GPU_FFT::CreateTwiddleTexture(Texture* texture, uint component, const std::vector<std::vector<Vector2>>& twiddles)
{
    if (!texture || twiddles.empty())
        return;
    const uint P = uint(twiddles.size());
    std::vector<float> texels(size_t(m_iWidth) * P);
    for (uint p = 0; p < P; ++p)
        for (uint x = 0; x < m_iWidth; ++x)
            texels[size_t(p) * m_iWidth + x] = component == 0 ? twiddles[p][x].x : twiddles[p][x].y;
    texture->CopyData(0, texels.data(), uint(texels.size() * sizeof(float)), RRect{0, 0, m_iWidth, P});
}

void GPU_FFT::CreateLookupTexture(Texture* texture)
{
    const uint N = m_iWidth, P = m_iPassesWidth;
    if (!texture || !P)
        return;
    const bool wide = texture->GetFormat() == plat::gfx9::FMT_A32B32G32R32F;
    std::vector<float> wideTexels(wide ? size_t(N) * P * 4 : 0);
    std::vector<uint32_t> packed(wide ? 0 : size_t(N) * P);
    const double step = double(1.0f / float(N));
    for (uint p = 0; p < P; ++p) {
        const uint h = 1u << p;
        for (uint j = 0; j < h; ++j) {
            for (uint a = j; a < N; a += 2 * h) {
                const float first = float((double(a) + 0.5) * step);
                const float second = float((double(a + h) + 0.5) * step);
                for (uint x : {a, a + h}) {
                    const size_t texel = size_t(p) * N + x;
                    if (wide) {
                        wideTexels[texel * 4 + 0] = second;
                        wideTexels[texel * 4 + 1] = first;
                        wideTexels[texel * 4 + 2] = 0.0f;
                        wideTexels[texel * 4 + 3] = 0.0f;
                    } else {
                        packed[texel] = uint32_t(FloatToHalf(first)) << 16 | FloatToHalf(second);
                    }
                }
            }
        }
    }
    if (wide)
        texture->CopyData(0, wideTexels.data(), uint(wideTexels.size() * sizeof(float)), RRect{0, 0, N, P});
    else
        texture->CopyData(0, packed.data(), uint(packed.size() * sizeof(uint32_t)), RRect{0, 0, N, P});
}

void GPU_FFT::CreateVertexBuffer(VertexBuffer* buffer)
{
    if (!buffer)
        return;
    auto* v = static_cast<FFTVertex*>(buffer->Lock(0, 0, 0));
    if (!v)
        return;
    const FFTVertex quads[8] = {
        {-1, 1, 0, 0, 0}, {-1, -1, 0, 0, 1}, {1, 1, 0, 1, 0}, {1, -1, 0, 1, 1},
        {-1, 1, 0, 0, 0}, {-1, -1, 0, 1, 0}, {1, 1, 0, 0, 1}, {1, -1, 0, 1, 1},
    };
    for (uint i = 0; i < 8; ++i)
        v[i] = quads[i];
    buffer->Unlock();
}

void GPU_FFT::ReloadShaders()
{
    m_pFFTShader = m_pRenderer->GetPShader(CStr("ps_fft"), PROFILE_PS_3_0, nullptr, 0);
    m_pTransposeShader = m_pRenderer->GetPShader(CStr("ps_fft_transpose"), PROFILE_PS_3_0, nullptr, 0);
    m_pConjugationShader = m_pRenderer->GetPShader(CStr("ps_fft_conjugation"), PROFILE_PS_3_0, nullptr, 0);
    m_pAngleShader = m_pRenderer->GetPShader(CStr("ps_fft_angle"), PROFILE_PS_3_0, nullptr, 0);
    m_pVertexShader = m_pRenderer->GetVShader(CStr("vs_fft"), PROFILE_VS_3_0, nullptr, 0);
}

void GPU_FFT::SwapTargets()
{
    RenderTarget* t = m_pSource;
    m_pSource = m_pDestination;
    m_pDestination = t;
}

// Draws one quad from the source into the destination (already bound as
// render target 0), resolves it and makes it the next pass's source.
void GPU_FFT::DrawPass(bool transposing)
{
    m_pRenderer->DrawQuad(transposing ? FFT_QUAD_TRANSPOSING : 0);
    m_pDestination->Resolve(0, nullptr, nullptr);
    SwapTargets();
}

void GPU_FFT::iFFT(RenderTarget** target)
{
    if (!m_pRenderer || !target || !*target || !m_pSource || !m_pDestination)
        return;
    Renderer& r = *m_pRenderer;
    r.SetVertexDeclaration(m_iDeclaration);
    r.SetStreamSource(0, m_pVertexBuffer, 0, FFT_VERTEX_STRIDE);
    r.SetVertexShader(m_pVertexShader);
    r.SetTexture(1, m_pAngleTexture);
    r.SetTexture(2, m_pLookupTexture);
    r.SetTexture(3, m_pTwiddleReal);
    r.SetTexture(4, m_pTwiddleImaginary);

    RenderTarget* own = *target;
    *target = m_pSource;
    m_pSource = own;
    RenderFFT(true);
    Transpose();
    RenderFFT(false);
    Transpose();
    own = *target;
    *target = m_pSource;
    m_pSource = own;
}

void GPU_FFT::RenderFFT(bool conjugate)
{
    Renderer& r = *m_pRenderer;
    if (conjugate) {
        r.SetPixelShader(m_pConjugationShader);
        r.SetTexture(0, m_pSource);
        r.PushRenderTarget(0, m_pDestination, 0, 0);
        DrawPass(false);
    }
    r.SetTexture(0, m_pSource);
    r.SetPixelShader(m_pAngleShader);
    if (conjugate)
        r.SetRenderTarget(0, m_pDestination, 0, 0);
    else
        r.PushRenderTarget(0, m_pDestination, 0, 0);
    DrawPass(false);

    const uint P = m_iPassesWidth;
    for (uint p = 0; p < P; ++p) {
        r.SetPixelShader(m_pFFTShader);
        m_pSource->_Touch(0);
        r.SetTextureInternal(0, m_pSource->GetD3DTexture());
        const float row[4] = {(float(p) + 0.5f) / float(P), 0.0f, 0.0f, 0.0f};
        r.SetPixelShaderConstantF(0, row, 1);
        r.SetRenderTarget(0, m_pDestination, 0, 0);
        DrawPass(false);
    }
    r.PopRenderTarget(0);
}

void GPU_FFT::Transpose()
{
    Renderer& r = *m_pRenderer;
    r.SetTexture(0, m_pSource);
    r.SetPixelShader(m_pTransposeShader);
    r.PushRenderTarget(0, m_pDestination, 0, 0);
    DrawPass(true);
    r.PopRenderTarget(0);
}

} // namespace qlr
