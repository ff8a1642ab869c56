// A level from 0 to 1 that an axis moves in steps of an eighth: a step per
// push of the axis away from its rest position.
#pragma once

class ThrottleState {
public:
    void Reset();
    void FeedAxis(float x);
    void Step(float direction);
    void Settle();

    float GetLevel() const { return m_level; }
    float GetNetSteps() const { return m_netSteps; }
    bool HasStepped() const { return m_stepped; }
    void SetLevel(float level) { m_level = m_previous = level; }

private:
    float m_previous = 0.0f;
    float m_level = 0.0f;
    float m_beforeStep = 0.0f;
    float m_settle = 0.0f;
    float m_netSteps = 0.0f;
    float m_lastRaw = 0.0f;
    bool m_stepped = false;
};
