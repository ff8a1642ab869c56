// Stand-in: a sample of the stand-in sound system until the sound back end
// exists. It holds no data; loading only marks it loaded.
#pragma once

#include "sound/qlr_xsoundsample.h"

namespace qlr {

class QLR_API StandInSoundSample : public XSoundSample {
public:
    using XSoundSample::XSoundSample;
    void Unload() override { ClearFlags(FLAG_LOADED); }
    XSoundStreaming* CreateStreaming() override { return nullptr; }
};

} // namespace qlr
