// A watched volume as the entities inside it see it: an entity records
// the volumes it is in (InteractiveEntity::AddTrigger), and when its AI
// object goes it tells each of them, which sends the leave notifications.
// The entity keeps tracking references: a volume that goes leaves its
// entities' lists by itself.
#pragma once

#include "ZeveDed/Entities/ReferenceAnchor.h"

namespace game {

class InteractiveEntity;

class EntityTrigger : public ReferenceAnchor {
public:
    // The entity's AI is torn down while the entity is inside.
    virtual void RemoveObject(InteractiveEntity* entity) = 0;
};

} // namespace game
