// What the AI tells of its objects as it updates them: one listener for the
// AI, which the game replaces by its own. Every operation does nothing here
// but the hit's, which marks the hit object's kind-0 data record (when it
// has one). Objects are handed over as the AI holds them; a listener that
// keeps one past the call takes a reference on it (ObjectRef).
#pragma once

namespace qlr {
class Instance;
}

class Object;
class RouteNode;

class AIEventListener {
public:
    virtual ~AIEventListener() = default;

    // The perception update: each hostile object newly added to the
    // observer's foes, after it was added; the first enemy just before an
    // empty foe list takes it.
    virtual void NotifyEnemySpotted(Object* /*observer*/, Object* /*enemy*/) {}
    virtual void NotifyFirstEnemy(Object* /*observer*/, Object* /*enemy*/) {}
    // A combat object's target change left it without a target.
    virtual void NotifyTargetLost(Object* /*owner*/, Object* /*other*/) {}
    // A new attacker was recorded (under attack first when the object knew
    // none).
    virtual void NotifyAttacked(Object* /*attacked*/, Object* /*attacker*/) {}
    virtual void NotifyUnderAttack(Object* /*attacked*/, Object* /*attacker*/) {}
    // Damage from an attacker was applied.
    virtual void NotifyHit(Object* hit, Object* attacker, float damage);
    // The plan step: a finished action (a script object) before it goes,
    // and the plan left empty.
    virtual void NotifyActionDone(Object* /*owner*/, qlr::Instance* /*action*/) {}
    virtual void NotifyPlanEmpty(Object* /*owner*/) {}
    // Route following reached the node and moves on.
    virtual void NotifyNodeReached(RouteNode* /*node*/, Object* /*agent*/) {}
    // The driving aid found the agent stuck at that level.
    virtual void NotifyStuck(Object* /*agent*/, int /*level*/) {}
    // A move request: no reachable point near its target, or none near
    // the agent itself.
    virtual void NotifyPathNotFound(Object* /*agent*/) {}
    virtual void NotifyStartUnreachable(Object* /*agent*/) {}
};
