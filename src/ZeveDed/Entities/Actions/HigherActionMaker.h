// Makes the unit actions that layers above the entities define (the follow
// task of the controls): by class name, as a save's reader asks for them
// past the game's own actions, and the follow task of an order to follow a
// leader. The game's set-up chooses the one there is; while none is chosen
// those actions are not made.
#pragma once

#include <memory>

namespace game {

class AgentAction;
class ReferenceAnchor;

class HigherActionMaker {
public:
    virtual ~HigherActionMaker() = default;

    // The chosen one; null while none is.
    static HigherActionMaker* Get();
    static void Choose(HigherActionMaker* maker);

    // The action of that class with its default constructor; null for a
    // name that is not one of its actions.
    virtual std::unique_ptr<AgentAction> Create(const char* className) const = 0;
    // The task that keeps its unit with the leader.
    virtual std::unique_ptr<AgentAction> MakeFollow(ReferenceAnchor* leader) const = 0;
};

} // namespace game
