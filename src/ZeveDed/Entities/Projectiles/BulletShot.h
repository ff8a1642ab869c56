// One streak of a bullet entity's ring: where the shot left the muzzle and
// where it ended (its hit or its spread end point), the way between, how far
// the streak's head has run along it, and the launcher's speed the streak
// runs with on top of its own. A slot whose progress is -1 is free.
#pragma once

#include "math/qlr_vector.h"

namespace game {

struct BulletShot {
    // The progress of a free slot.
    static constexpr float FREE = -1.0f;

    qlr::Vector3 Start = qlr::Vector3(0.0f, 0.0f, 0.0f);
    qlr::Vector3 End = qlr::Vector3(0.0f, 0.0f, 0.0f);
    // The unit vector from Start to End.
    qlr::Vector3 Dir = qlr::Vector3(0.0f, 0.0f, 0.0f);
    float PathLength = 0.0f;
    // The head's distance from Start; live while it is 0 or more.
    float Progress = 0.0f;
    // The shot's launch Extra: its x is added to the streak's speed.
    qlr::Vector3 LauncherVelocity = qlr::Vector3(0.0f, 0.0f, 0.0f);

    bool IsLive() const { return Progress >= 0.0f; }
};

} // namespace game
