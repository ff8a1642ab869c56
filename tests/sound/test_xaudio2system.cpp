// The audio back end over the platform audio layer: start-up and its
// failures, scenes and volumes, the "audio" settings, the environments file
// and reverb blending, samples read from RIFF files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "files/qlr_xml.h"
#include "plat_audio.h"
#include "sound/qlr_loadsampleresource.h"
#include "sound/qlr_soundshadercollection.h"
#include "sound/qlr_xaudio2sample.h"
#include "sound/qlr_xaudio2soundenv.h"
#include "sound/qlr_xaudio2system.h"
#include "sound/qlr_xsoundsystemstats.h"
#include "audio_fixture.h"
#include "ogg_writer.h"

using namespace qlr;

using namespace audiotest;

namespace {

bool SameReverb(const plat::AudioReverbParameters& a, const plat::AudioReverbParameters& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

TEST_F(AudioTest, InitializeMakesEightReverbSubmixesWithTheGenericReverb)
{
    EXPECT_FALSE(audio->IsInitialized());
    ASSERT_TRUE(audio->Initialize(nullptr, 0, 0, 44100, 16, true));
    EXPECT_TRUE(audio->IsInitialized());
    EXPECT_EQ(LogWith("sound reverb:"),
              std::vector<std::string>{"0 sound reverb: 8 scene submixes at 44100 Hz, room -1000 mB (-3300 mB at 5000 "
                                       "Hz), decay 1.49 s (high-frequency ratio 0.54), reflections -2560 mB after "
                                       "0.162 s, reverb -613 mB after 0.088 s, diffusion 79, density 100"});
    EXPECT_TRUE(audio->Initialize(nullptr, 0, 0, 44100, 16, true)); // once only
    EXPECT_EQ(audio->GetXAudio2()->GetPerformanceData().submixVoiceCount, 8u);
    const plat::AudioReverbParameters generic = I3DL2Reverb::Generic().ToNative();
    for (uint i = 0; i < XSoundSystem::MAX_SOUND_SCENES; ++i) {
        const XAudio2System::SoundScene* scene = audio->GetScene(i);
        ASSERT_TRUE(scene && scene->submix);
        EXPECT_EQ(scene->submix->GetVoiceDetails().inputChannels, 1u);
        plat::AudioReverbParameters got{};
        ASSERT_EQ(scene->submix->GetEffectParameters(0, &got, sizeof got), plat::AUDIO_OK);
        EXPECT_TRUE(SameReverb(got, generic)) << i;
        EXPECT_EQ(scene->reverb, I3DL2Reverb::Default());
    }
    EXPECT_EQ(audio->GetScene(8), nullptr);
    EXPECT_EQ(audio->GetOutputChannels(), 2u);
    EXPECT_EQ(audio->GetOperationSet() % 2, 1u);
    EXPECT_EQ(audio->GetOperationSet() % 2, 1u);
}

TEST_F(AudioTest, DeviceFailuresLeaveTheModuleWithoutSound)
{
    struct Case {
        const char* what;
        plat::AudioDeviceConfig config;
        bool result;
        std::vector<std::string> log;
        uint submixes;
    };
    auto config = [](auto change) {
        plat::AudioDeviceConfig c;
        change(c);
        return c;
    };
    const Case cases[] = {
        {"engine", config([](auto& c) { c.failCreate = plat::AUDIO_E_DEVICE_INVALIDATED; }), false,
         {"4 XAudio2Create returns 88960004", "4 XAUDIO2_E_DEVICE_INVALIDATED"}, 0},
        {"engine, other code", config([](auto& c) { c.failCreate = plat::AUDIO_E_FAIL; }), false,
         {"4 XAudio2Create returns 80004005"}, 0},
        {"details", config([](auto& c) { c.failDeviceDetails = plat::AUDIO_E_FAIL; }), false, {}, 0},
        {"nine channels", config([](auto& c) { c.channels = 9; }), false, {}, 0},
        {"mastering", config([](auto& c) { c.failMastering = plat::AUDIO_E_INVALID_CALL; }), false, {}, 0},
        {"reverb", config([](auto& c) { c.failReverb = plat::AUDIO_E_XAPO_CREATION_FAILED; }), true, {}, 0},
        {"submix", config([](auto& c) { c.failSubmix = plat::AUDIO_E_FAIL; }), true, {}, 0},
    };
    for (const Case& c : cases) {
        plat::SetAudioDeviceConfig(c.config);
        log.lines.clear();
        auto* system = new XAudio2System();
        EXPECT_EQ(system->Initialize(nullptr, 0, 0, 44100, 16, true), c.result) << c.what;
        EXPECT_EQ(system->IsInitialized(), c.result) << c.what;
        EXPECT_EQ(log.lines, c.log) << c.what;
        uint submixes = 0;
        for (uint i = 0; i < 8; ++i)
            submixes += system->GetScene(i)->submix != nullptr;
        EXPECT_EQ(submixes, c.submixes) << c.what;
        system->Release();
    }
}

TEST_F(AudioTest, WithoutSoundPlaysGiveNothingAndSamplesCountAsLoaded)
{
    auto* sample = audio->FindOrCreateSample(CStr("fx/none"));
    EXPECT_TRUE(audio->Load(sample, 0));
    EXPECT_TRUE(sample->IsLoaded());
    EXPECT_EQ(audio->GetNumResident(), 0u);
    EXPECT_EQ(audio->Play(0, nullptr, 0, nullptr, 1.0f), SOUND_NOT_PLAYING);
    sample->Release();
}

TEST_F(AudioTest, AudioSettingsGainTheirDefaultsAndClampTheVolumes)
{
    struct Case {
        const char* music;
        const char* effects;
        float musicVolume;
        float effectsVolume;
    } cases[] = {
        {nullptr, nullptr, 1.0f, 1.0f}, {"150", "-5", 1.0f, 0.0f}, {"40", "abc", 0.4f, 0.0f}, {"0", "100", 0.0f, 1.0f}};
    for (const Case& c : cases) {
        TiXmlElement root("settings");
        if (c.music) {
            auto* element = static_cast<TiXmlElement*>(root.LinkEndChild(new TiXmlElement("audio")));
            element->SetAttribute("musicvolume", c.music);
            element->SetAttribute("effectsvolume", c.effects);
        }
        audio->SetMasterMusicVolume(0.5f);
        audio->SetMasterEffectsVolume(0.5f);
        EXPECT_TRUE(audio->OnChangeSettings(&root));
        const TiXmlElement* element = root.FirstChildElement("audio");
        ASSERT_TRUE(element);
        for (const char* key : {"reverb", "occlusion", "outputrate", "quality", "musicvolume", "effectsvolume"})
            EXPECT_STRNE(element->Attribute(key, "").cstr(), "") << key;
        if (!c.music) {
            EXPECT_STREQ(element->Attribute("outputrate", "").cstr(), "44100");
        }
        EXPECT_FLOAT_EQ(audio->GetMasterMusicVolume(), c.musicVolume) << (c.music ? c.music : "none");
        EXPECT_FLOAT_EQ(audio->GetMasterEffectsVolume(), c.effectsVolume);
    }
}

TEST_F(AudioTest, SceneAndMasterVolumes)
{
    XAudio2System::SoundScene* scene = audio->GetScene(3);
    audio->SetSceneEffectsVolume(3, -0.5f);
    EXPECT_FLOAT_EQ(scene->effectsVolume, -0.5f);        // kept as asked
    EXPECT_FLOAT_EQ(scene->effectiveEffectsVolume, 0.0f); // what voices get
    EXPECT_EQ(scene->changes, XAudio2System::SCENE_EFFECTS_VOLUME_CHANGED);
    audio->SetSceneEffectsVolume(3, 1.5f);
    EXPECT_FLOAT_EQ(scene->effectsVolume, 1.0f);
    audio->SetSceneMusicVolume(3, -0.5f);
    EXPECT_FLOAT_EQ(scene->musicVolume, 0.0f);
    audio->SetSceneMusicVolume(8, 0.5f); // no such scene
    audio->SetSceneEffectsVolume(99, 0.5f);

    audio->SetSceneMusicVolume(2, 0.5f);
    audio->SetMasterMusicVolume(0.5f);
    EXPECT_FLOAT_EQ(audio->GetScene(2)->effectiveMusicVolume, 0.25f);
    for (uint i = 0; i < 8; ++i)
        audio->GetScene(i)->changes = 0;
    audio->SetMasterMusicVolume(0.5f); // unchanged: no scene marked
    audio->SetMasterEffectsVolume(1.0f);
    for (uint i = 0; i < 8; ++i)
        EXPECT_EQ(audio->GetScene(i)->changes, 0u) << i;
    audio->SetMasterEffectsVolume(2.0f); // clamped to 1.0, unchanged
    EXPECT_EQ(audio->GetScene(0)->changes, 0u);
}

TEST_F(AudioTest, ListenerTurnsIntoTheLayerAxes)
{
    ListenerParameters listener;
    listener.position = Vector3(1.0f, 2.0f, 3.0f);
    listener.cone.outerVolume = 0.5f;
    audio->SetListener(1, listener);
    const XAudio2System::SoundScene* scene = audio->GetScene(1);
    EXPECT_EQ(scene->position.y, 3.0f);
    EXPECT_EQ(scene->position.z, 2.0f);
    EXPECT_EQ(scene->top.y, 1.0f); // engine up (z) is the layer's y
    EXPECT_EQ(scene->cone.outerVolume, 0.5f);
    EXPECT_EQ(audio->GetScene(0)->cone.innerAngle, ListenerParameters().cone.innerAngle);
}

TEST_F(AudioTest, EnvironmentsFileErrors)
{
    struct Case {
        const char* what;
        const char* text;
        bool result;
        const char* message;
        uint environments;
    } cases[] = {
        {"brace first", "{\n", false, "Out of sequence", 0},
        {"env without a name", "env\n", false, "Unexpected end of line", 0},
        {"env inside env", "env \"a\"\nenv \"b\"\n", false, "Out of sequence", 1},
        {"parameter outside", "DecayTime 2.0\n", false, "Out of sequence", 0},
        {"parameter in another case", "env \"a\"\n{\ndecaytime 2.0\n}\n", false, nullptr, 1},
        {"unknown parameter", "env \"a\"\n{\nRoomSize 2\n}\n", false, nullptr, 1},
        {"value not a number", "env \"a\"\n{\nRoom \"x\"\n}\n", false, nullptr, 1},
        {"name not quoted", "env a\n", false, nullptr, 0},
        {"capitals open", "ENV \"Cave\"\n{\nRoom -1000\n}\nenv \"Hall\"\n{\n}\n", true, nullptr, 2},
    };
    for (const Case& c : cases) {
        auto* system = new XAudio2System();
        log.lines.clear();
        WriteData("sounds/xaudio2env.h", c.text);
        EXPECT_EQ(system->LoadEnvironments(CStr("sounds/xaudio2env.h")), c.result) << c.what;
        EXPECT_EQ(system->GetNumEnvironment(), c.environments) << c.what;
        if (c.message) {
            EXPECT_EQ(LogWith(c.message).size(), 1u) << c.what;
        }
        system->Release();
    }
}

TEST_F(AudioTest, EnvironmentParametersBlendAndClamp)
{
    WriteData("sounds/xaudio2env.h", "env \"Cave\"\n{\n  WetDryMix 50\n  Room -1000\n  RoomHF -200\n"
                                     "  DecayTime 3.5\n  Reflections 500\n  Reverb -2000\n  HFReference 4000\n}\n"
                                     "env \"Bare\"\n{\n}\n");
    ASSERT_TRUE(audio->LoadEnvironments(CStr("sounds/xaudio2env.h")));
    const uint cave = audio->FindEnvironment(CStr("cave"));
    const uint bare = audio->FindEnvironment(CStr("BARE"));
    ASSERT_EQ(cave, 0u);
    ASSERT_EQ(bare, 1u);
    EXPECT_EQ(audio->FindEnvironment(CStr("Hall")), XAudio2System::NO_ENVIRONMENT);
    auto* env = XAudio2SoundEnv::SafeCast(audio->GetEnvironmentObject(cave));
    ASSERT_TRUE(env);
    EXPECT_TRUE(env->HasType(TYPEID_XSOUNDENV));
    EXPECT_EQ(env->m_Reverb.room, -1000);
    EXPECT_FLOAT_EQ(env->m_Reverb.decayTime, 3.5f);

    XAudio2System::SoundScene* scene = audio->GetScene(0);
    const I3DL2Reverb before = scene->reverb;
    EXPECT_FALSE(audio->SetEnvironment(0, XAudio2System::NO_ENVIRONMENT, XAudio2System::NO_ENVIRONMENT, 0.5f));
    EXPECT_FALSE(audio->SetEnvironment(0, 7, 99, 0.5f)); // no environment at either index
    EXPECT_EQ(scene->reverb, before);
    EXPECT_EQ(scene->changes, 0u);

    // one environment alone, whatever t; unset parameters clamped
    audio->SetEnvironment(0, bare, XAudio2System::NO_ENVIRONMENT, 0.5f);
    EXPECT_FLOAT_EQ(scene->reverb.decayTime, 0.1f);
    EXPECT_FLOAT_EQ(scene->reverb.hfReference, 20.0f);
    EXPECT_FLOAT_EQ(scene->reverb.decayHFRatio, 0.1f);
    EXPECT_EQ(scene->changes, XAudio2System::SCENE_REVERB_CHANGED);
    scene->changes = 0;
    audio->SetEnvironment(0, bare, XAudio2System::NO_ENVIRONMENT, 0.5f);
    EXPECT_EQ(scene->changes, 0u); // the same result marks nothing

    struct Case {
        float t;
        float decayTime;
        int room;
        int reflections;
    } cases[] = {{-1.0f, 3.5f, -1000, 500}, {0.0f, 3.5f, -1000, 500}, {0.5f, 1.75f, -500, 250},
                 {1.0f, 0.1f, 0, 0},        {4.0f, 0.1f, 0, 0}};
    for (const Case& c : cases) {
        audio->SetEnvironment(1, cave, bare, c.t);
        const I3DL2Reverb& r = audio->GetScene(1)->reverb;
        EXPECT_FLOAT_EQ(r.decayTime, c.decayTime) << c.t;
        EXPECT_EQ(r.room, c.room) << c.t;
        EXPECT_EQ(r.reflections, c.reflections) << c.t;
    }
    EXPECT_FALSE(audio->SetEnvironment(8, cave, bare, 0.5f)); // no such scene

    // A value past the float range blends like the largest float, never into
    // no number: every blend stays within the parameters' ranges.
    WriteData("sounds/xaudio2env.h", "env \"Loud\"\n{\n  WetDryMix 1" + std::string(50, '0') + "\n  Room -1" +
                                         std::string(50, '0') + "\n}\n");
    ASSERT_TRUE(audio->LoadEnvironments(CStr("sounds/xaudio2env.h")));
    const uint loud = audio->FindEnvironment(CStr("Loud"));
    ASSERT_NE(loud, XAudio2System::NO_ENVIRONMENT);
    for (float t : {0.3f, 0.5f, 0.9f}) {
        audio->SetEnvironment(2, loud, bare, t);
        const I3DL2Reverb& r = audio->GetScene(2)->reverb;
        EXPECT_EQ(r, r.Clamped()) << t;
        EXPECT_FLOAT_EQ(r.wetDryMix, 100.0f) << t;
        EXPECT_EQ(r.room, -10000) << t;
    }
}

TEST(I3DL2ReverbConversion, RangesOfTheEffectRecord)
{
    struct Case {
        I3DL2Reverb in;
    } cases[] = {{I3DL2Reverb::Default()}, {I3DL2Reverb::Generic()}, {I3DL2Reverb{}},
                 {{1e9f, 99999, 99999, 1e9f, 1e9f, 1e9f, 99999, 1e9f, 99999, 1e9f, 1e9f, 1e9f, 1e9f}}};
    for (const Case& c : cases) {
        const plat::AudioReverbParameters n = c.in.ToNative();
        EXPECT_LE(n.wetDryMix, 100.0f);
        EXPECT_LE(n.reflectionsDelay, 300u);
        EXPECT_LE(n.reverbDelay, 85u);
        EXPECT_LE(n.earlyDiffusion, 15u);
        EXPECT_LE(n.lowEQGain, 12u);
        EXPECT_LE(n.highEQGain, 8u);
        EXPECT_GE(n.decayTime, 0.1f);
        EXPECT_GE(n.roomFilterFreq, 20.0f);
        EXPECT_LE(n.reverbGain, 20.0f);
    }
    const plat::AudioReverbParameters generic = I3DL2Reverb::Generic().ToNative();
    EXPECT_EQ(generic.reflectionsDelay, 162u);
    EXPECT_EQ(generic.reverbDelay, 88u > 85u ? 85u : 88u);
    EXPECT_FLOAT_EQ(generic.roomFilterMain, -10.0f);
    EXPECT_FLOAT_EQ(generic.reflectionsGain, -25.6f);
}

TEST_F(AudioTest, RiffSamplesLoadPcmAndAdpcm)
{
    ASSERT_TRUE(audio->Initialize(nullptr, 0, 0, 44100, 16, true));
    std::string pcm(2 * 22050, '\0'); // one second of mono
    XAudio2Sample* a = LoadWav("fx/a", RiffWriter().Chunk("LIST", "abcd").Chunk("fmt ", PcmFmt()).Chunk("data", pcm).File());
    ASSERT_TRUE(a->IsLoaded());
    EXPECT_EQ(a->GetNumSamples(), 22050u);
    EXPECT_FLOAT_EQ(a->GetTimeLength(), 1.0f);
    EXPECT_EQ(a->GetSize(), pcm.size());
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a->GetData()) % 16, 0u);
    EXPECT_EQ(a->GetFormat()->extraSize, 18u);
    EXPECT_TRUE(audio->IsResident(a));

