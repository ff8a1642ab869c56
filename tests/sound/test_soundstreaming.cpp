// Streamed sounds: RIFF, Ogg and data-source streams filling three buffers in
// turn, the pass that keeps a voice fed, the end of a stream, and the thread
// "XAudio2Stream".
#include <atomic>
#include <chrono>
#include <cstring>
#include <set>
#include <thread>

#include "audio_fixture.h"
#include "ogg_writer.h"
#include "sound/qlr_datasourcestreaming.h"
#include "sound/qlr_xaudio2streamthread.h"
#include "sound/qlr_xaudiodatasource.h"
#include "sound/qlr_xsoundstreaming.h"

using namespace audiotest;

namespace {

// The context a stream's last buffer carries.
void* Ctx(uintptr_t value) { return reinterpret_cast<void*>(value); }

struct EndedBuffers : plat::AudioVoiceCallback {
    std::vector<void*> ended;
    void OnBufferEnd(void* context) override { ended.push_back(context); }
};

// A ramp whose every value differs from its neighbours'.
std::vector<int16_t> Ramp(size_t count)
{
    std::vector<int16_t> values(count);
    for (size_t i = 0; i < count; ++i)
        values[i] = int16_t(int(i * 13 % 30000) - 15000 + 1);
    return values;
}

std::string Bytes(const std::vector<int16_t>& values)
{
    return std::string(reinterpret_cast<const char*>(values.data()), values.size() * 2);
}

// A producer that has as much ready as the test says and ends when it has
// given `total` values.
struct TestSource : XAudioDataSource {
    uint ready = 0;
    uint total = 0;
    uint given = 0;
    void GetAudioFormat(uint& channels, uint& rate) override
    {
        channels = 1;
        rate = 1000;
    }
    uint DataReady(uint count) override { return std::min(count, ready); }
    uint ReadAudio(short* destination, uint count) override
    {
        const uint n = std::min(count, total - given);
        for (uint i = 0; i < n; ++i)
            destination[i] = short(given + i);
        given += n;
        ready -= std::min(ready, n);
        return n;
    }
};

// The device runs at 1000 Hz, so a mono 16-bit stream at that rate has
// buffers of 2000 values. Passes are made by the tests alone: the module's
// own streaming thread is stopped.
struct StreamTest : AudioTest {
    static constexpr uint kRate = 1000;
    static constexpr uint kBufferValues = 2 * kRate;
    // A data source's buffers hold a quarter of a second.
    static constexpr uint kSourceBufferValues = kRate / 4;
    EndedBuffers callback;
    std::vector<std::vector<float>> out;

    void SetUp() override
    {
        AudioTest::SetUp();
        plat::AudioDeviceConfig device;
        device.sampleRate = kRate;
        device.channels = 1;
        device.channelMask = plat::SPEAKER_FRONT_CENTER;
        plat::SetAudioDeviceConfig(device);
        ASSERT_TRUE(audio->Initialize(nullptr, 0, 0, 44100, 16, true));
        ASSERT_NE(audio->GetStreamThread(), nullptr);
        audio->GetStreamThread()->Stop();
    }
    XSoundStreaming* OpenStream(const std::string& name, const std::string& extension, const std::string& file)
    {
        WriteData(name + "." + extension, file);
        XSoundSample* sample = audio->FindOrCreateSample(CStr(name.c_str()));
        XSoundStreaming* streaming = sample->CreateStreaming();
        sample->Release();
        return streaming;
    }
    plat::AudioSourceVoice* Voice(const XSoundStreaming& streaming)
    {
        CommonFormat format;
        streaming.GetFormat(format);
        plat::AudioSourceVoice* voice = nullptr;
        EXPECT_EQ(audio->GetXAudio2()->CreateSourceVoice(&voice, format.ToAudioFormat(), 2.0f, &callback),
                  plat::AUDIO_OK);
        return voice;
    }
    std::vector<float> Render(uint frames)
    {
        audio->GetXAudio2()->Render(frames, out);
        return out[0];
    }
};

} // namespace

