// The character as its animation pilot sees it: the animation mode, the
// action slot, the animation set of its animation controller, the
// locomotion slot of its animated mesh, advancing that mesh, and how long
// ago it was drawn. The character owns it; it is made with the character's
// motion controller.
#pragma once

#include "AILib/CharacterPilotFace.h"

namespace qlr {
class Animset;
class MeshObjectAnimatedInstance;
} // namespace qlr

namespace game {

class Character;

class CharacterPilotBody final : public CharacterPilotFace {
public:
    // The slot the locomotion animations play on, and the mask of the
    // one-shot action slot.
    static constexpr unsigned kLocomotionSlot = 2;
    static constexpr unsigned kActionSlotMask = 1;

    // The character outlives the body.
    explicit CharacterPilotBody(Character& character) : m_character(&character) {}

    int GetPilotAnimMode() const override;
    bool IsActionSlotPlaying() const override;
    int CountAnimations(const char* name) const override;
    const qlr::AnimInfo* GetAnimationInfo(const char* name, int variant) const override;
    int GetAnimAttributeIndex(const char* name) const override;
    bool IsLocomotionFinished() const override;
    void PlayLocomotion(const char* name, int variant, float blendIn, float blendOut, float fps,
                        std::uint32_t flags) override;
    int AdvanceAnimation(float timeSlice, Movement mode, qlr::Vector3& movement) override;
    unsigned GetFramesSinceRendered() const override;
    void SetPartsAiming(bool aiming) override;

private:
    qlr::Animset* Set() const;
    qlr::MeshObjectAnimatedInstance* Instance() const;

    Character* m_character;
};

} // namespace game
