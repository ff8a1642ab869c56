// The records' path follower maker of the game: every naval record sails
// by a NavalRouteFollower.
#pragma once

#include "ZeveDed/Entities/Records/PathFollowerMaker.h"

namespace strategymap {

class NavalRouteFollowerMaker : public game::PathFollowerMaker {
public:
    std::unique_ptr<game::PathFollower> Make(game::NavalBasic& record) override;
};

} // namespace strategymap