TEST_F(StreamTest, WaveStreamQueuesFullBuffersThenEndsWithAShortOrSilentOne)
{
    struct Case {
        const char* name;
        uint values;
        uint lastFrames; // frames of the buffer that carries the end mark
    } cases[] = {{"two whole buffers", 2 * kBufferValues, 1}, {"two and a half", 2 * kBufferValues + 1000, 1000}};
    constexpr uint kSlot = 7;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<int16_t> ramp = Ramp(c.values);
        XSoundStreaming* streaming =
            OpenStream(std::string("st/") + c.name, "wav",
                       RiffWriter().Chunk("fmt ", PcmFmt(1, kRate)).Chunk("data", Bytes(ramp)).File());
        ASSERT_NE(streaming, nullptr);
        ASSERT_TRUE(streaming->IsValid());
        EXPECT_EQ(streaming->GetBufferSize(), 2 * kRate * 16 / 8);
        plat::AudioSourceVoice* voice = Voice(*streaming);
        ASSERT_TRUE(audio->AddStreamingSound({kSlot, voice, streaming, true, false, Ctx(kSlot)}));
        EXPECT_FALSE(streaming->IsStarted());
        const uint operationSet = audio->GetOperationSet();
        EXPECT_EQ(streaming->StreamNext(audio, kSlot, false, operationSet, Ctx(kSlot)), XSoundStreaming::READ_DATA);
        EXPECT_TRUE(streaming->IsStarted());
        EXPECT_FALSE(voice->IsStarted()); // started within the operation set
        audio->Commit(operationSet);
        EXPECT_TRUE(voice->IsStarted());
        EXPECT_EQ(streaming->StreamNext(audio, kSlot, false, operationSet, Ctx(kSlot)), XSoundStreaming::READ_DATA);
        EXPECT_EQ(streaming->StreamNext(audio, kSlot, false, operationSet, Ctx(kSlot)), XSoundStreaming::READ_END);
        EXPECT_EQ(voice->GetState().buffersQueued, 3u);

        callback.ended.clear();
        const std::vector<float> mixed = Render(2 * kBufferValues + c.lastFrames + 10);
        for (uint i = 0; i < c.values; ++i)
            ASSERT_FLOAT_EQ(mixed[i], float(ramp[i]) / 32768.0f) << i;
        for (size_t i = c.values; i < mixed.size(); ++i)
            ASSERT_FLOAT_EQ(mixed[i], 0.0f) << i;
        // Only the last buffer carries the slot, for the sound to end with it.
        EXPECT_EQ(callback.ended, (std::vector<void*>{nullptr, nullptr, reinterpret_cast<void*>(uintptr_t(kSlot))}));
        audio->RemoveStreamingSound(kSlot);
        voice->DestroyVoice();
        delete streaming;
    }
}