    // the same six fields share one format record
    XAudio2Sample* b = LoadWav("fx/b", RiffWriter().Chunk("fmt ", PcmFmt()).Chunk("data", std::string(8, '\1')).File());
    ASSERT_TRUE(b->IsLoaded());
    ASSERT_TRUE(a->GetFormat() && b->GetFormat());
    EXPECT_TRUE(b->GetFormat()->SameAs(*a->GetFormat()));
    EXPECT_EQ(audio->GetNumFormats(), 1u) << "no second record";

    // MS-ADPCM, 512 frames to a 1024-byte mono block
    XAudio2Sample* c = LoadWav("fx/c", RiffWriter()
                                           .Chunk("fmt ", Fmt(2, 1, 22050, 263, 4, 512, 50))
                                           .Chunk("data", std::string(2 * 263, '\0'))
                                           .File());
    ASSERT_TRUE(c->IsLoaded());
    EXPECT_EQ(c->GetNumSamples(), 1024u);
    EXPECT_EQ(c->GetFormat()->extraSize, 32u);
    EXPECT_EQ(audio->GetNumFormats(), 2u);

    XSoundSystemStats stats;
    audio->GetStats(stats);
    EXPECT_EQ(stats.samples, 3u);
    EXPECT_EQ(stats.residentSamples, 3u);
    EXPECT_EQ(stats.residentBytes, pcm.size() + 8 + 2 * 263);
    EXPECT_FLOAT_EQ(audio->GetSampleTimeLength(CStr("fx/a")), 1.0f);
    EXPECT_FLOAT_EQ(audio->GetSampleTimeLength(CStr("fx/missing")), 0.0f);
    EXPECT_EQ(audio->GetNumSamples(), 3u); // the temporary sample was not registered
    a->Unload();
    EXPECT_FALSE(audio->IsResident(a));
    for (XSoundSample* s : {static_cast<XSoundSample*>(a), static_cast<XSoundSample*>(b), static_cast<XSoundSample*>(c)})
        s->Release();
}

