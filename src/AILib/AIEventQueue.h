// What an event throttle asks of the AI manager: the AI world's time and
// the queue its events wait in. The AI manager implements it and the
// game's set-up chooses it; tests choose their own. The queue holds an
// event only until it runs or is withdrawn: an event that goes away first
// withdraws itself.
#pragma once

class AIEvent;

class AIEventQueue {
public:
    virtual ~AIEventQueue() = default;

    // The one in use; null while none is chosen.
    static AIEventQueue* Get() { return Chosen(); }
    static void Choose(AIEventQueue* queue) { Chosen() = queue; }

    // The AI world's time in milliseconds; 0 without a world.
    virtual double GetWorldTime() const = 0;
    // The event runs at the queue's next turn; queued again before that,
    // it still runs once.
    virtual void Queue(AIEvent* event) = 0;
    // The event leaves the queue without running.
    virtual void Withdraw(AIEvent* event) = 0;

private:
    static AIEventQueue*& Chosen()
    {
        static AIEventQueue* chosen = nullptr;
        return chosen;
    }
};
