// Reads arbitrary bytes as a sky's life: preset values written into the
// current parameters, presets applied at any time and weather, the sun
// placed by any angles, lightnings at any time and place (of colours and
// intensities a preset could give), fog switched off
// and on, turbidity set, and frames of any length. Whatever the bytes,
// every constant the sky hands the world and its material stays a number.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "environment/qlr_skydomeplanet.h"
#include "environment/qlr_skydomerenderer.h"
#include "environment/qlr_skylightningdesc.h"
#include "fuzz_bytes.h"
#include "materials/qlr_material.h"
#include "world/qlr_atmospheresetting.h"
#include "world/qlr_camera.h"

using namespace qlr;

namespace {

// A value of a preset: two bytes of fraction and one of scale, up to
// about a million either way (what a preset file's ranges give).
float PresetValue(fuzz_bytes::FuzzBytes& in)
{
    const int16_t raw = static_cast<int16_t>(in.Byte() << 8 | in.Byte());
    static const float scales[4] = {1.0f / 4096.0f, 1.0f / 256.0f, 1.0f, 40.0f};
    return float(raw) * scales[in.Byte() & 3];
}

// Any float now and then, a preset value otherwise.
float AnyValue(fuzz_bytes::FuzzBytes& in)
{
    return (in.Byte() & 7) == 0 ? in.Bits() : PresetValue(in);
}

void CheckAt(float v, int line)
{
    if (std::isfinite(v))
        return;
    std::fprintf(stderr, "fuzz_skyparams: not a number at line %d\n", line);
    std::abort();
}

#define Check(v) CheckValue((v), __LINE__)

void CheckValue(float v, int line)
{
    CheckAt(v, line);
}

void CheckValue(const FColor& c, int line)
{
    CheckAt(c.r, line), CheckAt(c.g, line), CheckAt(c.b, line), CheckAt(c.a, line);
}

void CheckValue(const Vector3& v, int line)
{
    CheckAt(v.x, line), CheckAt(v.y, line), CheckAt(v.z, line);
}

void CheckSky(SkyDomeRenderer& sky)
{
    Check(sky.GetFinalAmbientColor());
    Check(sky.GetFinalDiffuseColor());
    Check(sky.GetFinalSpecularColor());
    Check(sky.GetFinalOverallColor());
    Check(sky.GetFinalOverallColorNoLightning(0.5f));
    Check(sky.GetAmbientIntensity()), Check(sky.GetDirectIntensity()), Check(sky.GetSpecularIntensity());
    FColor back, front;
    sky.GetFogColors(back, front);
    Check(back), Check(front);
    const Vector4& a = sky.GetFogLERPParams();
    const Vector4& b = sky.GetFogLERPParams2();
    Check(a.x), Check(a.y), Check(a.z), Check(b.x), Check(b.y), Check(b.z);
    Check(sky.GetSkyFogLerpParams());
    Check(sky.GetSunDirection()), Check(sky.GetLightDirection());
    const LightningLight& light = sky.GetLightningLight();
    Check(light.lightFactor), Check(light.weight), Check(light.color);
    CameraParams camera;
    camera.m_fFarPlane = 10000.0f;
    sky.SetMatSystemParams(camera, nullptr);
    const SkyDomeRenderParams& rp = sky.GetRenderParams();
    const float* values = &rp.heightTranslation;
    for (int i = 0; i < 57; ++i)
        CheckAt(values[i], 1000 + i);
    for (uint i = 0; i < sky.GetPlanetCount(); ++i) {
        const SkyDomePlanet* planet = sky.GetPlanet(i);
        Check(planet->GetIntensity()), Check(planet->GetDirectIntensity()), Check(planet->GetParams().opacity);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Material* sun = new Material(nullptr, "sun");
    fuzz_bytes::FuzzBytes in(data, size);
    SkyDomeRenderer sky;
    sky.AddPlanet(sun, true);
    sky.AddPlanet(sun, false);
    const AtmosphereSetting preset(CStr("fuzz"));
    for (int step = 0; step < 64 && in.More(); ++step) {
        switch (in.Byte() % 8) {
        case 0:
        case 1: {
            const uint count = 1 + in.Byte() % 8;
            for (uint i = 0; i < count; ++i)
                sky.GetParams().values[in.Byte() % SkyDomeParameters::kCount] = PresetValue(in);
            break;
        }
        case 2:
            sky.SetPreset(preset, AnyValue(in), AnyValue(in));
            break;
        case 3:
            sky.SetSunAngles(AnyValue(in), AnyValue(in));
            break;
        case 4: {
            SkyLightningDesc d;
            d.kind = in.Byte() % 5;
            d.flags = in.Byte() & 1;
            d.start = AnyValue(in);
            d.duration = AnyValue(in);
            d.peak = AnyValue(in);
            d.size = AnyValue(in);
            d.zenith = AnyValue(in);
            d.azimuth = AnyValue(in);
            d.distance = AnyValue(in);
            d.color = FColor{PresetValue(in), PresetValue(in), PresetValue(in), PresetValue(in)};
            d.intensity = PresetValue(in);
            d.image = in.Byte();
            d.angle = AnyValue(in);
            d.glowIntensity = PresetValue(in);
            sky.AddLightning(d);
            break;
        }
        case 5:
            if (in.Byte() & 1)
                sky.DisableFog(AnyValue(in), AnyValue(in));
            else
                sky.EnableFog();
            break;
        case 6:
            sky.SetTurbidity(AnyValue(in));
            break;
        default:
            sky.Update(float(in.Byte()) * 4.0f);
            break;
        }
        sky.Update(AnyValue(in));
        CheckSky(sky);
    }
    return 0;
}
