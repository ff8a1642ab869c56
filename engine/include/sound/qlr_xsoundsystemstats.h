// The counts a sound system reports about itself.
#pragma once
#include "qlr_api.h"

namespace qlr {

struct XSoundSystemStats {
    uint samples = 0;         // in the sample registry
    uint residentSamples = 0; // loaded
    uint shaders = 0;
    uint residentBytes = 0;
    uint voices = 0; // source voices in use
    uint ambientSounds = 0;
    uint streamingSounds = 0;
    uint spatialSounds = 0;
    uint waitingSounds = 0;
};

} // namespace qlr
