// The idle source voices of one format and set of voice flags. A voice that
// a sound gives up waits here, with the update pass of its release, for the
// next sound of the same kind.
#pragma once
#include "plat_audio.h"
#include "sound/qlr_commonformat.h"

#include <vector>

namespace qlr {

struct VoicePool {
    struct IdleVoice {
        plat::AudioSourceVoice* voice;
        uint releasePass;
    };

    const CommonFormat* format = nullptr; // the module's interned record
    uint voiceFlags = 0;
    std::vector<IdleVoice> idle; // oldest first
};

} // namespace qlr
