// The sound system under test: the engine's registries, handles, emitters
// and resident samples under a recording back end, which plays nothing, with
// samples and sounds that record what they are handed. Slots, emitters and samples behave as the real back end
// drives them: a sound takes the head of the free list and registers with
// its emitter; ending it unregisters it, tells the emitter and gives the
// slot back. The fixture adds a file system with a "data" mount in a
// scratch folder, a string pool and a captured log.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/qlr_staticbuffer.h"
#include "files/qlr_filesystem.h"
#include "files/qlr_ifilesystem.h"
#include "sound/qlr_isoundsystem.h"
#include "sound/qlr_soundshaderclass.h"
#include "sound/qlr_xsound.h"
#include "sound/qlr_xsoundenv.h"
#include "sound/qlr_xsoundsample.h"
#include "sound/qlr_xsoundshader.h"
#include "sound/qlr_xsoundsource.h"
#include "sound/qlr_xsoundshader.h"
#include "sound/qlr_xsoundsystemstats.h"
#include "support/fs_fixture.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"

namespace soundtest {

class RecordingSample : public qlr::XSoundSample {
public:
    RecordingSample(qlr::ISoundSystem* owner, qlr::CStr name, std::vector<std::string>* unloads)
        : XSoundSample(owner, name), m_pUnloads(unloads)
    {
    }
    void Unload() override
    {
        m_pUnloads->push_back(GetName().cstr());
        m_iFlags &= ~FLAG_LOADED;
    }
    qlr::XSoundStreaming* CreateStreaming() override { return nullptr; }
    qlr::uint GetSize() override { return size; }
    // Marks the sample used in the frame given.
    void TouchAt(int frame) { m_iLastTouchFrame.store(frame); }

    qlr::uint size = 0;

private:
    std::vector<std::string>* m_pUnloads;
};

// A back end that plays nothing: sounds take slots and emitters, and the
// rest answers as a silent sound system would.
class RecordingSystem : public qlr::ISoundSystem {
public:
    RecordingSystem()
    {
        InitSounds();
        AddShaderClass(new qlr::SoundShaderClass());
    }
    // As a back end does, the sounds still playing go first and give back
    // their samples before the registries go. Their emitters are not told:
    // a test may have ended them already.
    ~RecordingSystem() override
    {
        for (qlr::XSoundList& list : scenes)
            while (qlr::XSoundRef* ref = list.head) {
                qlr::XSound* sound = ref->sound;
                sound->RemoveFromList(ref);
                delete sound;
                ReturnSlot(ref);
            }
        Cleanup();
    }

    bool Initialize(void*, qlr::uint, qlr::uint, qlr::uint, qlr::uint, bool) override { return true; }
    bool IsInitialized() const override { return true; }
    qlr::XSoundShader* CreateShader(qlr::CStr name) override
    {
        auto* shader = new qlr::XSoundShader(this, name);
        RegisterShader(shader);
        return shader;
    }
    qlr::XSoundSample* CreateSample(qlr::CStr name) override { return new RecordingSample(this, name, &unloads); }
    bool Load(qlr::XSoundSample* sample, qlr::uint flags) override
    {
        loads.push_back(std::string(sample->GetName().cstr()) + "/" + std::to_string(flags));
        sample->SetLoaded();
        return true;
    }
    using ISoundSystem::Load;
    qlr::uint PlayFromSource(qlr::uint, qlr::XSoundShader*, qlr::uint, qlr::XSoundSource*,
                             qlr::XAudioDataSource*) override
    {
        return qlr::SOUND_NOT_PLAYING;
    }
    bool ExitSoundLoop(qlr::uint) override { return false; }
    bool StopSound(qlr::uint, qlr::uint) override { return false; }
    bool StartSound(qlr::uint) override { return false; }
    void EndSounds(qlr::uint) override {}
    void EndSounds(qlr::XSoundSource*) override {}
    qlr::uint GetSampleFrequency(qlr::uint) override { return 0; }
    bool SetPosition(qlr::uint, float) override { return false; }
    float GetPosition(qlr::uint) const override { return 0.0f; }
    using XSoundSystem::GetPosition;
    bool SetSoundCone(qlr::uint, const qlr::XSoundCone&) override { return false; }
    void SetSceneEffectsVolume(qlr::uint, float) override {}
    void SetSceneMusicVolume(qlr::uint, float) override {}
    void SetMasterMusicVolume(float volume) override { musicVolume = volume; }
    void SetMasterEffectsVolume(float volume) override { effectsVolume = volume; }
    float GetMasterMusicVolume() const override { return musicVolume; }
    float GetMasterEffectsVolume() const override { return effectsVolume; }
    bool LoadEnvironments(qlr::CStr) override { return false; }
    void SetListener(qlr::uint, const qlr::ListenerParameters&) override {}
    bool SetEnvironment(qlr::uint, qlr::uint, qlr::uint, float) override { return false; }
    void UpdateSounds(qlr::uint) override {}

