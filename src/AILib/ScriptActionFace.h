// A script object that carries a unit action (the scripts' "UnitAction"):
// what a handler's "PlanAction" native is handed. The scripts keep the
// object and may delete it later, so the handler plans a copy of its
// action and never takes the object's own.
#pragma once

#include <memory>

class UnitAction;

class ScriptActionFace {
public:
    // A new action like the carried one, no plan's yet; null for none.
    virtual std::unique_ptr<UnitAction> CopyAction() const = 0;

protected:
    ~ScriptActionFace() = default;
};
