// The root of the steering behaviours: each one computes, for the object it
// steers, the output that the object's movement state applies this frame.
// It also holds the limited turn of a direction towards another one, which
// takes a full turn in the behaviour's turn period.
#pragma once

#include "math/qlr_vector.h"

class SteeredObject;
struct SteeringOutput;

class SteeringBehaviour {
public:
    virtual ~SteeringBehaviour() = default;
    virtual void Compute(SteeringOutput& out, SteeredObject& object) = 0;

    // The direction one frame's turn takes from current towards desired:
    // desired itself when it is that close (or the same direction);
    // otherwise the unit current direction moved by the turn's share of the
    // angle between them, along the arc of headings when arc is set (which
    // also turns 1.3 times slower). The turn period is first taken from the
    // object's max turn rate when that is positive.
    void TurnTowards(qlr::Vector3& out, SteeredObject& object, const qlr::Vector3& current,
                     const qlr::Vector3& desired, bool arc);

    // The shortest signed turn from angle a to angle b (radians), within a
    // turn either way.
    static float ShortestTurn(float a, float b);
    // The unit direction t of the way from p's heading to q's, the shorter
    // way round, with the height interpolated from p.z to q.z.
    static void ArcInterpolate(qlr::Vector3& out, const qlr::Vector3& p, const qlr::Vector3& q, float t);

    float GetTurnPeriod() const { return m_TurnPeriod; }
    float GetTurnPeriodFactor() const { return m_TurnPeriodFactor; }
    void SetTurnPeriodFactor(float factor) { m_TurnPeriodFactor = factor; }

protected:
    // Seconds for a full turn.
    float m_TurnPeriod = 45.0f;
    float m_TurnPeriodFactor = 1.0f;
};
