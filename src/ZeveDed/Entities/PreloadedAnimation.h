// An entity's animation from the session's preload entries: the animation
// of an Animation row played in the entity's first slot, as the entity
// plays a named one.
#pragma once

namespace qlr {
class Animation;
}

namespace game {

class GameEntity;

// The animation of the preload entry of that Animation row, put into slot 0
// of the entity's animated instance at its first frame (the slot keeps a
// reference of its own); null for an absent key, an entry without an
// animation, or an entity without an animated instance.
qlr::Animation* SetAnimationFromPreload(GameEntity& entity, int key);

} // namespace game
