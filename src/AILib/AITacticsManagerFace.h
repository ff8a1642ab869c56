// A tactics manager: its update pass, and the handler that leaves the AI.
#pragma once

namespace tideai {

class AIHandlerFace;

class AITacticsManagerFace {
public:
    virtual ~AITacticsManagerFace() = default;

    virtual void Update() = 0;
    virtual void OnObjectRemove(AIHandlerFace* handler) = 0;
};

} // namespace tideai
