#include "ZeveDed/Control/CameraDroneServices.h"

#include "ZeveDed/Control/ActionCamera.h"

namespace game {

void CameraDroneServices::SetCameraPostProcess(const char* material, float weight)
{
    ActionCamera* camera = ActionCamera::GetCurrent();
    if (!camera) {
        m_rest.SetCameraPostProcess(material, weight);
        return;
    }
    // An empty name gives the view its own colouring back.
    camera->SetSmartGammaMaterial(material ? material : "");
    camera->SetSmartGammaLerp(weight);
}

} // namespace game
