#include "ZeveDed/Entities/UnitOwner.h"

#include "AILib/Player.h"

namespace game {

bool UnitOwner::IsEnemyOf(const UnitOwner* other) const
{
    if (!other || other == this)
        return false;
    const Player* mine = GetAIPlayer();
    const Player* theirs = other->GetAIPlayer();
    if (mine && theirs)
        return mine->IsEnemyOf(theirs);
    return true;
}

} // namespace game
