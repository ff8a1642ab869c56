#include "ZeveDed/Entities/Interactive/Units/Characters/CharacterPilotBody.h"

#include "ZeveDed/Entities/Interactive/Units/Characters/Character.h"
#include "ZeveDed/Entities/Interactive/Units/Characters/CharacterAnimController.h"
#include "common/qlr_strings.h"
#include "models/qlr_animation.h"
#include "models/qlr_animset.h"
#include "models/qlr_animsetdef.h"
#include "models/qlr_meshanimatedinstance.h"
#include "world/qlr_worldvisual.h"

namespace game {

qlr::Animset* CharacterPilotBody::Set() const
{
    const CharacterAnimController* controller = m_character->GetAnimController();
    return controller ? controller->GetAnimset() : nullptr;
}

qlr::MeshObjectAnimatedInstance* CharacterPilotBody::Instance() const
{
    return qlr::MeshObjectAnimatedInstance::SafeCast(m_character->GetInstance());
}

int CharacterPilotBody::GetPilotAnimMode() const
{
    return m_character->GetAnimMode();
}

bool CharacterPilotBody::IsActionSlotPlaying() const
{
    const qlr::MeshObjectAnimatedInstance* instance = Instance();
    return instance && instance->IsAnimSlotPlaying(kActionSlotMask) != 0;
}

int CharacterPilotBody::CountAnimations(const char* name) const
{
    const qlr::Animset* set = Set();
    return set && name ? set->GetNumAnims(qlr::CStr(name)) : 0;
}

const qlr::AnimInfo* CharacterPilotBody::GetAnimationInfo(const char* name, int variant) const
{
    const qlr::Animset* set = Set();
    if (!set || !name || variant < 0)
        return nullptr;
    return set->GetAnimation(qlr::CStr(name), static_cast<qlr::uint>(variant));
}

int CharacterPilotBody::GetAnimAttributeIndex(const char* name) const
{
    const qlr::Animset* set = Set();
    const qlr::AnimsetDef* def = set ? set->GetAnimsetDef() : nullptr;
    if (!def || !name)
        return -1;
    const qlr::uint index = def->GetAttributeIndex(qlr::CStr(name));
    return index > 0x7fffffffu ? -1 : static_cast<int>(index);
}

bool CharacterPilotBody::IsLocomotionFinished() const
{
    const qlr::MeshObjectAnimatedInstance* instance = Instance();
    const qlr::AnimSlot* slot = instance ? instance->FindAnimSlot(kLocomotionSlot) : nullptr;
    return !slot || !slot->animation || slot->frame >= static_cast<float>(slot->animation->GetNumFrames());
}

void CharacterPilotBody::PlayLocomotion(const char* name, int variant, float blendIn, float blendOut, float fps,
                                        std::uint32_t flags)
{
    qlr::Animset* set = Set();
    qlr::MeshObjectAnimatedInstance* instance = Instance();
    if (!set || !instance || !name || variant < 0)
        return;
    const qlr::AnimRef* ref = set->GetAnimation(qlr::CStr(name), static_cast<qlr::uint>(variant));
    qlr::Animation* animation = ref ? ref->GetAnimation() : nullptr;
    if (animation)
        instance->SetAnimSlot(m_character, kLocomotionSlot, animation, ref, blendIn, blendOut, nullptr, fps, flags);
}

int CharacterPilotBody::AdvanceAnimation(float timeSlice, Movement mode, qlr::Vector3& movement)
{
    qlr::MeshObjectAnimatedInstance* instance = Instance();
    qlr::VObject* object = m_character->GetVObject();
    qlr::WorldVisual* visual = object ? qlr::WorldVisual::Of(object) : nullptr;
    if (!instance || !visual)
        return 0;
    qlr::AnimMovement record;
    const int result =
        visual->UpdateAnim(m_character, instance, timeSlice, 0, mode == Movement::kNone ? nullptr : &record);
    if (mode == Movement::kReceive)
        movement = qlr::Vector3(record.x, record.y, record.z);
    return result;
}

unsigned CharacterPilotBody::GetFramesSinceRendered() const
{
    return m_character->GetNumFramesSinceRendered();
}

void CharacterPilotBody::SetPartsAiming(bool)
{
    // No part a character carries answers the part query yet, so no part
    // takes the aiming flag.
}

} // namespace game