TEST_F(AudioTest, RiffFilesThatCannotLoad)
{
    ASSERT_TRUE(audio->Initialize(nullptr, 0, 0, 44100, 16, true));
    const std::string data(64, '\0');
    struct Case {
        const char* what;
        std::string file;
        const char* message;
    } cases[] = {
        {"ADPCM 500 frames a block",
         RiffWriter().Chunk("fmt ", Fmt(2, 1, 22050, 256, 4, 500, 50)).Chunk("data", data).File(),
         "4 ADPCM sample with wrong wSamplesPerBlock == 500"},
        {"data before fmt", RiffWriter().Chunk("data", data).Chunk("fmt ", PcmFmt()).File(), nullptr},
        {"empty data", RiffWriter().Chunk("fmt ", PcmFmt()).Chunk("data", "").File(), nullptr},
        {"no data", RiffWriter().Chunk("fmt ", PcmFmt()).File(), nullptr},
        {"XMA2", RiffWriter().Chunk("fmt ", Fmt(0x166, 1, 22050, 2, 16)).Chunk("data", data).File(), nullptr},
        {"zero channels", RiffWriter().Chunk("fmt ", Fmt(1, 0, 22050, 2, 16)).Chunk("data", data).File(), nullptr},
        {"zero bits", RiffWriter().Chunk("fmt ", Fmt(1, 1, 22050, 2, 0)).Chunk("data", data).File(), nullptr},
        {"zero rate", RiffWriter().Chunk("fmt ", Fmt(1, 1, 0, 2, 16)).Chunk("data", data).File(), nullptr},
        {"zero block", RiffWriter().Chunk("fmt ", Fmt(1, 1, 22050, 0, 16)).Chunk("data", data).File(), nullptr},
        {"data longer than the file",
         RiffWriter().Chunk("fmt ", PcmFmt()).Chunk("data", data, 0x7FFFFFF0).File(), nullptr},
        {"not RIFF", "RIFX" + RiffWriter().Chunk("fmt ", PcmFmt()).File().substr(4), nullptr},
        {"truncated head", "RIFF\x10", nullptr},
        // chunks follow each other without a pad byte: after an odd-sized
        // chunk the padded "fmt " is not found where the walk looks.
        {"odd chunk with pad", RiffWriter().Chunk("LIST", std::string("abc") + '\0', 3).Chunk("fmt ", PcmFmt()).Chunk("data", data).File(),
         nullptr},
    };
    int n = 0;
    for (const Case& c : cases) {
        log.lines.clear();
        XAudio2Sample* s = LoadWav("bad/" + std::to_string(n++), c.file);
        EXPECT_TRUE(s->IsCannotLoad()) << c.what;
        EXPECT_FALSE(s->IsLoaded()) << c.what;
        EXPECT_EQ(s->GetData(), nullptr) << c.what;
        if (c.message) {
            EXPECT_EQ(log.lines, std::vector<std::string>{c.message}) << c.what;
        }
        EXPECT_FALSE(audio->Load(s, XAudio2System::LOAD_AT_ONCE)) << c.what;
        s->Release();
    }
    // an odd-sized chunk without a pad byte, and a "fmt " larger than the
    // record, load
    XAudio2Sample* odd = LoadWav("odd", RiffWriter()
                                            .Chunk("LIST", "abc")
                                            .Chunk("fmt ", PcmFmt(2) + std::string(60, 'x'))
                                            .Chunk("data", data)
                                            .File());
    EXPECT_TRUE(odd->IsLoaded());
    EXPECT_EQ(odd->GetNumSamples(), 16u);
    odd->Release();
}

