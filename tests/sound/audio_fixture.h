// The audio back end under test over the platform audio layer's default
// device, with a RIFF/WAVE writer for sample files.
#pragma once
#include <string>

#include "plat_audio.h"
#include "sound/qlr_xaudio2sample.h"
#include "sound/qlr_xaudio2system.h"
#include "sound_fixture.h"

namespace audiotest {

using namespace qlr;

// A RIFF/WAVE file built chunk by chunk.
struct RiffWriter {
    std::string body;
    RiffWriter& Chunk(const char* id, const std::string& data, int sizeOverride = -1)
    {
        body.append(id, 4);
        Put32(sizeOverride >= 0 ? uint32_t(sizeOverride) : uint32_t(data.size()));
        body += data;
        return *this;
    }
    void Put32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            body += char((v >> (8 * i)) & 0xFF);
    }
    std::string File() const
    {
        RiffWriter out;
        out.body = "RIFF";
        out.Put32(uint32_t(body.size() + 4));
        out.body += "WAVE" + body;
        return out.body;
    }
};

inline std::string Fmt(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t blockAlign, uint16_t bits,
                uint16_t samplesPerBlock = 0, size_t padTo = 16)
{
    CommonFormat f;
    f.formatTag = tag;
    f.channels = channels;
    f.samplesPerSec = rate;
    f.avgBytesPerSec = rate * blockAlign;
    f.blockAlign = blockAlign;
    f.bitsPerSample = bits;
    f.samplesPerBlock = samplesPerBlock;
    std::string s(reinterpret_cast<const char*>(&f), sizeof f);
    s.resize(padTo, '\0');
    return s;
}

inline std::string PcmFmt(uint16_t channels = 1, uint32_t rate = 22050) { return Fmt(1, channels, rate, 2 * channels, 16); }

struct AudioTest : soundtest::SoundTest {
    plat::AudioDeviceConfig saved;
    XAudio2System* audio = nullptr;

    void SetUp() override
    {
        SoundTest::SetUp();
        saved = plat::GetAudioDeviceConfig();
        plat::SetAudioDeviceConfig(plat::AudioDeviceConfig{});
        audio = new XAudio2System();
    }
    void TearDown() override
    {
        audio->Release();
        plat::SetAudioDeviceConfig(saved);
        SoundTest::TearDown();
    }
    XAudio2Sample* LoadWav(const std::string& name, const std::string& file)
    {
        WriteData(name + ".wav", file);
        auto* sample = static_cast<XAudio2Sample*>(audio->FindOrCreateSample(CStr(name.c_str())));
        audio->Load(sample, XAudio2System::LOAD_AT_ONCE);
        return sample;
    }
};

} // namespace audiotest
