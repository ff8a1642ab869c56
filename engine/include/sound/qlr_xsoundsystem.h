// The sound system's interface: an engine module that plays sound shaders in
// up to eight scenes and tracks each playing sound by a handle (slot index
// in the low 9 bits, the slot's generation above). ISoundSystem holds what
// does not touch the output; the back end implements the rest.
#pragma once
#include "core/qlr_services.h"
#include "core/qlr_typeids.h"
#include "sound/qlr_listenerparameters.h"
#include "sound/qlr_xsoundcone.h"
#include "sound/qlr_xsoundsystemstats.h"

namespace qlr {

class SoundShaderClass;
class SoundShaderCollection;
class XAudioDataSource;
class XSoundShader;
class XSoundSource;
class XSoundset;
class XSoundsetDef;

// Handles named for scripts: no sound, and no such shader.
constexpr uint SOUND_NOT_PLAYING = 0;
constexpr uint SOUND_NO_SHADER = 0xFFFFFFFFu;

// Play flags: how a sound plays. The high four bits are the back end's
// marks on a playing sound.
enum SoundPlayFlags : uint {
    SFX_ONCE = 0x10000,
    SFX_MUSIC = 0x20000,
    SFX_AMBIENT = 0x40000,
    SFX_3D = 0x80000,
    SFX_DISCARDABLE = 0x100000,
    SFX_DIRECTIONAL = 0x200000,
    SFX_DOPPLER = 0x400000,
    SFX_STATIC = 0x800000,
    SFX_NOTEST = 0x1000000,
    SFX_PAUSED = 0x10000000,
    SFX_FREED = 0x20000000,
    SFX_FREQUENCY_CHANGED = 0x40000000,
    SFX_VOLUME_CHANGED = 0x80000000,
};

// GetShader flags.
enum SoundShaderLookup : uint { SSL_QUIET = 0x200, SSL_LOADNOW = 0x400 };

class QLR_API XSoundSystem : public SoundSystemService {
    QLR_TYPE_INFO(XSoundSystem, SoundSystemService, MODULE_SOUNDSYSTEM)
public:
    static constexpr uint MAX_SOUND_SCENES = 8;

    XSoundSystem() = default;
    ~XSoundSystem() override;

    // The current sound system (null when none is).
    static XSoundSystem* GetCurrent();
    void SetCurrent() override;

    virtual bool LoadShaders(SoundShaderCollection* collection) = 0;
    // The sources of a shader file; null on any error.
    virtual SoundShaderCollection* LoadShaderSources(CStr path) = 0;
    // By position; no reference added.
    virtual XSoundShader* GetShader(uint index) const = 0;
    // By name (case-insensitive), with one reference added; null, logged
    // unless SSL_QUIET, when none; SSL_LOADNOW loads its samples at once.
    virtual XSoundShader* GetShader(CStr name, uint flags) = 0;
    virtual XSoundShader* CreateShader(CStr name) = 0;
    virtual bool ExistsShader(CStr name) const = 0;
    virtual uint GetNumShaders() const = 0;
    virtual uint GetNumShaderClasses() const = 0;
    virtual SoundShaderClass* GetShaderClass(uint index) const = 0;
    virtual void AddShaderClass(SoundShaderClass* cls) = 0;
    virtual SoundShaderClass* FindShaderClass(CStr name) const = 0;
    // The last argument is the position to start at, in seconds (kept
    // within the sample's length).
    virtual uint Play(uint scene, XSoundShader* shader, uint flags, XSoundSource* source, float start) = 0;
    virtual uint PlayFromSource(uint scene, XSoundShader* shader, uint flags, XSoundSource* source,
                                XAudioDataSource* data) = 0;
    virtual bool ExitSoundLoop(uint handle) = 0;
    virtual bool StopSound(uint handle, uint mode) = 0;
    virtual bool IsStopped(uint handle) const = 0;
    virtual bool StartSound(uint handle) = 0;
    virtual void EndSounds(uint scene) = 0;
    virtual void EndSounds(XSoundSource* source) = 0;
    virtual bool EndSound(uint handle) = 0;
    virtual bool SetFrequency(uint handle, uint frequency) = 0;
    virtual uint GetSampleFrequency(uint handle) = 0;
    virtual bool SetVolume(uint handle, float volume) = 0;
    virtual bool SetPosition(uint handle, float seconds) = 0;
    virtual float GetPosition(uint handle) const = 0;
    virtual float GetLength(uint handle) const = 0;
    virtual bool SetSoundCone(uint handle, const XSoundCone& cone) = 0;
    virtual void SetSceneEffectsVolume(uint scene, float volume) = 0;
    virtual void SetSceneMusicVolume(uint scene, float volume) = 0;
    virtual void SetMasterMusicVolume(float volume) = 0;
    virtual void SetMasterEffectsVolume(float volume) = 0;
    virtual float GetMasterMusicVolume() const = 0;
    virtual float GetMasterEffectsVolume() const = 0;
    virtual bool LoadSoundsetDefinitions(CStr path) = 0;
    // With one reference added for the caller; null on failure.
    virtual XSoundset* GetSoundset(CStr path) = 0;
    virtual const XSoundsetDef* GetSoundsetDef(CStr name) const = 0;
    virtual bool LoadEnvironments(CStr path) = 0;
    // The index of the environment, or 0xFFFFFFFF.
    virtual uint FindEnvironment(CStr name) const = 0;
    virtual uint GetNumEnvironment() const = 0;
    virtual CStr GetEnvironment(uint index) = 0;
    virtual bool IsInitialized() const = 0;
    bool Initialize(void* window, uint a, uint b, uint rate, uint bits, bool flag) override = 0;
    virtual void SetListener(uint scene, const ListenerParameters& listener) = 0;
    virtual bool SetEnvironment(uint scene, uint environment, uint mode, float blend) = 0;
    virtual void UpdateSounds(uint scene) = 0;

    // Play by shader name: SOUND_NO_SHADER when there is no such shader.
    uint Play(uint scene, CStr shaderName, uint flags, XSoundSource* source, float start);
    // Play a set's sound by identifier: SOUND_NOT_PLAYING when the set
    // assigns none.
    uint Play(uint scene, XSoundset* set, CStr id, uint flags, XSoundSource* source, float start);
    // Play a set's sound by the identifier's index in its definition (below
    // the definition's count): SOUND_NOT_PLAYING when it is unset.
    uint Play(uint scene, XSoundset* set, uint index, uint flags, XSoundSource* source, float start);

    // The script functions pass the handle in a pointer-sized value.
    bool SetVolume(void* sound, float volume) final;
    bool SetFrequency(void* sound, int frequency) final;
    float GetLength(void* sound) final;
    float GetPosition(void* sound) final;
    bool EndSound(void* sound) final;

protected:
    virtual void GetStats(XSoundSystemStats& stats) = 0;
    virtual float GetSampleTimeLength(CStr name) = 0;
};

} // namespace qlr
