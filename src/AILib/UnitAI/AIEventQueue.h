// What an event throttle asks of the AI manager: the AI world's time and
// the throttled-call queue that runs the throttles' callbacks at the end of
// the AI update. The AI manager implements it and the game's set-up
// chooses it; tests choose their own.
#pragma once

class ThrottledCallQueue;

class AIEventQueue {
public:
    virtual ~AIEventQueue() = default;

    // The one in use; null while none is chosen.
    static AIEventQueue* Get() { return Chosen(); }
    static void Choose(AIEventQueue* queue) { Chosen() = queue; }

    // The AI world's time in milliseconds; 0 without a world.
    virtual float GetWorldTime() const = 0;
    // The queue of the throttles' calls; null when there is none.
    virtual ThrottledCallQueue* GetThrottledCalls() = 0;

private:
    static AIEventQueue*& Chosen()
    {
        static AIEventQueue* chosen = nullptr;
        return chosen;
    }
};