TEST_F(AudioTest, OggSamplesDecodeToTheirFrameCount)
{
    ASSERT_TRUE(audio->Initialize(nullptr, 0, 0, 44100, 16, true));
    struct Case {
        int channels;
        long rate;
        long frames;
        bool loads;
    } cases[] = {{1, 22050, 30000, true}, {2, 44100, 70001, true}, {1, 8000, 100, true}, {3, 22050, 5000, false}};
    int n = 0;
    for (const Case& c : cases) {
        const std::string name = "ogg/" + std::to_string(n++);
        const std::string file = soundtest::EncodeOgg(c.channels, c.rate, c.frames);
        ASSERT_FALSE(file.empty());
        WriteData(name + ".ogg", file);
        WriteData(name + ".wav", RiffWriter().Chunk("fmt ", PcmFmt()).Chunk("data", "abcd").File());
        auto* sample = static_cast<XAudio2Sample*>(audio->FindOrCreateSample(CStr(name.c_str())));
        EXPECT_EQ(audio->Load(sample, XAudio2System::LOAD_AT_ONCE), c.loads) << c.channels;
        if (c.loads) {
            EXPECT_EQ(sample->GetType(), SAMPLE_OGG); // the Ogg file comes first
            EXPECT_EQ(sample->GetNumSamples(), uint(c.frames)) << c.frames;
            EXPECT_EQ(sample->GetSize(), uint(c.frames * c.channels * 2));
            EXPECT_EQ(sample->GetFormat()->channels, c.channels);
            EXPECT_EQ(sample->GetFormat()->samplesPerSec, uint(c.rate));
            EXPECT_FLOAT_EQ(sample->GetTimeLength(), float(c.frames) / float(c.rate));
        }
        sample->Release();
    }
    // pageless data, and a stream cut after its headers
    WriteData("ogg/junk.ogg", std::string(40000, 'x'));
    auto* junk = audio->FindOrCreateSample(CStr("ogg/junk"));
    EXPECT_FALSE(audio->Load(junk, XAudio2System::LOAD_AT_ONCE));
    junk->Release();
    const std::string whole = soundtest::EncodeOgg(1, 22050, 30000);
    WriteData("ogg/cut.ogg", whole.substr(0, 200));
    auto* cut = audio->FindOrCreateSample(CStr("ogg/cut"));
    EXPECT_FALSE(audio->Load(cut, XAudio2System::LOAD_AT_ONCE));
    cut->Release();
}

