// One sound slot of the sound system's fixed table; every slot is in
// exactly one list (XSoundList).
//
// A slot's identity word holds its generation in the low 23 bits and the
// scene of the sound in it in the high 9 bits (511 while never used). A
// sound handle is the slot index | generation << 9; a freed slot's
// generation moves on, so the handles of its earlier sounds go stale.
#pragma once
#include "qlr_api.h"

namespace qlr {

class XSound;

struct XSoundRef {
    static constexpr uint GENERATION_BITS = 23;
    static constexpr uint GENERATION_MASK = (1u << GENERATION_BITS) - 1; // 8,388,607
    static constexpr uint SCENE_NONE = 511;
    static constexpr uint INDEX_BITS = 9;
    static constexpr uint INDEX_MASK = (1u << INDEX_BITS) - 1;

    XSoundRef* prev = nullptr;
    XSoundRef* next = nullptr;
    uint identity = 1 | SCENE_NONE << GENERATION_BITS;
    XSound* sound = nullptr;

    uint GetGeneration() const { return identity & GENERATION_MASK; }
    uint GetScene() const { return identity >> GENERATION_BITS; }
    void SetScene(uint scene) { identity = GetGeneration() | (scene & INDEX_MASK) << GENERATION_BITS; }
    // 1 .. 8,388,607, then 1 again: never 0, so no live handle is 0.
    void NextGeneration()
    {
        uint generation = GetGeneration() == GENERATION_MASK ? 1 : GetGeneration() + 1;
        identity = (identity & ~GENERATION_MASK) | generation;
    }
};

} // namespace qlr
