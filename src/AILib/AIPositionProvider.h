// What a unit may give its AI object in place of its entity's translation:
// the object's position, its third point, its navigation point, and the
// unit's firepower (read by its targeting).
#pragma once

#include "math/qlr_vector.h"

namespace tideai {

class AIPositionProvider {
public:
    virtual ~AIPositionProvider() = default;

    virtual qlr::Vector3 GetPosition() const = 0;
    virtual qlr::Vector3 GetThirdPoint() const = 0;
    virtual qlr::Vector3 GetNavigationPoint() const = 0;
    virtual float GetFirepower() const = 0;
};

} // namespace tideai