TEST_F(StreamTest, EightBitPcmPlaysWholeAndStreamed)
{
    // Unsigned bytes, 128 the silence: 3000 frames of mono.
    std::string bytes;
    for (uint i = 0; i < 3000; ++i)
        bytes += char((i * 37 + 5) % 256);
    const std::string file = RiffWriter().Chunk("fmt ", Fmt(1, 1, kRate, 1, 8)).Chunk("data", bytes).File();
    const auto value = [&](size_t i) { return float(int(uint8_t(bytes[i])) - 128) / 128.0f; };

    // Loaded whole and played by one buffer.
    WriteData("b8/whole.wav", file);
    auto* sample = static_cast<XAudio2Sample*>(audio->FindOrCreateSample(CStr("b8/whole")));
    ASSERT_TRUE(audio->Load(sample, XAudio2System::LOAD_AT_ONCE));
    EXPECT_EQ(sample->GetNumSamples(), 3000u);
    EXPECT_FLOAT_EQ(sample->GetTimeLength(), 3.0f);
    ASSERT_NE(sample->GetFormat(), nullptr);
    EXPECT_EQ(sample->GetFormat()->bitsPerSample, 8u);
    plat::AudioSourceVoice* voice = nullptr;
    ASSERT_EQ(audio->GetXAudio2()->CreateSourceVoice(&voice, sample->GetFormat()->ToAudioFormat(), 2.0f, &callback),
              plat::AUDIO_OK);
    plat::AudioBuffer buffer;
    ASSERT_TRUE(sample->InitBuffer(buffer, SFX_ONCE, 0.0f, 0, 0, nullptr));
    ASSERT_EQ(voice->SubmitSourceBuffer(buffer), plat::AUDIO_OK);
    voice->Start(plat::AUDIO_COMMIT_NOW);
    std::vector<float> mixed = Render(3010);
    for (uint i = 0; i < 3000; ++i)
        ASSERT_FLOAT_EQ(mixed[i], value(i)) << i;
    for (size_t i = 3000; i < mixed.size(); ++i)
        ASSERT_FLOAT_EQ(mixed[i], 0.0f) << i;
    voice->DestroyVoice();
    sample->Release();

    // Streamed: a buffer of two seconds of bytes, then the short rest.
    constexpr uint kSlot = 3;
    XSoundStreaming* streaming = OpenStream("b8/stream", "wav", file);
    ASSERT_NE(streaming, nullptr);
    ASSERT_TRUE(streaming->IsValid());
    EXPECT_EQ(streaming->GetBufferSize(), 2 * kRate);
    voice = Voice(*streaming);
    ASSERT_TRUE(audio->AddStreamingSound({kSlot, voice, streaming, true, false, Ctx(kSlot)}));
    const uint operationSet = audio->GetOperationSet();
    EXPECT_EQ(streaming->StreamNext(audio, kSlot, false, operationSet, Ctx(kSlot)), XSoundStreaming::READ_DATA);
    EXPECT_EQ(streaming->StreamNext(audio, kSlot, false, operationSet, Ctx(kSlot)), XSoundStreaming::READ_END);
    audio->Commit(operationSet);
    mixed = Render(3010);
    for (uint i = 0; i < 3000; ++i)
        ASSERT_FLOAT_EQ(mixed[i], value(i)) << i;
    for (size_t i = 3000; i < mixed.size(); ++i)
        ASSERT_FLOAT_EQ(mixed[i], 0.0f) << i;
    audio->RemoveStreamingSound(kSlot);
    voice->DestroyVoice();
    delete streaming;

    // A stream of whole buffers ends with one silent frame: 128, not 0.
    streaming = OpenStream("b8/even", "wav",
                           RiffWriter().Chunk("fmt ", Fmt(1, 1, kRate, 1, 8)).Chunk("data", bytes.substr(0, 2000)).File());
    ASSERT_NE(streaming, nullptr);
    voice = Voice(*streaming);
    ASSERT_TRUE(audio->AddStreamingSound({kSlot, voice, streaming, true, false, Ctx(kSlot)}));
    EXPECT_EQ(streaming->StreamNext(audio, kSlot, false, plat::AUDIO_COMMIT_NOW, Ctx(kSlot)), XSoundStreaming::READ_DATA);
    EXPECT_EQ(streaming->StreamNext(audio, kSlot, false, plat::AUDIO_COMMIT_NOW, Ctx(kSlot)), XSoundStreaming::READ_END);
    EXPECT_EQ(voice->GetState().buffersQueued, 2u);
    mixed = Render(2010);
    EXPECT_FLOAT_EQ(mixed[1999], value(1999));
    for (size_t i = 2000; i < mixed.size(); ++i)
        ASSERT_FLOAT_EQ(mixed[i], 0.0f) << i;
    audio->RemoveStreamingSound(kSlot);
    voice->DestroyVoice();
    delete streaming;
}

TEST_F(StreamTest, AdpcmStreamQueuesWholeBlocksAndEndsWithItsLastOnes)
{
    // 512 frames a block of 262 bytes; a buffer of 2 × 1000 × 4 / 8 bytes
    // holds three whole blocks. Zeroed blocks decode to silence.
    constexpr uint kBlock = 262;
    XSoundStreaming* streaming =
        OpenStream("st/adpcm", "wav",
                   RiffWriter()
                       .Chunk("fmt ", Fmt(2, 1, kRate, kBlock, 4, 512, 50))
                       .Chunk("data", std::string(5 * kBlock, '\0'))
                       .File());
    ASSERT_TRUE(streaming && streaming->IsValid());
    EXPECT_EQ(streaming->GetBufferSize(), 3 * kBlock);
    plat::AudioSourceVoice* voice = Voice(*streaming);
    ASSERT_TRUE(audio->AddStreamingSound({4, voice, streaming, true, false, Ctx(4)}));
    EXPECT_EQ(audio->StreamPass(), 1u);
    EXPECT_EQ(audio->StreamPass(), 1u);
    EXPECT_FALSE(audio->IsStreamingSound(4));
    EXPECT_EQ(voice->GetState().buffersQueued, 2u);
    Render(5 * 512 + 1);
    EXPECT_EQ(callback.ended, (std::vector<void*>{nullptr, reinterpret_cast<void*>(uintptr_t(4))}));
    voice->DestroyVoice();
    delete streaming;
}

