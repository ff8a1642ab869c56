// Playing sounds through the audio back end, observed in the mixer's output:
// spatial sounds and their hearing range, one-shot ends, buffer contexts,
// victim choice, voice pools and their cap, volume marks and loops.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "files/qlr_xml.h"
#include "plat_audio.h"
#include "plat_audio_output.h"
#include "core/qlr_timer.h"
#include "resources/qlr_resourcemanager.h"
#include "sound/qlr_soundcheck.h"
#include "sound/qlr_soundshadercollection.h"
#include "sound/qlr_xaudio2sound.h"
#include "sound/qlr_xaudio2system.h"
#include "sound/qlr_xaudiodatasource.h"
#include "sound/qlr_xsoundshader.h"
#include "sound/qlr_xsoundsource.h"
#include "audio_fixture.h"
#include "support/video_writer.h"
#include "widgets/qlr_videoclock.h"
#include "widgets/qlr_videowidget.h"

using namespace qlr;
using namespace audiotest;

namespace {

uint64_t g_PlaybackClock = 0;
uint64_t PlaybackClock() { return g_PlaybackClock; }

// A PCM16 sample of `frames` frames at 44,100 Hz, every value `value`.
std::string ConstantWav(uint frames, int16_t value, uint16_t channels = 1)
{
    std::string data;
    for (uint i = 0; i < frames * channels; ++i) {
        data += char(value & 0xFF);
        data += char((value >> 8) & 0xFF);
    }
    return RiffWriter().Chunk("fmt ", PcmFmt(channels, 44100)).Chunk("data", data).File();
}

struct Emitter : XSoundSource {
    Vector3 center{0.0f, 0.0f, 0.0f};
    std::vector<uint> ended;
    Vector3 GetSoundCenter() const override { return center; }
    void OnSoundEnd(uint handle) override { ended.push_back(handle); }
};

struct PlaybackTest : AudioTest {
    SoundShaderCollection* sources = nullptr;
    std::vector<XSoundShader*> shaders;

    void SetUp() override
    {
        AudioTest::SetUp();
        ASSERT_TRUE(audio->Initialize(nullptr, 0, 0, 44100, 16, true));
        g_PlaybackClock = 0;
        audio->SetClock(PlaybackClock, 1000);
        WriteData("fx/long.wav", ConstantWav(44100, 16384));
        WriteData("fx/short.wav", ConstantWav(1000, 16384));
        WriteData("fx/other.wav", ConstantWav(500, 8192, 2));
        WriteData("fx/stereo.wav", ConstantWav(1000, 8192, 2));
        WriteData("sounds/s.h", "sound \"loop3d\"\n{\n \"fx/long\"\n type spatial\n range 100\n}\n"
                                "sound \"shot3d\"\n{\n \"fx/long\"\n type spatial\n range 100\n}\n"
                                "sound \"high3d\"\n{\n \"fx/short\"\n type spatial\n range 100\n priority 10\n}\n"
                                "sound \"low3d\"\n{\n \"fx/long\"\n type spatial\n range 100\n priority -5\n}\n"
                                "sound \"amb\"\n{\n \"fx/short\"\n type ambient\n}\n"
                                "sound \"ambloop\"\n{\n \"fx/long\"\n type ambient\n}\n"
                                "sound \"other\"\n{\n \"fx/other\"\n type ambient\n}\n"
                                "sound \"stereo3d\"\n{\n \"fx/stereo\"\n type spatial\n range 100\n}\n"
                                "sound \"stereostream\"\n{\n \"fx/stereo\"\n type spatial\n stream true\n}\n"
                                "sound \"dir3d\"\n{\n \"fx/long\"\n type spatial\n range 100\n directional true\n}\n");
        sources = audio->LoadShaderSources(CStr("sounds/s.h"));
        ASSERT_TRUE(sources);
        ASSERT_TRUE(audio->LoadShaders(sources));
    }
    void TearDown() override
    {
        for (XSoundShader* s : shaders)
            s->Release();
        delete sources;
        AudioTest::TearDown();
    }
    XSoundShader* Shader(const char* name)
    {
        XSoundShader* s = audio->GetShader(CStr(name), 0);
        if (s)
            shaders.push_back(s);
        return s;
    }
    uint PlayAt(const char* shader, uint flags, Emitter* emitter, float start = 0.0f)
    {
        return audio->Play(0, Shader(shader), flags, emitter, start);
    }
    std::vector<std::vector<float>> Render(uint frames)
    {
        std::vector<std::vector<float>> out;
        audio->GetXAudio2()->Render(frames, out);
        return out;
    }
    // The mean level of each output channel over the frames (after the
    // filters settle).
    std::vector<float> Levels(uint frames)
    {
        auto out = Render(frames);
        std::vector<float> levels;
        for (const auto& channel : out) {
            double sum = 0.0;
            for (size_t i = frames / 2; i < channel.size(); ++i)
                sum += std::fabs(channel[i]);
            levels.push_back(float(sum / double(frames - frames / 2)));
        }
        return levels;
    }
    void Pass(uint64_t milliseconds = 0)
    {
        g_PlaybackClock += milliseconds;
        audio->UpdateSounds(0);
    }
    uint State(uint handle)
    {
        XAudio2Sound* sound = audio->GetSound(handle);
        return sound ? sound->GetState() : 99u;
    }
};

} // namespace

