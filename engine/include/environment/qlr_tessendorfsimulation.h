// The moving ocean surface as a texture, by Tessendorf's statistical wave
// method. When the wave parameters of the ocean material change, the CPU
// builds a wind-driven Phillips spectrum with Gaussian random amplitudes and
// the angular frequency of every wave number, and uploads both as textures;
// every simulated frame a pixel pass evolves the spectrum to the time, the
// GPU Fourier transform brings it into space, and a second pass turns the
// field into the height map "OceanHeight" (red the height, green and blue
// the normal's x and y, alpha the foam) that the ocean material samples as
// a vertex texture. Height queries at world positions go to an optional
// CPU copy of the same waves (WaveHeightGrid); without one they answer 0.
//
// N, the simulation's cells a side, is the resolution shifted right by the
// quality shift (at most 2): the spectrum is built at full resolution and
// cut to its central N x N, so a lower quality keeps exactly the large waves
// of the full one. Everything runs on the current renderer's thread.
#pragma once
#include <cstdint>

#include "common/qlr_array2d.h"
#include "common/qlr_memory.h"
#include "math/qlr_vector.h"
#include "qlr_api.h"

namespace qlr {

class GPU_FFT;
class Material;
class PixelShader;
class Renderer;
class RenderTarget;
class Texture;
class VertexBuffer;
class VertexShader;
class WaveHeightGrid;

// The ocean material's wave values the spectrum was last built from.
struct QLR_API OceanWaveParameters {
    float amplitude = 0.000005f;
    float gravity = 9.8f;
    float perpendicularWaves = 0.05f;     // factor of waves running against the wind
    float perpendicularPower = 0.0f;      // power of the direction term
    float patchSize = 200.0f;             // metres
    float smallWaveLength = 1.0f;         // factor of the damping length
    float windSpeed = 1.0f;
    float windAngle = 0.0f;               // degrees
    float timeMultiplier = 1.0f;
    float gaussSigma = 1.0f;
    int32_t gaussInstance = 0;            // the random seed; 0 takes one from the timer
};

class QLR_API TessendorfSimulation {
public:
    QLR_MEMORY_OPERATORS

    static constexpr uint MAX_QUALITY_SHIFT = 2;

    // `res` a power of two (other values are rounded down to one, at least
    // 2); the quality shift is min(resLOD, 2). Works on g_pRender.
    TessendorfSimulation(uint res, uint resLOD, Material* material);
    ~TessendorfSimulation();
    // The simulation owns its transform, grid and textures; a copy would
    // release them twice.
    TessendorfSimulation(const TessendorfSimulation&) = delete;
    TessendorfSimulation& operator=(const TessendorfSimulation&) = delete;

    // Holds a reference to the material; the CPU grid reads its height
    // mapping from it.
    void SetMaterial(Material* material);
    // Copies the wave values of an ocean material and rebuilds the spectrum
    // when one moved beyond its tolerance; the time multiplier alone never
    // rebuilds. Null does nothing.
    void TestMaterial(Material* material);
    // The passes for water time `time` (seconds); nothing without a height
    // map.
    void SimulateOcean(float time);
    // The water height at world (x, z) from the CPU grid; 0 without one.
    float GetHeight(float x, float z);
    // Whether a device reset destroyed the height map's contents since the
    // last SimulateOcean (false without a height map).
    bool AreTexturesInvalid() const;

    Texture* GetHeightMap() const;
    uint GetWaterRes() const { return m_iResolution; }
    uint GetWaterResLOD() const { return m_iQualityShift; }

    // Creates the CPU grid of n cells a side (a power of two, at most N;
    // replacing any grid) in the direction that agrees with the GPU heights,
    // and rebuilds the spectrum so that it has the waves.
    void EnableHeightGrid(uint n);
    WaveHeightGrid* GetHeightGrid() const { return m_pGrid; }

    const OceanWaveParameters& GetParameters() const { return m_Parameters; }
    float GetAmplitudeScale() const { return m_fAmplitudeScale; }
    Texture* GetAmplitudeTexture() const { return m_pAmplitudeTexture; }
    Texture* GetFrequencyTexture() const { return m_pFrequencyTexture; }
    RenderTarget* GetSpectrumTexture() const { return m_pSpectrum; }
    GPU_FFT* GetFFT() const { return m_pFFT; }
    VertexBuffer* GetVertexBuffer() const { return m_pVertexBuffer; }

    // ---- The spectrum's arithmetic ------------------------------------------------
    // The generator: state = state * 214013 + 2531011, answering
    // (state >> 16) & 0x7FFF.
    static int NextRandom(uint32_t& state);
    // A normal deviate of standard deviation `sigma` from two draws of the
    // generator (Leva's ratio of uniforms).
    static float NormalDeviate(uint32_t& state, float sigma);
    // The Phillips spectrum with small-wave damping at wave number (kx, kz);
    // 0 below |k| = 0.01 and wherever the parameters make no finite,
    // non-negative value.
    static float PhillipsSpectrum(const OceanWaveParameters& p, float kx, float kz);
    // The initial amplitudes h0 (x real, y imaginary) of the central N x N
    // cells of the (N << shift)-wide spectrum, row-major (rows follow kx):
    // two deviates drawn for every cell of the whole spectrum in row-major
    // order, from the generator started at `seed`.
    static void BuildSpectrum(const OceanWaveParameters& p, uint N, uint shift, uint32_t seed, Vector2* out);
    // The seed of instance 0 from the timer's milliseconds: the nearest
    // whole number of microseconds, its low 32 bits.
    static uint32_t TimerSeed(double milliseconds);
    // sqrt(gravity * |k|), 0 where that is not finite.
    static float AngularFrequency(float gravity, float kx, float kz);

private:
    void Rebuild(bool force);
    void FillWaterUtilityBuffers(bool force);
    void CreateFreqTexture(Texture* texture);
    void CreateAmpTexture(Texture* texture);
    void ClearWaterUtilityBuffers();
    void CreateVertexBuffer(VertexBuffer* buffer);
    void SimulateOceanWater(float time);
    void ComputeHeightAndNormal();
    void ReloadShaders();
    void CreateHeightMap();
    uint32_t Seed() const;

    Array2D<float> m_Frequencies;
    Array2D<Vector2> m_Spectrum;
    Material* m_pMaterial = nullptr;
    GPU_FFT* m_pFFT = nullptr;
    WaveHeightGrid* m_pGrid = nullptr;
    uint m_iResolution = 0;
    uint m_iQualityShift = 0;
    float m_fAmplitudeScale = 1.0f;
    VertexShader* m_pVertexShader = nullptr;
    PixelShader* m_pEvolutionShader = nullptr;
    PixelShader* m_pNormalShader = nullptr;
    uint m_iDeclaration = 0;
    RenderTarget* m_pHeightMap = nullptr;
    uint m_iHeightMapGeneration = 0;
    RenderTarget* m_pSpectrum = nullptr;
    Texture* m_pAmplitudeTexture = nullptr;
    Texture* m_pFrequencyTexture = nullptr;
    VertexBuffer* m_pVertexBuffer = nullptr;
    OceanWaveParameters m_Parameters;
    Renderer* m_pRenderer = nullptr;
};

} // namespace qlr
