#include "materials/qlr_matfilmgrain.h"

#include <cstring>

#include "materials/qlr_material.h"
#include "materials/qlr_materialsystem.h"
#include "materials/qlr_supershader.h"
#include "render/qlr_materialtextures.h"
#include "render/qlr_rendshader.h"

namespace qlr {

uint MatFilmGrain::MV_INTENSITY, MatFilmGrain::MV_SHARPNESS, MatFilmGrain::MV_GRAIN_SIZE,
    MatFilmGrain::MV_INTENSITYX0, MatFilmGrain::MV_INTENSITYX1, MatFilmGrain::MV_MONOCHROMATIC, MatFilmGrain::MV_SIMPLE,
    MatFilmGrain::MV_FREQUENCY, MatFilmGrain::MV_NOISE_MAP, MatFilmGrain::MV_TEMP_LAST_TIME,
    MatFilmGrain::MV_TEMP_LAST_VAL;

MatFilmGrain::MatFilmGrain(MaterialSystem* system) : MatPostprocess(system)
{
    InitInternal();
    MV_INTENSITY = AddVarDef(MaterialVarDef(DVT_FLOAT, "Intensity", "0.1", "slider", "0 1 0.001", "Intensity of effect"));
    MV_SHARPNESS = AddVarDef(MaterialVarDef(DVT_FLOAT, "Sharpness", "1.0", "slider", "0 20 0.01",
                                            "Sharpness of noise, use 1 if not wanted (simpler shader)"));
    MV_GRAIN_SIZE =
        AddVarDef(MaterialVarDef(DVT_FLOAT, "GrainSize", "1.0", "slider", "1 9 0.001", "Size of film grain"));
    MV_INTENSITYX0 = AddVarDef(MaterialVarDef(DVT_FLOAT, "IntensityX0", "0.1", "slider", "-100 100 0.001",
                                              "Intensity modificator of effect of black pixels"));
    MV_INTENSITYX1 = AddVarDef(MaterialVarDef(DVT_FLOAT, "IntensityX1", "1.0", "slider", "-100 100 0.01",
                                              "Intensity modificator of effect of white pixels"));
    MV_MONOCHROMATIC = AddVarDef(MaterialVarDef(DVT_BOOL, "Monochromatic", "true", "checkbox", nullptr,
                                                "Use monochromatic noise or color noise"));
    MV_SIMPLE = AddVarDef(MaterialVarDef(DVT_BOOL, "Simple", "false", "checkbox", nullptr,
                                         "Simple effect, noise is just blended with intensity to final screen"));
    MV_FREQUENCY =
        AddVarDef(MaterialVarDef(DVT_FLOAT, "Frequency", "50", "slider", "1 1000 1", "Time in ms of noise change"));
    MV_NOISE_MAP = AddVarDef(MaterialVarDef(DVT_TEXTURE, "NoiseMap", "textures/noise", "texture", nullptr,
                                            "Noise texture", nullptr, TEXUSAGE_POSTPROCESS));
    // The noise animation of each material: no file can set these.
    MV_TEMP_LAST_TIME = AddVarDef(MaterialVarDef(DVT_FLOAT, "", nullptr, nullptr, nullptr, nullptr));
    MV_TEMP_LAST_VAL = AddVarDef(MaterialVarDef(DVT_VECTOR, "", nullptr, nullptr, nullptr, nullptr));
    InitPostprocessShaders(PP_DECLARATION | PP_SCREENSPACE);
    static const char* const flags[] = {"USE_SHARPNESS", "MONOCHROMATIC", "SIMPLE", nullptr};
    if (system) {
        m_Shader.Reset(system->GetSuperShader(CStr("ps_filmgrain"), PROFILE_PS_3_0, flags, nullptr));
        if (m_Shader)
            m_Shader->PreloadAll();
    }
}

MatFilmGrain::MatFilmGrain(const MatFilmGrain& other) = default;
MatFilmGrain& MatFilmGrain::operator=(const MatFilmGrain& other) = default;
MatFilmGrain::~MatFilmGrain() = default;

bool MatFilmGrain::HasType(CStr type) const
{
    return IsTypeOf(type, "FilmGrainEffect");
}

void MatFilmGrain::OnMaterialFinalize(Material* material)
{
    if (!material)
        return;
    MatPostprocess::OnMaterialFinalize(material);
    material->SetScalar(MV_TEMP_LAST_TIME, 0.0f);
    material->SetVector(MV_TEMP_LAST_VAL, Vector4(0.0f, 0.0f, 0.0f, 0.0f));
}

} // namespace qlr
