// How a save's reader vouches for the plan an action's record refers to: a
// stored reference only says where a plan was, so an action takes the plan
// only from a reader that made it. A reader that does not implement this
// face leaves restored actions without a plan.
#pragma once

class ActionPlan;

class ActionPlanResolver {
public:
    // The plan the reference resolved to; null when it is not a plan this
    // reader made.
    virtual ActionPlan* ResolveActionPlan(void* reference) = 0;

protected:
    ~ActionPlanResolver() = default;
};
