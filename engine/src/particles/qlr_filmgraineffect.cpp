#include "particles/qlr_filmgraineffect.h"

#include <cmath>

#include "materials/qlr_material.h"
#include "materials/qlr_materialsystem.h"
#include "materials/qlr_matfilmgrain.h"
#include "math/qlr_random.h"
#include "particles/qlr_postprocesspasses.h"
#include "render/qlr_renderer.h"
#include "render/qlr_rendstate.h"
#include "render/qlr_texture.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_pipeline.h"

namespace qlr {

namespace {

constexpr float GRAIN_MIN_INTENSITY = 0.001f;
// "Sharpness" this close to 1 takes the permutation without sharpening.
constexpr float GRAIN_SHARPNESS_EPSILON = 0.01f;

} // namespace

void FilmGrainEffect::Render(PPStage, Pipeline* pipeline, uint, BaseWorld* world, void*, const Material* material)
{
    Renderer* r = g_pRender;
    if (!r || !CanRender(material))
        return;
    const float intensity = material->GetScalar(MatFilmGrain::MV_INTENSITY);
    if (!(intensity >= GRAIN_MIN_INTENSITY))
        return;
    auto* cls = static_cast<MatFilmGrain*>(material->GetMaterialClass());
    MaterialSystem* materials = cls->GetMaterialSystem();
    // The animation lives in the material.
    auto* animated = const_cast<Material*>(material);

    const float sharpness = material->GetScalar(MatFilmGrain::MV_SHARPNESS);
    const float x0 = material->GetScalar(MatFilmGrain::MV_INTENSITYX0);
    const float x1 = material->GetScalar(MatFilmGrain::MV_INTENSITYX1);
    const float grain[2][4] = {{intensity, sharpness, material->GetScalar(MatFilmGrain::MV_GRAIN_SIZE) - 1.0f, 0.0f},
                               {x1 - x0, x0, 0.0f, 0.0f}};
    SetFinitePSConstants(2, &grain[0][0], 2);

    SetFullscreenStates();
    const bool simple = material->GetBoolean(MatFilmGrain::MV_SIMPLE);
    if (simple) {
        r->SetTexture(0, nullptr);
        r->SetBlendState(0, BlendState(BLEND_SRCALPHA, BLENDOP_ADD, BLEND_INVSRCALPHA));
    } else {
        r->SetTexture(0, materials ? materials->GetViewTexture() : nullptr);
        r->SetSamplerAddressState(0, SAMPLERADDRESS_CLAMP);
        r->SetSamplerFilterState(0, SamplerFilterState(TEXF_LINEAR, TEXF_LINEAR, TEXF_NONE).m_iValue);
    }

    const TextureMap* map = material->GetTextureMap(MatFilmGrain::MV_NOISE_MAP, pipeline, nullptr);
    Texture* noise = map ? map->texture : nullptr;
    r->SetTexture(1, noise);
    r->SetSamplerAddressState(1, SAMPLERADDRESS_WRAP);
    r->SetSamplerFilterState(1, SamplerFilterState(TEXF_LINEAR, TEXF_LINEAR, TEXF_LINEAR).m_iValue);
    if (noise) {
        const float width = static_cast<float>(noise->GetWidth() ? noise->GetWidth() : 1u);
        const float height = static_cast<float>(noise->GetHeight() ? noise->GetHeight() : 1u);
        Vector4 offset = material->GetVector(MatFilmGrain::MV_TEMP_LAST_VAL);
        const float slice = world ? static_cast<float>(world->GetTimeSlice() * 1000.0) : 0.0f;
        float t = material->GetScalar(MatFilmGrain::MV_TEMP_LAST_TIME) + slice;
        const float frequency = material->GetScalar(MatFilmGrain::MV_FREQUENCY);
        if (t - frequency > 0.0f) {
            const int r1 = NextRandom();
            const int r2 = NextRandom();
            offset.x = static_cast<float>(static_cast<int>(noise->GetWidth() ? noise->GetWidth() : 1u) * r1 / 32768);
            offset.y = static_cast<float>(static_cast<int>(noise->GetHeight() ? noise->GetHeight() : 1u) * r2 / 32768);
            animated->SetVector(MatFilmGrain::MV_TEMP_LAST_VAL, offset);
            t -= frequency;
        }
        animated->SetScalar(MatFilmGrain::MV_TEMP_LAST_TIME, t);
        const float texel[4] = {1.0f / width, 1.0f / height, (offset.x + 0.5f) / width, (offset.y + 0.5f) / height};
        SetFinitePSConstants(1, texel, 1);
    }

    const RenderViewport& viewport = r->GetViewport();
    const PPRect rect = {static_cast<int>(viewport.x), static_cast<int>(viewport.y), static_cast<int>(viewport.width),
                         static_cast<int>(viewport.height)};
    const float targetWidth = pipeline ? pipeline->GetTargetWidth() : 0.0f;
    const float targetHeight = pipeline ? pipeline->GetTargetHeight() : 0.0f;
    SetRectTexCoords(&rect, targetWidth > 0.0f ? static_cast<uint>(targetWidth) : 0u,
                     targetHeight > 0.0f ? static_cast<uint>(targetHeight) : 0u);
    r->SetPixelShader(cls->GetPixelShader(std::fabs(sharpness - 1.0f) > GRAIN_SHARPNESS_EPSILON,
                                          material->GetBoolean(MatFilmGrain::MV_MONOCHROMATIC), simple));
    r->SetVertexShader(cls->GetScreenSpaceVS(simple ? 0 : 1));
    if (BindScreenQuad(pipeline, this, cls->GetVertexDeclaration()))
        DrawScreenQuad(this);
    if (materials)
        materials->DirtyCurrentRender();
}

bool FilmGrainEffect::IsMaterialCompatible(const Material* material) const
{
    return HasMaterialClass(material, "FilmGrainEffect");
}

} // namespace qlr