    qlr::uint Play(qlr::uint scene, qlr::XSoundShader* shader, qlr::uint flags, qlr::XSoundSource* source,
                   float) override
    {
        if (!shader || scene >= MAX_SOUND_SCENES)
            return qlr::SOUND_NOT_PLAYING;
        if (source && source->GetNumSoundRefs() >= MAX_EMITTER_SOUNDS)
            return qlr::SOUND_NOT_PLAYING;
        qlr::XSoundRef* ref = TakeFreeSlot();
        if (!ref)
            return qlr::SOUND_NOT_PLAYING;
        const qlr::uint handle = ToHandle(ref);
        if (source && !AddSourceRef(source, handle)) {
            ReturnSlot(ref);
            return qlr::SOUND_NOT_PLAYING;
        }
        auto* sound = new qlr::XSound(static_cast<qlr::uint>(ref - GetSoundRef(0)), flags, shader->GetFlags());
        sound->SetSource(source);
        sound->SetSample(shader->GetSample(0xFFFFFFFFu));
        ref->sound = sound;
        ref->SetScene(scene);
        sound->InsertToList(ref, &scenes[scene]);
        played.push_back(shader->GetName().cstr());
        return handle;
    }
    bool EndSound(qlr::uint handle) override
    {
        qlr::XSoundRef* ref = ToSoundRef(handle);
        if (!ref || !ref->sound)
            return false;
        qlr::XSound* sound = ref->sound;
        sound->RemoveFromList(ref);
        if (qlr::XSoundSource* source = sound->GetSource()) {
            RemoveSourceRef(source, handle);
            source->OnSoundEnd(handle);
        }
        delete sound;
        ReturnSlot(ref);
        return true;
    }
    using XSoundSystem::EndSound;
    using XSoundSystem::Play;

    bool SetFrequency(qlr::uint handle, qlr::uint) override { return ToSoundRef(handle) != nullptr; }
    bool SetVolume(qlr::uint handle, float) override { return ToSoundRef(handle) != nullptr; }
    float GetLength(qlr::uint handle) const override { return ToSoundRef(handle) ? 1.5f : 0.0f; }
    bool IsStopped(qlr::uint handle) const override { return !ToSoundRef(handle); }
    using XSoundSystem::GetLength;
    using XSoundSystem::SetFrequency;
    using XSoundSystem::SetVolume;

    RecordingSample* Sample(const char* name) { return static_cast<RecordingSample*>(FindSample(name)); }

    qlr::XSoundList scenes[MAX_SOUND_SCENES];
    std::vector<std::string> played;
    std::vector<std::string> loads;
    std::vector<std::string> unloads;
    float musicVolume = 1.0f;
    float effectsVolume = 1.0f;

protected:
    void GetStats(qlr::XSoundSystemStats& stats) override
    {
        stats = qlr::XSoundSystemStats();
        stats.samples = GetNumSamples();
        stats.shaders = GetNumShaders();
    }
    float GetSampleTimeLength(qlr::CStr) override { return 0.0f; }
};

// An emitter that notes the sounds that ended.
struct RecordingEmitter : qlr::XSoundSource {
    void OnSoundEnd(qlr::uint handle) override { ended.push_back(handle); }
    std::vector<qlr::uint> ended;
};

struct SoundTest : ::testing::Test {
    TempFolder root;
    qlr::FileSystem* fs = nullptr;
    qlr::StaticBuffer* savedPool = nullptr;
    qlr::StaticBuffer* pool = nullptr;
    LogCapture log;
    RecordingSystem* system = nullptr;

    void SetUp() override
    {
        savedPool = qlr::g_pStatic;
        pool = qlr::CreateStaticBuffer(1 << 20, qlr::SBF_THREADSAFE);
        qlr::g_pStatic = pool;
        fs = qlr::CreateFileSystem((root / "profile").c_str(), false);
        ASSERT_TRUE(fs);
        std::filesystem::create_directories(root / "data");
        ASSERT_TRUE(static_cast<qlr::IFileSystem*>(fs)->Add((root / "data").c_str(), 0, "data", 0));
        system = new RecordingSystem();
    }
    void TearDown() override
    {
        delete system;
        delete fs;
        qlr::g_pStatic = savedPool;
        delete pool;
    }
    void WriteData(const std::string& name, const std::string& text) { fsfix::Write(root / ("data/" + name), text); }
    std::string ReadData(const std::string& name) { return fsfix::ReadFileText(root / ("data/" + name)); }
    // The log lines that contain the text.
    std::vector<std::string> LogWith(const std::string& text) const
    {
        std::vector<std::string> found;
        for (const std::string& line : log.lines)
            if (line.find(text) != std::string::npos)
                found.push_back(line);
        return found;
    }
};

} // namespace soundtest
