// Reads arbitrary bytes as the reverb environments file. Whatever it
// registers, every blend of two of its environments reaches a scene within
// the parameters' ranges.
#include <cstddef>
#include <cstdint>

#include "fuzz_sound_common.h"
#include "sound/qlr_xaudio2system.h"

using namespace qlr;

namespace {

void CheckRanges(const I3DL2Reverb& r)
{
    if (!(r == r.Clamped()))
        __builtin_trap();
    const plat::AudioReverbParameters n = r.ToNative();
    if (n.reflectionsDelay > 300 || n.reverbDelay > 85 || n.earlyDiffusion > 15 || !(n.decayTime >= 0.1f))
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_sound::Setup("fuzz_soundenv");
    if (size > (1u << 16))
        return 0;
    fuzz_models::WriteInput("env.h", data, size);
    auto* system = new XAudio2System();
    system->LoadEnvironments(CStr("env.h"));
    const uint count = system->GetNumEnvironment();
    for (uint a = 0; a < count && a < 8; ++a) {
        for (uint b = 0; b < count && b < 8; ++b) {
            for (float t : {-1.0f, 0.0f, 0.3f, 1.0f, 2.0f}) {
                system->SetEnvironment(0, a, b, t);
                CheckRanges(system->GetScene(0)->reverb);
            }
        }
        system->SetEnvironment(1, a, XAudio2System::NO_ENVIRONMENT, 0.5f);
        CheckRanges(system->GetScene(1)->reverb);
    }
    system->Release();
    return 0;
}
