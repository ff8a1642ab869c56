// The audio layer: device failures, voices, operation sets, callbacks and the
// deterministic mixer's output.
#include "plat_audio.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace plat;

namespace {

// The context of each buffer in these tests is an int holding the buffer's
// tag; the callback keeps the tags of the buffers that ended (-1: none given).
int TagOf(const void* context)
{
    return context ? *static_cast<const int*>(context) : -1;
}

struct RecordingCallback : AudioVoiceCallback {
    std::vector<int> ended;
    int streamEnds = 0;
    void OnBufferEnd(void* context) override { ended.push_back(TagOf(context)); }
    void OnStreamEnd() override { ++streamEnds; }
};

std::vector<uint8_t> Pcm16(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> bytes(samples.size() * 2);
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    return bytes;
}

AudioFormat MonoPcm(uint32_t rate = 1000) {
    AudioFormat f;
    f.samplesPerSec = rate;
    f.avgBytesPerSec = rate * 2;
    return f;
}

class AudioLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = GetAudioDeviceConfig();
        AudioDeviceConfig c;
        c.sampleRate = 1000;
        SetAudioDeviceConfig(c);
        ASSERT_EQ(CreateAudioEngine(&engine), AUDIO_OK);
        ASSERT_EQ(engine->CreateMasteringVoice(&master), AUDIO_OK);
    }
    void TearDown() override {
        delete engine;
        SetAudioDeviceConfig(saved);
    }
    AudioSourceVoice* Source(const AudioFormat& f = MonoPcm()) {
        AudioSourceVoice* v = nullptr;
        EXPECT_EQ(engine->CreateSourceVoice(&v, f, AUDIO_MAX_FREQ_RATIO, &callback), AUDIO_OK);
        return v;
    }
    std::vector<float> Left(uint32_t frames) {
        engine->Render(frames, out);
        return out[0];
    }
    AudioDeviceConfig saved;
    AudioEngine* engine = nullptr;
    AudioMasteringVoice* master = nullptr;
    RecordingCallback callback;
    std::vector<std::vector<float>> out;
};

} // namespace

TEST(AudioDevice, InjectedFailuresAndDetails) {
    const AudioDeviceConfig saved = GetAudioDeviceConfig();
    AudioDeviceConfig c;
    c.failCreate = AUDIO_E_DEVICE_INVALIDATED;
    SetAudioDeviceConfig(c);
    AudioEngine* engine = reinterpret_cast<AudioEngine*>(1);
    EXPECT_EQ(CreateAudioEngine(&engine), AUDIO_E_DEVICE_INVALIDATED);
    EXPECT_EQ(engine, nullptr);

    c = AudioDeviceConfig{};
    c.sampleRate = 96000;
    c.channels = 6;
    c.channelMask = 0x3F;
    c.failSubmix = AUDIO_E_XAPO_CREATION_FAILED;
    SetAudioDeviceConfig(c);
    ASSERT_EQ(CreateAudioEngine(&engine), AUDIO_OK);
    AudioDeviceDetails d;
    ASSERT_EQ(engine->GetDeviceDetails(0, &d), AUDIO_OK);
    EXPECT_EQ(d.sampleRate, 96000u);
    EXPECT_EQ(d.channels, 6u);
    EXPECT_EQ(d.channelMask & SPEAKER_LOW_FREQUENCY, SPEAKER_LOW_FREQUENCY);
    EXPECT_NE(engine->GetDeviceDetails(1, &d), AUDIO_OK);
    AudioMasteringVoice* m = nullptr;
    ASSERT_EQ(engine->CreateMasteringVoice(&m, 0, 48000), AUDIO_OK);
    EXPECT_EQ(m->GetVoiceDetails().inputChannels, 6u);
    EXPECT_EQ(m->GetVoiceDetails().inputSampleRate, 48000u);
    AudioSubmixVoice* s = nullptr;
    EXPECT_EQ(engine->CreateSubmixVoice(&s, 1, 48000, nullptr), AUDIO_E_XAPO_CREATION_FAILED);
    EXPECT_EQ(s, nullptr);
    delete engine;
    SetAudioDeviceConfig(saved);
}

