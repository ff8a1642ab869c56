// The AI's throttle of distant agents: of the agents that are busy (moving
// to a target, holding a target, or with orders queued), the important
// ones stay awake, and when more than six others are busy only the six
// nearest to the controlled unit (on the ground plane) stay awake; the
// farther ones sleep for 5000 ms of the AI world's time. It runs after
// every update of the world's AI over the AI manager's objects.
#pragma once

#include <vector>

#include "math/qlr_vector.h"

namespace qlr {
class Entity;
} // namespace qlr

namespace tideai {
class AIManager;
} // namespace tideai

class AgentThrottle {
public:
    static constexpr unsigned AwakeCount = 6;
    static constexpr double SleepMs = 5000.0;
    // The move action's kind (the motion request's mode of a move to a
    // point).
    static constexpr int ActionMove = 1;

    // One agent as the throttle sees it.
    struct Agent {
        bool hasObject = true;
        // The object's flag byte: set, the agent is left alone.
        bool objectFlag = false;
        // The controlled player's own object.
        bool controlled = false;
        int actionKind = 0;
        qlr::Vector3 actionTarget{0.0f, 0.0f, 0.0f};
        unsigned queuedOrders = 0;
        // Its targeting holds a target.
        bool hasTarget = false;
        bool important = false;
        qlr::Vector3 position{0.0f, 0.0f, 0.0f};
        // -1: awake; else the world time it sleeps until.
        double suspendUntil = -1.0;
    };

    // Nothing without a controlled unit (null).
    static void Run(std::vector<Agent>& agents, const qlr::Vector3* controlledUnit, double worldTime);
    // Over the manager's dynamic objects: each object's motion request and
    // targeting make it busy, the object of the controlled unit is left
    // alone, and the objects put to sleep are paused for SleepMs while the
    // ones woken are unpaused. Answers how many it paused.
    static unsigned Run(tideai::AIManager& manager, const qlr::Entity* controlledUnit);
};
