// One agent of the AI as the manager keeps it until the AI lands: the AI
// object it thinks for and that object's flag byte, the unit it drives,
// its current action (kind and target position), how many orders wait in
// its queue, what its instance answers to the manager's importance test,
// and its suspend time (a world time until which it does not think; -1
// awake).
#pragma once

#include <cstdint>

#include "math/qlr_vector.h"

namespace qlr {
class Entity;
class Instance;
} // namespace qlr

namespace gamestandins {

struct AIAgent {
    // The action kind whose target position makes an agent busy.
    static constexpr int kMoveAction = 1;
    static constexpr double kAwake = -1.0;

    qlr::Instance* object = nullptr;
    std::uint8_t objectFlags = 0;
    const qlr::Entity* unit = nullptr;
    int actionKind = 0;
    qlr::Vector3 actionTarget = qlr::Vector3(0.0f, 0.0f, 0.0f);
    unsigned orders = 0;
    bool important = false;
    double suspendUntil = kAwake;

    // Moving to a point, or with orders waiting.
    bool IsBusy() const
    {
        const bool moving = actionKind == kMoveAction &&
                            (actionTarget.x != 0.0f || actionTarget.y != 0.0f || actionTarget.z != 0.0f);
        return moving || orders != 0;
    }
};

} // namespace gamestandins
