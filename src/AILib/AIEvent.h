// Work of the AI that waits for the AI manager's turn: an AI event is
// queued (AIEventQueue) and run later on the main thread, once however
// often it was queued before its turn came.
#pragma once

class AIEvent {
public:
    virtual ~AIEvent() = default;
    virtual void Run() = 0;
};
