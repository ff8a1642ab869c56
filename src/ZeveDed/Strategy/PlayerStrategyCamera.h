// The strategy camera as a player moves it: to its carrier when it is
// placed, to the carrier on request, to its current object while the map
// is shown. Get answers the one the game's set-up chose.
#pragma once

namespace qlr {
class Entity;
} // namespace qlr

class PlayerStrategyCamera {
public:
    virtual ~PlayerStrategyCamera() = default;

    static PlayerStrategyCamera& Get();
    static void Choose(PlayerStrategyCamera* camera);

    // The strategy camera moves to the entity.
    virtual void TrackEntity(unsigned player, qlr::Entity* entity) = 0;
};