TEST_F(StreamTest, PassesKeepTwoBuffersQueuedAndALoopedShortStreamRepeatsWithoutStaleBytes)
{
    // Far shorter than a buffer: every buffer must be filled by rereading.
    const std::vector<int16_t> ramp = Ramp(300);
    XSoundStreaming* streaming =
        OpenStream("st/short", "wav", RiffWriter().Chunk("fmt ", PcmFmt(1, kRate)).Chunk("data", Bytes(ramp)).File());
    ASSERT_TRUE(streaming && streaming->IsValid());
    plat::AudioSourceVoice* voice = Voice(*streaming);
    ASSERT_TRUE(audio->AddStreamingSound({3, voice, streaming, false, false, Ctx(3)}));
    EXPECT_FALSE(audio->AddStreamingSound({3, voice, streaming, false, false, Ctx(3)})); // once only

    EXPECT_EQ(audio->StreamPass(), 1u);
    EXPECT_TRUE(voice->IsStarted()); // the pass commits its operation set
    EXPECT_EQ(audio->StreamPass(), 1u);
    EXPECT_EQ(voice->GetState().buffersQueued, 2u);
    EXPECT_EQ(audio->StreamPass(), 0u); // two queued: skipped

    // Paused sounds are skipped too.
    std::vector<float> mixed = Render(kBufferValues);
    audio->SetStreamingPaused(3, true);
    EXPECT_EQ(audio->StreamPass(), 0u);
    audio->SetStreamingPaused(3, false);
    EXPECT_EQ(audio->StreamPass(), 1u); // the third buffer
    std::set<const uint8_t*> buffers;
    for (uint i = 0; i < XSoundStreaming::NUM_BUFFERS; ++i)
        buffers.insert(streaming->GetBuffer(i));
    EXPECT_EQ(buffers.size(), 3u);

    // Six buffers' worth, the first buffer used again for the fourth.
    for (int round = 0; round < 5; ++round) {
        const std::vector<float> more = Render(kBufferValues);
        mixed.insert(mixed.end(), more.begin(), more.end());
        EXPECT_EQ(audio->StreamPass(), 1u);
    }
    ASSERT_EQ(mixed.size(), 6 * kBufferValues);
    for (size_t i = 0; i < mixed.size(); ++i)
        ASSERT_FLOAT_EQ(mixed[i], float(ramp[i % ramp.size()]) / 32768.0f) << i;
    EXPECT_TRUE(callback.ended.size() >= 5 && callback.ended.back() == nullptr);
    EXPECT_TRUE(audio->IsStreamingSound(3));
    audio->RemoveStreamingSound(3);
    EXPECT_FALSE(audio->IsStreamingSound(3));
    EXPECT_EQ(audio->StreamPass(), 0u);
    voice->DestroyVoice();
    delete streaming;
}

TEST_F(StreamTest, StreamsWithoutDataEndAndUnreadableHeadersGiveNoBuffers)
{
    // A data chunk that claims what the file does not hold: looping gives
    // nothing to reread, so the stream ends at once with its silence buffer.
    XSoundStreaming* empty = OpenStream(
        "st/empty", "wav", RiffWriter().Chunk("fmt ", PcmFmt(1, kRate)).Chunk("data", "", 4000).File());
    ASSERT_TRUE(empty && empty->IsValid());
    plat::AudioSourceVoice* voice = Voice(*empty);
    ASSERT_TRUE(audio->AddStreamingSound({1, voice, empty, false, false, Ctx(1)}));
    EXPECT_EQ(audio->StreamPass(), 1u);
    EXPECT_FALSE(audio->IsStreamingSound(1)); // the ended stream left the set
    Render(4);
    EXPECT_EQ(callback.ended, std::vector<void*>{reinterpret_cast<void*>(uintptr_t(1))});
    voice->DestroyVoice();
    delete empty;

    struct Case {
        const char* name;
        const char* extension;
        std::string file;
    } cases[] = {
        {"zero channels", "wav", RiffWriter().Chunk("fmt ", Fmt(1, 0, kRate, 2, 16)).Chunk("data", "abcd").File()},
        {"zero rate", "wav", RiffWriter().Chunk("fmt ", Fmt(1, 1, 0, 2, 16)).Chunk("data", "abcd").File()},
        {"zero block", "wav", RiffWriter().Chunk("fmt ", Fmt(1, 1, kRate, 0, 16)).Chunk("data", "abcd").File()},
        {"not RIFF", "wav", "RIFX0000WAVE"},
        {"three channels", "ogg", soundtest::EncodeOgg(3, 8000, 500)},
        {"pageless", "ogg", std::string(40000, 'x')},
    };
    for (const Case& c : cases) {
        XSoundStreaming* streaming = OpenStream(std::string("bad/") + c.name, c.extension, c.file);
        ASSERT_NE(streaming, nullptr) << c.name;
        EXPECT_FALSE(streaming->IsValid()) << c.name;
        uint8_t scratch[8];
        uint count = 1;
        EXPECT_EQ(streaming->Read(scratch, 4, true, count), XSoundStreaming::READ_END) << c.name;
        EXPECT_EQ(count, 0u);
        delete streaming;
    }
    XSoundSample* missing = audio->FindOrCreateSample(CStr("st/missing"));
    EXPECT_EQ(missing->CreateStreaming(), nullptr);
    missing->Release();
}