TEST_F(AudioLayerTest, MonoSourceReachesEveryChannelScaledByVolume) {
    auto data = Pcm16({16384, -16384, 8192});
    AudioSourceVoice* v = Source();
    AudioBuffer b;
    b.audioBytes = uint32_t(data.size());
    b.audioData = data.data();
    ASSERT_EQ(v->SubmitSourceBuffer(b), AUDIO_OK);
    v->SetVolume(0.5f);
    v->Start();
    engine->Render(4, out);
    ASSERT_EQ(out.size(), 2u);
    for (const auto& ch : out) {
        EXPECT_FLOAT_EQ(ch[0], 0.25f);
        EXPECT_FLOAT_EQ(ch[1], -0.25f);
        EXPECT_FLOAT_EQ(ch[2], 0.125f);
        EXPECT_FLOAT_EQ(ch[3], 0.0f);
    }
    EXPECT_EQ(callback.ended.size(), 1u);
    EXPECT_EQ(v->GetState().buffersQueued, 0u);
}

TEST_F(AudioLayerTest, FrequencyRatioResamplesLinearlyAndIsLimited) {
    auto data = Pcm16({0, 8192, 16384, 24576, 32767, 0, 0, 0});
    struct Case {
        float ratio;
        std::vector<float> expect;
    } cases[] = {
        {2.0f, {0.0f, 0.5f, 32767 / 32768.0f}},
        {4.0f, {0.0f, 0.5f, 32767 / 32768.0f}}, // limited to 2.0
        {0.5f, {0.0f, 0.125f, 0.25f, 0.375f}},
    };
    for (const Case& c : cases) {
        AudioSourceVoice* v = Source();
        AudioBuffer b;
        b.audioBytes = uint32_t(data.size());
        b.audioData = data.data();
        ASSERT_EQ(v->SubmitSourceBuffer(b), AUDIO_OK);
        v->SetFrequencyRatio(c.ratio);
        v->Start();
        auto left = Left(uint32_t(c.expect.size()));
        for (size_t i = 0; i < c.expect.size(); ++i)
            EXPECT_FLOAT_EQ(left[i], c.expect[i]) << "ratio " << c.ratio << " frame " << i;
        v->DestroyVoice();
    }
}

TEST_F(AudioLayerTest, LoopsPlayTheRangeThenTheRestAndExitLoopEndsThem) {
    auto data = Pcm16({100, 200, 300, 400, 500});
    const float k = 1.0f / 32768.0f;
    AudioSourceVoice* v = Source();
    AudioBuffer b;
    b.audioBytes = uint32_t(data.size());
    b.audioData = data.data();
    b.playBegin = 1;
    b.loopBegin = 2;
    b.loopLength = 2;
    b.loopCount = 2;
    int tag = 7;
    b.context = &tag;
    ASSERT_EQ(v->SubmitSourceBuffer(b), AUDIO_OK);
    v->Start();
    auto left = Left(9);
    const float expect[] = {200, 300, 400, 300, 400, 300, 400, 500, 0};
    for (int i = 0; i < 9; ++i)
        EXPECT_FLOAT_EQ(left[i], expect[i] * k) << i;
    ASSERT_EQ(callback.ended, std::vector<int>{7});

    b.loopCount = AUDIO_LOOP_INFINITE;
    b.playBegin = 0;
    ASSERT_EQ(v->SubmitSourceBuffer(b), AUDIO_OK);
    Left(1000);
    EXPECT_EQ(callback.ended.size(), 1u);
    v->ExitLoop(7);
    Left(4);
    EXPECT_EQ(callback.ended.size(), 1u); // waits for its operation set
    engine->CommitChanges(7);
    Left(4);
    EXPECT_EQ(callback.ended.size(), 2u);

    b.loopBegin = 4;
    b.loopLength = 2; // beyond the data
    EXPECT_EQ(v->SubmitSourceBuffer(b), AUDIO_E_INVALID_CALL);
    b.loopCount = 256;
    EXPECT_EQ(v->SubmitSourceBuffer(b), AUDIO_E_INVALID_CALL);
}

