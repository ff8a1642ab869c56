// The AI as the shell drives it: its script set-up (the AI script module
// and the start of the path finder) made by the game script set-up, and its
// step once a running frame. Deleted with the game scripts.
#pragma once

namespace qlr {
class QuellarScriptContext;
}

class AIManager {
public:
    virtual ~AIManager() = default;
    // The AI script set-up on the engine's script context; false fails the
    // game script set-up.
    virtual bool SetUp(qlr::QuellarScriptContext* context) = 0;
    virtual void Update() = 0;
};

// The AI; null while none exists.
AIManager* GetAIManager();
void SetAIManager(AIManager* manager);
