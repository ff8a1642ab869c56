// The two-dimensional Fourier transform of an N x N field of complex numbers
// (red real, green imaginary) held in a G16R16F render target, done by pixel
// shaders: a conjugation, then per direction a bit-reversal pass and one
// butterfly pass per radix-2 stage over the rows, and a transpose. All the
// index arithmetic (bit-reversed columns, the two inputs of every butterfly,
// the twiddle factors) lies in small tables built once, so each pass is a
// fetch-multiply-add that differs from the others in one pixel constant.
//
// iFFT yields the unnormalised inverse transform with its imaginary part
// negated; no 1/N is applied. The caller sets the vertex constant 70 to the
// texel size (1/N, 1/N, 0, 0) and point sampling with clamped addressing on
// stages 0 to 4 before calling it.
#pragma once
#include <cstdint>
#include <vector>

#include "common/qlr_memory.h"
#include "math/qlr_vector.h"
#include "qlr_api.h"

namespace qlr {

class PixelShader;
class RenderTarget;
class Renderer;
class Texture;
class VertexBuffer;
class VertexShader;

class QLR_API GPU_FFT {
public:
    QLR_MEMORY_OPERATORS

    // N must be a power of two. Works on the current renderer (g_pRender).
    explicit GPU_FFT(uint N);
    ~GPU_FFT();
    // The object owns its tables and targets; a copy would release them
    // twice.
    GPU_FFT(const GPU_FFT&) = delete;
    GPU_FFT& operator=(const GPU_FFT&) = delete;

    // Transforms the texture `*target` designates; afterwards `*target`
    // designates the texture that holds the result: one of the caller's
    // own, "FFTSource" and "FFTDestination", which circulate, so a caller
    // must not keep the old pointer.
    void iFFT(RenderTarget** target);

    uint GetWidth() const { return m_iWidth; }
    uint GetHeight() const { return m_iHeight; }
    uint GetPassesWidth() const { return m_iPassesWidth; }
    uint GetPassesHeight() const { return m_iPassesHeight; }
    Texture* GetAngleTexture() const { return m_pAngleTexture; }
    Texture* GetTwiddleRealTexture() const { return m_pTwiddleReal; }
    Texture* GetTwiddleImaginaryTexture() const { return m_pTwiddleImaginary; }
    Texture* GetLookupTexture() const { return m_pLookupTexture; }
    RenderTarget* GetSource() const { return m_pSource; }
    RenderTarget* GetDestination() const { return m_pDestination; }
    VertexBuffer* GetVertexBuffer() const { return m_pVertexBuffer; }

    // The tables of a transform of size N: the bit-reversal permutation of
    // log2 N bits and, per stage p (half-span h = 2^p), the twiddle of every
    // column: e^(-ia) on the upper element of a butterfly, -e^(-ia) on the
    // lower one, a = j * 2 pi / 2h.
    static void RecomputeInternals(uint N, std::vector<uint>& bitReverse,
                                   std::vector<std::vector<Vector2>>& twiddles);
    // Floor of log2 by a bit scan (0 for 0).
    static uint Passes(uint size);

private:
    void CreateAngleTexture(Texture* texture, const std::vector<uint>& bitReverse);
    void CreateTwiddleTexture(Texture* texture, uint component, const std::vector<std::vector<Vector2>>& twiddles);
    void CreateLookupTexture(Texture* texture);
    void CreateVertexBuffer(VertexBuffer* buffer);
    void ReloadShaders();
    void RenderFFT(bool conjugate);
    void Transpose();
    void DrawPass(bool transposing);
    void SwapTargets();

    Texture* m_pAngleTexture = nullptr;
    Texture* m_pTwiddleReal = nullptr;
    Texture* m_pTwiddleImaginary = nullptr;
    Texture* m_pLookupTexture = nullptr;
    RenderTarget* m_pDestination = nullptr;
    RenderTarget* m_pSource = nullptr;
    VertexBuffer* m_pVertexBuffer = nullptr;
    PixelShader* m_pFFTShader = nullptr;
    PixelShader* m_pTransposeShader = nullptr;
    PixelShader* m_pConjugationShader = nullptr;
    PixelShader* m_pAngleShader = nullptr;
    VertexShader* m_pVertexShader = nullptr;
    uint m_iDeclaration = 0;
    uint m_iWidth = 0;
    uint m_iHeight = 0;
    uint m_iPassesHeight = 0;
    uint m_iPassesWidth = 0;
    Renderer* m_pRenderer = nullptr;
};

} // namespace qlr
