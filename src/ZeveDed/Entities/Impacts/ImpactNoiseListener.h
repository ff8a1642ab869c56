// A weapon told where the shots it fired struck (the AI hears the impact
// there). The hit processing tells the weapon of a hit that carries one.
#pragma once

#include "math/qlr_vector.h"

namespace game {

class ImpactNoiseListener {
public:
    virtual void NotifyImpactNoise(const qlr::Vector3& position) = 0;

protected:
    ~ImpactNoiseListener() = default;
};

} // namespace game
