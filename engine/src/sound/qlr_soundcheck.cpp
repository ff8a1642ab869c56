#include "sound/qlr_soundcheck.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "files/qlr_vfile.h"
#include "plat_audio_output.h"
#include "plat_time.h"
#include "sound/qlr_soundshadercollection.h"
#include "sound/qlr_xaudio2system.h"
#include "sound/qlr_xsoundshader.h"

namespace qlr {

namespace {

constexpr uint kToneRate = 22050;
constexpr uint kToneFrames = kToneRate / 10;

void PutLittleEndian(std::string& out, uint value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += char((value >> (8 * i)) & 0xFF);
}

std::string ToneFile()
{
    std::string data;
    for (uint i = 0; i < kToneFrames; ++i) {
        const auto value = int16_t(std::lround(16384.0 * std::sin(2.0 * 3.14159265358979 * 440.0 * i / kToneRate)));
        PutLittleEndian(data, uint16_t(value), 2);
    }
    std::string wav = "RIFF";
    PutLittleEndian(wav, uint(36 + data.size()), 4);
    wav += "WAVEfmt ";
    PutLittleEndian(wav, 16, 4);
    PutLittleEndian(wav, 1, 2); // PCM
    PutLittleEndian(wav, 1, 2); // mono
    PutLittleEndian(wav, kToneRate, 4);
    PutLittleEndian(wav, kToneRate * 2, 4);
    PutLittleEndian(wav, 2, 2);
    PutLittleEndian(wav, 16, 2);
    wav += "data";
    PutLittleEndian(wav, uint(data.size()), 4);
    return wav + data;
}

bool WriteFile(const char* name, const std::string& bytes)
{
    VFile* file = OpenPlainFile(name, FILEMODE_CREATE);
    if (!file)
        return false;
    const bool written = file->Write(bytes.data(), int(bytes.size())) == int(bytes.size());
    file->Close();
    return written;
}

} // namespace

bool RunSoundCheck(XAudio2System* sound, std::string& line)
{
    plat::AudioOutput* output = sound ? sound->GetOutput() : nullptr;
    if (!output) {
        line = "sound output: none";
        return false;
    }
    const std::string shaderText = "sound \"generated_tone\"\n{\n  \"$profile:generated_tone\"\n  type ambient\n}\n";
    if (!WriteFile("$profile:generated_tone.wav", ToneFile()) || !WriteFile("$profile:generated_tone.h", shaderText)) {
        line = std::string("sound output ") + output->GetName() + ": cannot write the tone into the profile";
        return false;
    }
    SoundShaderCollection* shaders = sound->LoadShaderSources("$profile:generated_tone.h");
    uint handle = SOUND_NOT_PLAYING;
    if (shaders && sound->LoadShaders(shaders)) {
        // Loaded now, not on the loader thread: the tone plays in this pass.
        if (XSoundShader* shader = sound->GetShader(CStr("generated_tone"), SSL_QUIET)) {
            sound->Load(shader, XAudio2System::LOAD_AT_ONCE);
            handle = sound->Play(0, shader, SFX_ONCE, nullptr, 0.0f);
            shader->Release();
        }
    }
    delete shaders;
    if (handle == SOUND_NOT_PLAYING || handle == SOUND_NO_SHADER) {
        line = std::string("sound output ") + output->GetName() + ": the tone does not play";
        return false;
    }
    sound->UpdateSounds(0);
    const uint frames = sound->GetMasteringVoice()->GetVoiceDetails().inputSampleRate / 5;
    std::vector<std::vector<float>> mixed;
    if (!output->Pull(frames, mixed)) {
        // A device pulls the frames itself: wait for them.
        for (int i = 0; i < 100 && output->GetFramesOut() < frames; ++i)
            plat::Sleep(10);
    }
    sound->UpdateSounds(0);
    const bool ended = sound->GetSound(handle) == nullptr;
    if (!ended)
        sound->EndSound(handle);
    char text[160];
    std::snprintf(text, sizeof text, "sound output %s: generated_tone played %u frames at %u Hz, mixed peak %.2f, ended: %s",
                  output->GetName(), kToneFrames, kToneRate, double(output->GetPeak()), ended ? "yes" : "no");
    line = text;
    return ended && output->GetPeak() > 0.0f;
}

} // namespace qlr
