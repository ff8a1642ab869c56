// The game's AI listener: no event is acted on inside the AI's update.
// Each notification becomes one call on the game's deferred-call queue
// (keyed by the listener, never exclusive), which keeps the objects it
// names (and a finished action) referenced until it has run or was
// dropped; its handler runs when the queue does and raises the event on
// the game's side: a script event on the agent's entity or on the group of
// its unit, on a named entity or on the game object, the carrier-unit
// notice, or a unit's radio announcement. A handler raises nothing for an
// agent that died (or whose entity went) before the queue ran.
//
// The spotted enemy and the empty plan post plain member functions, the
// other notifications their handlers' virtual slots (a further listener
// may replace a handler alone). The first enemy raises nothing of its own.
//
// It is also the world AI's event sink (each world's AI makes its own): the
// plans' notices (an action done, a plan left empty) and the route node
// passed become the same queued calls, and so does a unit's report that it
// is stuck (a level above 2 announces radio message 37). Each action done
// is told in the log at once, as it ends, with the action's class and its
// unit:
//   AI action done: WaitAction of Walker
// A built squad's leader left without orders tells the squad's arrival,
// named by its leader, with the largest distance of a member from its slot:
//   AI squad Walker arrived in formation: max slot error 4.2
// Each enemy a unit's sensors spot is counted in the fight's tally. The
// sink's other notices keep the library's own steps: the listener hears of
// damage and of unreachable moves from the game's AI objects themselves.
//
// The listener's calls go with it: its end withdraws those still queued.
// It counts the calls it ran and the time they took, and tells both in the
// log as it ends, with the time 100 of them take on average.
#pragma once

#include <string>

#include "AILib/AIEventListener.h"
#include "AILib/AIEventSink.h"
#include "ZeveDed/AI/AIEventClock.h"

namespace qlr {
class ActionBase;
class Instance;
} // namespace qlr

namespace game {

class GameAIEventListener : public AIEventListener, public tideai::AIEventSink, public AIEventClock {
public:
    // The number of runs the log's average covers.
    static constexpr unsigned kTimedRuns = 100;

    GameAIEventListener() = default;
    GameAIEventListener(const GameAIEventListener&) = delete;
    GameAIEventListener& operator=(const GameAIEventListener&) = delete;
    ~GameAIEventListener() override;

    void NotifyEnemySpotted(Object* observer, Object* enemy) override;
    void NotifyFirstEnemy(Object* observer, Object* enemy) override;
    void NotifyTargetLost(Object* owner, Object* other) override;
    void NotifyAttacked(Object* attacked, Object* attacker) override;
    void NotifyUnderAttack(Object* attacked, Object* attacker) override;
    void NotifyHit(Object* hit, Object* attacker, float damage) override;
    void NotifyActionDone(Object* owner, qlr::Instance* action) override;
    void NotifyPlanEmpty(Object* owner) override;
    void NotifyNodeReached(RouteNode* node, Object* agent) override;
    void NotifyStuck(Object* agent, int level) override;
    void NotifyPathNotFound(Object* agent) override;
    void NotifyStartUnreachable(Object* agent) override;

    // ---- the world AI's sink
    void OnActionDone(Object* object, qlr::Instance* action) override;
    void OnUnitActionDone(Object* object, UnitAction& action) override;
    void OnPlanEmpty(Object* object) override;
    void OnRouteNodePassed(RouteNode* node, Object* object) override;
    void OnStuck(Object* object, int level) override;
    void OnEnemySpotted(Object* observer, Object* enemy) override;

    // The handlers, run by the queue.
    void HandleEnemySpotted(Object* observer, Object* enemy);
    virtual void HandleFirstEnemy(Object* observer, Object* enemy);
    virtual void HandleTargetLost(Object* owner, Object* other);
    virtual void HandleAttacked(Object* attacked, Object* attacker);
    virtual void HandleUnderAttack(Object* attacked, Object* attacker);
    virtual void HandleHit(Object* hit, Object* attacker, float damage);
    virtual void HandleActionDone(Object* owner, qlr::Instance* action);
    void HandlePlanEmpty(Object* owner);
    // The node is known by its name (it may go with its route before the
    // queue runs).
    virtual void HandleNodeReached(const char* node, Object* agent);
    virtual void HandleStuck(Object* agent, int level);
    virtual void HandleStartUnreachable(Object* agent);
    virtual void HandlePathNotFound(Object* agent);

    void CountRun(double milliseconds) override;
    unsigned GetRuns() const { return m_runs; }
    // The runs counted and their time, in the log (nothing before a run).
    void LogRuns() const;

private:
    // Hands the call to the game's queue; without a game or queue it goes
    // unrun.
    void Post(qlr::ActionBase* call);

    unsigned m_runs = 0;
    double m_runMs = 0.0;
};

} // namespace game
