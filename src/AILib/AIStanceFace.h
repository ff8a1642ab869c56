// A stance of a unit, filed with its AI object under its identifier.
#pragma once

namespace tideai {

class AIStanceFace {
public:
    virtual ~AIStanceFace() = default;

    virtual int GetIdentifier() const = 0;
    // The stance's own step while it is the current one.
    virtual void Update() = 0;
};

} // namespace tideai
