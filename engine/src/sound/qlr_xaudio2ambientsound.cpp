#include "sound/qlr_xaudio2ambientsound.h"

#include "sound/qlr_xaudio2system.h"
#include "sound/qlr_xsoundsample.h"

namespace qlr {

uint XAudio2AmbientSound::Update(XAudio2System* module, uint scene, XSoundRef* slot, double, int64_t,
                                 uint operationSet)
{
    uint state = GetState();
    if (state == STATE_ENDED || IsFlagsSet(SFX_PAUSED))
        return state;
    XSoundSample* sample = GetSample();
    if (!GetStreaming()) {
        if (!sample || sample->IsCannotLoad()) {
            module->EndInPass(this, slot);
            return STATE_ENDED;
        }
        if (!sample->IsLoaded())
            return state;
    }
    if (state == STATE_WAITING) {
        if (!module->BeginPlaying(this, slot, scene, false, operationSet))
            return GetState();
        ExchangeState(STATE_PLAYING);
        module->MoveToList(this, slot, &module->GetScene(scene)->ambient);
    }
    module->VolumeStep(this, scene, operationSet);
    if (sample && sample->GetLastTouchFrame() != ResourceRef::m_iCurrentFrame.load())
        sample->_Touch(sample->GetTouchValue());
    if (IsFlagsSet(SFX_FREQUENCY_CHANGED))
        module->FrequencyStep(this, 1.0f, false, operationSet);
    return STATE_PLAYING;
}

} // namespace qlr
