// The world AI's event sink on the game's side: the plans' notices (an
// action done, a plan left empty) and the route's node passed go to the
// game's AI listener, which queues each on the game's deferred-call
// queue and raises its script event there ("OnActionDone", "OnPlanEmpty",
// ...), never inside the AI's update. Each action done is also told in the
// log as it ends, with the action's class and its unit:
//   AI action done: WaitAction of Walker
// A built squad's leader left without orders tells the squad's arrival,
// named by its leader, with the largest distance of a member from its slot:
//   AI squad Walker arrived in formation: max slot error 4.2
// The listener is the one the game's AI manager holds at the time of the
// notice; without one the notice goes nowhere. The other notices keep the
// library's own steps: the listener hears of damage and of unreachable
// moves from the game's AI objects themselves. Each enemy a unit's
// sensors spot is counted in the fight's tally.
#pragma once

#include "AILib/AIEventSink.h"

class AIEventListener;

namespace game {

class GameAIEventSink : public tideai::AIEventSink {
public:
    // A listener given here is used in place of the game AI manager's
    // (the tests'); null: the manager's.
    explicit GameAIEventSink(AIEventListener* listener = nullptr) : m_listener(listener) {}

    void OnActionDone(Object* object, qlr::Instance* action) override;
    void OnUnitActionDone(Object* object, UnitAction& action) override;
    void OnPlanEmpty(Object* object) override;
    void OnRouteNodePassed(RouteNode* node, Object* object) override;
    void OnEnemySpotted(Object* observer, Object* enemy) override;

private:
    AIEventListener* Listener() const;

    AIEventListener* m_listener;
};

} // namespace game
