// The plans and unit actions of a save being read: the objects that its
// "AIPL" blocks (no class name) and "AIGL" blocks (an action's type name)
// make, held here until the plans that name them take them. A save's
// reader makes the objects through CreateObject, lets each read its block
// through Read, and answers the plans' and actions' references through the
// lookups below (the AIPlanResolver face it implements forwards to them).
// Whatever no one took goes with the holder.
#pragma once

#include <memory>
#include <vector>

#include "core/qlr_serialize.h"

class ActionPlan;
class AIPlan;
class UnitAction;
class UnitActionMaker;

class AIPlanBlocks {
public:
    // Actions are made by type name through the maker, which outlives the
    // holder.
    explicit AIPlanBlocks(const UnitActionMaker& maker);
    ~AIPlanBlocks();
    AIPlanBlocks(const AIPlanBlocks&) = delete;
    AIPlanBlocks& operator=(const AIPlanBlocks&) = delete;

    // True for the blocks these are: "AIPL" without a class name, "AIGL"
    // with any (an unknown type name then fails in CreateObject).
    static bool Accepts(qlr::uint type, const char* className);
    // The object of such a block; null, with a message, for an action type
    // name the maker does not know.
    void* CreateObject(qlr::uint type, const char* className);
    // Reads the block's content into an object CreateObject made; false
    // (and the reader's error set) when the record is wrong or the object
    // is none of these.
    bool Read(void* object, qlr::uint type, qlr::SerializeInputAdapter& in);

    ActionPlan* ResolveActionPlan(void* reference) const;
    std::unique_ptr<UnitAction> TakeUnitAction(void* reference);
    void ReturnUnitAction(std::unique_ptr<UnitAction> action);
    // The plan of that block, now the caller's; null when it is no plan of
    // these or was taken already.
    std::unique_ptr<AIPlan> TakePlan(void* reference);
    // Every plan still held, in the order they were made.
    std::vector<AIPlan*> GetPlans() const;

private:
    bool IsMade(const void* object, qlr::uint type) const;

    const UnitActionMaker& m_maker;
    std::vector<std::unique_ptr<AIPlan>> m_plans;
    std::vector<std::unique_ptr<UnitAction>> m_actions;
    // Everything made, taken or not, so that a block is read only into an
    // object made here.
    std::vector<const void*> m_madePlans;
    std::vector<const void*> m_madeActions;
};
