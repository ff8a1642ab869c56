#include "standins/StandInPlayerController.h"

#include <cstdio>
#include <string>

#include "math/qlr_matrix.h"
#include "math/qlr_vector.h"
#include "world/qlr_baseworld.h"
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

qlr::Entity* StandInPlayerController::CreateStartCamera(qlr::BaseWorld* world, const qlr::Vector3& position,
                                                        qlr::Entity* follow)
{
    char text[96];
    std::snprintf(text, sizeof text, "StartCamera %g %g %g%s", position.x, position.y, position.z,
                  follow ? " following" : "");
    StepLog().push_back(text);
    // As the action camera does, the world's camera 0 takes the camera's
    // place; it looks west (along -x), 45 degrees down. The rows are the
    // camera's axes with their z negated: forward (-c, 0, -c), right
    // (0, 1, 0) and up (-c, 0, c) give (-c, 0, c), (0, -1, 0) and (c, 0, c).
    if (world) {
        const float c = 0.70710678f;
        qlr::Matrix43 camera;
        camera.m[0] = qlr::Vector3(-c, 0.0f, c);
        camera.m[1] = qlr::Vector3(0.0f, -1.0f, 0.0f);
        camera.m[2] = qlr::Vector3(c, 0.0f, c);
        camera.m[3] = position;
        world->SetCamera(0, camera);
    }
    return nullptr;
}

PlayerController* MakePlayerController()
{
    return new StandInPlayerController();
}

} // namespace gamestandins
