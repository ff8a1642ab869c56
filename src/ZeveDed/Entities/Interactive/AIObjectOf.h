// The AI library's object of an interactive entity: what the AI framework,
// the tactics and the triggers know a unit by. Null without an entity or
// without an AI.
#pragma once

class Object;

namespace game {

class InteractiveEntity;

Object* AIObjectOf(const InteractiveEntity* entity);

} // namespace game
