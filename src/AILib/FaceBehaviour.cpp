#include "AILib/FaceBehaviour.h"

#include <cmath>

#include "AILib/MovementState.h"
#include "AILib/Pathfinding/NavUtilities.h"
#include "AILib/SteeredObject.h"
#include "AILib/SteeringOutput.h"

namespace {

// Turns smaller than this are none.
constexpr float kFaceNoTurn = 0.00001f;

} // namespace

void FaceBehaviour::Compute(SteeringOutput& out, SteeredObject& object)
{
    out = SteeringOutput();
    out.Clear(SteeringOutput::kLinear);
    const MovementState* state = object.GetMovementState();
    const float heading = state ? state->heading : 0.0f;
    const float pitch = state ? state->pitch : 0.0f;
    qlr::Vector3 origin(0.0f, 0.0f, 0.0f);
    object.GetSteeringOrigin(origin);
    const qlr::Vector3 d = (m_Point - origin).Normalized();

    const float yawTurn = ShortestTurn(heading, SafeAtan2(d.x, d.y));
    if (std::fabs(yawTurn) > kFaceNoTurn)
        out.angular = yawTurn;
    const float pitchTurn = ShortestTurn(pitch, SafeAtan2(std::sqrt(d.x * d.x + d.y * d.y), -d.z));
    if (std::fabs(pitchTurn) > kFaceNoTurn)
        out.pitch = pitchTurn;
}
