// Set-up shared by the sound fuzz programs: a scratch data folder mounted in
// a file system, the string pool, a quiet log, and a sound system whose back
// end plays nothing (its samples load at once and hold no data).
#pragma once
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/qlr_staticbuffer.h"
#include "core/qlr_logseam.h"
#include "files/qlr_filesystem.h"
#include "files/qlr_ifilesystem.h"
#include "sound/qlr_isoundsystem.h"
#include "sound/qlr_soundshaderclass.h"
#include "sound/qlr_xsoundsample.h"
#include "sound/qlr_xsoundshader.h"

namespace fuzz_sound {

inline std::string g_Folder;

inline void Setup(const char* tag)
{
    static bool done = [tag] {
        qlr::g_pStatic = qlr::CreateStaticBuffer(1 << 22, 0);
        qlr::SetLogSeamSink([](int, const char*, void*) {}, nullptr);
        std::string pattern = std::string("/tmp/") + tag + "_XXXXXX";
        const char* root = mkdtemp(pattern.data());
        if (!root)
            std::abort();
        g_Folder = root;
        const std::string data = g_Folder + "/data";
        mkdir(data.c_str(), 0700);
        qlr::FileSystem* fs = qlr::CreateFileSystem((g_Folder + "/profile").c_str(), false);
        if (!fs || !static_cast<qlr::IFileSystem*>(fs)->Add(data.c_str(), 0, "data", 0))
            std::abort();
        fs->SetCurrent();
        return true;
    }();
    (void)done;
}

inline void WriteInput(const char* name, const void* data, size_t size)
{
    const std::string path = g_Folder + "/data/" + name;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        std::abort();
    if (size)
        std::fwrite(data, 1, size, file);
    std::fclose(file);
}

class SilentSample : public qlr::XSoundSample {
public:
    using XSoundSample::XSoundSample;
    void Unload() override {}
    qlr::XSoundStreaming* CreateStreaming() override { return nullptr; }
};

class SilentSoundSystem : public qlr::ISoundSystem {
public:
    SilentSoundSystem()
    {
        InitSounds();
        AddShaderClass(new qlr::SoundShaderClass());
    }
    ~SilentSoundSystem() override { Cleanup(); }

    qlr::XSoundShader* CreateShader(qlr::CStr name) override
    {
        auto* shader = new qlr::XSoundShader(this, name);
        RegisterShader(shader);
        return shader;
    }
    qlr::XSoundSample* CreateSample(qlr::CStr name) override { return new SilentSample(this, name); }
    bool Load(qlr::XSoundSample* sample, qlr::uint) override
    {
        sample->SetLoaded();
        return true;
    }
    using ISoundSystem::Load;
    qlr::uint Play(qlr::uint, qlr::XSoundShader*, qlr::uint, qlr::XSoundSource*, float) override { return 0; }
    qlr::uint PlayFromSource(qlr::uint, qlr::XSoundShader*, qlr::uint, qlr::XSoundSource*,
                             qlr::XAudioDataSource*) override
    {
        return 0;
    }
    bool ExitSoundLoop(qlr::uint) override { return false; }
    bool StopSound(qlr::uint, qlr::uint) override { return false; }
    bool IsStopped(qlr::uint) const override { return true; }
    bool StartSound(qlr::uint) override { return false; }
    void EndSounds(qlr::uint) override {}
    void EndSounds(qlr::XSoundSource*) override {}
    bool EndSound(qlr::uint) override { return false; }
    bool SetFrequency(qlr::uint, qlr::uint) override { return false; }
    qlr::uint GetSampleFrequency(qlr::uint) override { return 0; }
    bool SetVolume(qlr::uint, float) override { return false; }
    bool SetPosition(qlr::uint, float) override { return false; }
    float GetPosition(qlr::uint) const override { return 0.0f; }
    float GetLength(qlr::uint) const override { return 0.0f; }
    bool SetSoundCone(qlr::uint, const qlr::XSoundCone&) override { return false; }
    void SetSceneEffectsVolume(qlr::uint, float) override {}
    void SetSceneMusicVolume(qlr::uint, float) override {}
    void SetMasterMusicVolume(float) override {}
    void SetMasterEffectsVolume(float) override {}
    float GetMasterMusicVolume() const override { return 1.0f; }
    float GetMasterEffectsVolume() const override { return 1.0f; }
    bool LoadEnvironments(qlr::CStr) override { return false; }
    bool IsInitialized() const override { return false; }
    bool Initialize(void*, qlr::uint, qlr::uint, qlr::uint, qlr::uint, bool) override { return false; }
    void SetListener(qlr::uint, const qlr::ListenerParameters&) override {}
    bool SetEnvironment(qlr::uint, qlr::uint, qlr::uint, float) override { return false; }
    void UpdateSounds(qlr::uint) override {}
    void GetStats(qlr::XSoundSystemStats&) override {}
    float GetSampleTimeLength(qlr::CStr) override { return 0.0f; }
    using XSoundSystem::EndSound;
    using XSoundSystem::Play;
};

} // namespace fuzz_sound
