#include "qlr_headless_scenes.h"

#include "materials/qlr_matfilmgrain.h"
#include "materials/qlr_matrain.h"
#include "shell/qlr_log.h"

using namespace qlr;

namespace headless {

namespace {

// The quay's weather on camera 0: rain from its slot 2 preset at full user
// power (the game sets it from the weather's strength) and film grain in
// slot 5 over a 32 x 32 noise texture made here, for QUAY_WEATHER_FRAMES
// frames of 1/60 s. The rain's particle and drop draws of the last frame
// are counted by their shaders, the grain's noise moves by its material's
// animation.
constexpr int QUAY_WEATHER_FRAMES = 4;

} // namespace

int RunQuayWeather(World* world, Renderer* renderer, DefaultPipeline* pipeline)
{
    if (!world->SetCameraPostProcessEffect(0, 2, CStr("RainEffect2"), CStr("postprocess/rain")) ||
        !world->SetCameraPostProcessEffect(0, 5, CStr("FilmGrainEffect"), CStr("postprocess/filmgrainPC")))
        return Fail("placing the quay's rain and film grain");
    Material* rain = world->GetPostprocessMaterial(0, 2);
    Material* grain = world->GetPostprocessMaterial(0, 5);
    rain->SetScalar(MatRain::MV_USER_POWER, 1.0f);
    auto* irenderer = static_cast<IRenderer*>(renderer);
    Texture* noise = irenderer->CreateTextureWithFormat(CStr("quay_noise"), 32, 32, plat::gfx9::FMT_A8R8G8B8, 0, 0);
    if (!noise)
        return Fail("making the quay's grain noise");
    grain->SetTexture(MatFilmGrain::MV_NOISE_MAP, noise);
    plat::gfx9::Device* device = renderer->GetDXDevice();
    device->SetSnapshotCapacity(256);
    uint primitives = 0, draws = 0, drops = 0;
    int changes = 0;
    int result = 0;
    for (int frame = 0; frame < QUAY_WEATHER_FRAMES && result == 0; ++frame) {
        world->UpdateTimer(1.0 / 60.0, frame / 60.0);
        const float gathered = grain->GetScalar(MatFilmGrain::MV_TEMP_LAST_TIME);
        device->ClearRecords();
        if (renderer->BeginScene() != 0) {
            result = Fail("beginning a quay weather frame");
            break;
        }
        if (!world->Render(pipeline, 0))
            result = Fail("rendering the quay's weather");
        renderer->EndScene();
        renderer->Present();
        // A move of the noise gives back "Frequency" of the gathered time.
        if (grain->GetScalar(MatFilmGrain::MV_TEMP_LAST_TIME) < gathered)
            ++changes;
        primitives = draws = drops = 0;
        for (const plat::gfx9::DrawSnapshot* shot : device->GetSnapshots()) {
            if (shot->call != plat::gfx9::Call::DrawIndexedPrimitive)
                continue;
            if (shot->vertexShaderLabel.rfind("vs_rainsnow", 0) == 0) {
                primitives += shot->args[5];
                ++draws;
            } else if (shot->vertexShaderLabel.rfind("vs_raindrops", 0) == 0) {
                drops += shot->args[5];
            }
        }
    }
    // The preset's power 0.5 at full user power: 20,000 triangles in one
    // draw; drops of its "raindroppower" 0.2 at quality level 1.
    const bool ok = result == 0 && primitives == 20000 && draws == 1 && drops == 4000 && changes > 0;
    LogF(0, "quay rain: %u primitives in %u draws, drops %u; film grain: %d offset changes%s", primitives, draws,
         drops, changes, ok ? ": ok" : "");
    world->SetPostprocessEffect(2, nullptr, 1u, nullptr);
    world->SetPostprocessEffect(5, nullptr, 1u, nullptr);
    return ok ? 0 : Fail("the quay's weather");
}

} // namespace headless
