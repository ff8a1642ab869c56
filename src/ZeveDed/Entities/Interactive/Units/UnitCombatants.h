// The game's units and buildings as the AI's attack orders see them: every
// interactive entity that has an AI object, known by that object's serial.
// A unit the AI drives (its AI object enabled) may be ordered; it is busy
// while its AI holds an order. An entity stands to be attacked while it is
// alive and its AI object alive and attackable. The order is the units'
// own Attack, carried out after the frame.
#pragma once

#include "ZeveDed/Shell/AICombatants.h"

namespace game {

class InteractiveEntity;

class UnitCombatants : public AICombatants {
public:
    void Collect(std::vector<Combatant>& out) const override;
    bool AreEnemies(unsigned a, unsigned b) const override;
    void OrderAttack(unsigned attacker, unsigned target) override;

private:
    static InteractiveEntity* Find(unsigned id);
};

} // namespace game