TEST_F(AudioLayerTest, ALoopMayBeginBeforeThePlayRangeAndPlayedFramesCountTheSource) {
    auto data = Pcm16({100, 200, 300, 400});
    const float k = 1.0f / 32768.0f;
    AudioSourceVoice* v = Source();
    AudioBuffer b;
    b.audioBytes = uint32_t(data.size());
    b.audioData = data.data();
    b.playBegin = 2; // a looping sound resumed inside its loop
    b.loopCount = AUDIO_LOOP_INFINITE;
    ASSERT_EQ(v->SubmitSourceBuffer(b), AUDIO_OK);
    v->Start();
    auto left = Left(6);
    const float expect[] = {300, 400, 100, 200, 300, 400};
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(left[i], expect[i] * k) << i;
    EXPECT_EQ(v->GetState().samplesPlayed, 6u);
    v->SetFrequencyRatio(2.0f);
    Left(5);
    EXPECT_EQ(v->GetState().samplesPlayed, 16u); // ten source frames in five
    b.playBegin = 4; // nothing left to play before the loop's end
    b.loopBegin = 1;
    b.loopLength = 2;
    EXPECT_EQ(v->SubmitSourceBuffer(b), AUDIO_E_INVALID_CALL);
}

TEST_F(AudioLayerTest, OperationSetsApplyAtTheirCommitOnly) {
    auto data = Pcm16(std::vector<int16_t>(64, 16384));
    AudioSourceVoice* v = Source();
    AudioBuffer b;
    b.audioBytes = uint32_t(data.size());
    b.audioData = data.data();
    ASSERT_EQ(v->SubmitSourceBuffer(b), AUDIO_OK);
    v->Start(3);
    v->SetVolume(0.25f, 5);
    EXPECT_FALSE(v->IsStarted());
    EXPECT_EQ(Left(1)[0], 0.0f);
    engine->CommitChanges(3);
    EXPECT_TRUE(v->IsStarted());
    EXPECT_FLOAT_EQ(v->GetVolume(), 1.0f);
    EXPECT_FLOAT_EQ(Left(1)[0], 0.5f);
    EXPECT_EQ(engine->GetPerformanceData().activeSourceVoiceCount, 1u);
    engine->CommitChanges(5);
    EXPECT_FLOAT_EQ(Left(1)[0], 0.125f);
    v->Stop(9);
    v->DestroyVoice(); // its pending change goes with it
    engine->CommitChanges(AUDIO_COMMIT_ALL);
    const AudioPerformanceData d = engine->GetPerformanceData();
    EXPECT_EQ(d.totalSourceVoiceCount, 0u);
    EXPECT_EQ(d.activeSourceVoiceCount, 0u);
}

