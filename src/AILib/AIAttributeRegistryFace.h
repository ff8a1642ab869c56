// The time-sliced registry of AI attributes and their listeners: one pass
// per AI update.
#pragma once

namespace tideai {

class AIAttributeRegistryFace {
public:
    virtual ~AIAttributeRegistryFace() = default;

    virtual void Pass() = 0;
};

} // namespace tideai
