// A callback of the AI that takes no arguments: its Run is what an event
// throttle's callback invokes.
#pragma once

#include "ZeveDed/Core/Helpers.h"

class AIEvent : public ICallback {
public:
    virtual void Run() = 0;

    void Invoke(CallWord = 0, CallWord = 0, CallWord = 0, CallWord = 0, CallWord = 0, CallWord = 0, CallWord = 0,
                CallWord = 0) final
    {
        Run();
    }
};
