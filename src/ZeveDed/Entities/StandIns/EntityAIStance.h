// A stance of an AI object as far as the game is built: its identifier
// (the stance key the unit's orders and the scripts set; 0 holds fire, 1
// the default), filed with the AI library's object under that key.
#pragma once

#include "AILib/AIStanceFace.h"

namespace game {

class EntityAIStance : public tideai::AIStanceFace {
public:
    explicit EntityAIStance(int identifier) : m_identifier(identifier) {}

    int GetIdentifier() const override { return m_identifier; }
    // These stances only name what the orders and scripts chose.
    void Update() override {}

private:
    int m_identifier;
};

} // namespace game
