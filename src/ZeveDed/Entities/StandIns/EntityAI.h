// The AI object of an interactive entity as far as the session needs it:
// the entity it drives and the strategic-map marker it was made for.
#pragma once

namespace game {

class GameEntity;
class InteractiveEntity;

class EntityAI {
public:
    EntityAI(InteractiveEntity* entity, GameEntity* marker) : m_entity(entity), m_marker(marker) {}
    EntityAI(const EntityAI&) = delete;
    EntityAI& operator=(const EntityAI&) = delete;

    InteractiveEntity* GetEntity() const { return m_entity; }
    GameEntity* GetMarker() const { return m_marker; }

private:
    InteractiveEntity* m_entity;
    GameEntity* m_marker;
};

} // namespace game
