// What a trigger tells the island tactic it is attached to: each unit that
// enters or leaves the volume. The trigger keeps a tracking reference to
// the tactic, so a tactic that goes is never told again.
#pragma once

#include "ZeveDed/Entities/ReferenceAnchor.h"

namespace game {

class GameEntity;
class Trigger;

class TriggerTactic : public ReferenceAnchor {
public:
    virtual void OnChildTriggerEntered(Trigger* trigger, GameEntity* entity) = 0;
    virtual void OnChildTriggerLeft(Trigger* trigger, GameEntity* entity) = 0;
    // The tactic's entity name, for the log.
    virtual const char* GetTacticName() const = 0;
};

} // namespace game
