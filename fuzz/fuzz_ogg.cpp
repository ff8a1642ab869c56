// Reads arbitrary bytes as a sample's Ogg Vorbis file. A file that loads has a
// 16-bit mono or stereo format and plays through a source voice of the audio
// layer; any other ends as "cannot load". Streamed, the file fills whole
// buffers or ends.
#include <cstddef>
#include <cstdint>

#include "fuzz_sound_common.h"
#include "plat_audio.h"
#include "sound/qlr_xaudio2sample.h"
#include "sound/qlr_xaudio2system.h"

using namespace qlr;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_sound::Setup("fuzz_ogg");
    if (size > (1u << 16))
        return 0;
    fuzz_models::WriteInput("input.ogg", data, size);
    auto* system = new XAudio2System();
    if (!system->Initialize(nullptr, 0, 0, 44100, 16, true))
        __builtin_trap();
    auto* sample = static_cast<XAudio2Sample*>(system->FindOrCreateSample(CStr("input")));
    const bool loaded = system->Load(sample, XAudio2System::LOAD_AT_ONCE);
    if (loaded != sample->IsLoaded() || loaded == sample->IsCannotLoad())
        __builtin_trap();
    if (loaded) {
        const CommonFormat* format = sample->GetFormat();
        if (!format || format->channels == 0 || format->channels > 2 || format->bitsPerSample != 16)
            __builtin_trap();
        plat::AudioSourceVoice* voice = nullptr;
        if (system->GetXAudio2()->CreateSourceVoice(&voice, format->ToAudioFormat(), 2.0f, nullptr) ==
            plat::AUDIO_OK) {
            plat::AudioBuffer buffer;
            buffer.audioBytes = sample->GetDataSize();
            buffer.audioData = sample->GetData();
            voice->SubmitSourceBuffer(buffer);
            voice->Start();
            std::vector<std::vector<float>> out;
            system->GetXAudio2()->Render(64, out);
            voice->DestroyVoice();
        }
    }
    fuzz_sound::StreamFile(sample);
    sample->Release();
    system->Release();
    return 0;
}
