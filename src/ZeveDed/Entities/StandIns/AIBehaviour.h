// A behaviour an AI object runs once an AI update with itself as the
// argument (EntityAI::RunBehaviours); the object owns the behaviours
// attached to it.
#pragma once

namespace game {

class EntityAI;

class AIBehaviour {
public:
    virtual ~AIBehaviour() = default;
    virtual void Update(EntityAI& ai) = 0;
};

} // namespace game
