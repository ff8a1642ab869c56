// How the AI sees an interactive entity as a target: its centre, position,
// aim position and threat. Units and buildings give their own answers.
#pragma once

#include "math/qlr_vector.h"

namespace game {

class AITargetView {
public:
    virtual ~AITargetView() = default;
    virtual qlr::Vector3 GetTargetCentre() { return qlr::Vector3(0.0f, 0.0f, 0.0f); }
    virtual qlr::Vector3 GetTargetPosition() { return qlr::Vector3(0.0f, 0.0f, 0.0f); }
    virtual qlr::Vector3 GetTargetAimPosition() { return qlr::Vector3(0.0f, 0.0f, 0.0f); }
    virtual float GetThreatValue() { return 0.0f; }
};

} // namespace game
