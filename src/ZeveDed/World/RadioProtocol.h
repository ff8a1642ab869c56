// The radio: messages queued by identifier (54 the carrier cannot launch
// now, 61 a stockpile set by the controlled player), kept in order until
// they are played. The queue holds at most MaxQueued messages.
#pragma once

#include <deque>

class RadioProtocol {
public:
    static constexpr unsigned MaxQueued = 64;
    static constexpr int CannotLaunch = 54;
    static constexpr int StockpileSet = 61;

    // False (with one line) when the queue is full.
    bool QueueMessage(int id);
    // The next message to play, taken off the queue; -1 when none waits.
    int TakeNext();
    const std::deque<int>& GetQueue() const { return m_queue; }

private:
    std::deque<int> m_queue;
};
