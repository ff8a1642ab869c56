#include "ZeveDed/Session/SessionIslandTacticsSides.h"

#include "ZeveDed/Entities/InteractiveSession.h"
#include "ZeveDed/Entities/UnitOwner.h"
#include "ZeveDed/Strategy/VHPlayer.h"

Player* SessionIslandTacticsSides::GetIslandDefenderSide()
{
    game::InteractiveSession* session = game::InteractiveSession::Get();
    game::UnitOwner* owner = nullptr;
    if (!session || !session->GetCurrentIslandOwner(owner))
        return nullptr;
    if (!owner)
        owner = session->GetPlayerByNumber(0);
    auto* player = dynamic_cast<VHPlayer*>(owner);
    return player ? player->GetAISide() : nullptr;
}
