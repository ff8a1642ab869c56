// What the character's animation pilot asks of the character it animates:
// its animation mode, whether its one-shot action slot plays, the
// animations its animation set files under a name (how many variants, and
// each one's playback information), the set definition's index of an
// attribute, its locomotion slot (whether the animation there has played
// to its last frame, and starting one there), advancing its animations
// (without a movement record, with a zeroed one, or receiving the root
// motion of the step), how many frames ago its entity was drawn, and the
// aiming state of its attached parts. The character implements it; it
// outlives the pilot, which the character's AI object owns.
#pragma once

#include <cstdint>

#include "math/qlr_vector.h"

namespace qlr {
class AnimInfo;
}

class CharacterPilotFace {
public:
    enum class Movement { kNone, kZero, kReceive };

    virtual int GetPilotAnimMode() const = 0;
    virtual bool IsActionSlotPlaying() const = 0;
    // 0 when the set files nothing under the name.
    virtual int CountAnimations(const char* name) const = 0;
    // Null when the set has no such variant.
    virtual const qlr::AnimInfo* GetAnimationInfo(const char* name, int variant) const = 0;
    // Negative when the set's definition has no such attribute.
    virtual int GetAnimAttributeIndex(const char* name) const = 0;
    // True when nothing plays there or its frame is at or past the
    // animation's frame count.
    virtual bool IsLocomotionFinished() const = 0;
    virtual void PlayLocomotion(const char* name, int variant, float blendIn, float blendOut, float fps,
                                std::uint32_t flags) = 0;
    // The animations' update result; with kReceive the root motion's
    // translation of the step is written to movement.
    virtual int AdvanceAnimation(float timeSlice, Movement mode, qlr::Vector3& movement) = 0;
    virtual unsigned GetFramesSinceRendered() const = 0;
    virtual void SetPartsAiming(bool aiming) = 0;

protected:
    ~CharacterPilotFace() = default;
};
