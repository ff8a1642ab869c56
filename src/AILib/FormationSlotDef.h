// A slot of a formation as its file gives it: its number in the formation
// and its offset from the leader.
#pragma once

#include "math/qlr_vector.h"

struct FormationSlotDef {
    int index = 0;
    qlr::Vector3 offset{0.0f, 0.0f, 0.0f};
};
