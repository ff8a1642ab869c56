#include "ZeveDed/Session/SessionCarrierServices.h"

#include "ZeveDed/Control/ActionCamera.h"
#include "ZeveDed/Control/CInputManager.h"
#include "ZeveDed/Control/PlayerController.h"
#include "ZeveDed/Entities/GameEntity.h"
#include "ZeveDed/Shell/InputManager.h"
#include "ZeveDed/Strategy/CarrierStorage.h"
#include "ZeveDed/Strategy/VHPlayer.h"

namespace {

const VHPlayer* PlayerOf(const game::UnitOwner* owner)
{
    return dynamic_cast<const VHPlayer*>(owner);
}

constexpr unsigned MovementMask = game::CarrierServices::MoveLeft | game::CarrierServices::MoveRight |
                                  game::CarrierServices::MoveForward | game::CarrierServices::MoveBackward;

} // namespace

unsigned SessionCarrierServices::GetMovementBits(const game::UnitOwner* owner)
{
    const VHPlayer* player = PlayerOf(owner);
    if (!player)
        return 0;
    if (player->IsLocalOwner()) {
        const InputManager* input = GetInputManager();
        return input ? input->GetMovementBits() & MovementMask : 0;
    }
    control::CInputManager* controls = control::CInputManager::Get();
    const InputRecordSets::Set* records =
        controls ? controls->GetPlayerController().GetRecordsOfPlayer(int(player->GetIndex())) : nullptr;
    return records ? records->common.GetButtons() & MovementMask : 0;
}

bool SessionCarrierServices::IsCarrierManualEnabled(const game::UnitOwner* owner)
{
    const VHPlayer* player = PlayerOf(owner);
    return player && player->IsCarrierManualEnabled();
}

bool SessionCarrierServices::IsCurrentUnit(const game::UnitOwner* owner, const game::GameEntity* entity)
{
    const VHPlayer* player = PlayerOf(owner);
    return player && entity && player->GetCurrentUnit() == entity;
}

bool SessionCarrierServices::StorageHolds(const game::UnitOwner* owner, int templateId)
{
    const VHPlayer* player = PlayerOf(owner);
    const CarrierStorage* storage = player ? player->GetCarrierStorage() : nullptr;
    return storage && storage->GetItemCount(templateId) > 0;
}

void SessionCarrierServices::ShakeCamera(float strength, float duration, float frequency, float strength2, int kind)
{
    if (game::ActionCamera* camera = game::ActionCamera::GetCurrent())
        camera->AddCameraShake(strength, duration, frequency, strength2, 0.0f, kind);
}

void SessionCarrierServices::RefreshCurrentUnit(game::UnitOwner* owner)
{
    if (auto* player = dynamic_cast<VHPlayer*>(owner))
        player->GetReadout().RequestRefresh();
}
