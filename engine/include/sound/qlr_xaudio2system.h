// The engine's sound back end over the platform audio layer: the audio
// engine with its mastering voice, eight scenes each with a reverb submix,
// their listeners and volumes, the "audio" settings, the reverb
// environments file and the statistics.
#pragma once
#include "plat_audio.h"
#include "plat_sync.h"
#include "sound/qlr_commonformat.h"
#include "sound/qlr_i3dl2reverb.h"
#include "sound/qlr_isoundsystem.h"
#include "sound/qlr_listenerparameters.h"
#include "sound/qlr_xsoundlist.h"

#include <atomic>
#include <memory>
#include <vector>

namespace qlr {

class ResourceManager;
class XAudio2StreamThread;
class XSoundStreaming;

class QLR_API XAudio2System : public ISoundSystem {
    QLR_TYPE_INFO(XAudio2System, ISoundSystem, TYPEID_ISOUNDSYSTEM)
public:
    // Change marks of a scene.
    static constexpr uint SCENE_REVERB_CHANGED = 1;
    static constexpr uint SCENE_EFFECTS_VOLUME_CHANGED = 4;
    static constexpr uint SCENE_MUSIC_VOLUME_CHANGED = 8;
    static constexpr uint SCENE_IN_UPDATE = 0x10;
    static constexpr uint NO_ENVIRONMENT = 0xFFFFFFFFu;
    static constexpr uint LOAD_AT_ONCE = 0x400;
    static constexpr float SPEED_OF_SOUND = 343.5f;

    struct SoundScene {
        XSoundList spatial;
        XSoundList ambient;
        XSoundList waiting;
        // The listener with its second and third components exchanged.
        Vector3 front{0.0f, 0.0f, 0.0f};
        Vector3 top{0.0f, 0.0f, 0.0f};
        Vector3 position{0.0f, 0.0f, 0.0f};
        Vector3 velocity{0.0f, 0.0f, 0.0f};
        XSoundCone cone{};
        I3DL2Reverb reverb = I3DL2Reverb::Default();
        plat::AudioReverbParameters native{};
        uint changes = 0;
        float effectsVolume = 1.0f;
        float musicVolume = 1.0f;
        float effectiveEffectsVolume = 1.0f;
        float effectiveMusicVolume = 1.0f;
        plat::AudioReverbEffect* effect = nullptr;
        plat::AudioSubmixVoice* submix = nullptr;
        int64_t lastUpdate = 0;
    };

    // A sound fed by a stream: its slot, its voice, its stream (owned by the
    // caller), whether it plays once and whether it is paused.
    struct StreamingSound {
        uint slot = 0;
        plat::AudioSourceVoice* voice = nullptr;
        XSoundStreaming* streaming = nullptr;
        bool once = false;
        bool paused = false;
    };

    XAudio2System();
    ~XAudio2System() override;

    void OnInsert(SettingsElement* settings) override;
    bool OnChangeSettings(SettingsElement* settings) override;

    // Starts audio output; the arguments are not consulted. True when
    // output runs already. A failure leaves the module usable without sound.
    bool Initialize(void* window, uint a, uint b, uint rate, uint bits, bool flag) override;
    bool IsInitialized() const override { return m_pEngine && m_pMastering; }

    XSoundShader* CreateShader(CStr name) override;
    XSoundSample* CreateSample(CStr name) override;
    // Without LOAD_AT_ONCE the sample goes to the resource manager's loader
    // (false until it has loaded); without a manager it loads at once.
    bool Load(XSoundSample* sample, uint flags) override;
    using ISoundSystem::Load;
    void SetResourceManager(ResourceManager* manager) { m_pResources = manager; }

    // Sounds do not play through this module yet: every play answers
    // SOUND_NOT_PLAYING and handles name no sound.
    uint Play(uint scene, XSoundShader* shader, uint flags, XSoundSource* source, float volume) override;
    uint PlayFromSource(uint scene, XSoundShader* shader, uint flags, XSoundSource* source,
                        XAudioDataSource* data) override;
    using XSoundSystem::Play;
    bool ExitSoundLoop(uint) override { return false; }
    bool StopSound(uint, uint) override { return false; }
    bool IsStopped(uint) const override { return true; }
    bool StartSound(uint) override { return false; }
    void EndSounds(uint) override {}
    void EndSounds(XSoundSource*) override {}
    bool EndSound(uint) override { return false; }
    using XSoundSystem::EndSound;
    bool SetFrequency(uint, uint) override { return false; }
    using XSoundSystem::SetFrequency;
    uint GetSampleFrequency(uint) override { return 0; }
    bool SetVolume(uint, float) override { return false; }
    using XSoundSystem::SetVolume;
    bool SetPosition(uint, float) override { return false; }
    float GetPosition(uint) const override { return 0.0f; }
    using XSoundSystem::GetPosition;
    float GetLength(uint) const override { return 0.0f; }
    using XSoundSystem::GetLength;
    bool SetSoundCone(uint, const XSoundCone&) override { return false; }
    void UpdateSounds(uint scene) override;

