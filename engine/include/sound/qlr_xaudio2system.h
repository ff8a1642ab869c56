// The engine's sound back end over the platform audio layer: the audio
// engine with its mastering voice, eight scenes each with a reverb submix,
// their listeners and volumes, the "audio" settings, the reverb
// environments file and the statistics.
#pragma once
#include "plat_audio.h"
#include "plat_audio_output.h"
#include "plat_sync.h"
#include "sound/qlr_commonformat.h"
#include "sound/qlr_i3dl2reverb.h"
#include "sound/qlr_isoundsystem.h"
#include "sound/qlr_listenerparameters.h"
#include "sound/qlr_soundpositioner.h"
#include "sound/qlr_voicepool.h"
#include "sound/qlr_xaudio2voicecallback.h"
#include "sound/qlr_xsound.h"
#include "sound/qlr_xsoundlist.h"

#include <atomic>
#include <memory>
#include <unordered_map>
#include <vector>

namespace qlr {

class ResourceManager;
class XAudio2Sound;
class XAudio2SpatialSound;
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
        // Slots whose sounds ended, sorted by address (under the ended lock).
        std::vector<XSoundRef*> ended;
    };

    // A sound fed by a stream: its slot, its voice, its stream (owned by the
    // caller), whether it plays once, whether it is paused and the context
    // its last buffer carries.
    struct StreamingSound {
        uint slot = 0;
        plat::AudioSourceVoice* voice = nullptr;
        XSoundStreaming* streaming = nullptr;
        bool once = false;
        bool paused = false;
        void* endContext = nullptr;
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

    // ---- Playing (the start position is in seconds)
    uint Play(uint scene, XSoundShader* shader, uint flags, XSoundSource* source, float start) override;
    uint PlayFromSource(uint scene, XSoundShader* shader, uint flags, XSoundSource* source,
                        XAudioDataSource* data) override;
    using XSoundSystem::Play;
    bool ExitSoundLoop(uint handle) override;
    bool StopSound(uint handle, uint mode) override;
    bool IsStopped(uint handle) const override;
    bool StartSound(uint handle) override;
    void EndSounds(uint scene) override;
    void EndSounds(XSoundSource* source) override;
    bool EndSound(uint handle) override;
    using XSoundSystem::EndSound;
    bool SetFrequency(uint handle, uint frequency) override;
    using XSoundSystem::SetFrequency;
    // 0xFFFFFFFF for a handle that names no sound.
    uint GetSampleFrequency(uint handle) override;
    bool SetVolume(uint handle, float volume) override;
    using XSoundSystem::SetVolume;
    bool SetPosition(uint handle, float seconds) override;
    float GetPosition(uint handle) const override;
    using XSoundSystem::GetPosition;
    float GetLength(uint handle) const override;
    using XSoundSystem::GetLength;
    bool SetSoundCone(uint handle, const XSoundCone& cone) override;
    // The update pass of a scene: frees the sounds that ended, updates the
    // playing ones, then the waiting and virtual ones.
    void UpdateSounds(uint scene) override;
    // Logs the playing sounds of every scene that has some.
    void DumpActiveSounds();

    // The record a handle names; null for a handle that names none.
    XAudio2Sound* GetSound(uint handle);
    // Source voices in existence (in use and idle) and in use.
    uint GetNumVoices() const { return m_iVoicesExisting.load(); }
    uint GetVoicesInUse() const { return m_iVoicesInUse.load(); }
    uint GetNumVoicePools() const { return uint(m_PoolsByAddress.size()); }
    uint GetUpdatePass() const { return m_iUpdatePass; }
    // The end of a buffer that carries a sound's context (any thread).
    void OnBufferEnd(void* context);
    // The clock the update pass measures time with (counts and counts per
    // second); the performance counter unless replaced.
    using ClockFunction = uint64_t (*)();
    void SetClock(ClockFunction clock, uint64_t frequency);

    static constexpr uint MAX_VOICES = 256;
    static constexpr uint MAX_PLAYING_SPATIAL = 40;
    // Voice flags of the pools.
    static constexpr uint VOICE_NOPITCH = 2;
    static constexpr uint VOICE_MUSIC = 0x10;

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
    // Where the mixed frames go once output runs: the device when the
    // "audio" setting "output" is "sdl" and one opens, else the null sink
    // (also for a module that never read its settings). Null before.
    plat::AudioOutput* GetOutput() const { return m_pOutput; }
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

protected:
    friend class XAudio2Sound;
    friend class XAudio2AmbientSound;
    friend class XAudio2SpatialSound;

    // A slot and record for a new sound, on the scene's waiting list; null
    // (handle 0) when no slot is free.
    XAudio2Sound* AllocSound(uint scene, SoundType kind, uint flags, XSoundShader* shader, uint& handle);
    // Ends a slot's sound: the emitter is told, the voice goes back to its
    // pool, the record is deleted and the slot freed.
    void FreeSound(XSoundRef* slot);
    // Room for one more spatial sound in the scene, ending a one-shot sound
    // of lower priority (or as high and farther out of range) when 40 play.
    bool EnsureFreeVoice(uint scene, XSoundShader* shader, XSoundSource* source);
    // A voice from the pool of the format and flags, or a new one.
    bool CreateSourceVoice(XAudio2Sound* sound, uint scene, const CommonFormat* format, uint voiceFlags,
                           bool filter, bool reverb, uint operationSet);
    void DestroySourceVoice(XAudio2Sound* sound);
    void EnqueueEndedSound(XSoundRef* slot);
    XSoundRef* DequeueEndedSound(uint scene);
    const CommonFormat* GetFormat(const CommonFormat& format) { return InternFormat(format); }
    bool IsHearable(float range, uint scene, const Vector3& position, bool widened) const;
    bool Start(plat::AudioSourceVoice* voice, uint flags, uint operationSet);
    void Stop(plat::AudioSourceVoice* voice, uint flags, uint operationSet);

    // The steps the two kinds of sound share.
    // Gives a waiting sound its voice and queues its data; false while it
    // must wait, or when it ended (its state tells).
    bool BeginPlaying(XAudio2Sound* sound, XSoundRef* slot, uint scene, bool spatial, uint operationSet);
    // The whole sample from the sound's position, with a fresh end context.
    bool SubmitWholeSample(XAudio2Sound* sound);
    // Stops, flushes and requeues a playing sound's voice at its position.
    void RestartVoice(XAudio2Sound* sound);
    void VolumeStep(XAudio2Sound* sound, uint scene, uint operationSet);
    void FrequencyStep(XAudio2Sound* sound, float doppler, bool withDoppler, uint operationSet);
    void Calculate3D(XAudio2SpatialSound* sound, uint scene, uint operationSet);
    // The sound leaves the pass: state ended, its slot in the ended set.
    void EndInPass(XAudio2Sound* sound, XSoundRef* slot);
    void MoveToList(XAudio2Sound* sound, XSoundRef* slot, XSoundList* list);

private:
    // Play's checks: an emitter may take one more sound (16 at most, and a
    // record left for a new emitter).
    bool EmitterHasRoom(const XSoundSource* source) const;
    // The kind of a new sound from the caller's and the shader's flags; false
    // when a spatial start is out of range or no voice can be made free.
    bool SettlePlayFlags(uint scene, XSoundShader* shader, XSoundSource* source, uint& flags, bool& spatial);
    // The record of a sound that passed the checks of a play, registered
    // with its emitter, holding its stream, cone and the shader's volume;
    // null (the stream deleted, handle 0) when no slot or emitter record is
    // left.
    XAudio2Sound* NewSound(uint scene, bool spatial, uint flags, XSoundShader* shader, XSoundSource* source,
                           XSoundStreaming* streaming, uint& handle);
    // One list of a scene in the update pass, up to and including `last`
    // (null: the whole list).
    void UpdateList(uint scene, XSoundList& list, XSoundRef* last, double seconds, int64_t now, uint operationSet);
    // Takes a slot back from a sound that never started.
    void DiscardSound(XSoundRef* slot);
    void DestroyPools();

private:
    struct PoolKey {
        const CommonFormat* format;
        uint flags;
        bool operator==(const PoolKey& other) const { return format == other.format && flags == other.flags; }
    };
    struct PoolKeyHash {
        size_t operator()(const PoolKey& key) const { return std::hash<const void*>()(key.format) ^ key.flags; }
    };
    std::unordered_map<PoolKey, VoicePool*, PoolKeyHash> m_Pools;
    std::vector<VoicePool*> m_PoolsByAddress;
    std::atomic<uint> m_iVoicesExisting{0};
    XAudio2VoiceCallback* m_pCallback = nullptr;
    SoundPositioner* m_pPositioner = nullptr;
    ClockFunction m_pClock = nullptr;
    uint64_t m_iClockFrequency = 1;
    plat::AudioOutput* m_pOutput = nullptr;
    bool m_bDeviceOutput = false;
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
