// Stand-in: the sound back end until the sound subsystem's output exists.
// It keeps the sound system's registries (shaders, samples, sound sets,
// environments) as the engine's own ISoundSystem does, plays nothing,
// records the handle calls the scripts make and answers them with the
// values set here; its start is noted in the shell's module log. Chosen by
// its module maker (MODULE_SOUNDSYSTEM).
#pragma once

#include "sound/qlr_isoundsystem.h"
#include "standins/qlr_callrecord.h"

namespace qlr {

class QLR_API StandInSoundSystem : public ISoundSystem, public CallRecord {
public:
    StandInSoundSystem();
    ~StandInSoundSystem() override;

    bool Initialize(void* window, uint a, uint b, uint rate, uint bits, bool flag) override;
    bool IsInitialized() const override { return m_bInitialized; }

    XSoundShader* CreateShader(CStr name) override;
    XSoundSample* CreateSample(CStr name) override;
    // Marks the sample loaded.
    bool Load(XSoundSample* sample, uint flags) override;
    using ISoundSystem::Load;

    // Nothing plays: every play answers SOUND_NOT_PLAYING.
    uint Play(uint scene, XSoundShader* shader, uint flags, XSoundSource* source, float volume) override;
    uint PlayFromSource(uint scene, XSoundShader* shader, uint flags, XSoundSource* source,
                        XAudioDataSource* data) override;
    using XSoundSystem::Play;

    // The handle calls of the scripts: recorded, answered from the fields.
    bool SetVolume(uint sound, float volume) override;
    bool SetFrequency(uint sound, uint frequency) override;
    float GetLength(uint sound) const override;
    float GetPosition(uint sound) const override;
    bool EndSound(uint sound) override;
    using XSoundSystem::EndSound;
    using XSoundSystem::GetLength;
    using XSoundSystem::GetPosition;
    using XSoundSystem::SetFrequency;
    using XSoundSystem::SetVolume;

    bool ExitSoundLoop(uint) override { return false; }
    bool StopSound(uint, uint) override { return false; }
    bool IsStopped(uint) const override { return true; }
    bool StartSound(uint) override { return false; }
    void EndSounds(uint) override {}
    void EndSounds(XSoundSource*) override {}
    uint GetSampleFrequency(uint) override { return 0; }
    bool SetPosition(uint, float) override { return false; }
    bool SetSoundCone(uint, const XSoundCone&) override { return false; }
    void SetSceneEffectsVolume(uint, float) override {}
    void SetSceneMusicVolume(uint, float) override {}
    void SetMasterMusicVolume(float volume) override { m_fMusicVolume = volume; }
    void SetMasterEffectsVolume(float volume) override { m_fEffectsVolume = volume; }
    float GetMasterMusicVolume() const override { return m_fMusicVolume; }
    float GetMasterEffectsVolume() const override { return m_fEffectsVolume; }
    // The environments file belongs to the back end: none are read.
    bool LoadEnvironments(CStr) override { return false; }
    void SetListener(uint, const ListenerParameters&) override {}
    bool SetEnvironment(uint, uint, uint, float) override { return false; }
    void UpdateSounds(uint) override {}

    bool m_bAnswer = true; // what the boolean calls answer
    float m_fLength = 0.0f;
    float m_fPosition = 0.0f;
    uint m_iLastSound = 0;
    float m_fVolume = 0.0f;
    int m_iFrequency = 0;

protected:
    void GetStats(XSoundSystemStats& stats) override;
    float GetSampleTimeLength(CStr) override { return 0.0f; }

private:
    bool m_bInitialized = false;
    float m_fMusicVolume = 1.0f;
    float m_fEffectsVolume = 1.0f;
};

} // namespace qlr