    void SetSceneEffectsVolume(uint scene, float volume) override;
    void SetSceneMusicVolume(uint scene, float volume) override;
    void SetMasterMusicVolume(float volume) override;
    void SetMasterEffectsVolume(float volume) override;
    float GetMasterMusicVolume() const override { return m_fMasterMusicVolume; }
    float GetMasterEffectsVolume() const override { return m_fMasterEffectsVolume; }

    bool LoadEnvironments(CStr path) override;
    void SetListener(uint scene, const ListenerParameters& listener) override;
    // Always false. An index that names no environment counts as absent.
    bool SetEnvironment(uint scene, uint environmentA, uint environmentB, float t) override;

    void GetStats(XSoundSystemStats& stats) override;
    float GetSampleTimeLength(CStr name) override;

    // The scene at an index; null for an index of 8 or more.
    SoundScene* GetScene(uint index);
    const SoundScene* GetScene(uint index) const;
    plat::AudioEngine* GetXAudio2() const { return m_pEngine; }
    plat::AudioMasteringVoice* GetMasteringVoice() const { return m_pMastering; }
    // The next operation set: odd numbers, taken from any thread.
    uint GetOperationSet() { return m_iOperationSet.fetch_add(2); }
    void Commit(uint operationSet);
    // The module's one record of a format (same six wave fields); null when
    // memory runs out. Any thread.
    const CommonFormat* InternFormat(const CommonFormat& format);
    uint GetNumFormats() const { return uint(m_Formats.size()); }
    uint GetOutputChannels() const { return m_iOutputChannels; }
    uint GetOutputChannelMask() const { return m_iOutputMask; }

    // A stream over a data source; null when the source gives no usable format.
    XSoundStreaming* CreateStreamingCustomData(XAudioDataSource* source);
    // The streaming set, kept sorted by slot; a slot already in it is not
    // added twice. Any thread.
    bool AddStreamingSound(const StreamingSound& sound);
    void RemoveStreamingSound(uint slot);
    bool IsStreamingSound(uint slot);
    void SetStreamingPaused(uint slot, bool paused);
    // The voice of a streaming sound; null when the slot streams nothing.
    plat::AudioSourceVoice* GetStreamingVoice(uint slot);
    // One pass of the streaming thread: every streaming sound that is not
    // paused and whose voice has fewer than two buffers queued gets its next
    // buffer; a stream that ended leaves the set. Answers how many buffers
    // were queued.
    uint StreamPass();
    // The thread that makes a pass every 10 ms while output runs.
    XAudio2StreamThread* GetStreamThread() const { return m_pStreamThread; }

private:
    std::vector<StreamingSound> m_Streaming;
    XAudio2StreamThread* m_pStreamThread = nullptr;
    std::vector<std::unique_ptr<CommonFormat>> m_Formats;
    ResourceManager* m_pResources = nullptr;
    SoundScene* m_Scenes[MAX_SOUND_SCENES] = {};
    plat::AudioEngine* m_pEngine = nullptr;
    plat::AudioMasteringVoice* m_pMastering = nullptr;
    // Taken in this order: update, ended sounds, then voices or streaming.
    plat::CriticalSection m_StreamingLock;
    plat::CriticalSection m_EndedLock;
    plat::CriticalSection m_UpdateLock;
    plat::CriticalSection m_VoiceLock;
    std::atomic<uint> m_iOperationSet{1};
    uint m_iOutputChannels = 0;
    uint m_iOutputMask = 0;
    std::atomic<uint> m_iVoicesInUse{0};
    uint m_iUpdatePass = 0;
    float m_fMasterEffectsVolume = 1.0f;
    float m_fMasterMusicVolume = 1.0f;
    uint m_iStreamingSounds = 0;
};

} // namespace qlr
