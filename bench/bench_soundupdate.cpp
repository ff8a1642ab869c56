// The sound update pass: 512 looping spatial sounds on 32 moving emitters,
// each pass moving the emitters and updating every sound with its spatial
// calculation (voice matrices, filters and the doppler ratio), the changes
// committed to the audio layer; nothing is mixed. The peer is OpenAL Soft on
// its loopback device with 512 playing mono sources: each pass sets every
// source's position and velocity and renders one frame, which is where
// OpenAL Soft applies the changes and makes its own spatial calculation.
// Items are sources (sounds) updated.
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_common.h"
#include "files/qlr_filesystem.h"
#include "files/qlr_ifilesystem.h"
#include "plat_audio.h"
#include "sound/qlr_soundshadercollection.h"
#include "sound/qlr_xaudio2system.h"
#include "sound/qlr_xsoundshader.h"
#include "sound/qlr_xsoundsource.h"

namespace {

using namespace qlr;

constexpr int kSounds = 512;
constexpr int kEmitters = 32;

struct Emitter : XSoundSource {
    Vector3 center{0.0f, 0.0f, 0.0f};
    Vector3 velocity{0.0f, 0.0f, 0.0f};
    Vector3 GetSoundCenter() const override { return center; }
    Vector3 GetSoundVelocity() const override { return velocity; }
};

std::string Wav()
{
    std::string data;
    for (int i = 0; i < 4410; ++i) {
        const auto v = int16_t(8000.0 * std::sin(i * 0.06));
        data += char(v & 0xFF);
        data += char((uint16_t(v) >> 8) & 0xFF);
    }
    auto put = [](std::string& out, uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out += char((value >> (8 * i)) & 0xFF);
    };
    std::string wav = "RIFF";
    put(wav, uint32_t(36 + data.size()), 4);
    wav += "WAVEfmt ";
    put(wav, 16, 4);
    put(wav, 1, 2);
    put(wav, 1, 2);
    put(wav, 44100, 4);
    put(wav, 88200, 4);
    put(wav, 2, 2);
    put(wav, 16, 2);
    wav += "data";
    put(wav, uint32_t(data.size()), 4);
    return wav + data;
}

void Write(const std::filesystem::path& path, const std::string& text)
{
    std::filesystem::create_directories(path.parent_path());
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
}

// Our side: the sound system with its 512 sounds playing.
struct Ours {
    std::filesystem::path root;
    FileSystem* fs = nullptr;
    XAudio2System* system = nullptr;
    SoundShaderCollection* sources = nullptr;
    std::vector<Emitter> emitters = std::vector<Emitter>(kEmitters);
    int frame = 0;
    bool ready = false;

    Ours()
    {
        char pattern[] = "/tmp/bench_soundupdate_XXXXXX";
        if (!mkdtemp(pattern))
            return;
        root = pattern;
        std::filesystem::create_directories(root / "profile");
        Write(root / "data/fx/engine.wav", Wav());
        Write(root / "data/sounds/bench.h",
              "sound \"engine\"\n{\n \"fx/engine\"\n type spatial\n range 500\n minrange 20\n doppler 1\n}\n");
        fs = CreateFileSystem((root / "profile").c_str(), false);
        if (!fs || !static_cast<IFileSystem*>(fs)->Add((root / "data").c_str(), 0, "data", 0))
            return;
        plat::SetAudioDeviceConfig(plat::AudioDeviceConfig{});
        system = new XAudio2System();
        if (!system->Initialize(nullptr, 0, 0, 44100, 16, true))
            return;
        sources = system->LoadShaderSources(CStr("sounds/bench.h"));
        if (!sources || !system->LoadShaders(sources))
            return;
        XSoundShader* shader = system->GetShader(CStr("engine"), 0);
        for (int i = 0; i < kSounds; ++i) {
            Emitter& e = emitters[size_t(i % kEmitters)];
            if (system->Play(0, shader, SFX_3D | SFX_DOPPLER, &e, 0.0f) == SOUND_NOT_PLAYING)
                return;
        }
        shader->Release();
        Move();
        system->UpdateSounds(0);
        ready = system->GetVoicesInUse() == uint(kSounds);
    }
    ~Ours()
    {
        if (system) {
            system->EndSounds(0u);
            delete sources;
            system->Release();
        }
        delete fs;
        if (!root.empty())
            std::filesystem::remove_all(root);
    }
    void Move()
    {
        ++frame;
        for (int i = 0; i < kEmitters; ++i) {
            const float a = 0.01f * float(frame) + float(i);
            emitters[size_t(i)].center = Vector3(100.0f * std::cos(a), 100.0f * std::sin(a), float(i));
            emitters[size_t(i)].velocity = Vector3(-std::sin(a), std::cos(a), 0.0f);
        }
    }
};

Ours& SharedOurs()
{
    static Ours ours;
    return ours;
}

// The peer: OpenAL Soft's loopback device with 512 playing sources.
struct Peer {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    ALuint buffer = 0;
    std::vector<ALuint> sources = std::vector<ALuint>(kSounds);
    LPALCRENDERSAMPLESSOFT render = nullptr;
    int frame = 0;
    bool ready = false;

