#include "ZeveDed/Control/ControllerCharacterServices.h"

#include "ZeveDed/Control/CInputManager.h"
#include "ZeveDed/Control/PlayerController.h"
#include "ZeveDed/Control/UnitPlayerNumber.h"
#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"

namespace game {

CharacterServices::PlayerInput ControllerCharacterServices::GetPlayerInput(GameEntity* unit, bool takeLook)
{
    PlayerInput input = m_rest.GetPlayerInput(unit, takeLook);
    control::PlayerController* controller = m_controller;
    if (!controller)
        if (control::CInputManager* controls = control::CInputManager::Get())
            controller = &controls->GetPlayerController();
    InputRecordSets::Set* records = controller ? controller->GetRecordsOfPlayer(UnitPlayerNumber(unit)) : nullptr;
    if (!records)
        return input;
    // Lateral is axis 0, longitudinal axis 1: each the packet's value, the
    // pad's and the key pair's together.
    input.strafe = records->common.GetSteering(0);
    input.forward = records->common.GetSteering(1);
    input.walk = records->common.GetExtraKey();
    input.lookX = records->analog.GetFirst();
    input.lookY = records->analog.GetSecond();
    if (takeLook)
        records->analog.Clear();
    return input;
}

} // namespace game
