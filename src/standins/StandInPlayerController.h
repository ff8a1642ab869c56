// Stand-in: the player's controller and cameras. It records its view
// target and target clears; no camera entity is made yet, so the start
// camera's request is recorded with its position, and the world's camera 0
// is placed there looking west, 45 degrees down.
#pragma once

#include "ZeveDed/Shell/PlayerController.h"

namespace gamestandins {

class StandInPlayerController : public PlayerController {
public:
    void SetViewTarget(int mode) override;
    void ClearTarget() override;
    qlr::Entity* CreateStartCamera(qlr::BaseWorld* world, const qlr::Vector3& position, qlr::Entity* follow) override;
};

} // namespace gamestandins
