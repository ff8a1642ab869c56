#include "ZeveDed/Control/UnitPlayerNumber.h"

#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/InteractiveSession.h"

namespace game {

int UnitPlayerNumber(GameEntity* unit)
{
    auto* interactive = dynamic_cast<InteractiveEntity*>(unit);
    if (!interactive)
        return -1;
    UnitOwner* owner = interactive->GetHolderOwner();
    if (!owner)
        if (qlr::Instance* player = interactive->GetPlayer()) {
            owner = dynamic_cast<UnitOwner*>(player);
            InteractiveSession* session = InteractiveSession::Get();
            if (!owner && session)
                owner = session->FindPlayerByObject(player);
        }
    return owner ? static_cast<int>(owner->GetOwnerId()) : -1;
}

} // namespace game
