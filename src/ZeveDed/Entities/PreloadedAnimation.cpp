#include "ZeveDed/Entities/PreloadedAnimation.h"

#include "ZeveDed/Entities/GameEntity.h"
#include "ZeveDed/Shell/SessionTables.h"
#include "models/qlr_animation.h"

namespace game {

qlr::Animation* SetAnimationFromPreload(GameEntity& entity, int key)
{
    PreloadInfo* entry = GetSessionTables().FindAnimationPreload(key);
    qlr::Animation* animation = entry ? entry->GetAnimation() : nullptr;
    if (!animation)
        return nullptr;
    qlr::Animation* played = entity.PlayAnimation(animation);
    animation->Release();
    return played;
}

} // namespace game
