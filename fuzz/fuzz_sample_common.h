// The sample fuzz programs' one round: the input written as a sample file,
// loaded at once by the sound back end, and, when it loads, checked by the
// program's own rule and played through a source voice of the audio layer;
// anything else must end as "cannot load". Streamed, the file fills whole
// buffers or ends.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_sound_common.h"
#include "plat_audio.h"
#include "sound/qlr_xaudio2sample.h"
#include "sound/qlr_xaudio2streamthread.h"
#include "sound/qlr_xaudio2system.h"

namespace fuzz_sound {

template <class Check>
void LoadAndPlay(const char* file, const uint8_t* data, size_t size, Check isSound)
{
    using namespace qlr;
    fuzz_models::WriteInput(file, data, size);
    // One back end serves every input: its start-up would cost more than
    // the input's own work. Its streaming thread is stopped: the program
    // streams the file itself, and the thread's passes, made on the clock,
    // would count a varying number of times into each input's coverage.
    static XAudio2System* const system = [] {
        auto* made = new XAudio2System();
        if (!made->Initialize(nullptr, 0, 0, 44100, 16, true))
            __builtin_trap();
        if (XAudio2StreamThread* streaming = made->GetStreamThread())
            streaming->Stop();
        return made;
    }();
    auto* sample = static_cast<XAudio2Sample*>(system->FindOrCreateSample(CStr("input")));
    const bool loaded = system->Load(sample, XAudio2System::LOAD_AT_ONCE);
    if (loaded != sample->IsLoaded() || loaded == sample->IsCannotLoad())
        __builtin_trap();
    if (loaded) {
        const CommonFormat* format = sample->GetFormat();
        if (!format || !isSound(*sample, *format))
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
    StreamFile(sample, size);
    sample->Release();
}

} // namespace fuzz_sound
