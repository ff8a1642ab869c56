// One player's threat map as the path search reads it: the threat at a
// point, the sum of the map's sources whose bounds hold the point, clamped
// to 0 .. 10. Read from the navigation worker thread while searches run.
#pragma once

#include "math/qlr_vector.h"

class NavThreatMap {
public:
    static constexpr float kMaxThreat = 10.0f;

    virtual float GetThreatAt(const qlr::Vector3& point) const = 0;

protected:
    ~NavThreatMap() = default;
};
