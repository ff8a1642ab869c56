// A player controller for session tests: it writes what the session asks of
// it into the stand-ins' step log ("ViewTarget <mode>", "ClearTarget",
// "StartCamera <x> <y> <z>[ following]") and, for a start camera, puts the
// world's camera 0 at the position looking west, 45 degrees down.
#pragma once

#include <cstdio>
#include <string>

#include "ZeveDed/Shell/PlayerController.h"
#include "math/qlr_matrix.h"
#include "math/qlr_vector.h"
#include "standins/GameStandIns.h"
#include "world/qlr_baseworld.h"

class RecordingPlayerController : public PlayerController {
public:
    void SetViewTarget(int mode) override { gamestandins::StepLog().push_back("ViewTarget " + std::to_string(mode)); }
    void ClearTarget() override { gamestandins::StepLog().emplace_back("ClearTarget"); }
    qlr::Entity* CreateStartCamera(qlr::BaseWorld* world, const qlr::Vector3& position, qlr::Entity* follow) override
    {
        char text[96];
        std::snprintf(text, sizeof text, "StartCamera %g %g %g%s", position.x, position.y, position.z,
                      follow ? " following" : "");
        gamestandins::StepLog().push_back(text);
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

    // The one a test's game parts hand out.
    static PlayerController* Find()
    {
        static RecordingPlayerController controller;
        return &controller;
    }
};
