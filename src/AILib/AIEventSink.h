// The notifications through which the AI tells the game what happened to
// its agents. The AI manager starts with one of this class, which does
// nothing but mark the motion request of a damaged object (flag bit 0);
// the game puts its own in its place.
#pragma once

class Object;
class RouteNode;
class UnitAction;

namespace qlr {
class Instance;
}

namespace tideai {

class AIEventSink {
public:
    AIEventSink() = default;
    AIEventSink(const AIEventSink&) = delete;
    AIEventSink& operator=(const AIEventSink&) = delete;
    virtual ~AIEventSink() = default;

    // A new enemy came into the observer's view.
    virtual void OnEnemySpotted(Object* observer, Object* enemy);
    // The observer saw its first enemy while it knew none.
    virtual void OnFirstEnemySpotted(Object* observer, Object* enemy);
    // A known enemy dropped from view.
    virtual void OnEnemyLost(Object* observer, Object* enemy);
    // A fight group's solver took a target after having none.
    virtual void OnAttackStarted(Object* attacker, Object* target);
    // A new attacker was recorded.
    virtual void OnAttacked(Object* object, Object* attacker);
    // The first attacker was recorded while the object had none.
    virtual void OnFirstAttack(Object* object, Object* attacker);
    // The object took damage: sets flag bit 0 of its motion request when it
    // has a motion channel.
    virtual void OnDamaged(Object* object, Object* attacker, float amount);
    // A unit action (the script instance of it) of the object's plan
    // ended.
    virtual void OnActionDone(Object* object, qlr::Instance* action);
    // A unit action of the object's plan ended, before the plan lets it
    // go: the plan's own notice. Here it is told as OnActionDone without a
    // script instance (the plan's actions are native).
    virtual void OnUnitActionDone(Object* object, UnitAction& action);
    // The object's plan ran out of actions.
    virtual void OnPlanEmpty(Object* object);
    // The object passed a route node.
    virtual void OnRouteNodePassed(RouteNode* node, Object* object);
    // A unit reports that it is stuck.
    virtual void OnStuck(Object* object, int code);
    // Path steering found no node at the destination.
    virtual void OnDestinationUnreachable(Object* object);
    // Path steering found no node at the start.
    virtual void OnStartUnreachable(Object* object);
};

} // namespace tideai
