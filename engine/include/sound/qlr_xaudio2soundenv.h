// A reverb environment of the audio back end: a named environment with its
// I3DL2 parameters, all zero until the environments file sets them.
#pragma once
#include "core/qlr_typeids.h"
#include "sound/qlr_i3dl2reverb.h"
#include "sound/qlr_xsoundenv.h"

namespace qlr {

class QLR_API XAudio2SoundEnv : public XSoundEnv {
    QLR_TYPE_INFO_MEMBERS(XAudio2SoundEnv, XSoundEnv, TYPEID_XAUDIO2SOUNDENV)
public:
    explicit XAudio2SoundEnv(CStr name) : XSoundEnv(name) {}
    ~XAudio2SoundEnv() override = default;

    I3DL2Reverb m_Reverb{};
};

} // namespace qlr
