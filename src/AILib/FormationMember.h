// A unit as a formation holds it: the formation keeps a reference on each
// unit in its slots, and reads the leader's position and forward axis
// under the unit's own lock.
#pragma once

#include "math/qlr_vector.h"

class FormationMember {
public:
    virtual ~FormationMember() = default;

    virtual void AddFormationRef() = 0;
    virtual void ReleaseFormationRef() = 0;
    virtual void GetPositionLocked(qlr::Vector3& out) const = 0;
    // The first axis of the unit's transform.
    virtual void GetDirectionLocked(qlr::Vector3& out) const = 0;
};