TEST_F(PlaybackTest, SpatialSoundPansToItsEmitterAndGoesVirtualOnlyBeyondItsHearing)
{
    // The scene's reverb all dry: its submix passes on what it is sent.
    const plat::AudioReverbParameters dry{};
    ASSERT_EQ(audio->GetScene(0)->submix->SetEffectParameters(0, &dry, sizeof dry), plat::AUDIO_OK);
    Emitter emitter;
    emitter.center = Vector3(0.0f, 50.0f, 0.0f); // the listener faces +x: +y is on its left
    const uint handle = PlayAt("loop3d", SFX_3D, &emitter);
    ASSERT_NE(handle, SOUND_NOT_PLAYING);
    EXPECT_EQ(State(handle), uint(XAudio2Sound::STATE_WAITING));
    Pass();
    EXPECT_EQ(State(handle), uint(XAudio2Sound::STATE_PLAYING));
    // The reverb submix (one channel) reaches both sides alike.
    std::vector<float> levels = Levels(2048);
    EXPECT_GT(levels[0], levels[1] + 0.2f);
    EXPECT_GT(levels[1], 0.0f);

    emitter.center = Vector3(0.0f, -50.0f, 0.0f);
    Pass();
    levels = Levels(2048);
    EXPECT_GT(levels[1], levels[0] + 0.2f);

    // 1.05 × range: still playing, but beyond the range nothing is heard.
    emitter.center = Vector3(105.0f, 0.0f, 0.0f);
    Pass();
    EXPECT_EQ(State(handle), uint(XAudio2Sound::STATE_PLAYING));
    EXPECT_EQ(audio->GetVoicesInUse(), 1u);
    levels = Levels(2048);
    EXPECT_EQ(levels[0] + levels[1], 0.0f);

    // 1.2 × range: virtual, its voice back in the pool, its position kept.
    const float before = audio->GetPosition(handle);
    emitter.center = Vector3(120.0f, 0.0f, 0.0f);
    Pass();
    EXPECT_EQ(State(handle), uint(XAudio2Sound::STATE_VIRTUAL));
    EXPECT_EQ(audio->GetVoicesInUse(), 0u);
    EXPECT_EQ(audio->GetNumVoices(), 1u);
    EXPECT_NEAR(audio->GetPosition(handle), before, 1e-4f);
    Pass(250);
    EXPECT_NEAR(audio->GetPosition(handle), before + 0.25f, 1e-4f);
    // Within 1.1 × but not 1.0 × range it stays virtual and ages.
    emitter.center = Vector3(105.0f, 0.0f, 0.0f);
    Pass(250);
    EXPECT_EQ(State(handle), uint(XAudio2Sound::STATE_VIRTUAL));
    const float aged = before + 0.5f;
    EXPECT_NEAR(audio->GetPosition(handle), aged, 1e-4f);
    emitter.center = Vector3(90.0f, 0.0f, 0.0f);
    Pass(0);
    EXPECT_EQ(State(handle), uint(XAudio2Sound::STATE_PLAYING));
    EXPECT_EQ(audio->GetNumVoices(), 1u); // the pooled voice again
    EXPECT_NEAR(audio->GetPosition(handle), aged, 1.0f / 44100.0f);
    Render(441);
    EXPECT_NEAR(audio->GetPosition(handle), aged + 0.01f, 2.0f / 44100.0f);
    levels = Levels(2048);
    EXPECT_GT(levels[0], 0.0f);

    EXPECT_TRUE(audio->EndSound(handle));
    EXPECT_EQ(emitter.ended, std::vector<uint>{handle});
}

TEST_F(PlaybackTest, SpatialStartsAreRefusedOutOfRangeUnlessTheyLoopAndWait)
{
    Emitter far;
    far.center = Vector3(500.0f, 0.0f, 0.0f);
    EXPECT_EQ(PlayAt("shot3d", SFX_3D | SFX_ONCE, &far), SOUND_NOT_PLAYING);
    EXPECT_EQ(PlayAt("loop3d", SFX_3D | SFX_DISCARDABLE, &far), SOUND_NOT_PLAYING);
    const uint waiting = PlayAt("loop3d", SFX_3D, &far);
    ASSERT_NE(waiting, SOUND_NOT_PLAYING);
    Pass(100);
    EXPECT_EQ(audio->GetVoicesInUse(), 0u);
    EXPECT_NEAR(audio->GetPosition(waiting), 0.1f, 1e-4f);
    // A stereo sample cannot be positioned.
    Emitter near;
    EXPECT_EQ(PlayAt("stereo3d", SFX_3D, &near), SOUND_NOT_PLAYING);
    // A stream's format is known only when it starts.
    const uint stream = PlayAt("stereostream", SFX_3D, &near);
    ASSERT_NE(stream, SOUND_NOT_PLAYING);
    Pass();
    EXPECT_EQ(LogWith("Cannot play multichannel sample 'fx/stereo' as 3D").size(), 1u);
    Pass();
    EXPECT_EQ(audio->GetSound(stream), nullptr);
    EXPECT_EQ(near.ended, std::vector<uint>{stream});
    // Without audio output nothing plays.
    auto* silent = new XAudio2System();
    EXPECT_EQ(silent->Play(0, Shader("amb"), 0, nullptr, 0.0f), SOUND_NOT_PLAYING);
    silent->Release();
    audio->EndSounds(0u);
}

