#include "ZeveDed/Control/CameraUnitServices.h"

#include "ZeveDed/Control/ActionCamera.h"

namespace game {

void CameraUnitServices::TakeShakes(const std::vector<ShakeEntry*>& shakes, bool playerControlled)
{
    // Only the controlled unit's shakes tint the view; every unit's entries
    // still advance.
    if (ActionCamera* camera = ActionCamera::GetCurrent())
        camera->ApplyShakes(shakes, playerControlled);
    else
        m_rest.TakeShakes(shakes, playerControlled);
}

void CameraUnitServices::ResetShakeState()
{
    // No shakes: the view's default colour and chroma power come back.
    if (ActionCamera* camera = ActionCamera::GetCurrent())
        camera->ApplyShakes({}, true);
    else
        m_rest.ResetShakeState();
}

bool CameraUnitServices::GetFreeLookOffsets(float& heading, float& pitch)
{
    ActionCamera* camera = ActionCamera::GetCurrent();
    if (!camera)
        return m_rest.GetFreeLookOffsets(heading, pitch);
    heading = camera->GetLookYaw();
    pitch = camera->GetLookPitch();
    return true;
}

void CameraUnitServices::ShowDeathView(GameEntity* unit)
{
    if (ActionCamera* camera = ActionCamera::GetCurrent())
        camera->ShowDeathView(unit);
    else
        m_rest.ShowDeathView(unit);
}

} // namespace game
