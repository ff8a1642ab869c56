#include "ZeveDed/Control/ControllerAircraftServices.h"

#include "ZeveDed/Control/CInputManager.h"
#include "ZeveDed/Control/PlayerController.h"
#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/InteractiveSession.h"

namespace game {

namespace {

// The number of the unit's player: the side of its record, else the side
// of its player object; -1 for a unit of no player.
int AircraftPlayer(GameEntity* unit)
{
    auto* interactive = dynamic_cast<InteractiveEntity*>(unit);
    if (!interactive)
        return -1;
    UnitOwner* owner = interactive->GetHolderOwner();
    if (!owner)
        if (qlr::Instance* player = interactive->GetPlayer()) {
            owner = dynamic_cast<UnitOwner*>(player);
            InteractiveSession* session = InteractiveSession::Get();
            if (!owner && session)
                owner = session->FindPlayerByObject(player);
        }
    return owner ? static_cast<int>(owner->GetOwnerId()) : -1;
}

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
    InputRecordSets::Set* records = controller ? controller->GetRecordsOfPlayer(AircraftPlayer(unit)) : nullptr;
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
