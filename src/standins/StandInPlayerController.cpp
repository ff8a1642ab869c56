#include "standins/StandInPlayerController.h"

#include <cstdio>
#include <string>

#include "math/qlr_vector.h"
#include "standins/GameStandIns.h"

namespace gamestandins {

void StandInPlayerController::SetViewTarget(int mode)
{
    StepLog().push_back("ViewTarget " + std::to_string(mode));
}

void StandInPlayerController::ClearTarget()
{
    StepLog().emplace_back("ClearTarget");
}

qlr::Entity* StandInPlayerController::CreateStartCamera(qlr::BaseWorld*, const qlr::Vector3& position,
                                                        qlr::Entity* follow)
{
    char text[96];
    std::snprintf(text, sizeof text, "StartCamera %g %g %g%s", position.x, position.y, position.z,
                  follow ? " following" : "");
    StepLog().push_back(text);
    return nullptr;
}

PlayerController* MakePlayerController()
{
    return new StandInPlayerController();
}

} // namespace gamestandins
