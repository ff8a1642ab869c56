// What the hit processing and the area damage ask of an entity they strike
// beyond the root's operations: a shield up around it takes the hit on its
// bubble, and an entity driven by the AI may name the item of its own that
// an explosion is aimed at. The interactive entities answer it.
#pragma once

#include "math/qlr_vector.h"

namespace game {

struct HitInfo;

class ImpactTarget {
public:
    // With a shield whose health is above 0 the hit moves onto its bubble
    // (on the side it came from, at the shield's radius from its centre,
    // surface "forcefield", the normal against the direction): true. False,
    // the hit untouched, otherwise.
    virtual bool MoveHitOntoShield(HitInfo& hit) = 0;
    // The position of the usable item the AI rates best for an explosion at
    // center; false when there is none.
    virtual bool GetAimItemPosition(const qlr::Vector3& center, qlr::Vector3& position) = 0;

protected:
    ~ImpactTarget() = default;
};

} // namespace game