TEST_F(PlaybackTest, OneShotEndsWithItsLastBufferAndTheEmitterIsTold)
{
    Emitter emitter;
    emitter.center = Vector3(10.0f, 0.0f, 0.0f);
    const uint handle = PlayAt("high3d", SFX_3D | SFX_ONCE, &emitter);
    ASSERT_NE(handle, SOUND_NOT_PLAYING);
    Pass();
    Render(999);
    Pass();
    EXPECT_EQ(State(handle), uint(XAudio2Sound::STATE_PLAYING));
    Render(10);
    EXPECT_TRUE(emitter.ended.empty()); // the update pass frees it
    Pass();
    EXPECT_EQ(audio->GetSound(handle), nullptr);
    EXPECT_EQ(emitter.ended, std::vector<uint>{handle});
    EXPECT_EQ(emitter.GetNumSoundRefs(), 0u);
    EXPECT_EQ(audio->GetVoicesInUse(), 0u);

    // The next sound of the same format takes the pooled voice.
    const uint next = PlayAt("amb", SFX_ONCE, nullptr);
    Pass();
    EXPECT_EQ(State(next), uint(XAudio2Sound::STATE_PLAYING));
    EXPECT_EQ(audio->GetNumVoices(), 1u);
    EXPECT_EQ(audio->GetNumVoicePools(), 1u);
}

