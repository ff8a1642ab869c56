// The material class of film grain ("FilmGrainEffect"): the grain's
// strength, sharpness, size, black and white weights, colour or grey noise,
// the simple blended mode, how often the noise moves and the noise texture;
// two more variables without a name carry each material's noise animation
// (the milliseconds gathered since the noise last moved and the noise
// offset in texels), reset when the material is finalised. The class owns
// the "ps_filmgrain" set over "USE_SHARPNESS", "MONOCHROMATIC" and
// "SIMPLE".
#pragma once
#include "materials/qlr_postprocessclasses.h"

namespace qlr {

class QLR_API MatFilmGrain : public MatPostprocess {
public:
    explicit MatFilmGrain(MaterialSystem* system);
    MatFilmGrain(const MatFilmGrain& other);
    MatFilmGrain& operator=(const MatFilmGrain& other);
    ~MatFilmGrain() override;
    const char* GetName() const override { return "FilmGrainEffect"; }
    bool IsAbstract() const override { return false; }
    bool HasType(CStr type) const override;
    // The base's defaults, then no time gathered and the offset (0, 0, 0, 0).
    void OnMaterialFinalize(Material* material) override;

    // The permutation with those flags.
    PixelShader* GetPixelShader(bool sharpness, bool monochromatic, bool simple) const
    {
        return PixelAt(m_Shader.Get(), sharpness ? 1u : 0u, monochromatic ? 1u : 0u, simple ? 1u : 0u);
    }

    static uint MV_INTENSITY, MV_SHARPNESS, MV_GRAIN_SIZE, MV_INTENSITYX0, MV_INTENSITYX1, MV_MONOCHROMATIC,
        MV_SIMPLE, MV_FREQUENCY, MV_NOISE_MAP, MV_TEMP_LAST_TIME, MV_TEMP_LAST_VAL;

protected:
    SharedRef<ISuperShader> m_Shader;
};

} // namespace qlr
