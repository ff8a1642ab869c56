#include "AILib/SeekBehaviour.h"

#include "AILib/MovementState.h"
#include "AILib/Pathfinding/AITuningRecord.h"
#include "AILib/SteeredObject.h"
#include "AILib/SteeringOutput.h"

void SeekBehaviour::Compute(SteeringOutput& out, SteeredObject& object)
{
    out = SteeringOutput();
    out.Clear(SteeringOutput::kAngular);
    out.Clear(SteeringOutput::kPitch);
    const MovementState* state = object.GetMovementState();
    m_CurrentVelocity = state ? state->velocity : qlr::Vector3(0.0f, 0.0f, 0.0f);
    qlr::Vector3 origin(0.0f, 0.0f, 0.0f);
    object.GetSteeringOrigin(origin);
    qlr::Vector3 v = (m_ReferencePoint - origin).Normalized() * (state ? state->GetEffectiveMaxSpeed() : 0.0f);
    const AITuningRecord* profile = object.GetNavigationProfile();
    if (profile && profile->Has(AITuningRecord::kTurnsOnArcs)) {
        const qlr::Vector3 desired = v;
        TurnTowards(v, object, m_CurrentVelocity, desired, true);
    }
    out.linear = v;
}
