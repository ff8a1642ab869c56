// The memory of targets an AI object's targeting keeps: refreshed from the
// candidates its sensors collected.
#pragma once

#include <vector>

class Object;

namespace tideai {

class AITargetMemoryFace {
public:
    virtual ~AITargetMemoryFace() = default;

    virtual void Refresh(Object* object, const std::vector<Object*>& candidates) = 0;
};

} // namespace tideai
