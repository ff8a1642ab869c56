// The reverb a scene's submix applies, heard as the engine sets it: an
// environment's I3DL2 parameters, converted to the effect record, drive the
// platform's reverb on a submix that a single impulse reaches. The response
// is measured: when its first reflection arrives and when the late
// reverberation begins, how fast its energy decays (overall, and in the high
// band against the high-frequency ratio), and what the reflections and
// reverberation levels leave of each part.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "plat_audio.h"
#include "sound/qlr_i3dl2reverb.h"

using namespace qlr;

namespace {

constexpr uint32_t kRate = 44100;

struct ImpulseResponse {
    std::vector<double> out;

    // The first frame whose magnitude passes the threshold, or -1.
    long First(double threshold) const
    {
        for (size_t i = 0; i < out.size(); ++i)
            if (std::fabs(out[i]) > threshold)
                return long(i);
        return -1;
    }
    double Energy(size_t from, size_t to) const
    {
        double e = 0.0;
        for (size_t i = from; i < to && i < out.size(); ++i)
            e += out[i] * out[i];
        return e;
    }
};

// The 60 dB decay time of a signal: the slope (least squares) of its
// backward-integrated energy, in decibels of the whole, between two levels.
double DecayTime(const std::vector<double>& y, double fromDb, double toDb)
{
    std::vector<double> tail(y.size() + 1, 0.0);
    for (size_t i = y.size(); i-- > 0;)
        tail[i] = tail[i + 1] + y[i] * y[i];
    if (tail[0] <= 0.0)
        return 0.0;
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (size_t i = 0; i < y.size(); ++i) {
        const double db = 10.0 * std::log10(tail[i] / tail[0] + 1e-300);
        if (db > fromDb || db < toDb)
            continue;
        const double t = double(i) / kRate;
        n += 1;
        sx += t;
        sy += db;
        sxx += t * t;
        sxy += t * db;
    }
    const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    return slope < 0.0 ? -60.0 / slope : 0.0;
}

// The second difference: what is left is the band above a few kilohertz.
std::vector<double> HighBand(const std::vector<double>& y)
{
    std::vector<double> h(y.size(), 0.0);
    for (size_t i = 2; i < y.size(); ++i)
        h[i] = y[i] - 2.0 * y[i - 1] + y[i - 2];
    return h;
}

class ReverbImpulseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = plat::GetAudioDeviceConfig();
        plat::AudioDeviceConfig device;
        device.sampleRate = kRate;
        device.channels = 1;
        device.channelMask = plat::SPEAKER_FRONT_CENTER;
        plat::SetAudioDeviceConfig(device);
        ASSERT_EQ(plat::CreateAudioEngine(&engine), plat::AUDIO_OK);
        ASSERT_EQ(engine->CreateMasteringVoice(&master), plat::AUDIO_OK);
        ASSERT_EQ(engine->CreateReverbEffect(&effect), plat::AUDIO_OK);
    }
    void TearDown() override
    {
        delete engine;
        plat::SetAudioDeviceConfig(saved);
    }
    // One impulse through a fresh submix set to the environment, `seconds`
    // of its output.
    ImpulseResponse Play(const I3DL2Reverb& environment, double seconds)
    {
        plat::AudioSubmixVoice* submix = nullptr;
        EXPECT_EQ(engine->CreateSubmixVoice(&submix, 1, kRate, effect), plat::AUDIO_OK);
        const plat::AudioReverbParameters native = environment.ToNative();
        EXPECT_EQ(submix->SetEffectParameters(0, &native, sizeof native), plat::AUDIO_OK);
        plat::AudioFormat format;
        format.samplesPerSec = kRate;
        format.avgBytesPerSec = kRate * 2;
        plat::AudioSourceVoice* source = nullptr;
        EXPECT_EQ(engine->CreateSourceVoice(&source, format, 1.0f, nullptr), plat::AUDIO_OK);
        EXPECT_EQ(source->SetOutputVoices({submix}), plat::AUDIO_OK);
        static const int16_t impulse[2] = {32767, 0};
        plat::AudioBuffer buffer;
        buffer.audioBytes = sizeof impulse;
        buffer.audioData = reinterpret_cast<const uint8_t*>(impulse);
        EXPECT_EQ(source->SubmitSourceBuffer(buffer), plat::AUDIO_OK);
        source->Start();
        std::vector<std::vector<float>> mixed;
        engine->Render(uint32_t(seconds * kRate), mixed);
        source->DestroyVoice();
        submix->DestroyVoice();
        ImpulseResponse r;
        r.out.assign(mixed[0].begin(), mixed[0].end());
        return r;
    }
    // An environment with a flat room filter, all wet.
    static I3DL2Reverb Room(float decay, float reflectionsDelay, float reverbDelay, float hfRatio = 1.0f)
    {
        I3DL2Reverb r = I3DL2Reverb::Generic();
        r.room = 0;
        r.roomHF = 0;
        r.decayTime = decay;
        r.decayHFRatio = hfRatio;
        r.reflections = 0;
        r.reflectionsDelay = reflectionsDelay;
        r.reverb = 0;
        r.reverbDelay = reverbDelay;
        return r;
    }

    plat::AudioDeviceConfig saved;
    plat::AudioEngine* engine = nullptr;
    plat::AudioMasteringVoice* master = nullptr;
    plat::AudioReverbEffect* effect = nullptr;
};

