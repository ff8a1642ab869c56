// A player's threat maps as the AI objects stamp themselves into them:
// whether an object counts for them, the stamps added and removed (a
// stamp is a position, a radius and a threat value), and the threat at a
// point (the calm-position search sums it).
#pragma once

#include "math/qlr_vector.h"

class Object;

namespace tideai {

class AIThreatMapSetFace {
public:
    virtual ~AIThreatMapSetFace() = default;

    virtual bool Accepts(const Object* object) const = 0;
    virtual void AddStamp(const qlr::Vector3& position, float radius, float threat) = 0;
    virtual void RemoveStamp(const qlr::Vector3& position, float radius, float threat) = 0;
    virtual float GetThreatAt(const qlr::Vector3& point) const = 0;
};

} // namespace tideai
