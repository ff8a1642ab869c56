// The movement state of an AI object's movement component: its velocity,
// heading and pitch with the limits that apply to them. Each frame the
// movement update begins the state's frame, applies the outputs of the
// object's steering behaviours to it and ends the frame. Headings are
// radians on the ground plane (x, y), kept in [0, 2 pi); the pitch is the
// elevation angle.
#pragma once

#include "math/qlr_vector.h"

struct SteeringOutput;

class MovementState {
public:
    float maxSpeed = 0.0f;
    // Radians per second.
    float maxTurnRate = 0.0f;
    float speedFactor = 1.0f;
    float turnFactor = 1.0f;
    float previousHeading = 0.0f;
    qlr::Vector3 previousVelocity = qlr::Vector3(0.0f, 0.0f, 0.0f);
    // Heading changes are not limited while set.
    bool freeTurning = false;
    qlr::Vector3 velocity = qlr::Vector3(0.0f, 0.0f, 0.0f);
    float heading = 0.0f;
    float pitch = 0.0f;

    float GetEffectiveMaxSpeed() const { return maxSpeed * speedFactor; }
    float GetEffectiveMaxTurnRate() const { return maxTurnRate * turnFactor; }

    // The previous velocity and heading become the current ones.
    void BeginFrame();
    void EndFrame() {}
    // Takes the valid parts of the output over a frame of dt seconds: the
    // velocity as given, the heading turned by at most the effective turn
    // rate (unless turning is free), the pitch changed. A velocity faster
    // than the effective maximum is cut to the plain maximum speed, and the
    // heading wrapped into [0, 2 pi).
    void Apply(const SteeringOutput& output, float dt);

    // An angle brought into [0, 2 pi) by whole turns.
    static float WrapHeading(float heading);
};
