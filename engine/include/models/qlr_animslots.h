// The animation slots of an animated mesh instance: what one slot plays
// (animation, its playback info and resolved hook actions, frame, rate,
// flags, the bones it drives); the root-motion record the slot walk fills
// is AnimMovement (world/qlr_worldvisual.h).
#pragma once
#include "common/qlr_bitfield.h"
#include "models/qlr_animation.h"
#include "world/qlr_worldvisual.h"

namespace qlr {

class AnimInfo;

// Slot flags (the scripts use the same values).
enum AnimSlotFlags : uint {
    AF_ONCE = 1,         // play once and hold the last frame; otherwise loop
    AF_USER = 2,         // the frame does not advance with time
    AF_RESET = 4,        // setting the same animation and mask restarts it
    AF_FORCEFPS = 8,     // the given rate wins over the animation info's
    AF_BLENDOUT = 16,    // a play-once slot empties itself at its end
    AF_NOANIMHOOKS = 32, // no hooks fire
    AF_NOANIMEND = 64,   // no end event
};

// Set on the stack of an update that calls out (hooks, end events) while
// it plays an instance: the instance clears `alive` on every guard it holds
// when it is destroyed, so the update learns that it must not touch it
// again (an address alone cannot tell: a new instance may take the old
// one's memory).
struct AnimLifeGuard {
    bool alive = true;
    AnimLifeGuard* outer = nullptr;
};

struct QLR_API AnimSlot {
    static constexpr uint NUM_SLOTS = 8;

    float blendOut = 0.0f;
    BitField64<128> mask; // extern bone indices
    Animation* animation = nullptr; // one reference held
    const AnimInfo* info = nullptr; // not owned
    UnpackInfo* hints = nullptr;    // one per node
    uint* actions = nullptr;        // one per hook of the info, -1: none
    uint actionCapacity = 0;
    uint actionCount = 0;
    float frame = 0.0f;
    float fps = 0.0f;
    uint flags = 0;

    // The animation's last frame: its frame count - 1 (as unsigned), 0
    // without an animation.
    float LastFrame() const
    {
        return animation ? static_cast<float>(animation->GetNumFrames() - 1u) : 0.0f;
    }
    // Makes room for n actions (contents not kept); false when memory
    // refuses.
    bool ReserveActions(uint n);
    void FreeArrays();
};

// Whether a name read from outside (a save) may be loaded as a slot's
// animation: an "anm" file named relative to the data folder, without a
// drive, "$profile:"-like prefix, backslash or ".." part.
QLR_API bool IsLoadableAnimationName(const char* name);

} // namespace qlr
