// What the steering behaviours ask of the AI object they steer: the state
// of its first movement component, the point it steers from, its navigation
// profile and the time slice of its AI world. The AI object implements it.
#pragma once

#include "math/qlr_vector.h"

class MovementState;
struct AITuningRecord;

class SteeredObject {
public:
    virtual ~SteeredObject() = default;

    // The state of the object's first movement component; null without one.
    virtual MovementState* GetMovementState() = 0;
    // The object's steering origin (its second position vector, under its
    // lock).
    virtual void GetSteeringOrigin(qlr::Vector3& out) const = 0;
    // Null when the object has none.
    virtual const AITuningRecord* GetNavigationProfile() const = 0;
    // The AI world's time slice, in seconds.
    virtual float GetTimeSlice() const = 0;
};
