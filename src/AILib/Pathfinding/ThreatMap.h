// A player's map of threat over the ground: the summed threat of its
// sources whose bounds hold a point, 0 to 10.
#pragma once

#include "math/qlr_vector.h"

class ThreatMap {
public:
    virtual ~ThreatMap() = default;
    virtual float GetThreatAt(const qlr::Vector3& point) const = 0;
};