TEST_F(ReverbImpulseTest, TheFirstReflectionComesAfterTheReflectionsDelayAndTheEnergyDecaysInTheDecayTime)
{
    struct Case {
        float decay, reflectionsDelay, reverbDelay, diffusion, density;
    } cases[] = {
        {0.5f, 0.007f, 0.011f, 100.0f, 100.0f},
        {1.49f, 0.162f, 0.088f, 79.0f, 100.0f}, // the scenes' start reverb, room filter flattened
        {3.0f, 0.3f, 0.04f, 0.0f, 50.0f},
        {2.0f, 0.0f, 0.02f, 50.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.decay);
        I3DL2Reverb environment = Room(c.decay, c.reflectionsDelay, c.reverbDelay);
        environment.diffusion = c.diffusion;
        environment.density = c.density;
        const ImpulseResponse r = Play(environment, c.reflectionsDelay + c.reverbDelay + 1.3 * c.decay + 0.2);
        // The effect record keeps whole milliseconds.
        const long first = r.First(1e-6);
        ASSERT_GE(first, 0);
        EXPECT_NEAR(double(first) / kRate, c.reflectionsDelay, 0.0006);
        EXPECT_EQ(r.Energy(0, size_t(first)), 0.0);
        const double decay = DecayTime(r.out, -5.0, -35.0);
        EXPECT_NEAR(decay, c.decay, 0.08 * c.decay);
    }
}

TEST_F(ReverbImpulseTest, TheLevelsOfTheReflectionsAndOfTheReverberationPlaceTheEnergy)
{
    // No diffusion: each part ends where its delays say.
    constexpr float kReflections = 0.05f, kReverb = 0.06f;
    const size_t onset = size_t(std::lround((kReflections + kReverb) * kRate));
    struct Case {
        const char* what;
        int reflections, reverb;
        double earlyShare; // of the energy before the late onset, at least / at most
        bool earlyOnly;
    } cases[] = {
        {"both", 0, 0, 0.0, false},
        {"no reflections", -10000, 0, 0.0, false},
        {"no reverberation", 0, -10000, 0.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        I3DL2Reverb environment = Room(1.0f, kReflections, kReverb);
        environment.diffusion = 0.0f;
        environment.reflections = c.reflections;
        environment.reverb = c.reverb;
        const ImpulseResponse r = Play(environment, 1.5);
        const double total = r.Energy(0, r.out.size());
        ASSERT_GT(total, 0.0);
        const double early = r.Energy(0, onset);
        if (c.reflections <= -10000) {
            // Nothing before the late reverberation, which begins at the
            // reflections delay plus the reverberation delay.
            EXPECT_LT(early / total, 1e-9);
            EXPECT_NEAR(double(r.First(1e-4)) / kRate, kReflections + kReverb, 0.0011);
        } else if (c.earlyOnly) {
            EXPECT_GT(early / total, 1.0 - 1e-9);
        } else {
            // Both at 0 dB carry energy of the same order.
            EXPECT_GT(early / total, 0.2);
            EXPECT_LT(early / total, 0.8);
        }
    }
}

TEST_F(ReverbImpulseTest, TheHighBandDecaysInTheDecayTimeTimesTheHighFrequencyRatio)
{
    constexpr float kDecay = 1.5f;
    for (float ratio : {0.4f, 1.0f, 2.0f}) {
        SCOPED_TRACE(ratio);
        const ImpulseResponse r = Play(Room(kDecay, 0.01f, 0.02f, ratio), 0.03 + 1.3 * kDecay * ratio + 0.2);
        // The conversion keeps the ratio in steps of a 2.4th of an octave.
        const double high = DecayTime(HighBand(r.out), -5.0, -25.0);
        EXPECT_NEAR(high / (kDecay * ratio), 1.0, 0.2);
    }
}

TEST_F(ReverbImpulseTest, AnAllDryEffectPassesItsInputAndStaysQuietAfterwards)
{
    I3DL2Reverb dry = Room(1.0f, 0.01f, 0.01f);
    dry.wetDryMix = 0.0f;
    const ImpulseResponse r = Play(dry, 0.1);
    EXPECT_FLOAT_EQ(float(r.out[0]), 32767.0f / 32768.0f);
    EXPECT_EQ(r.Energy(1, r.out.size()), 0.0);
    // A wet impulse rings out; long after, the output is silent again.
    const ImpulseResponse wet = Play(Room(0.2f, 0.01f, 0.01f), 3.0);
    EXPECT_GT(wet.Energy(0, kRate / 2), 0.0);
    EXPECT_EQ(wet.Energy(2 * kRate, wet.out.size()), 0.0);
}

} // namespace
