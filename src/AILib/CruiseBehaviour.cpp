#include "AILib/CruiseBehaviour.h"

#include <algorithm>
#include <cmath>

#include "AILib/MovementState.h"
#include "AILib/SteeredObject.h"
#include "AILib/SteeringOutput.h"

namespace {

// Velocity components below this are no motion.
constexpr float kCruiseStill = 0.001f;
// A speed this close to the target is kept.
constexpr float kCruiseOnTarget = 0.01f;

} // namespace

void CruiseBehaviour::Compute(SteeringOutput& out, SteeredObject& object)
{
    out = SteeringOutput();
    out.Clear(SteeringOutput::kAngular);
    out.Clear(SteeringOutput::kPitch);
    const MovementState* state = object.GetMovementState();
    m_CurrentVelocity = state ? state->velocity : qlr::Vector3(0.0f, 0.0f, 0.0f);
    const float speed = m_CurrentVelocity.Length();
    const bool still = std::fabs(m_CurrentVelocity.x) < kCruiseStill && std::fabs(m_CurrentVelocity.y) < kCruiseStill &&
                       std::fabs(m_CurrentVelocity.z) < kCruiseStill;
    if (still || std::fabs(speed - m_TargetSpeed) < kCruiseOnTarget) {
        out.Clear(SteeringOutput::kLinear);
        return;
    }
    out.linear = m_CurrentVelocity.Normalized() * std::min(m_TargetSpeed, state->GetEffectiveMaxSpeed());
}
