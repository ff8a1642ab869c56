// A check of the sound output: a generated tone (0.1 s of 440 Hz at half
// scale, 22,050 Hz mono PCM) is written into the profile with a shader that
// names it, plays once, and 0.2 s are mixed (pulled from the null output, or
// waited for while a device pulls them). The line tells the output, the
// mixed peak and whether the tone ended. Start-up runs it on request
// ("-soundcheck"); the headless tool runs it too.
#pragma once
#include "qlr_api.h"

#include <string>

namespace qlr {

class XAudio2System;

// False when the tone could not be written, played or heard; the line
// tells what happened either way.
QLR_API bool RunSoundCheck(XAudio2System* sound, std::string& line);

} // namespace qlr