TEST_F(AudioTest, BackgroundLoadAppliesThenMakesResident)
{
    ASSERT_TRUE(audio->Initialize(nullptr, 0, 0, 44100, 16, true));
    WriteData("bg/ok.wav", RiffWriter().Chunk("fmt ", PcmFmt()).Chunk("data", std::string(400, '\0')).File());
    WriteData("bg/bad.wav", RiffWriter().Chunk("fmt ", PcmFmt()).File());
    auto* ok = static_cast<XAudio2Sample*>(audio->FindOrCreateSample(CStr("bg/ok")));
    auto* bad = static_cast<XAudio2Sample*>(audio->FindOrCreateSample(CStr("bg/bad")));
    auto* okLoad = new LoadSampleResource(ok, 0);
    auto* badLoad = new LoadSampleResource(bad, 0);
    EXPECT_TRUE(ok->IsLoading());
    EXPECT_TRUE(audio->Load(ok, 0)); // pending: nothing more to do
    EXPECT_STREQ(okLoad->GetName().cstr(), "bg/ok");
    EXPECT_STREQ(okLoad->GetTypeName(), "LoadSampleResource");

    EXPECT_TRUE(okLoad->DoLoad()); // the loader thread's part
    EXPECT_FALSE(ok->IsLoaded());
    EXPECT_FALSE(audio->IsResident(ok));
    EXPECT_EQ(okLoad->GetDataSize(), 400u);
    okLoad->Apply();
    EXPECT_TRUE(ok->IsLoaded());
    EXPECT_TRUE(audio->IsResident(ok));
    EXPECT_EQ(audio->GetResidentTotal(), 400u);

    EXPECT_FALSE(badLoad->DoLoad());
    EXPECT_EQ(LogWith("Cannot load sample 'bg/bad'").size(), 1u);
    badLoad->Apply();
    EXPECT_TRUE(bad->IsCannotLoad());
    delete okLoad;
    delete badLoad;
    EXPECT_FALSE(ok->IsLoading());
    EXPECT_FALSE(audio->Load(bad, 0));
    ok->Release();
    bad->Release();
}

