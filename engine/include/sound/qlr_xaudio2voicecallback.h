// The callback every source voice of the audio back end reports to: a
// finished buffer that carries a sound's context may end that sound.
#pragma once
#include "plat_audio.h"
#include "qlr_api.h"

namespace qlr {

class XAudio2System;

class QLR_API XAudio2VoiceCallback : public plat::AudioVoiceCallback {
public:
    explicit XAudio2VoiceCallback(XAudio2System* module) : m_pModule(module) {}
    void OnBufferEnd(void* bufferContext) override;

private:
    XAudio2System* m_pModule;
};

} // namespace qlr
