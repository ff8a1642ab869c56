// What makes the heads-up marker of an entity: the game's HUD host
// implements it and installs it while the game runs. Without one an entity
// gets no marker.
#pragma once

#include <memory>

namespace game {

class EntityMarker;
class GameEntity;

class EntityMarkerMaker {
public:
    virtual ~EntityMarkerMaker() = default;

    // The maker in use, or null.
    static EntityMarkerMaker* Get();
    // Null takes the maker back.
    static void Install(EntityMarkerMaker* maker);

    virtual std::unique_ptr<EntityMarker> Make(GameEntity& entity) = 0;
};

} // namespace game
