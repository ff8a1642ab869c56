// The entity class "func_terrain": a non-interactive entity that receives
// the init event, is visible and solid, and stands where the source's
// "coords" put it (the origin without them).
#pragma once

#include "ZeveDed/Entities/StandIns/StandInEntities.h"

namespace game {

class func_terrain : public NonInteractiveEntity {
public:
    func_terrain(const qlr::Class* cls, const qlr::EntitySource* source);
};

} // namespace game
