// What the AI scripts read and drive of an AI object and of the handler
// that plans for it: the object is its own single-object handler here, so
// the handler's operations work on its plan, its stance and combat
// behaviour, and its object list is the object alone. The handler's
// coherency and type over an object list serve every handler kind.
#pragma once

#include <memory>
#include <vector>

#include "math/qlr_vector.h"

class UnitAction;

namespace game {

class EntityAI;

class AIObjectAccess {
public:
    // Through the object's handler: replace, the plan is cleared and the
    // action appended; append (only): appended; neither: put at the front,
    // interrupting the action that was running, which stays behind it.
    // Nothing without an action.
    static void PlanAction(EntityAI& ai, std::unique_ptr<UnitAction> action, bool append, bool replace);
    // The position of the object's entity; the zero vector without one.
    static qlr::Vector3 GetPosition(const EntityAI& ai);
    static void SetStance(EntityAI& ai, int stance);
    static void SetCombatBehavior(EntityAI& ai, int behaviour);

    // The objects a handler plans for: a single object's handler, the
    // object itself.
    static std::vector<const EntityAI*> BuildObjectList(const EntityAI& ai);
    // The largest distance (in three dimensions) of a listed object from
    // the handler's position: 0 for one object, the largest float for none.
    static float GetCoherency(const std::vector<const EntityAI*>& objects, const qlr::Vector3& position);
    // The agent type all listed objects share; 0 for none or when they
    // differ.
    static int GetCommonType(const std::vector<const EntityAI*>& objects);
};

} // namespace game
