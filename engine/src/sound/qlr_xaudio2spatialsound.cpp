#include "sound/qlr_xaudio2spatialsound.h"

#include <cmath>

#include "sound/qlr_xaudio2system.h"
#include "sound/qlr_xsoundsample.h"
#include "sound/qlr_xsoundsource.h"

namespace qlr {

XAudio2SpatialSound::XAudio2SpatialSound(uint slot, uint flags, uint shaderFlags, float range, float minRange,
                                         float doppler)
    : XAudio2Sound(slot, flags, shaderFlags), m_fRange(range), m_fDoppler(doppler),
      m_VolumeCurve(SoundPositioner::VolumeCurve(minRange, range))
{
}

uint XAudio2SpatialSound::Update(XAudio2System* module, uint scene, XSoundRef* slot, double seconds, int64_t now,
                                 uint operationSet)
{
    uint state = GetState();
    if (state == STATE_ENDED || IsFlagsSet(SFX_PAUSED))
        return state;
    XSoundSample* sample = GetSample();
    if (!GetStreaming() && (!sample || sample->IsCannotLoad())) {
        module->EndInPass(this, slot);
        return STATE_ENDED;
    }
    XSoundSource* source = GetSource();
    // A stream cannot wait out of hearing: it is always heard.
    bool hearable = IsFlagsSet(SFX_NOTEST) || GetStreaming() || !source;
    if (!hearable)
        hearable = module->IsHearable(m_fRange, scene, source->GetSoundCenter(), state != STATE_VIRTUAL);

    if (state == STATE_WAITING || state == STATE_VIRTUAL) {
        if (!hearable) {
            m_fPosition += float(seconds);
            const float length = GetLength();
            if (length > 0.0f && m_fPosition >= length) {
                if (IsFlagsSet(SFX_ONCE)) {
                    module->EndInPass(this, slot);
                    return STATE_ENDED;
                }
                m_fPosition = std::fmod(m_fPosition, length);
            }
            return state;
        }
        if (!GetStreaming()) {
            if (sample->IsLoading())
                return state;
            if (!sample->IsLoaded()) {
                module->Load(sample, GetShaderFlags());
                return state;
            }
            if (IsFlagsSet(SFX_ONCE) && m_fPosition >= GetLength()) {
                module->EndInPass(this, slot);
                return STATE_ENDED;
            }
        }
        if (!module->BeginPlaying(this, slot, scene, true, operationSet))
            return GetState();
        ExchangeState(STATE_PLAYING);
        module->MoveToList(this, slot, &module->GetScene(scene)->spatial);
        state = STATE_PLAYING;
    }

    if (!hearable) {
        m_fPosition = GetPlayPosition();
        module->DestroySourceVoice(this);
        ExchangeState(STATE_VIRTUAL);
        module->MoveToList(this, slot, &module->GetScene(scene)->waiting);
        return STATE_VIRTUAL;
    }
    if (source) {
        if (sample && sample->GetLastTouchFrame() != ResourceRef::m_iCurrentFrame.load())
            sample->_Touch(sample->GetTouchValue());
        module->VolumeStep(this, scene, operationSet);
        module->Calculate3D(this, scene, operationSet);
        m_iLast3D = now;
    }
    return STATE_PLAYING;
}

} // namespace qlr
