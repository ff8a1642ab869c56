// The strategy camera as the players move it: the running game object's
// strategy camera goes to the entity. Without a game or its strategy camera
// nothing moves.
#pragma once

#include "ZeveDed/Strategy/PlayerStrategyCamera.h"

class SessionPlayerStrategyCamera : public PlayerStrategyCamera {
public:
    void TrackEntity(unsigned player, qlr::Entity* entity) override;
};
