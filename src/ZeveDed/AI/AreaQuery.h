// The area query of the movement behaviours over an AI object's state: the
// other living AI objects with an entity that pass its four parameters,
// nearest first. As an AI event (queued by a throttle) it stores what it
// finds in its object's state: the list (EntityAI::m_known) and the nearest
// (EntityAI::m_queryResult).
//
// The parameters: the radius around the object (horizontal; 0 or less: any
// distance), the filter (0 the object's enemies: both have a player and
// they differ; 1 any object; 2 its friends: the same player), the agent
// type (-1: any) and the least support rating of the found object's entity
// (InteractiveEntity::GetSupportUtility; negative: any). Objects equally
// near keep the order the AI objects were made in.
#pragma once

#include <vector>

#include "AILib/UnitAI/AIEvent.h"

namespace game {

class EntityAI;

class AreaQuery : public AIEvent {
public:
    static constexpr int kEnemies = 0;
    static constexpr int kAny = 1;
    static constexpr int kFriends = 2;

    struct Parameters {
        float radius = 0.0f;
        int filter = kEnemies;
        int type = -1;
        float minimumSupport = -1.0f;
    };

    // The query of the object that owns it (the object outlives it).
    AreaQuery(EntityAI& owner, const Parameters& parameters) : m_owner(owner), m_parameters(parameters) {}

    void SetParameters(const Parameters& parameters) { m_parameters = parameters; }
    const Parameters& GetParameters() const { return m_parameters; }

    void Run() override;

    static std::vector<EntityAI*> Collect(const EntityAI& ai, const Parameters& parameters);
    // The unit's AI-movement flag, which the behaviours choose their
    // queries by: its AI object drives it (as Unit::IsAIDriven has it).
    static bool IsAIDriven(const EntityAI& ai);
    // The nearest object the query finds; null for none.
    static EntityAI* FindNearest(const EntityAI& ai, const Parameters& parameters);

private:
    EntityAI& m_owner;
    Parameters m_parameters;
};

} // namespace game
