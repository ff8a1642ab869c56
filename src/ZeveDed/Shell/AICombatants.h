// What the AI asks of the game's fighting units to give its attack orders:
// the units it may order and the ones they may attack, each known by a
// number that stays its own for the run (never 0), whether two of them are
// enemies, and the order to attack; each with its AI object. The game's set-up gives the AI its
// units' side of it.
#pragma once

#include <vector>

#include "math/qlr_vector.h"

class Object;

class AICombatants {
public:
    struct Combatant {
        unsigned id = 0;
        qlr::Vector3 position = qlr::Vector3(0.0f, 0.0f, 0.0f);
        // The longest range of its weapons that can fire now; 0 for none.
        float reach = 0.0f;
        // The AI drives it (no player does), and it carries out an order
        // now (it is not free for a new one).
        bool orderable = false;
        bool busy = false;
        // It stands and may be attacked.
        bool attackable = false;
        // Its AI object (not owned; null: none), whose foes the AI's
        // perception keeps.
        Object* agent = nullptr;
    };

    virtual ~AICombatants() = default;
    // Appends every unit and building the AI knows, in a fixed order.
    virtual void Collect(std::vector<Combatant>& out) const = 0;
    virtual bool AreEnemies(unsigned a, unsigned b) const = 0;
    // The attacker is ordered to attack the target (carried out after the
    // frame, as the scripts' orders are).
    virtual void OrderAttack(unsigned attacker, unsigned target) = 0;
};
