// The game entity's set-up from its source, run later on the game's
// deferred calls for the stream projectiles (bullets and lasers), keyed by
// the entity so that its deletion withdraws it. The call keeps what the
// set-up reads of the source (its ID and its parent's), not the source:
// the entity data that holds the source may go before the call runs.
#pragma once

#include "core/qlr_callqueue.h"

namespace qlr {
class EntitySource;
}

namespace game {

class GameEntity;

class StreamSetUpCall : public qlr::ActionBase {
public:
    StreamSetUpCall(GameEntity* entity, const qlr::EntitySource& source);
    void Call() override;

    // Posts the set-up of the entity; nothing without a source or without
    // a game that runs deferred calls.
    static void Post(GameEntity* entity, const qlr::EntitySource* source);

private:
    GameEntity* m_entity;
    qlr::uint m_sourceId;
    qlr::uint m_parentId;
};

} // namespace game
