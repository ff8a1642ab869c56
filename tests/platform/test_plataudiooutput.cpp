// The SDL2 output on SDL's file-writing driver (SDL_AUDIODRIVER=disk, its
// file in the test's own folder), which needs no sound card: the device's
// thread pulls the mix, and the file holds exactly the frames that the same
// voices mix when they are pulled by hand, channel after channel.
#include "plat_audio.h"
#include "plat_audio_output.h"
#include "plat_time.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/temp_folder.h"

using namespace plat;

namespace {

constexpr uint32_t kRate = 22050;
constexpr uint32_t kFrames = 3000;

// Sets environment variables for its life and puts the old values back.
class EnvironmentScope {
public:
    void Set(const char* name, const std::string& value)
    {
        const char* old = std::getenv(name);
        m_Saved.push_back({name, old ? old : "", old != nullptr});
        setenv(name, value.c_str(), 1);
    }
    ~EnvironmentScope()
    {
        for (auto it = m_Saved.rbegin(); it != m_Saved.rend(); ++it) {
            if (it->had)
                setenv(it->name.c_str(), it->value.c_str(), 1);
            else
                unsetenv(it->name.c_str());
        }
    }

private:
    struct Saved {
        std::string name, value;
        bool had;
    };
    std::vector<Saved> m_Saved;
};

// An engine of a stereo device whose one mono voice plays a known signal
// once.
struct ToneEngine {
    std::vector<int16_t> samples;
    AudioEngine* engine = nullptr;

    ToneEngine()
    {
        for (uint32_t i = 0; i < kFrames; ++i)
            samples.push_back(int16_t(int(i * 37 % 2001) * 12 - 12000));
        samples[0] = 9000; // the mix starts with a sound
        EXPECT_EQ(CreateAudioEngine(&engine), AUDIO_OK);
        AudioMasteringVoice* master = nullptr;
        EXPECT_EQ(engine->CreateMasteringVoice(&master), AUDIO_OK);
        AudioFormat format;
        format.samplesPerSec = kRate;
        format.avgBytesPerSec = kRate * 2;
        AudioSourceVoice* voice = nullptr;
        EXPECT_EQ(engine->CreateSourceVoice(&voice, format, 1.0f, nullptr), AUDIO_OK);
        const float toMaster[2] = {0.5f, 0.25f}; // left, right
        EXPECT_EQ(voice->SetOutputMatrix(nullptr, 1, 2, toMaster), AUDIO_OK);
        AudioBuffer buffer;
        buffer.audioBytes = uint32_t(samples.size() * 2);
        buffer.audioData = reinterpret_cast<const uint8_t*>(samples.data());
        buffer.flags = AUDIO_END_OF_STREAM;
        EXPECT_EQ(voice->SubmitSourceBuffer(buffer), AUDIO_OK);
        voice->Start();
    }
    ~ToneEngine() { delete engine; }
};

class DeviceOutputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = GetAudioDeviceConfig();
        AudioDeviceConfig device;
        device.sampleRate = kRate;
        SetAudioDeviceConfig(device);
    }
    void TearDown() override { SetAudioDeviceConfig(saved); }
    AudioDeviceConfig saved;
};

TEST_F(DeviceOutputTest, TheDiskDriverWritesTheFramesOfTheMix)
{
    TempFolder folder;
    const std::string file = folder / "sdlaudio.raw";
    // The reference: the same voices pulled by hand.
    std::vector<std::vector<float>> mix;
    {
        ToneEngine reference;
        reference.engine->Render(kFrames + 100, mix);
    }
    ASSERT_EQ(mix.size(), 2u);
    {
        EnvironmentScope environment;
        environment.Set("SDL_AUDIODRIVER", "disk");
        environment.Set("SDL_DISKAUDIOFILE", file);
        environment.Set("SDL_DISKAUDIODELAY", "1");
        ToneEngine tone;
        std::string error;
        AudioOutput* output = AudioOutput::OpenDevice(tone.engine, &error);
        ASSERT_NE(output, nullptr) << error;
        EXPECT_EQ(output->GetKind(), AudioOutput::SDL_SINK);
        std::vector<std::vector<float>> none;
        EXPECT_FALSE(output->Pull(16, none)) << "the device's thread pulls the frames";
        EXPECT_TRUE(none.empty());
        // The device's thread mixes at its own pace; wait (boundedly) until
        // it has passed the whole signal on.
        for (int i = 0; i < 2000 && output->GetFramesOut() < kFrames + 100; ++i)
            Sleep(5);
        EXPECT_GE(output->GetFramesOut(), kFrames + 100);
        float peak = 0.0f;
        for (const auto& channel : mix)
            for (float x : channel)
                peak = std::max(peak, std::fabs(x));
        EXPECT_EQ(output->GetPeak(), peak);
        delete output; // closes the device and its file
    }
    std::ifstream in(file, std::ios::binary);
    ASSERT_TRUE(in.good()) << file;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<float> written(bytes.size() / sizeof(float));
    std::memcpy(written.data(), bytes.data(), written.size() * sizeof(float));
    // Interleaved left, right. Before the device is started SDL may write
    // silence; the mix begins at the first frame that sounds.
    size_t start = 0;
    while (start + 1 < written.size() && written[start] == 0.0f && written[start + 1] == 0.0f)
        start += 2;
    ASSERT_GE(written.size(), start + size_t(kFrames + 100) * 2) << "the file holds the whole mix";
    for (uint32_t f = 0; f < kFrames + 100; ++f) {
        ASSERT_EQ(written[start + 2 * f], mix[0][f]) << "left, frame " << f;
        ASSERT_EQ(written[start + 2 * f + 1], mix[1][f]) << "right, frame " << f;
    }
    EXPECT_EQ(mix[0][0], 0.5f * 9000.0f / 32768.0f);
    EXPECT_EQ(mix[0][kFrames + 50], 0.0f) << "the voice has ended";
}

} // namespace
