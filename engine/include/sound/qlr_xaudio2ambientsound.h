// A sound that is not positioned: it plays on the mastering voice only,
// from the start of the update pass that finds its sample loaded until it
// ends.
#pragma once
#include "sound/qlr_xaudio2sound.h"

namespace qlr {

class QLR_API XAudio2AmbientSound : public XAudio2Sound {
public:
    using XAudio2Sound::XAudio2Sound;
    SoundType GetType() const override { return SOUNDTYPE_AMBIENT; }
    uint Update(XAudio2System* module, uint scene, XSoundRef* slot, double seconds, int64_t now,
                uint operationSet) override;
};

} // namespace qlr