TEST_F(AudioTest, BlendedReverbReachesTheSubmixWithTheFirstPassThatHasSpatialSounds)
{
    ASSERT_TRUE(audio->Initialize(nullptr, 0, 0, 44100, 16, true));
    WriteData("sounds/xaudio2env.h", "env \"A\"\n{\nRoom -2000\nDecayTime 4\nReflectionsDelay 0.1\n}\n"
                                     "env \"B\"\n{\nRoom -1000\nDecayTime 2\nReflectionsDelay 0.2\n}\n");
    ASSERT_TRUE(audio->LoadEnvironments(CStr("sounds/xaudio2env.h")));
    XAudio2System::SoundScene* scene = audio->GetScene(2);
    audio->SetEnvironment(2, 0, 1, 0.5f);
    auto effect = [scene] {
        plat::AudioReverbParameters p{};
        scene->submix->GetEffectParameters(0, &p, sizeof p);
        return p;
    };
    audio->UpdateSounds(2); // no spatial sound: the change waits
    EXPECT_TRUE(SameReverb(effect(), I3DL2Reverb::Generic().ToNative()));
    EXPECT_EQ(scene->changes, XAudio2System::SCENE_REVERB_CHANGED);

    XSoundRef* ref = audio->TakeFreeSlot();
    scene->spatial.Append(ref);
    audio->UpdateSounds(2);
    const plat::AudioReverbParameters p = effect();
    EXPECT_FLOAT_EQ(p.roomFilterMain, -15.0f);
    EXPECT_FLOAT_EQ(p.decayTime, 3.0f);
    EXPECT_EQ(p.reflectionsDelay, 150u);
    EXPECT_EQ(scene->changes, 0u);
    scene->spatial.Unlink(ref);
    audio->ReturnSlot(ref);
}

TEST_F(AudioTest, ShadersAndTheirSamplesAreTheBackEndsOwn)
{
    WriteData("sounds/s.h", "sound \"gun\"\n{\n  \"fx/a\"\n  \"fx/b\"\n}\n");
    SoundShaderCollection* sources = audio->LoadShaderSources(CStr("sounds/s.h"));
    ASSERT_TRUE(sources);
    ASSERT_TRUE(audio->LoadShaders(sources));
    XSoundShader* shader = audio->GetShader(CStr("gun"), 0);
    ASSERT_TRUE(shader);
    EXPECT_TRUE(shader->HasType(TYPEID_XAUDIO2SHADER));
    EXPECT_TRUE(shader->HasType(TYPEID_XSOUNDSHADER));
    XSoundSample* a = shader->GetSample(0);
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->HasType(TYPEID_XAUDIO2SAMPLE));
    shader->Release();
    delete sources;
}
