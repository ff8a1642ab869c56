#include "standins/StandInImpactLens.h"

#include "ZeveDed/Shell/GameSession.h"
#include "world/qlr_entity.h"

namespace gamestandins {

bool StandInImpactLens::GetCameraPosition(qlr::Vector3& position) const
{
    if (camera) {
        position = *camera;
        return true;
    }
    const GameSession* game = GetGame();
    const qlr::Entity* controlled = game ? game->GetControlledUnit() : nullptr;
    if (!controlled)
        return false;
    position = controlled->IGetTranslation();
    return true;
}

} // namespace gamestandins
