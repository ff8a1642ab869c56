// A script behaviour as the AI drives it: one shared instance per
// behaviour class, named, updated once per AI update, and told when an
// object takes it up, lets it go, goes idle under it (its plan turns to the
// default action) or takes up an order again (a queued action takes over
// from the default action).
#pragma once

class Object;

namespace tideai {

class AIBehaviorFace {
public:
    virtual ~AIBehaviorFace() = default;

    virtual const char* GetName() const = 0;
    virtual void Update() = 0;
    virtual void OnEnabledForAgent(Object* object) = 0;
    virtual void OnDisabledForAgent(Object* object) = 0;
    virtual void OnIdle(Object* object) = 0;
    virtual void OnAction(Object* object) = 0;
};

} // namespace tideai
