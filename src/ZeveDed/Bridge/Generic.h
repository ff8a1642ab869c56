// The entity class "Generic": a building that is the building in every
// respect; its construction from the source is the building's.
#pragma once

#include "ZeveDed/Entities/StandIns/StandInEntities.h"

namespace game {

class Generic : public Building {
public:
    Generic(const qlr::Class* cls, const qlr::EntitySource* source) : Building(cls, source) {}
};

} // namespace game
