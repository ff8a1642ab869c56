// The controls' auto-repeat tracker: fed once a frame with a held flag and
// the time slice, it triggers on the first held frame, again once the held
// time reaches the delay, and then each time the interval runs out (the
// timer keeps the remainder); letting go resets it.
#pragma once

class KeyRepeater {
public:
    enum State { Idle, FirstPress, Repeating };

    void Feed(bool held, float timeSlice, float delay, float interval);
    bool Triggered() const { return m_triggered; }
    State GetState() const { return m_state; }

private:
    State m_state = Idle;
    bool m_triggered = false;
    float m_timer = 0.0f;
};
