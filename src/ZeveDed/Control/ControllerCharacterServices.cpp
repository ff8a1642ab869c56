#include "ZeveDed/Control/ControllerCharacterServices.h"

#include "ZeveDed/Control/CInputManager.h"
#include "ZeveDed/Control/PlayerController.h"
#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/InteractiveSession.h"

namespace game {

namespace {

// The number of the unit's player: the side of its record, else the side
// of its player object; -1 for a unit of no player.
int CharacterPlayer(GameEntity* unit)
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

} // namespace

CharacterServices::PlayerInput ControllerCharacterServices::GetPlayerInput(GameEntity* unit, bool takeLook)
{
    PlayerInput input = m_rest.GetPlayerInput(unit, takeLook);
    control::PlayerController* controller = m_controller;
    if (!controller)
        if (control::CInputManager* controls = control::CInputManager::Get())
            controller = &controls->GetPlayerController();
    InputRecordSets::Set* records = controller ? controller->GetRecordsOfPlayer(CharacterPlayer(unit)) : nullptr;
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
