// The game entity an AI object stands for, as the object reads it once a
// frame: its matrix, its physics velocity (when it has a physics
// controller), the strength of the signal it gives off, its name and its
// script object. The game's entity implements it.
#pragma once

#include "math/qlr_matrix.h"
#include "math/qlr_vector.h"

namespace qlr {
class Instance;
}

namespace tideai {

class AIEntityFace {
public:
    virtual ~AIEntityFace() = default;

    virtual void GetMatrix(qlr::Matrix43& out) const = 0;
    // False without a physics controller; else true with its velocity.
    virtual bool GetPhysicsVelocity(qlr::Vector3& out) const = 0;
    virtual float GetSignalStrength() const = 0;
    virtual const char* GetName() const = 0;
    // Null when the entity has none.
    virtual qlr::Instance* GetScriptObject() const = 0;
};

} // namespace tideai
