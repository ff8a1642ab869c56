// An AI object's sensors as the object uses them: the largest sensor range
// (the radius of its threat-map stamp), the candidates they collect for the
// targeting memory, and their teardown.
#pragma once

#include <vector>

class Object;

namespace tideai {

class AISensorTableFace {
public:
    virtual ~AISensorTableFace() = default;

    virtual float GetMaxRange() const = 0;
    // False when the sensors produce no candidates.
    virtual bool Collect(std::vector<Object*>& candidates) = 0;
    // Destroys the sensors and lets the candidates go.
    virtual void Clear() = 0;
};

} // namespace tideai