TEST_F(StreamTest, OggStreamDecodesWhatTheWholeSampleHoldsAndLoopsFromTheStart)
{
    const std::string file = soundtest::EncodeOgg(1, 8000, 3000);
    WriteData("og/tone.ogg", file);
    auto* whole = static_cast<XAudio2Sample*>(audio->FindOrCreateSample(CStr("og/tone")));
    ASSERT_TRUE(audio->Load(whole, XAudio2System::LOAD_AT_ONCE));
    const auto* decoded = reinterpret_cast<const int16_t*>(whole->GetData());
    ASSERT_EQ(whole->GetNumSamples(), 3000u);

    XSoundStreaming* streaming = whole->CreateStreaming();
    ASSERT_TRUE(streaming && streaming->IsValid());
    CommonFormat format;
    streaming->GetFormat(format);
    EXPECT_TRUE(format.SameAs(*whole->GetFormat()));
    const uint n = streaming->GetBufferSize() / 2;
    EXPECT_EQ(n, 2u * 8000);
    std::vector<int16_t> buffer(n);
    for (bool loop : {false, true}) {
        XSoundStreaming* s = whole->CreateStreaming();
        uint count = 0;
        ASSERT_EQ(s->Read(reinterpret_cast<uint8_t*>(buffer.data()), n, loop, count), XSoundStreaming::READ_DATA);
        EXPECT_EQ(count, loop ? n : 3000u);
        for (uint i = 0; i < count; ++i)
            ASSERT_EQ(buffer[i], decoded[i % 3000]) << i;
        if (!loop) {
            EXPECT_EQ(s->Read(reinterpret_cast<uint8_t*>(buffer.data()), n, loop, count), XSoundStreaming::READ_END);
        }
        delete s;
    }
    delete streaming;
    whole->Release();
}

TEST_F(StreamTest, DataSourceStreamWaitsUntilABufferIsReady)
{
    auto* source = new TestSource();
    source->total = kSourceBufferValues + 5;
    XSoundStreaming* streaming = audio->CreateStreamingCustomData(source);
    ASSERT_NE(streaming, nullptr);
    EXPECT_EQ(streaming->GetBufferSize(), kSourceBufferValues * 2);
    EXPECT_EQ(source->RefCount(), 2);
    plat::AudioSourceVoice* voice = Voice(*streaming);
    ASSERT_TRUE(audio->AddStreamingSound({9, voice, streaming, true, false, Ctx(9)}));

    source->ready = kSourceBufferValues - 1;
    EXPECT_EQ(audio->StreamPass(), 0u);
    EXPECT_FALSE(streaming->IsStarted());
    EXPECT_FALSE(voice->IsStarted());
    source->ready = kSourceBufferValues;
    EXPECT_EQ(audio->StreamPass(), 1u);
    EXPECT_TRUE(voice->IsStarted());
    source->ready = kSourceBufferValues; // more is said to be ready than the source will give
    EXPECT_EQ(audio->StreamPass(), 1u);
    EXPECT_FALSE(audio->IsStreamingSound(9)); // five values, then the end
    const std::vector<float> mixed = Render(kSourceBufferValues + 6);
    for (uint i = 0; i < kSourceBufferValues + 5; ++i)
        ASSERT_FLOAT_EQ(mixed[i], float(int16_t(i)) / 32768.0f) << i;
    EXPECT_EQ(callback.ended.back(), reinterpret_cast<void*>(uintptr_t(9)));
    voice->DestroyVoice();
    delete streaming;
    EXPECT_EQ(source->RefCount(), 1);
    source->Release();
}

