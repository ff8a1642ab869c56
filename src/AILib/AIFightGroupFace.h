// A fight group as the AI manager's fight-group pass sees it: whether it
// still lives, the target it attacks, the objects that join it, its update
// and its release once dead.
#pragma once

class Object;

namespace tideai {

class AIFightGroupFace {
public:
    virtual ~AIFightGroupFace() = default;

    virtual bool IsAlive() const = 0;
    virtual const Object* GetTarget() const = 0;
    // The object becomes a member; the manager makes the group the
    // object's fight group.
    virtual void Join(Object* object) = 0;
    // The pass's first step: the group looks at its members; false when
    // it is of no more use and goes.
    virtual bool UpdateMembers() { return IsAlive(); }
    virtual void Update() = 0;
    // The manager lets go of a dead group.
    virtual void Release() = 0;
};

} // namespace tideai
