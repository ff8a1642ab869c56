// A tactics manager: its update pass, the handler that leaves the AI, and
// its release by the AI manager's teardown.
#pragma once

namespace tideai {

class AIHandlerFace;

class AITacticsManagerFace {
public:
    virtual ~AITacticsManagerFace() = default;

    virtual void Update() = 0;
    virtual void OnObjectRemove(AIHandlerFace* handler) = 0;
    // The AI manager lets go of a manager it still has when it goes.
    virtual void Release() { delete this; }
};

} // namespace tideai
