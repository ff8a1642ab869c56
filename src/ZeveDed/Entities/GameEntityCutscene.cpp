// What an entity does when a cutscene moves it: its mesh plays, advances
// and shows the cutscene's animation in slot 0.
#include "ZeveDed/Entities/GameEntity.h"

#include "models/qlr_animslots.h"
#include "models/qlr_meshanimatedinstance.h"
#include "world/qlr_worldvisual.h"

namespace game {

bool GameEntity::PlayAnimation(const PlacementTrack&, qlr::Animation* animation, float fps, float blendIn,
                               float blendOut)
{
    qlr::MeshObjectAnimatedInstance* instance = qlr::MeshObjectAnimatedInstance::SafeCast(GetInstance());
    if (!instance)
        return false;
    // Played once; with a blend-out time the slot empties itself at its end.
    const qlr::uint flags = blendOut > 0.0f ? qlr::AF_ONCE | qlr::AF_RESET | qlr::AF_BLENDOUT
                                            : qlr::AF_ONCE | qlr::AF_RESET;
    instance->SetAnimSlot(this, 0, animation, nullptr, blendIn, blendOut, nullptr, fps, flags);
    if (animation)
        instance->SetFlags(AnimatedByCutscene);
    else
        instance->ClearFlags(AnimatedByCutscene);
    return true;
}

float GameEntity::AdvanceAnimation(const PlacementTrack&, qlr::Animation*, float, float dt)
{
    qlr::MeshObjectAnimatedInstance* instance = qlr::MeshObjectAnimatedInstance::SafeCast(GetInstance());
    if (!instance)
        return -1.0f;
    const int result = qlr::WorldVisual::Of(GetVObject())->UpdateAnim(this, instance, dt, 0, nullptr);
    Update();
    return float(result);
}

void GameEntity::SetAnimationTime(const PlacementTrack&, qlr::Animation*, float t)
{
    qlr::MeshObjectAnimatedInstance* instance = qlr::MeshObjectAnimatedInstance::SafeCast(GetInstance());
    if (!instance)
        return;
    instance->SetFrame(this, 0, t);
    Update();
}

} // namespace game