    Peer()
    {
        auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        if (!open || !render)
            return;
        device = open(nullptr);
        if (!device)
            return;
        const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                     ALC_FREQUENCY, 44100, ALC_MONO_SOURCES, kSounds, 0};
        context = alcCreateContext(device, attributes);
        if (!context || !alcMakeContextCurrent(context))
            return;
        std::vector<int16_t> samples(4410);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = int16_t(8000.0 * std::sin(double(i) * 0.06));
        alGenBuffers(1, &buffer);
        alBufferData(buffer, AL_FORMAT_MONO16, samples.data(), ALsizei(samples.size() * 2), 44100);
        alGenSources(kSounds, sources.data());
        if (alGetError() != AL_NO_ERROR)
            return;
        for (ALuint s : sources) {
            alSourcei(s, AL_BUFFER, ALint(buffer));
            alSourcei(s, AL_LOOPING, AL_TRUE);
            alSourcef(s, AL_REFERENCE_DISTANCE, 20.0f);
            alSourcef(s, AL_MAX_DISTANCE, 500.0f);
            alSourcePlay(s);
        }
        ready = alGetError() == AL_NO_ERROR;
    }
    ~Peer()
    {
        if (context) {
            alDeleteSources(kSounds, sources.data());
            alDeleteBuffers(1, &buffer);
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(context);
        }
        if (device)
            alcCloseDevice(device);
    }
};

Peer& SharedPeer()
{
    static Peer peer;
    return peer;
}

void BM_OursUpdate(benchmark::State& state)
{
    Ours& ours = SharedOurs();
    if (!ours.ready) {
        state.SkipWithError("the sound system did not start its sounds");
        return;
    }
    for (auto _ : state) {
        ours.Move();
        ours.system->UpdateSounds(0);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSounds);
}

void BM_PeerUpdate(benchmark::State& state)
{
    Peer& peer = SharedPeer();
    if (!peer.ready) {
        state.SkipWithError("OpenAL Soft's loopback device did not start");
        return;
    }
    float frame[2];
    for (auto _ : state) {
        ++peer.frame;
        for (int i = 0; i < kSounds; ++i) {
            const float a = 0.01f * float(peer.frame) + float(i % kEmitters);
            alSource3f(peer.sources[size_t(i)], AL_POSITION, 100.0f * std::cos(a), float(i % kEmitters),
                       100.0f * std::sin(a));
            alSource3f(peer.sources[size_t(i)], AL_VELOCITY, -std::sin(a), 0.0f, std::cos(a));
        }
        peer.render(peer.device, frame, 1);
        benchmark::DoNotOptimize(frame[0]);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSounds);
}

BENCHMARK(BM_OursUpdate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PeerUpdate)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    KeepFreedMemory();
    const std::vector<RatioPair> pairs = {
        {"update pass, 512 spatial sounds / OpenAL Soft loopback", "BM_OursUpdate", "BM_PeerUpdate", 1.0},
    };
    return RunRatioMain(argc, argv, "items_per_second", pairs);
}
