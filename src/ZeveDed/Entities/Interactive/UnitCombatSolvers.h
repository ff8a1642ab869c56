// A unit's combat solver: the AI script's class of the name its unit type
// gives, made with the unit's AI object as its creation argument and handed
// to the handler the object has, which drives it. Without the AI script
// module no solver is made; the class's name is kept on the AI object.
#pragma once

namespace game {

class EntityAI;

class UnitCombatSolvers {
public:
    static void Give(EntityAI& ai, const char* className);
};

} // namespace game
