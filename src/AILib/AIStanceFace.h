// A stance of a unit, filed with its AI object under its identifier.
#pragma once

namespace tideai {

class AIStanceFace {
public:
    virtual ~AIStanceFace() = default;

    virtual int GetIdentifier() const = 0;
};

} // namespace tideai