TEST_F(AudioLayerTest, BuffersEndInOrderFlushReportsToTheCallerAndStreamEndIsTold) {
    auto data = Pcm16({1000, 2000});
    int contexts[5] = {0, 1, 2, 3, 4};
    AudioSourceVoice* v = Source();
    for (int i = 0; i < 3; ++i) {
        AudioBuffer b;
        b.audioBytes = uint32_t(data.size());
        b.audioData = data.data();
        b.context = &contexts[i];
        b.flags = i == 2 ? AUDIO_END_OF_STREAM : 0;
        ASSERT_EQ(v->SubmitSourceBuffer(b), AUDIO_OK);
    }
    EXPECT_EQ(TagOf(v->GetState().currentBufferContext), 0);
    v->Start();
    Left(6);
    EXPECT_EQ(callback.ended, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(callback.streamEnds, 1);
    EXPECT_EQ(v->GetState().samplesPlayed, 6u);

    callback.ended.clear();
    for (int i = 3; i < 5; ++i) {
        AudioBuffer b;
        b.audioBytes = uint32_t(data.size());
        b.audioData = data.data();
        b.context = &contexts[i];
        ASSERT_EQ(v->SubmitSourceBuffer(b), AUDIO_OK);
    }
    v->FlushSourceBuffers(); // playing: the current buffer stays
    EXPECT_EQ(callback.ended, std::vector<int>{4});
    EXPECT_EQ(v->GetState().buffersQueued, 1u);
    v->Stop();
    v->FlushSourceBuffers();
    EXPECT_EQ(callback.ended, (std::vector<int>{4, 3}));
    EXPECT_EQ(v->GetState().buffersQueued, 0u);
}

TEST_F(AudioLayerTest, SubmixWithReverbKeepsParametersAndFiltersAndMatricesShapeTheSend) {
    AudioReverbEffect* effect = nullptr;
    ASSERT_EQ(engine->CreateReverbEffect(&effect), AUDIO_OK);
    AudioSubmixVoice* submix = nullptr;
    ASSERT_EQ(engine->CreateSubmixVoice(&submix, 1, 1000, effect), AUDIO_OK);
    AudioReverbParameters p{};
    p.wetDryMix = 100.0f;
    p.decayTime = 1.49f;
    p.roomSize = 100.0f;
    EXPECT_EQ(submix->SetEffectParameters(0, &p, sizeof p, 11), AUDIO_OK);
    AudioReverbParameters got{};
    ASSERT_EQ(submix->GetEffectParameters(0, &got, sizeof got), AUDIO_OK);
    EXPECT_EQ(got.decayTime, 0.0f);
    engine->CommitChanges(11);
    ASSERT_EQ(submix->GetEffectParameters(0, &got, sizeof got), AUDIO_OK);
    EXPECT_EQ(std::memcmp(&got, &p, sizeof p), 0);
    EXPECT_EQ(master->SetEffectParameters(0, &p, sizeof p), AUDIO_E_INVALID_CALL);
    // All dry, the reverb passes what reaches the submix: the send's filter
    // and matrix shape it.
    p.wetDryMix = 0.0f;
    ASSERT_EQ(submix->SetEffectParameters(0, &p, sizeof p), AUDIO_OK);

    auto data = Pcm16(std::vector<int16_t>(16, 16384));
    AudioSourceVoice* v = Source();
    ASSERT_EQ(v->SetOutputVoices({master, submix}), AUDIO_OK);
    const float toMaster[] = {1.0f, 0.0f}; // left only
    ASSERT_EQ(v->SetOutputMatrix(master, 1, 2, toMaster), AUDIO_OK);
    AudioFilter lowPass;
    lowPass.frequency = 0.5f;
    ASSERT_EQ(v->SetOutputFilter(submix, lowPass), AUDIO_OK);
    submix->SetVolume(0.5f);
    AudioBuffer b;
    b.audioBytes = uint32_t(data.size());
    b.audioData = data.data();
    ASSERT_EQ(v->SubmitSourceBuffer(b), AUDIO_OK);
    v->Start();
    engine->Render(3, out);
    // direct: 0.5 on the left; through the submix: the one-pole's step
    // response 0.5 * (1 - 0.5^(n+1)), halved by the submix, on both.
    const float filtered[] = {0.25f, 0.375f, 0.4375f};
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(out[0][i], 0.5f + 0.5f * filtered[i]) << i;
        EXPECT_FLOAT_EQ(out[1][i], 0.5f * filtered[i]) << i;
    }
    EXPECT_EQ(engine->GetPerformanceData().submixVoiceCount, 1u);
    submix->DestroyVoice();
    // The mastering voice is the one send left: its volume shows through it.
    const std::vector<AudioVoice*> sends = v->GetOutputVoices();
    ASSERT_EQ(sends.size(), 1u);
    master->SetVolume(0.75f);
    EXPECT_EQ(sends[0]->GetVolume(), 0.75f);
    engine->ReleaseReverbEffect(effect);
}