// A sample read in the background gives its sounds no length until its
// load is applied in a frame: before that, only the loader thread's progress
// would tell whether a one-shot out of hearing has played to its end, or
// where a start beyond the sample's end is kept.
TEST_F(PlaybackTest, ASoundHasItsSamplesLengthOnlyOnceItsBackgroundLoadIsApplied)
{
    auto* manager = new IResourceManager();
    audio->SetResourceManager(manager);
    WriteData("fx/late.wav", ConstantWav(22050, 16384));
    WriteData("sounds/late.h", "sound \"late3d\"\n{\n \"fx/late\"\n type spatial\n range 100\n}\n");
    SoundShaderCollection* late = audio->LoadShaderSources(CStr("sounds/late.h"));
    ASSERT_TRUE(late);
    ASSERT_TRUE(audio->LoadShaders(late));
    Emitter emitter;
    emitter.center = Vector3(500.0f, 0.0f, 0.0f);
    const uint handle = PlayAt("late3d", SFX_3D, &emitter, 0.25f);
    ASSERT_NE(handle, SOUND_NOT_PLAYING);
    XAudio2Sound* sound = audio->GetSound(handle);
    ASSERT_TRUE(sound);
    XSoundSample* sample = sound->GetSample();
    // Until the loader thread has read the request (bounded).
    const auto read = [manager] {
        ResourceInfo info;
        manager->GetInfo(info);
        return info.loadQueue == 0 && info.loadedQueue == 1;
    };
    for (int wait = 0; wait < 10000 && !read(); ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(read()) << "the loader thread read the sample";
    EXPECT_FALSE(sample->IsLoaded());
    EXPECT_EQ(sound->GetLength(), 0.0f);
    EXPECT_EQ(sound->GetPlayPosition(), 0.0f) << "the start is kept within no length";
    manager->Update(Timer::GetTicks(), 1000);
    EXPECT_TRUE(sample->IsLoaded());
    EXPECT_FLOAT_EQ(sound->GetLength(), 0.5f);
    // Applied, the sample gives the next sound its start within its length.
    const uint again = PlayAt("late3d", SFX_3D, &emitter, 0.25f);
    ASSERT_NE(again, SOUND_NOT_PLAYING);
    EXPECT_FLOAT_EQ(audio->GetSound(again)->GetPlayPosition(), 0.25f);
    audio->EndSound(handle);
    audio->EndSound(again);
    EXPECT_EQ(emitter.GetNumSoundRefs(), 0u);
    // The engine's resource manager outlives its sound system; this one
    // goes first, and the sample (which the system keeps) forgets it.
    EXPECT_EQ(sample->GetManager(), manager);
    sample->SetManager(nullptr);
    audio->SetResourceManager(nullptr);
    delete late;
    delete manager;
}

TEST_F(PlaybackTest, FlushedAndLateBuffersEndNothing)
{
    // Moving a one-shot sound flushes its buffer: the flushed buffer's end
    // must not end it.
    const uint handle = PlayAt("amb", SFX_ONCE, nullptr);
    Pass();
    Render(100);
    void* first = audio->GetSound(handle)->GetEndContext();
    EXPECT_TRUE(audio->SetPosition(handle, 500.0f / 44100.0f));
    Pass();
    ASSERT_NE(audio->GetSound(handle), nullptr);
    EXPECT_NEAR(audio->GetPosition(handle), 500.0f / 44100.0f, 1e-6f);
    audio->OnBufferEnd(first); // a late report of the replaced buffer
    Pass();
    ASSERT_NE(audio->GetSound(handle), nullptr);
    std::vector<std::vector<float>> out = Render(600);
    EXPECT_GT(out[0][400], 0.0f);
    EXPECT_EQ(out[0][550], 0.0f); // 500 frames were left
    Pass();
    EXPECT_EQ(audio->GetSound(handle), nullptr);

    // A late report for a slot's earlier sound does not end its next sound.
    const uint a = PlayAt("ambloop", 0, nullptr);
    void* late = audio->GetSound(a)->GetEndContext();
    const uint slot = a & XSoundRef::INDEX_MASK;
    EXPECT_TRUE(audio->EndSound(a));
    uint b = SOUND_NOT_PLAYING;
    std::vector<uint> others;
    for (uint i = 0; i < ISoundSystem::MAX_SOUNDS && b == SOUND_NOT_PLAYING; ++i) {
        const uint h = PlayAt("ambloop", 0, nullptr);
        ASSERT_NE(h, SOUND_NOT_PLAYING);
        if ((h & XSoundRef::INDEX_MASK) == slot)
            b = h;
        else
            others.push_back(h);
    }
    ASSERT_NE(b, SOUND_NOT_PLAYING);
    audio->OnBufferEnd(late);
    EXPECT_TRUE(audio->GetScene(0)->ended.empty());
    for (uint h : others)
        audio->EndSound(h);
    Pass();
    EXPECT_EQ(State(b), uint(XAudio2Sound::STATE_PLAYING));
}

TEST_F(PlaybackTest, FortySpatialSoundsMakeRoomOnlyByEndingALowerOneShot)
{
    struct Case {
        const char* name;
        uint flags;      // of the forty playing sounds
        bool makesRoom;  // for a sound of priority 10
    } cases[] = {{"one-shots of priority -5", SFX_ONCE, true}, {"looping sounds", 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Emitter> emitters(40);
        std::vector<uint> handles;
        for (size_t i = 0; i < emitters.size(); ++i) {
            emitters[i].center = Vector3(float(i), 0.0f, 0.0f);
            handles.push_back(PlayAt("low3d", SFX_3D | c.flags, &emitters[i]));
            ASSERT_NE(handles.back(), SOUND_NOT_PLAYING);
        }
        Pass();
        ASSERT_EQ(audio->GetScene(0)->spatial.count, 40u);
        Emitter newcomer;
        const uint handle = PlayAt("high3d", SFX_3D | SFX_ONCE, &newcomer);
        EXPECT_EQ(handle != SOUND_NOT_PLAYING, c.makesRoom);
        uint ended = 0;
        for (const Emitter& e : emitters)
            ended += uint(e.ended.size());
        EXPECT_EQ(ended, c.makesRoom ? 1u : 0u);
        // The farthest out of its range among equals goes: none is out of
        // range here, so the first of the list stays the victim.
        if (c.makesRoom) {
            EXPECT_EQ(emitters[0].ended, std::vector<uint>{handles[0]});
        }
        audio->EndSounds(0u);
        for (Emitter& e : emitters)
            audio->EndSounds(&e);
        audio->EndSounds(&newcomer);
    }
}

TEST_F(PlaybackTest, NoMoreThan256VoicesExistWhileIdleOnesCanGo)
{
    std::vector<uint> handles;
    for (uint i = 0; i < XAudio2System::MAX_VOICES; ++i)
        handles.push_back(PlayAt("ambloop", 0, nullptr));
    Pass();
    EXPECT_EQ(audio->GetNumVoices(), 256u);
    for (uint h : handles)
        EXPECT_TRUE(audio->EndSound(h));
    EXPECT_EQ(audio->GetVoicesInUse(), 0u);
    Pass();
    const uint other = PlayAt("other", 0, nullptr);
    Pass();
    EXPECT_EQ(State(other), uint(XAudio2Sound::STATE_PLAYING));
    EXPECT_EQ(audio->GetNumVoices(), 256u);
    EXPECT_EQ(audio->GetNumVoicePools(), 2u);
    EXPECT_EQ(audio->GetXAudio2()->GetPerformanceData().totalSourceVoiceCount, 256u);
}

TEST_F(PlaybackTest, VolumesAreMarkedOnceAndReachTheVoiceWithTheSceneVolume)
{
    const uint handle = PlayAt("ambloop", 0, nullptr);
    Pass();
    XAudio2Sound* sound = audio->GetSound(handle);
    ASSERT_NE(sound, nullptr);
    EXPECT_FALSE(sound->IsFlagsSet(SFX_VOLUME_CHANGED));
    EXPECT_FLOAT_EQ(sound->m_pVoice->GetVolume(), 1.0f);
    EXPECT_TRUE(audio->SetVolume(handle, 1.5f));
    EXPECT_FLOAT_EQ(sound->m_fVolume, 1.0f);
    EXPECT_FALSE(sound->IsFlagsSet(SFX_VOLUME_CHANGED)); // the same value
    EXPECT_TRUE(audio->SetVolume(handle, 0.5f));
    EXPECT_TRUE(sound->IsFlagsSet(SFX_VOLUME_CHANGED));
    Pass();
    EXPECT_FLOAT_EQ(sound->m_pVoice->GetVolume(), 0.5f);
    audio->SetSceneEffectsVolume(0, 0.5f);
    Pass();
    EXPECT_FLOAT_EQ(sound->m_pVoice->GetVolume(), 0.25f);
    EXPECT_FLOAT_EQ(Render(64)[0][63], 0.25f * 0.5f);
    EXPECT_FALSE(audio->SetVolume(handle + (1u << XSoundRef::INDEX_BITS), 0.1f)); // stale
}

TEST_F(PlaybackTest, PausingAndLeavingLoops)
{
    const uint once = PlayAt("amb", SFX_ONCE, nullptr);
    const uint loop = PlayAt("amb", 0, nullptr);
    Pass();
    EXPECT_FALSE(audio->ExitSoundLoop(once));
    EXPECT_FALSE(audio->StartSound(loop)); // not paused
    EXPECT_TRUE(audio->StopSound(loop, 0));
    EXPECT_TRUE(audio->IsStopped(loop));
    Render(3000); // the one-shot ends, the paused loop does not move
    EXPECT_NEAR(audio->GetPosition(loop), 0.0f, 1e-6f);
    EXPECT_TRUE(audio->StartSound(loop));
    Pass();
    EXPECT_EQ(audio->GetSound(once), nullptr);
    Render(2500);
    EXPECT_NEAR(audio->GetPosition(loop), 500.0f / 44100.0f, 1e-6f);
    EXPECT_TRUE(audio->ExitSoundLoop(loop));
    std::vector<std::vector<float>> out = Render(1000);
    EXPECT_GT(out[0][499], 0.0f); // to the end of its current loop
    EXPECT_EQ(out[0][500], 0.0f);
    Pass();
    EXPECT_EQ(audio->GetSound(loop), nullptr);
    EXPECT_FALSE(audio->StopSound(loop, 0));
    EXPECT_EQ(audio->GetSampleFrequency(loop), 0xFFFFFFFFu);
}

TEST(SoundPositionerTest, PansVolumeCurvesConesAndDoppler)
{
    SoundPositioner stereo(2, 0x3);
    SoundPositioner::Listener listener; // facing +z, +x on its right
    SoundPositioner::Emitter emitter;
    emitter.curveDistanceScaler = 100.0f;
    emitter.innerRadius = 0.0f;
    SoundPositioner::Result r;
    struct Pan {
        Vector3 at;
        float left, right;
    } pans[] = {{{0, 0, 10}, 0.70710677f, 0.70710677f}, {{10, 0, 0}, 0.0f, 1.0f}, {{-10, 0, 0}, 1.0f, 0.0f}};
    for (const Pan& p : pans) {
        emitter.position = p.at;
        stereo.Calculate(listener, emitter, false, false, r);
        const float volume = 0.9f; // linear curve at 0.1 of the range
        EXPECT_NEAR(r.matrix[0], p.left * volume, 1e-5f);
        EXPECT_NEAR(r.matrix[1], p.right * volume, 1e-5f);
    }
    // 5.1: front left alone at -30 degrees; the low-frequency channel gets
    // its curve's level only when redirected.
    SoundPositioner surround(6, 0x3F);
    emitter.position = Vector3(-std::sin(3.14159265f / 6.0f) * 10.0f, 0.0f, std::cos(3.14159265f / 6.0f) * 10.0f);
    emitter.lfeCurve = &SoundPositioner::LfeCurve();
    surround.Calculate(listener, emitter, true, false, r);
    EXPECT_NEAR(r.matrix[0], 0.9f, 1e-4f);
    EXPECT_NEAR(r.matrix[1], 0.0f, 1e-4f);
    EXPECT_NEAR(r.matrix[3], 0.25f - (0.25f - 0.1f) * (0.1f - 0.0625f) / 0.0625f, 1e-4f);
    surround.Calculate(listener, emitter, false, false, r);
    EXPECT_EQ(r.matrix[3], 0.0f);

    // The volume curve with a minimum range of a quarter of the range.
    const SoundPositioner::Curve curve = SoundPositioner::VolumeCurve(25.0f, 100.0f);
    const float curveCases[][2] = {{0.1f, 1.0f}, {0.25f, 1.0f}, {0.4375f, 0.8f}, {0.625f, 0.5f}, {1.0f, 0.0f}, {2.0f, 0.0f}};
    for (const auto& c : curveCases)
        EXPECT_NEAR(curve.Evaluate(c[0]), c[1], 1e-5f) << c[0];

    // A cone of 90 and 180 degrees: inside, between, outside.
    const XSoundCone cone{3.14159265f / 2.0f, 3.14159265f, 1.0f, 0.5f, 0.0f, 0.5f, 1.0f, 1.0f};
    EXPECT_FLOAT_EQ(SoundPositioner::ConeValue(cone, 0.5f, 1.0f, 0.5f), 1.0f);
    EXPECT_NEAR(SoundPositioner::ConeValue(cone, 3.14159265f * 0.375f, 1.0f, 0.5f), 0.75f, 1e-5f);
    EXPECT_FLOAT_EQ(SoundPositioner::ConeValue(cone, 3.0f, 1.0f, 0.5f), 0.5f);

    // An emitter coming closer sounds higher; one going away lower.
    emitter.position = Vector3(0.0f, 0.0f, 50.0f);
    emitter.velocity = Vector3(0.0f, 0.0f, -34.35f);
    stereo.Calculate(listener, emitter, false, true, r);
    EXPECT_NEAR(r.doppler, 343.5f / (343.5f - 34.35f), 1e-4f);
    emitter.velocity = Vector3(0.0f, 0.0f, 34.35f);
    stereo.Calculate(listener, emitter, false, true, r);
    EXPECT_NEAR(r.doppler, 343.5f / (343.5f + 34.35f), 1e-4f);
}

TEST_F(PlaybackTest, TheNullSinkPassesOnWhatItIsAskedForAndNotesThePeak)
{
    plat::AudioOutput* output = audio->GetOutput();
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(output->GetKind(), plat::AudioOutput::NULL_SINK);
    PlayAt("amb", SFX_ONCE, nullptr);
    Pass();
    std::vector<std::vector<float>> out;
    ASSERT_TRUE(output->Pull(2000, out));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_FLOAT_EQ(out[1][999], 0.5f);
    EXPECT_EQ(out[1][1000], 0.0f);
    EXPECT_FLOAT_EQ(output->GetPeak(), 0.5f);
    EXPECT_EQ(output->GetFramesOut(), 2000u);
}

TEST_F(AudioTest, TheAudioSettingChoosesTheSinkAndADeviceThatFailsFallsBackToNull)
{
    // An SDL driver that does not exist: no device can open.
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    const std::string savedDriver = driver ? driver : "";
    setenv("SDL_AUDIODRIVER", "qlr-no-such-driver", 1);
    struct Case {
        const char* output;
        size_t warnings;
    } cases[] = {{"sdl", 1}, {"null", 0}, {"NULL", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        auto* system = new XAudio2System();
        TiXmlElement root("settings");
        auto* element = static_cast<TiXmlElement*>(root.LinkEndChild(new TiXmlElement("audio")));
        element->SetAttribute("output", c.output);
        system->OnChangeSettings(&root);
        log.lines.clear();
        ASSERT_TRUE(system->Initialize(nullptr, 0, 0, 44100, 16, true));
        ASSERT_NE(system->GetOutput(), nullptr);
        EXPECT_EQ(system->GetOutput()->GetKind(), plat::AudioOutput::NULL_SINK);
        const std::vector<std::string> lines = LogWith("Cannot open the audio device");
        ASSERT_EQ(lines.size(), c.warnings);
        if (!lines.empty()) {
            EXPECT_EQ(lines[0].rfind("3 ", 0), 0u) << lines[0];
        }
        system->Release();
    }
    if (driver)
        setenv("SDL_AUDIODRIVER", savedDriver.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
}

TEST_F(PlaybackTest, TheSoundCheckMixesItsToneOnTheNullOutput)
{
    std::string line;
    EXPECT_TRUE(RunSoundCheck(audio, line));
    EXPECT_EQ(line, "sound output null: generated_tone played 2205 frames at 22050 Hz, mixed peak 0.50, ended: yes");
    EXPECT_FALSE(RunSoundCheck(nullptr, line));
}

TEST_F(PlaybackTest, AMixerThreadEndsSoundsWhileTheMainThreadPlaysMovesAndEndsThem)
{
    // The mixer renders beside the main thread's rounds, at most four
    // passes ahead of the rounds begun, so that however the lock falls
    // the main thread is not starved of it and the work stays bounded.
    std::atomic<bool> stop{false};
    std::atomic<int> roundsBegun{0};
    std::thread mixer([this, &stop, &roundsBegun] {
        std::vector<std::vector<float>> out;
        int passes = 0;
        while (!stop.load()) {
            if (passes >= 4 * (roundsBegun.load() + 1)) {
                std::this_thread::yield();
                continue;
            }
            audio->GetXAudio2()->Render(256, out);
            ++passes;
        }
    });
    Emitter emitter;
    emitter.center = Vector3(5.0f, 0.0f, 0.0f);
    uint spatialPlays = 0;
    for (int round = 0; round < 200; ++round) {
        roundsBegun.store(round + 1);
        const uint ambient = PlayAt("amb", SFX_ONCE, nullptr);
        if (PlayAt("high3d", SFX_3D | SFX_ONCE, &emitter) != SOUND_NOT_PLAYING)
            ++spatialPlays;
        Pass(1);
        if (round % 5 == 0)
            audio->SetPosition(ambient, 0.001f);
        if (round % 3 == 0)
            audio->EndSound(ambient);
    }
    stop.store(true);
    mixer.join();
    const XAudio2System::SoundScene* scene = audio->GetScene(0);
    for (int i = 0; i < 4 && scene->ambient.count + scene->spatial.count + scene->waiting.count > 0; ++i) {
        Render(2000);
        Pass(1);
    }
    EXPECT_EQ(scene->ambient.count + scene->spatial.count + scene->waiting.count, 0u);
    EXPECT_EQ(audio->GetVoicesInUse(), 0u);
    EXPECT_GT(spatialPlays, 0u);
    EXPECT_EQ(emitter.ended.size(), spatialPlays);
}

namespace {

// A mono source of 22,050 Hz giving `left` values of 8192, then nothing.
struct ConstantSource : XAudioDataSource {
    uint left = 0;
    void GetAudioFormat(uint& channels, uint& rate) override
    {
        channels = 1;
        rate = 22050;
    }
    uint ReadAudio(short* destination, uint count) override
    {
        const uint n = std::min(count, left);
        for (uint i = 0; i < n; ++i)
            destination[i] = 8192;
        left -= n;
        return n;
    }
};

} // namespace

TEST_F(PlaybackTest, ADataSourcePlaysThroughItsStreamAndTheActiveSoundsAreListed)
{
    auto* source = new ConstantSource();
    source->left = 44100; // eight whole stream buffers and four values, then the end
    Emitter emitter;
    const uint handle = audio->PlayFromSource(0, Shader("amb"), SFX_ONCE, &emitter, source);
    source->Release(); // the stream holds its own reference
    ASSERT_NE(handle, SOUND_NOT_PLAYING);
    Pass();
    EXPECT_EQ(State(handle), uint(XAudio2Sound::STATE_PLAYING));
    EXPECT_TRUE(audio->IsStreamingSound(handle & XSoundRef::INDEX_MASK));
    audio->StreamPass();
    audio->StreamPass();
    // 22,050 Hz played at the mixer's 44,100 Hz: two frames out for each in.
    std::vector<std::vector<float>> out = Render(1000);
    EXPECT_FLOAT_EQ(out[0][500], 0.25f);

    audio->DumpActiveSounds();
    EXPECT_EQ(LogWith("Sound scene 0").size(), 1u);
    EXPECT_EQ(LogWith("Dump active ambient sounds").size(), 1u);
    EXPECT_EQ(LogWith(" streaming sample ''. No source").size(), 0u);
    // The emitter's name is its own; the stream has no sample.
    EXPECT_EQ(LogWith(" streaming sample '' source name ''").size(), 1u);

    // The stream's end (a silent frame carrying the end) ends the sound.
    for (int i = 0; i < 16 && audio->GetSound(handle); ++i) {
        audio->StreamPass();
        Render(44100);
        Pass();
    }
    EXPECT_EQ(audio->GetSound(handle), nullptr);
    EXPECT_EQ(emitter.ended, std::vector<uint>{handle});
}

TEST_F(PlaybackTest, ASoundThatEndedBeforeThePassCanStillBeEndedByItsOwner)
{
    // The owner of an emitter ends its sounds before it goes: one whose last
    // buffer finished but that the update pass has not freed yet must go
    // too, or the pass would tell an emitter that no longer exists.
    Emitter emitter;
    const uint handle = PlayAt("amb", SFX_ONCE, &emitter);
    Pass();
    Render(1100);
    ASSERT_FALSE(audio->GetScene(0)->ended.empty());
    audio->EndSounds(&emitter);
    EXPECT_EQ(emitter.ended, std::vector<uint>{handle});
    EXPECT_TRUE(audio->GetScene(0)->ended.empty());
    Pass();
    EXPECT_EQ(emitter.ended.size(), 1u);
    EXPECT_EQ(emitter.GetNumSoundRefs(), 0u);
}

TEST_F(PlaybackTest, ACustomConeIsCheckedForDirectionalSpatialSoundsOnly)
{
    Emitter emitter;
    const uint directional = PlayAt("dir3d", SFX_3D | SFX_DIRECTIONAL, &emitter);
    const uint plain = PlayAt("loop3d", SFX_3D | SFX_DIRECTIONAL, &emitter); // its shader has no cone
    const uint ambient = PlayAt("ambloop", 0, nullptr);
    const float pi = 3.14159265f;
    struct Case {
        const char* name;
        XSoundCone cone;
        bool accepted;
    } cases[] = {
        {"in range", {pi / 2, pi, 1.0f, 0.5f, 0.0f, 0.25f, 0.7f, 1.0f}, true},
        {"inner wider than outer", {pi, pi / 2, 1.0f, 0.5f, 0.0f, 0.25f, 0.7f, 1.0f}, false},
        {"outer beyond a full turn", {pi, 7.0f, 1.0f, 0.5f, 0.0f, 0.25f, 0.7f, 1.0f}, false},
        {"low-pass above 1", {pi / 2, pi, 1.0f, 0.5f, 1.5f, 0.25f, 0.7f, 1.0f}, false},
        {"negative reverb", {pi / 2, pi, 1.0f, 0.5f, 0.0f, 0.25f, -0.1f, 1.0f}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(audio->SetSoundCone(directional, c.cone), c.accepted) << c.name;
    EXPECT_FALSE(audio->SetSoundCone(plain, cases[0].cone));
    EXPECT_FALSE(audio->SetSoundCone(ambient, cases[0].cone));
    audio->EndSounds(0u);
}

namespace {

// A clock that never sleeps, and the widget's frame step in reach.
struct PlaybackVideoClock : VideoClock {
    double GetTime() const override { return 0.0; }
    double GetTimeSlice() const override { return 0.0; }
    void Sleep(uint) override {}
};

struct SteppedVideoWidget : VideoWidget {
    using VideoWidget::UpdateFrame;
};

} // namespace

// A video's sound: the widget plays it from its stream's ring through the
// shader "default_video". Mono and stereo alike reach the mixer; at the end
// of the video the last tenth of a second, less than a stream buffer, is
// heard before the sound ends.
TEST_F(PlaybackTest, AVideoWidgetsSoundReachesTheMixerToItsLastPart)
{
    WriteData("sounds/video.h", "sound \"default_video\"\n{\n \"fx/short\"\n type ambient\n}\n");
    SoundShaderCollection* videoShaders = audio->LoadShaderSources(CStr("sounds/video.h"));
    ASSERT_TRUE(videoShaders);
    ASSERT_TRUE(audio->LoadShaders(videoShaders));
    audio->SetCurrent();
    PlaybackVideoClock clock;
    for (const uint16_t channels : {uint16_t(1), uint16_t(2)}) {
        SCOPED_TRACE(channels);
        // One picture; a second of sound at 8192 in tenths, then a tenth
        // at 4096.
        videowriter::Video video;
        video.sound = true;
        video.channels = channels;
        video.rate = 22050;
        const size_t tenth = 2205u * channels;
        for (uint i = 0; i < 10; ++i)
            video.Sound(i * 1000000ull, std::vector<int16_t>(tenth, 8192));
        video.Sound(10000000ull, std::vector<int16_t>(tenth, 4096));
        video.Frame(0, 400000, 1, [](int, int) { return 0u; });
        const videowriter::Bytes bytes = video.Write();
        WriteData("videos/talk.wmv", std::string(bytes.begin(), bytes.end()));

        auto* widget = new SteppedVideoWidget();
        widget->SetClock(&clock);
        ASSERT_TRUE(widget->LoadVideo("videos/talk", 0));
        const uint handle = widget->GetSound();
        ASSERT_NE(handle, SOUND_NOT_PLAYING);
        ASSERT_NE(widget->GetAudioSource(), nullptr);
        // Loading queued the first second.
        EXPECT_EQ(widget->GetAudioSource()->DataReady(100000), 22050u * channels);
        EXPECT_EQ(widget->Play(VP_PLAY), 0);
        Pass();
        audio->StreamPass();
        audio->StreamPass();
        std::vector<std::vector<float>> out = Render(1000);
        ASSERT_FALSE(out.empty());
        // 22,050 Hz played at the mixer's 44,100 Hz.
        EXPECT_FLOAT_EQ(out[0][500], 0.25f);

        // The picture, then the end of the video: its sound plays out.
        widget->UpdateFrame(50.0f);
        widget->UpdateFrame(50.0f);
        EXPECT_FALSE(widget->IsLoaded());
        uint tail = 0;
        for (int step = 0; step < 64 && audio->GetSound(handle); ++step) {
            audio->StreamPass();
            out = Render(4410);
            for (float value : out[0])
                tail += value == 0.125f;
            Pass();
        }
        EXPECT_EQ(audio->GetSound(handle), nullptr);
        // Two frames out for each of the tenth's 2,205 (the first may blend
        // with the value before it).
        EXPECT_GE(tail, 4409u);
        EXPECT_LE(tail, 4410u);
        Widget::Free(widget);
    }

    // Stopping the video stops its sound; the widget's end ends it.
    auto* widget = new VideoWidget();
    widget->SetClock(&clock);
    ASSERT_TRUE(widget->LoadVideo("videos/talk", 0));
    const uint handle = widget->GetSound();
    EXPECT_EQ(widget->Play(VP_PLAY), 0);
    widget->Play(VP_STOP);
    EXPECT_TRUE(audio->IsStopped(handle));
    Widget::Free(widget);
    Pass();
    EXPECT_EQ(audio->GetSound(handle), nullptr);
    delete videoShaders;
}
