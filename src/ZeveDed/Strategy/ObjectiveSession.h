// What an objective asks of the game session: its status changes raised to
// the game's scripts as the events "OnObjectiveAdded", "OnObjectiveCompleted"
// and "OnObjectiveFailed", and the objective the campaign's ship log names
// as the current one. The game object implements it; an objective reaches
// it through the session (ObjectiveSession::Get).
#pragma once

namespace qlr {
class Instance;
}

class Objective;

class ObjectiveSession {
public:
    virtual ~ObjectiveSession() = default;

    // The session as this face; null without a game or when the game is
    // not one.
    static ObjectiveSession* Get();

    virtual void OnObjectiveAdded(Objective* objective) = 0;
    virtual void OnObjectiveCompleted(Objective* objective) = 0;
    virtual void OnObjectiveFailed(Objective* objective) = 0;
    // Null when the campaign names none.
    virtual const qlr::Instance* GetShiplogObjective() = 0;
};
