// A script behaviour as the AI drives it: one shared instance per
// behaviour class, named, updated once per AI update, and told when an
// object takes it up, lets it go, or goes idle under it.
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
};

} // namespace tideai
