// The AI object of an interactive entity as far as the game is built: the
// entity it drives, the strategic-map marker it was made for (the session's
// form), its stance, its behaviour's class name, the owner it serves, and
// the handler made with it. What is done to AI objects is noted in their
// log ("create", "enable", "disable", "destroy"), which tests clear.
#pragma once

#include <string>
#include <vector>

namespace qlr {
class Instance;
}

namespace game {

class GameEntity;
class InteractiveEntity;

class EntityAI {
public:
    EntityAI(InteractiveEntity* entity, GameEntity* marker);
    ~EntityAI();
    EntityAI(const EntityAI&) = delete;
    EntityAI& operator=(const EntityAI&) = delete;

    static std::vector<std::string>& Log();

    InteractiveEntity* GetEntity() const { return m_entity; }
    GameEntity* GetMarker() const { return m_marker; }

    // The owner's enable and disable of the AI.
    void Enable(bool on);
    bool IsEnabled() const { return m_enabled; }
    int m_stance = 1;
    std::string m_behaviour;
    qlr::Instance* m_owner = nullptr;
    bool m_attackable = true;
    bool m_attacking = true;
    bool m_hasHandler = false;

private:
    InteractiveEntity* m_entity;
    GameEntity* m_marker;
    bool m_enabled = false;
};

} // namespace game
