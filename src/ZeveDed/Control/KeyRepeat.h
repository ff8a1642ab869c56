// The auto-repeat of a held key or button: fed once a frame with whether it
// is down, it fires on the frame it goes down, once more when it has been
// held for the delay, and from then on each time the period runs out (at
// most once a frame). Letting go makes it idle again.
#pragma once

namespace control {

class KeyRepeat {
public:
    enum Phase : int { Idle = 0, Waiting = 1, Repeating = 2 };

    void Update(bool down, float dt, float delay, float period);
    bool Fired() const { return m_fired; }
    Phase GetPhase() const { return m_phase; }
    void Reset();

private:
    Phase m_phase = Idle;
    bool m_fired = false;
    float m_time = 0.0f;
};

} // namespace control
