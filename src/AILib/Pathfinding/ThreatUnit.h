// A unit as the threat maps weigh it: where it stands (read under the
// unit's own lock, as the pathfinder thread may read it too), how far its
// weapons reach, its firepower, whether it still lives, and the stable
// serial by which a side's maps remember it between calls.
#pragma once

#include <cstdint>

#include "math/qlr_vector.h"

class ThreatUnit {
public:
    virtual void GetThreatPosition(qlr::Vector3& out) const = 0;
    // The longest reach of the unit's weapons.
    virtual float GetThreatRange() const = 0;
    virtual float GetThreatFirepower() const = 0;
    virtual bool IsThreatAlive() const = 0;
    virtual std::uint32_t GetThreatSerial() const = 0;

protected:
    ~ThreatUnit() = default;
};
