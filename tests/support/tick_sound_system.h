// The engine's sound system on the audio layer's null device with one
// ambient sound, "tick" (a quarter second, shader file "sounds/n.h"), for
// tests that check what the game or the scripts play. Going, it frees the
// shader sources, releases the system and puts the audio layer's device
// settings back.
#pragma once

#include <memory>
#include <string>

#include "plat_audio.h"
#include "sound/qlr_soundshadercollection.h"
#include "sound/qlr_xaudio2system.h"
#include "support/fs_fixture.h"
#include "support/tick_wav.h"

class TickSoundSystem {
public:
    TickSoundSystem() = default;
    TickSoundSystem(const TickSoundSystem&) = delete;
    TickSoundSystem& operator=(const TickSoundSystem&) = delete;
    ~TickSoundSystem()
    {
        shaders_.reset();
        if (audio_)
            audio_->Release();
        if (started_)
            plat::SetAudioDeviceConfig(saved_);
    }

    // Writes the sound below the data root `data` and starts the system
    // with its shader loaded; false when any step fails.
    bool Start(const std::string& data)
    {
        fsfix::Write(data + "/fx/tick.wav", TickWav());
        fsfix::Write(data + "/sounds/n.h", "sound \"tick\"\n{\n  \"fx/tick\"\n  type ambient\n}\n");
        saved_ = plat::GetAudioDeviceConfig();
        started_ = true;
        plat::SetAudioDeviceConfig(plat::AudioDeviceConfig{});
        audio_ = new qlr::XAudio2System();
        if (!audio_->Initialize(nullptr, 0, 0, 44100, 16, true))
            return false;
        shaders_.reset(audio_->LoadShaderSources(qlr::CStr("sounds/n.h")));
        return shaders_ && audio_->LoadShaders(shaders_.get());
    }

    qlr::XAudio2System* operator->() const { return audio_; }
    qlr::XAudio2System* Get() const { return audio_; }

private:
    plat::AudioDeviceConfig saved_{};
    bool started_ = false;
    qlr::XAudio2System* audio_ = nullptr;
    std::unique_ptr<qlr::SoundShaderCollection> shaders_;
};
