#include "ZeveDed/Entities/Interactive/Units/HangarBaysMaker.h"

#include "ZeveDed/Entities/Interactive/Units/HangarBays.h"

namespace game {

std::unique_ptr<HangarBaySet> HangarBaysMaker::Make(GameEntity& hangar)
{
    return std::make_unique<HangarBays>(false, &hangar);
}

} // namespace game