// A source that has finished plays what it has left, less than a buffer,
// as the stream's last buffer; until it finishes the stream waits.
TEST_F(StreamTest, AFinishedDataSourcesShortTailIsPlayed)
{
    struct Case {
        const char* name;
        uint total;        // values the source gives in all
        uint finishAfter;  // passes made before the source finishes
        uint lastFrames;   // frames of the buffer that carries the end mark
    } cases[] = {{"shorter than a buffer", 100, 2, 100},
                 {"a buffer and a bit", kSourceBufferValues + 30, 1, 30},
                 {"a whole buffer", kSourceBufferValues, 0, 1},
                 {"nothing", 0, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        callback.ended.clear();
        auto* source = new TestSource();
        source->total = c.total;
        source->ready = c.total;
        XSoundStreaming* streaming = audio->CreateStreamingCustomData(source);
        ASSERT_NE(streaming, nullptr);
        plat::AudioSourceVoice* voice = Voice(*streaming);
        ASSERT_TRUE(audio->AddStreamingSound({4, voice, streaming, true, false, Ctx(4)}));
        for (uint pass = 0; pass < c.finishAfter; ++pass)
            audio->StreamPass();
        EXPECT_TRUE(audio->IsStreamingSound(4)); // the tail waits for more
        source->Finish();
        for (int pass = 0; pass < 4 && audio->IsStreamingSound(4); ++pass)
            audio->StreamPass();
        EXPECT_FALSE(audio->IsStreamingSound(4));
        const std::vector<float> mixed = Render(c.total + c.lastFrames + 10);
        for (uint i = 0; i < c.total; ++i)
            ASSERT_FLOAT_EQ(mixed[i], float(int16_t(i)) / 32768.0f) << i;
        EXPECT_EQ(voice->GetState().buffersQueued, 0u);
        EXPECT_EQ(callback.ended.back(), Ctx(4));
        voice->DestroyVoice();
        delete streaming;
        source->Release();
    }
}

TEST_F(StreamTest, ADataSourceOfMoreThanTwoChannelsIsRefused)
{
    // A source of more than two channels is refused.
    struct Surround : TestSource {
        void GetAudioFormat(uint& channels, uint& rate) override
        {
            channels = 6;
            rate = 1000;
        }
    };
    auto* surround = new Surround();
    EXPECT_EQ(audio->CreateStreamingCustomData(surround), nullptr);
    EXPECT_EQ(surround->RefCount(), 1);
    surround->Release();
}

TEST_F(AudioTest, StreamThreadFeedsAVoiceUntilStopped)
{
    plat::AudioDeviceConfig device;
    device.sampleRate = 1000;
    device.channels = 1;
    device.channelMask = plat::SPEAKER_FRONT_CENTER;
    plat::SetAudioDeviceConfig(device);
    ASSERT_TRUE(audio->Initialize(nullptr, 0, 0, 44100, 16, true));
    XAudio2StreamThread* thread = audio->GetStreamThread();
    ASSERT_NE(thread, nullptr);
    EXPECT_TRUE(thread->IsRunning());

    WriteData("th/loop.wav", RiffWriter().Chunk("fmt ", PcmFmt(1, 1000)).Chunk("data", Bytes(Ramp(500))).File());
    XSoundSample* sample = audio->FindOrCreateSample(CStr("th/loop"));
    XSoundStreaming* streaming = sample->CreateStreaming();
    sample->Release();
    ASSERT_TRUE(streaming && streaming->IsValid());
    CommonFormat format;
    streaming->GetFormat(format);
    plat::AudioSourceVoice* voice = nullptr;
    ASSERT_EQ(audio->GetXAudio2()->CreateSourceVoice(&voice, format.ToAudioFormat(), 2.0f, nullptr), plat::AUDIO_OK);
    ASSERT_TRUE(audio->AddStreamingSound({2, voice, streaming, false, false, Ctx(2)}));

    // Waits, up to a deadline, until the thread has queued two buffers.
    const auto twoQueued = [&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (voice->GetState().buffersQueued < 2 || !voice->IsStarted()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::yield();
        }
        return true;
    };
    ASSERT_TRUE(twoQueued());
    std::vector<std::vector<float>> out;
    audio->GetXAudio2()->Render(2000, out); // one buffer played
    ASSERT_TRUE(twoQueued());               // and refilled
    EXPECT_LE(voice->GetState().buffersQueued, 2u);

    thread->Stop();
    EXPECT_FALSE(thread->IsRunning());
    const uint passes = thread->GetPasses();
    EXPECT_GE(passes, 2u);
    audio->RemoveStreamingSound(2);
    voice->DestroyVoice();
    delete streaming;
}
