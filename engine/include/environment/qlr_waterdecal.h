// One live wake as the ocean renderer keeps it: its clock, a random phase
// for the material's animation, how much of its life is gone, and a copy of
// the game's description.
#pragma once
#include "world/qlr_waterdecaldesc.h"

namespace qlr {

struct WaterDecal {
    float time;            // world time of the last step (at first: of creation)
    float startTime;       // world time of creation
    float endTime;         // start time + lifetime
    float inverseLifetime; // 1 / lifetime
    float phaseX;          // random, 0 to 1
    float phaseY;          // random, 0 to 1
    float age;             // part of the lifetime gone, 0 to 1
    WaterDecalDesc desc;
};

} // namespace qlr
