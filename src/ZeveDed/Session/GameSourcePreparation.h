// The sources' preparations of the game's entity classes: an animated
// part's, a door's, a hangar's and any other part's source has its class's
// preload (its model, its animation, its Component row's models, a hangar's
// door models and animations), a character's its character's preload (its
// animations, its style's models and the entity world its style names).
// The sources of the models, particle effects and other interactive
// entities have no preload of their own and are passed over.
#pragma once

#include "ZeveDed/Entities/Interactive/EntitySourcePreparation.h"

class GameSourcePreparation : public game::EntitySourcePreparation {
public:
    void Prepare(const char* kind, const qlr::EntitySource* source, game::EntityWorldPreloader* worlds) override;
};
