#include "AILib/UnitAI/MotionController.h"

#include "AILib/UnitAI/MotionOutput.h"
#include "AILib/UnitAI/MoveTarget.h"

void MotionController::Process(ChannelOwner& object, ControlInput& input, ControlOutput& output, float timeSlice)
{
    auto* request = dynamic_cast<MoveTarget*>(&input);
    auto* answer = dynamic_cast<MotionOutput*>(&output);
    if (!request || !answer)
        return;
    MotionState& state = answer->GetState();
    if (request->IsEmpty())
        state.velocity = qlr::Vector3(0.0f, 0.0f, 0.0f);
    const qlr::Vector3 destination =
        request->GetMode() == MoveTarget::kModePoint ? request->GetPoint() : qlr::Vector3(0.0f, 0.0f, 0.0f);
    m_planner.Update(object, destination, request->GetOrientation(), request->GetSpeed(), state, timeSlice);
    answer->SetBehaviour(request->GetBehaviour());
    answer->Finish();
}
