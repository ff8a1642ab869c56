#include "environment/qlr_tessendorfsimulation.h"

#include <cmath>
#include <vector>

#include "common/qlr_defineset.h"
#include "core/qlr_logseam.h"
#include "core/qlr_timer.h"
#include "environment/qlr_gpufft.h"
#include "environment/qlr_halffloat.h"
#include "environment/qlr_oceanpixelstage.h"
#include "environment/qlr_waveheightgrid.h"
#include "materials/qlr_material.h"
#include "materials/qlr_oceanmat.h"
#include "plat_gfx9.h"
#include "render/qlr_materialtextures.h"
#include "render/qlr_renderer.h"
#include "render/qlr_rendrendertarget.h"
#include "render/qlr_rendshader.h"
#include "render/qlr_rendstate.h"
#include "render/qlr_rendvertexbuffer.h"
#include "render/qlr_texture.h"
#include "render/qlr_vertexdeclaration.h"

namespace qlr {

namespace {

namespace gfx = plat::gfx9;

constexpr float OCEAN_TWO_PI = 6.2831855f;
constexpr float OCEAN_PI = 3.1415927f;
constexpr uint OCEAN_VERTEX_STRIDE = 20;
constexpr uint OCEAN_HEIGHTMAP_FLAGS = 256;
constexpr uint OCEAN_SAMPLER_STAGES = 5;
// The resource type "texture" of Renderer::CheckDeviceFormat.
constexpr uint OCEAN_RESOURCE_TEXTURE = 5;

void ReleaseOceanRef(RefCountObject* object)
{
    if (object)
        object->Release();
}

// The largest power of two not above `value`, at least 2.
uint PowerOfTwoBelow(uint value)
{
    uint n = 2;
    while (n <= value / 2)
        n *= 2;
    return n;
}

} // namespace

// ---- The spectrum's arithmetic ----------------------------------------------------

int TessendorfSimulation::NextRandom(uint32_t& state)
{
    state = state * 214013u + 2531011u;
    return int((state >> 16) & 0x7FFF);
}

float TessendorfSimulation::NormalDeviate(uint32_t& state, float sigma)
{
    const float unit = 3.0518509e-5f; // 1 / 32767
    const float tiny = 1e-8f;
    float u, v, q;
    for (;;) {
        const int r1 = NextRandom(state);
        const int r2 = NextRandom(state);
        u = float(r1) * unit + tiny;
        v = 1.7156f * (float(r2) * unit - 0.5f);
        const float x = u - 0.449871f;
        const float y = std::fabs(v) + 0.386595f;
        q = x * x + y * (0.196f * y - 0.25472f * x);
        if (q < 0.27597f)
            break;
        if (q <= 0.27846f && v * v <= -4.0f * std::log(u) * u * u)
            break;
    }
    return sigma * v / u;
}

float TessendorfSimulation::PhillipsSpectrum(const OceanWaveParameters& p, float kx, float kz)
{
    const float k2 = kx * kx + kz * kz;
    const float k = std::sqrt(k2);
    if (!(k >= 0.01f))
        return 0.0f;
    const float A = p.amplitude * 9.99e-9f + 1e-11f;
    const float L = p.windSpeed * p.windSpeed / p.gravity;
    const float l = p.smallWaveLength * L;
    const float theta = p.windAngle * OCEAN_PI / 180.0f;
    float d = (kx / k) * std::cos(theta) + (kz / k) * std::sin(theta);
    if (d < 0.0f)
        d *= p.perpendicularWaves;
    const float value = A * std::exp(-1.0f / (L * L * k2)) * std::exp(-k2 * l * l) *
                        std::pow(std::fabs(d), p.perpendicularPower) / (k2 * k2);
    // Gravity 0 (an infinite L) with no damping, or parameters beyond the
    // float range, make no number: such a wave is left out.
    return std::isfinite(value) && value >= 0.0f ? value : 0.0f;
}

float TessendorfSimulation::AngularFrequency(float gravity, float kx, float kz)
{
    const float w = std::sqrt(gravity * std::sqrt(kx * kx + kz * kz));
    return std::isfinite(w) ? w : 0.0f;
}

// ---- Life ----------------------------------------------------------------------------------

TessendorfSimulation::TessendorfSimulation(uint res, uint resLOD, Material* material) : m_pRenderer(g_pRender)
{
    RegisterOceanPixelFunctions();
    m_iQualityShift = resLOD < MAX_QUALITY_SHIFT ? resLOD : MAX_QUALITY_SHIFT;
    m_iResolution = PowerOfTwoBelow(PowerOfTwoBelow(res) >> m_iQualityShift);
    const uint N = m_iResolution;
    SetMaterial(material);
    m_pFFT = new GPU_FFT(N);
    if (!m_pRenderer)
        return;

    VertexDeclaration declaration;
    declaration.Append(0, DECLTYPE_FLOAT3, DECLUSAGE_POSITION, 0);
    declaration.Append(0, DECLTYPE_FLOAT2, DECLUSAGE_TEXCOORD, 0);
    declaration.End();
    m_iDeclaration = m_pRenderer->CreateVertexDeclaration(declaration);
    ReloadShaders();

    m_pSpectrum = m_pRenderer->CreateRenderTarget(N, N, gfx::FMT_G16R16F, 0, 0, 0, 0, 0, CStr("Ocean"));
    if (m_pSpectrum)
        m_pSpectrum->FillColor(0u, 0, 0, N, N);
    m_pAmplitudeTexture = static_cast<Texture*>(
        m_pRenderer->CreateTextureWithFormat(CStr("AmplitudeTexRFFT"), N, N, gfx::FMT_A16B16G16R16F, 64, 8));
    m_pFrequencyTexture = static_cast<Texture*>(
        m_pRenderer->CreateTextureWithFormat(CStr("TwiddleTexRFFT"), N, N, gfx::FMT_R32F, 72, 8));
    Rebuild(true);

    m_pVertexBuffer = m_pRenderer->CreateVertexBuffer(8, 4, OCEAN_VERTEX_STRIDE, CStr("OceanVB"));
    CreateVertexBuffer(m_pVertexBuffer);
    CreateHeightMap();
}

TessendorfSimulation::~TessendorfSimulation()
{
    delete m_pFFT;
    ReleaseOceanRef(m_pSpectrum);
    delete m_pGrid;
    ReleaseOceanRef(m_pMaterial);
    ReleaseOceanRef(m_pVertexBuffer);
    ReleaseOceanRef(m_pFrequencyTexture);
    ReleaseOceanRef(m_pAmplitudeTexture);
    ReleaseOceanRef(m_pHeightMap);
    ReleaseOceanRef(m_pVertexShader);
    ReleaseOceanRef(m_pEvolutionShader);
    ReleaseOceanRef(m_pNormalShader);
    m_Frequencies.Release();
    m_Spectrum.Release();
}

void TessendorfSimulation::SetMaterial(Material* material)
{
    if (material)
        material->AddRef();
    ReleaseOceanRef(m_pMaterial);
    m_pMaterial = material;
    if (m_pGrid)
        m_pGrid->SetMapping(m_pMaterial);
}

void TessendorfSimulation::ReloadShaders()
{
    m_pVertexShader = m_pRenderer->GetVShader(CStr("vs_fft"), PROFILE_VS_3_0, nullptr, 0);
    m_pEvolutionShader = m_pRenderer->GetPShader(CStr("ps_ocean_tess"), PROFILE_PS_3_0, nullptr, 0);
    m_pNormalShader = m_pRenderer->GetPShader(CStr("ps_ocean_normal"), PROFILE_PS_3_0, nullptr, 0);
    // Asked for so that the shader cache compiles them; no pass draws with
    // them.
    const Define foam[] = {Define("FOAM")};
    const Define vertical[] = {Define("VERT")};
    ReleaseOceanRef(m_pRenderer->GetShader(CStr("ps_ocean_normal"), PROFILE_PS_3_0, foam, 1));
    ReleaseOceanRef(m_pRenderer->GetShader(CStr("ps_ocean_blur"), PROFILE_PS_3_0, vertical, 1));
    ReleaseOceanRef(m_pRenderer->GetShader(CStr("ps_ocean_blur"), PROFILE_PS_3_0, nullptr, 0));
}

void TessendorfSimulation::CreateVertexBuffer(VertexBuffer* buffer)
{
    if (!buffer)
        return;
    auto* v = static_cast<float*>(buffer->Lock(0, 0, 0));
    if (!v)
        return;
    const float quad[4][5] = {{-1, 1, 0, 0, 0}, {-1, -1, 0, 0, 1}, {1, 1, 0, 1, 0}, {1, -1, 0, 1, 1}};
    for (uint i = 0; i < 4; ++i)
        for (uint c = 0; c < 5; ++c)
            v[i * 5 + c] = quad[i][c];
    buffer->Unlock();
}

void TessendorfSimulation::CreateHeightMap()
{
    const uint candidates[] = {gfx::FMT_A16B16G16R16F, gfx::FMT_A32B32G32R32F, gfx::FMT_A8R8G8B8};
    for (uint format : candidates) {
        if (m_pRenderer->CheckDeviceFormat(gfx::USAGE_QUERY_VERTEXTEXTURE, OCEAN_RESOURCE_TEXTURE, format) != 0)
            continue;
        m_pHeightMap = m_pRenderer->CreateRenderTarget(m_iResolution, m_iResolution, format, 0, 0, 0, 0,
                                                       OCEAN_HEIGHTMAP_FLAGS, CStr("OceanHeight"));
        if (m_pHeightMap)
            m_iHeightMapGeneration = m_pHeightMap->GetID();
        return;
    }
    LogSeamText(4, "TessendorfSimulation :: No used vertex texture format supported!");
}

void TessendorfSimulation::EnableHeightGrid(uint n)
{
    n = PowerOfTwoBelow(n);
    if (n > m_iResolution)
        n = m_iResolution;
    delete m_pGrid;
    m_pGrid = new WaveHeightGrid(int(n), 1);
    m_pGrid->SetMapping(m_pMaterial);
    Rebuild(true);
}

// ---- The spectrum ---------------------------------------------------------------------

uint32_t TessendorfSimulation::TimerSeed(double milliseconds)
{
    // In double and through 64 bits: a float product in an int overflows
    // after some 36 minutes.
    if (!std::isfinite(milliseconds) || std::fabs(milliseconds) > 9.0e15)
        return 0;
    return uint32_t(uint64_t(std::llround(milliseconds * 1000.0)));
}

uint32_t TessendorfSimulation::Seed() const
{
    if (m_Parameters.gaussInstance != 0)
        return uint32_t(m_Parameters.gaussInstance);
    return TimerSeed(Timer::GetTime(1000));
}

void TessendorfSimulation::FillWaterUtilityBuffers(bool force)
{
    const uint N = m_iResolution;
    const float dk = OCEAN_TWO_PI / m_Parameters.patchSize;
    if (force || m_Spectrum.GetSizeX() != N) {
        m_Frequencies.SetSize(N, N);
        m_Spectrum.SetSize(N, N);
        for (uint a = 0; a < N; ++a)
            for (uint b = 0; b < N; ++b)
                m_Frequencies[int(a)][b] = AngularFrequency(m_Parameters.gravity, dk * (float(a) - float(N / 2)),
                                                           dk * (float(b) - float(N / 2)));
    }
    if (m_Spectrum.GetSizeX() != N || m_Frequencies.GetSizeX() != N)
        return;

    BuildSpectrum(m_Parameters, N, m_iQualityShift, Seed(), m_Spectrum.GetData());
}

void TessendorfSimulation::BuildSpectrum(const OceanWaveParameters& p, uint N, uint shift, uint32_t seed,
                                         Vector2* out)
{
    const uint M = N << shift;
    const uint first = M / 2 - N / 2;
    const float dk = OCEAN_TWO_PI / p.patchSize;
    const float half = std::sqrt(0.5f);
    uint32_t state = seed;
    for (uint i = 0; i < M; ++i) {
        for (uint j = 0; j < M; ++j) {
            const float kx = dk * (float(i) - float(M / 2));
            const float kz = dk * (float(j) - float(M / 2));
            const float P = PhillipsSpectrum(p, kx, kz);
            const float xi1 = NormalDeviate(state, p.gaussSigma);
            const float xi2 = NormalDeviate(state, p.gaussSigma);
            if (i < first || i >= first + N || j < first || j >= first + N)
                continue;
            const float root = std::sqrt(P) * half;
            Vector2 h0(xi1 * root, xi2 * root);
            if (!std::isfinite(h0.x) || !std::isfinite(h0.y))
                h0 = Vector2(0.0f, 0.0f);
            out[size_t(i - first) * N + (j - first)] = h0;
        }
    }
}

void TessendorfSimulation::CreateFreqTexture(Texture* texture)
{
    const uint N = m_iResolution;
    if (m_Frequencies.GetSizeX() != N)
        return;
    std::vector<float> texels(size_t(N) * N);
    for (uint r = 0; r < N; ++r)
        for (uint c = 0; c < N; ++c)
            texels[size_t(r) * N + c] = m_Frequencies[int(r)][c];
    if (m_pGrid)
        m_pGrid->SetFrequencies(texels.data(), int(N));
    if (texture)
        texture->CopyData(0, texels.data(), uint(texels.size() * sizeof(float)), RRect{0, 0, N, N});
}

void TessendorfSimulation::CreateAmpTexture(Texture* texture)
{
    const uint N = m_iResolution;
    if (m_Spectrum.GetSizeX() != N)
        return;
    std::vector<Vector4> texels(size_t(N) * N);
    for (uint y = 0; y < N; ++y)
        for (uint x = 0; x < N; ++x) {
            const Vector2& h = m_Spectrum[int(x)][y];
            const Vector2& partner = m_Spectrum[int(N - 1 - x)][N - 1 - y];
            texels[size_t(y) * N + x] = Vector4(h.x, h.y, partner.x, partner.y);
        }
    m_fAmplitudeScale = 1.0f;
    if (m_pGrid)
        m_pGrid->SetAmplitudes(texels.data(), int(N));
    if (!texture)
        return;
    if (texture->GetFormat() == gfx::FMT_A32B32G32R32F) {
        texture->CopyData(0, texels.data(), uint(texels.size() * sizeof(Vector4)), RRect{0, 0, N, N});
        return;
    }
    float largest = -1000000.0f, smallest = 1000000.0f;
    for (const Vector4& t : texels)
        for (float v : {t.x, t.y, t.z, t.w}) {
            largest = v > largest ? v : largest;
            smallest = v < smallest ? v : smallest;
        }
    const float m = std::fabs(largest) > std::fabs(smallest) ? std::fabs(largest) : std::fabs(smallest);
    int e = 0;
    std::frexp(m, &e);
    // Powers of two beyond the float range (amplitudes near its ends) would
    // make the scale infinite or zero and the halves NaN.
    e = e > 127 ? 127 : e < -126 ? -126 : e;
    // 2^|e| by squaring, inverted for a negative e.
    float scale = 1.0f, square = 2.0f;
    for (uint bits = uint(e < 0 ? -e : e); bits; bits >>= 1, square *= square)
        if (bits & 1)
            scale *= square;
    if (e < 0)
        scale = 1.0f / scale;
    m_fAmplitudeScale = scale;
    const float inverse = 1.0f / scale;
    std::vector<uint16_t> halves(texels.size() * 4);
    for (size_t i = 0; i < texels.size(); ++i) {
        halves[i * 4 + 0] = FloatToHalf(texels[i].x * inverse);
        halves[i * 4 + 1] = FloatToHalf(texels[i].y * inverse);
        halves[i * 4 + 2] = FloatToHalf(texels[i].z * inverse);
        halves[i * 4 + 3] = FloatToHalf(texels[i].w * inverse);
    }
    texture->CopyData(0, halves.data(), uint(halves.size() * sizeof(uint16_t)), RRect{0, 0, N, N});
}

void TessendorfSimulation::ClearWaterUtilityBuffers()
{
    m_Frequencies.SetSize(0, 0);
    m_Spectrum.SetSize(0, 0);
    m_Frequencies.Flush(100);
    m_Spectrum.Flush(100);
}

void TessendorfSimulation::Rebuild(bool force)
{
    FillWaterUtilityBuffers(force);
    CreateFreqTexture(m_pFrequencyTexture);
    CreateAmpTexture(m_pAmplitudeTexture);
    ClearWaterUtilityBuffers();
}

void TessendorfSimulation::TestMaterial(Material* material)
{
    if (!material)
        return;
    OceanWaveParameters& p = m_Parameters;
    const struct {
        uint index;
        float* parameter;
        float tolerance;
    } checks[] = {
        {OceanMat::MV_OCEAN_WINDANGLE, &p.windAngle, 0.0001f},
        {OceanMat::MV_OCEAN_AMPLITUDE, &p.amplitude, 0.0001f},
        {OceanMat::MV_OCEAN_GRAVITY, &p.gravity, 0.0001f},
        {OceanMat::MV_OCEAN_PERPWAVES01, &p.perpendicularWaves, 0.0001f},
        {OceanMat::MV_OCEAN_SMALLWAVELENGTH, &p.smallWaveLength, 0.0001f},
        {OceanMat::MV_OCEAN_PATCHSIZE, &p.patchSize, 0.01f},
        {OceanMat::MV_OCEAN_WIND, &p.windSpeed, 0.01f},
        {OceanMat::MV_OCEAN_PERPWAVESPOWER01, &p.perpendicularPower, 0.0001f},
        {OceanMat::MV_OCEAN_GAUSS_SIGMA, &p.gaussSigma, 0.0001f},
    };
    bool differs = false;
    for (const auto& c : checks)
        if (std::fabs(material->GetScalar(c.index) - *c.parameter) > c.tolerance) {
            differs = true;
            break;
        }
    const int instance = material->GetInteger(OceanMat::MV_OCEAN_GAUSS_INSTANCE);
    differs = differs || instance != p.gaussInstance;
    if (differs) {
        for (const auto& c : checks)
            *c.parameter = material->GetScalar(c.index);
        p.gaussInstance = instance;
        Rebuild(true);
    }
    p.timeMultiplier = material->GetScalar(OceanMat::MV_OCEAN_TIMEMUL);
}

// ---- The passes --------------------------------------------------------------------------

Texture* TessendorfSimulation::GetHeightMap() const
{
    return m_pHeightMap;
}

bool TessendorfSimulation::AreTexturesInvalid() const
{
    return m_pHeightMap && m_pHeightMap->GetID() != m_iHeightMapGeneration;
}

float TessendorfSimulation::GetHeight(float x, float z)
{
    return m_pGrid ? m_pGrid->GetHeight(x, z) : 0.0f;
}

void TessendorfSimulation::SimulateOcean(float time)
{
    if (!m_pRenderer || !m_pHeightMap || !m_pSpectrum || !m_pFFT)
        return;
    Renderer& r = *m_pRenderer;
    r.SetBlendState(0, false);
    r.SetRenderState(gfx::RS_ALPHATESTENABLE, 0);
    r.SetRenderState(gfx::RS_COLORWRITEENABLE, 15);
    r.SetRenderState(gfx::RS_CULLMODE, gfx::CULL_NONE);
    r.SetDepthStencilState(DEPTHSTENCIL_NONE, 0);
    r.SetRenderState(gfx::RS_FILLMODE, gfx::FILL_SOLID);
    for (uint stage = 0; stage < OCEAN_SAMPLER_STAGES; ++stage) {
        r.SetSamplerAddressState(stage, SAMPLERADDRESS_CLAMP);
        r.SetSamplerFilterState(stage, SAMPLERFILTER_POINT);
    }
    const float texel[4] = {1.0f / float(m_pSpectrum->GetWidth()), 1.0f / float(m_pSpectrum->GetHeight()), 0.0f,
                            0.0f};
    r.SetVertexShaderConstantF(70, texel, 1);

    const float t = time * m_Parameters.timeMultiplier;
    SimulateOceanWater(t);
    for (uint stage = 0; stage < OCEAN_SAMPLER_STAGES; ++stage)
        r.SetTexture(stage, nullptr);
    m_pFFT->iFFT(&m_pSpectrum);
    r.SetSamplerAddressState(0, SAMPLERADDRESS_WRAP);
    r.SetSamplerFilterState(0, SAMPLERFILTER_LINEAR);
    ComputeHeightAndNormal();
    m_iHeightMapGeneration = m_pHeightMap->GetID();
    for (uint stage = 0; stage < OCEAN_SAMPLER_STAGES; ++stage)
        r.SetTexture(stage, nullptr);
    if (m_pGrid) {
        m_pGrid->Advance(t);
        m_pGrid->SetMapping(m_pMaterial);
    }
}

void TessendorfSimulation::SimulateOceanWater(float time)
{
    Renderer& r = *m_pRenderer;
    r.SetPixelShader(m_pEvolutionShader);
    r.SetVertexShader(m_pVertexShader);
    r.SetVertexDeclaration(m_iDeclaration);
    r.SetStreamSource(0, m_pVertexBuffer, 0, OCEAN_VERTEX_STRIDE);
    r.SetTexture(0, m_pAmplitudeTexture);
    r.SetTexture(1, m_pFrequencyTexture);
    const float constants[4] = {time, m_fAmplitudeScale, 0.0f, 0.0f};
    r.SetPixelShaderConstantF(0, constants, 1);
    r.PushRenderTarget(0, m_pSpectrum, 0, 0);
    r.DrawQuad(0);
    m_pSpectrum->Resolve(0, nullptr, nullptr);
    r.PopRenderTarget(0);
}

void TessendorfSimulation::ComputeHeightAndNormal()
{
    Renderer& r = *m_pRenderer;
    const float N = float(m_iResolution);
    r.SetTexture(0, m_pSpectrum);
    r.SetPixelShader(m_pNormalShader);
    r.SetVertexShader(m_pVertexShader);
    const Material* m = m_pMaterial;
    const float cfoam = m ? m->GetScalar(OceanMat::MV_FFT_CFOAM_DISSOLVE) : 0.0f;
    const float power = m ? m->GetScalar(OceanMat::MV_FFT_FOAM_POWER) : 0.0f;
    const float dissolve = m ? m->GetScalar(OceanMat::MV_FFT_FOAM_DISSOLVE) : 0.0f;
    const float theta = m_Parameters.windAngle * OCEAN_PI / 180.0f;
    const float c0[4] = {1.0f / N, 1.0f / N, cfoam, 0.0f};
    const float c1[4] = {std::cos(theta), std::sin(theta), power, dissolve};
    r.SetPixelShaderConstantF(0, c0, 1);
    r.SetPixelShaderConstantF(1, c1, 1);
    const float texel[4] = {1.0f / N, 1.0f / N, 0.0f, 0.0f};
    r.SetVertexShaderConstantF(70, texel, 1);
    r.SetVertexDeclaration(m_iDeclaration);
    r.SetStreamSource(0, m_pVertexBuffer, 0, OCEAN_VERTEX_STRIDE);
    r.PushRenderTarget(0, m_pHeightMap, 0, 0);
    r.DrawQuad(0);
    m_pHeightMap->Resolve(0, nullptr, nullptr);
    r.PopRenderTarget(0);
    r.SetTexture(0, nullptr);
    r.SetTexture(1, nullptr);
}

} // namespace qlr
