#include "AILib/MovementState.h"

#include <cmath>

#include "AILib/Pathfinding/NavUtilities.h"
#include "AILib/SteeringOutput.h"

namespace {

constexpr float kHeadingTurn = 6.28318530717958647692f;
// From this many turns on, whole turns are taken off at once.
constexpr float kHeadingManyTurns = 16.0f * kHeadingTurn;

} // namespace

void MovementState::BeginFrame()
{
    previousVelocity = velocity;
    previousHeading = heading;
}

float MovementState::WrapHeading(float heading)
{
    // Whole turns one at a time, as the heading drifts by at most a turn a
    // frame; a heading far off (or infinite, which no subtraction changes)
    // loses its whole turns at once first, so that the loops end.
    if (std::fabs(heading) >= kHeadingManyTurns || std::isinf(heading))
        heading = std::fmod(heading, kHeadingTurn);
    while (heading >= kHeadingTurn)
        heading -= kHeadingTurn;
    while (heading < 0.0f)
        heading += kHeadingTurn;
    return heading;
}

void MovementState::Apply(const SteeringOutput& output, float dt)
{
    if (output.Has(SteeringOutput::kLinear))
        velocity = output.linear;
    if (output.Has(SteeringOutput::kAngular) && std::fabs(output.angular) > 0.0f) {
        if (freeTurning) {
            heading += output.angular;
        } else {
            const float limit = GetEffectiveMaxTurnRate() * dt;
            heading += std::fabs(output.angular) > limit ? SignF(output.angular) * limit : output.angular;
        }
    }
    if (output.Has(SteeringOutput::kPitch) && std::fabs(output.pitch) > 0.0f)
        pitch += output.pitch;
    const float limit = GetEffectiveMaxSpeed();
    if (velocity.LengthSquared() > limit * limit)
        velocity = velocity.Normalized() * maxSpeed;
    heading = WrapHeading(heading);
}