TEST_F(AudioLayerTest, StereoSourcesAndRefusedFormats) {
    AudioFormat stereo = MonoPcm();
    stereo.channels = 2;
    stereo.blockAlign = 4;
    auto data = Pcm16({8192, -8192});
    AudioSourceVoice* v = Source(stereo);
    AudioBuffer b;
    b.audioBytes = uint32_t(data.size());
    b.audioData = data.data();
    ASSERT_EQ(v->SubmitSourceBuffer(b), AUDIO_OK);
    v->Start();
    engine->Render(1, out);
    EXPECT_FLOAT_EQ(out[0][0], 0.25f);
    EXPECT_FLOAT_EQ(out[1][0], -0.25f);

    AudioFormat bad[4] = {MonoPcm(), MonoPcm(), MonoPcm(), MonoPcm()};
    bad[0].bitsPerSample = 8;
    bad[1].channels = 0;
    bad[2].samplesPerSec = 0;
    bad[3].formatTag = 0x55;
    for (const AudioFormat& f : bad) {
        AudioSourceVoice* x = nullptr;
        EXPECT_EQ(engine->CreateSourceVoice(&x, f, 2.0f, nullptr), AUDIO_E_INVALID_CALL);
    }
}

TEST(AudioAdpcm, DecodesBlocksAndRefusesMalformedOnes) {
    // one mono block: predictor 0, delta 16, sample1 100, sample2 50,
    // nibbles 1 and 2: 100 + 16 = 116, then delta stays 16: 116 + 32 = 148.
    const uint8_t block[] = {0, 16, 0, 100, 0, 50, 0, 0x12};
    std::vector<int16_t> pcm;
    ASSERT_TRUE(DecodeAdpcm(block, sizeof block, 1, 8, 4, pcm));
    EXPECT_EQ(pcm, (std::vector<int16_t>{50, 100, 116, 148}));
    ASSERT_TRUE(DecodeAdpcm(block, sizeof block, 1, 8, 3, pcm)); // fewer frames per block
    EXPECT_EQ(pcm, (std::vector<int16_t>{50, 100, 116}));

    uint8_t badPredictor[sizeof block];
    std::memcpy(badPredictor, block, sizeof block);
    badPredictor[0] = 7;
    EXPECT_FALSE(DecodeAdpcm(badPredictor, sizeof block, 1, 8, 4, pcm));
    EXPECT_FALSE(DecodeAdpcm(block, 5, 1, 8, 4, pcm));   // shorter than a header
    EXPECT_FALSE(DecodeAdpcm(block, sizeof block, 1, 8, 5, pcm)); // more frames than the block holds
    EXPECT_FALSE(DecodeAdpcm(block, sizeof block, 3, 21, 2, pcm));

    // the largest step, raised by every nibble: samples stay at the limits
    std::vector<uint8_t> rising = {0, 0xFF, 0x7F, 0, 0, 0, 0};
    rising.resize(7 + 200, 0x77);
    ASSERT_TRUE(DecodeAdpcm(rising.data(), rising.size(), 1, uint16_t(rising.size()), 402, pcm));
    ASSERT_EQ(pcm.size(), 402u);
    EXPECT_EQ(pcm.back(), 32767);
}

TEST_F(AudioLayerTest, AdpcmSourcePlaysDecodedFrames) {
    const uint8_t block[] = {0, 16, 0, 100, 0, 50, 0, 0x12};
    AudioFormat f = MonoPcm();
    f.formatTag = WAVE_FORMAT_ADPCM;
    f.bitsPerSample = 4;
    f.blockAlign = 8;
    f.samplesPerBlock = 4;
    AudioSourceVoice* v = Source(f);
    AudioBuffer b;
    b.audioBytes = sizeof block;
    b.audioData = block;
    ASSERT_EQ(v->SubmitSourceBuffer(b), AUDIO_OK);
    v->Start();
    auto left = Left(5);
    const float expect[] = {50, 100, 116, 148, 0};
    for (int i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ(left[i], expect[i] / 32768.0f) << i;
}
