// Whether the AI has a world to think in: while it has, a scheduler's pass
// stops after its time limit so that the world's frame is not held up;
// without one, a pass runs until its queue is empty. The game answers it
// (its action world is active). Asked on the thread that runs the
// scheduler, so an answer must be safe to read there.
#pragma once

class NavWorldQuery {
public:
    virtual bool HasAIWorld() const = 0;

protected:
    ~NavWorldQuery() = default;
};
