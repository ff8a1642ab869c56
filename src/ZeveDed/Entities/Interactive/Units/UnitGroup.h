// The group entity a unit belongs to, as the unit sees it: how many of its
// members still live, and the group's own entity (the receiver of the
// group's script events). The unit keeps a tracking reference, so a group
// that goes leaves its members without one.
#pragma once

#include "ZeveDed/Entities/ReferenceAnchor.h"

namespace game {

class GameEntity;

class UnitGroup : public ReferenceAnchor {
public:
    virtual int CountLivingMembers() = 0;
    virtual GameEntity* GetGroupEntity() = 0;
};

} // namespace game
