// The units' maker of a hangar's bay set: a HangarBays of the hangar.
#pragma once

#include "ZeveDed/Entities/Parts/HangarBayMaker.h"

namespace game {

class HangarBaysMaker : public HangarBayMaker {
public:
    std::unique_ptr<HangarBaySet> Make(GameEntity& hangar) override;
};

} // namespace game
