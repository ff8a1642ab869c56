#include "ZeveDed/Control/ControllerAircraftServices.h"

#include "ZeveDed/Control/CInputManager.h"
#include "ZeveDed/Control/PlayerController.h"
#include "ZeveDed/Control/UnitPlayerNumber.h"
#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"

namespace game {

namespace {

// Direction word bits: backward and the right trigger.
constexpr std::uint32_t DirectionBackward = 8;
constexpr std::uint32_t DirectionRightTrigger = 0x10000;

} // namespace

AircraftServices::ControlInput ControllerAircraftServices::GetControlInput(GameEntity* unit, bool takeLook)
{
    control::PlayerController* controller = m_controller;
    if (!controller)
        if (control::CInputManager* controls = control::CInputManager::Get())
            controller = &controls->GetPlayerController();
    InputRecordSets::Set* records = controller ? controller->GetRecordsOfPlayer(UnitPlayerNumber(unit)) : nullptr;
    if (!records)
        return m_rest.GetControlInput(unit, takeLook);
    const InputState& state = records->common;
    ControlInput input;
    input.strafe = state.GetSteering(0);
    input.throttle = state.GetSteering(1);
    input.vertical = state.GetSteering(2);
    input.reverse = state.IsButtonSet(DirectionBackward);
    input.afterburner = state.GetExtraKey() || state.IsButtonSet(DirectionRightTrigger);
    input.yaw = records->analog.GetFirst();
    input.pitch = records->analog.GetSecond();
    if (takeLook)
        records->analog.Clear();
    return input;
}

} // namespace game
