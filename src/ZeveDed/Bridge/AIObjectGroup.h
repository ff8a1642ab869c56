// A group of AI objects the AI scripts made, as their "MultiObjectHandler"
// object: its members by serial, in the order they joined, and the
// handler's operations over them. Its object list holds the members still
// alive; its position is their centre (the zero vector for none), from
// which its coherency is the largest distance; its type is the agent type
// all of them share. An action planned for the group goes to the first
// member and a copy of it to each further one (an action drives one
// object's plan); stance, combat behaviour and clearing reach every member;
// it has actions while any member has.
#pragma once

#include <vector>

#include "math/qlr_vector.h"
#include "script/qlr_instance.h"

namespace game {
class EntityAI;
} // namespace game

class AIObjectGroup : public qlr::Instance {
public:
    // An object joins once; null does not.
    void Add(const game::EntityAI* object);
    std::vector<const game::EntityAI*> BuildObjectList() const;

    void PlanAction(qlr::Instance* action, bool append, bool replace);
    void ClearAllActions();
    bool HasActions();
    void SetStance(int stance);
    qlr::Vector3 GetPosition();
    float GetCoherency();
    int GetType();
    void SetCombatBehavior(int behaviour);

private:
    std::vector<unsigned> m_members;
};
