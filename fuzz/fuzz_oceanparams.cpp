// Sets the eleven wave values of an ocean material from the input (zero,
// not-a-number, infinities and huge values among them), lets a 16 x 16
// Tessendorf simulation with a CPU height grid take them, simulates a time
// from the input and asks heights. Nothing may crash, the amplitude texture
// may hold no NaN and no infinity, and its scale must be a finite power of
// two.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "common/qlr_staticbuffer.h"
#include "core/qlr_logseam.h"
#include "environment/qlr_tessendorfsimulation.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialsystem.h"
#include "materials/qlr_oceanmat.h"
#include "plat_gfx9.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_texture.h"

#include "../tests/support/render_fixture.h"
#include "fuzz_bytes.h"

using namespace qlr;

namespace {

class OceanInput : public fuzz_bytes::FuzzBytes {
public:
    using FuzzBytes::FuzzBytes;
    // One of the awkward values, or any bit pattern.
    float Value()
    {
        static const float special[] = {std::numeric_limits<float>::quiet_NaN(),
                                        std::numeric_limits<float>::infinity(),
                                        -std::numeric_limits<float>::infinity(),
                                        0.0f,
                                        -0.0f,
                                        1.0f,
                                        -1.0f,
                                        3.4e38f,
                                        1e-38f,
                                        9.8f,
                                        128.0f,
                                        10.0f};
        const uint8_t pick = Byte();
        if (pick < sizeof special / sizeof special[0])
            return special[pick];
        return Bits();
    }
};

struct OceanSetup {
    render_fixture::FakeEngine engine;
    StaticBuffer* pool = CreateStaticBuffer(1 << 20, SBF_THREADSAFE);
    IRenderer* renderer = nullptr;
    IMaterialSystem* system = nullptr;
    OceanMat* ocean = nullptr;
    Material* sea = nullptr;
    TessendorfSimulation* simulation = nullptr;

    OceanSetup()
    {
        g_pStatic = pool;
        SetLogSeamSink([](int, const char*, void*) {}, nullptr);
        renderer = render_fixture::NewRenderer();
        if (!renderer)
            std::abort();
        renderer->SetCurrent();
        system = new IMaterialSystem(renderer);
        ocean = new OceanMat(system);
        if (ocean->OnInit(nullptr) != 0)
            std::abort();
        sea = new Material(system, "materials/sea");
        if (!sea->SetMaterialClass(ocean))
            std::abort();
        ocean->OnMaterialFinalize(sea);
        simulation = new TessendorfSimulation(16, 0, sea);
        simulation->EnableHeightGrid(16);
        renderer->BeginScene();
    }
};

OceanSetup& Ocean()
{
    static OceanSetup* setup = new OceanSetup();
    return *setup;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    OceanSetup& s = Ocean();
    OceanInput in(data, size);
    for (uint index : {OceanMat::MV_OCEAN_AMPLITUDE, OceanMat::MV_OCEAN_GRAVITY, OceanMat::MV_OCEAN_PERPWAVES01,
                       OceanMat::MV_OCEAN_PERPWAVESPOWER01, OceanMat::MV_OCEAN_PATCHSIZE,
                       OceanMat::MV_OCEAN_SMALLWAVELENGTH, OceanMat::MV_OCEAN_WIND, OceanMat::MV_OCEAN_WINDANGLE,
                       OceanMat::MV_OCEAN_TIMEMUL, OceanMat::MV_OCEAN_GAUSS_SIGMA})
        s.sea->SetScalar(index, in.Value());
    s.sea->SetInteger(OceanMat::MV_OCEAN_GAUSS_INSTANCE, int(in.Word()));
    s.simulation->TestMaterial(s.sea);

    const float scale = s.simulation->GetAmplitudeScale();
    int exponent = 0;
    if (!std::isfinite(scale) || std::frexp(scale, &exponent) != 0.5f)
        std::abort();
    plat::gfx9::BaseTexture* amplitudes = s.simulation->GetAmplitudeTexture()->GetD3DTexture();
    const plat::gfx9::Surface* top = amplitudes ? amplitudes->PeekLevel(0, 0) : nullptr;
    if (!top)
        std::abort();
    for (uint32_t y = 0; y < top->GetHeight(); ++y) {
        const uint8_t* row = top->Bits() + size_t(y) * top->Pitch();
        for (uint32_t i = 0; i < top->GetWidth() * 4; ++i) {
            uint16_t h;
            std::memcpy(&h, row + i * 2, 2);
            if ((h & 0x7C00) == 0x7C00)
                std::abort(); // an infinity or a NaN
        }
    }

    s.simulation->SimulateOcean(in.Value());
    for (int i = 0; i < 3; ++i) {
        const float x = in.Value(), z = in.Value();
        (void)s.simulation->GetHeight(x, z);
    }
    return 0;
}
