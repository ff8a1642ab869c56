// What one AI object (the observer) knows of another (the target): how well
// it sees it (0 to 1) and the hit zone through which it last saw it. The
// value is refreshed at most every 500 ms of AI time, through a throttle
// whose runs the throttled-call queue makes; readers get the stored value.
#pragma once

#include <cstdint>

#include "AILib/UnitAI/AIEventThrottle.h"

class Object;

namespace tideai {

class AIRelation {
public:
    static constexpr float kPeriod = 500.0f;
    // Speeds above this double the visibility a tester reports.
    static constexpr float kFastSpeed = 92.0f;
    // Below this clarity of the air nothing is evaluated.
    static constexpr float kMinClarity = 0.05f;

    AIRelation();
    AIRelation(const AIRelation&) = delete;
    AIRelation& operator=(const AIRelation&) = delete;

    // Sets the throttle's arguments to this record and the pair, and fires
    // it.
    void Refresh(Object* observer, Object* target);

    // The throttle's run. A target too far, too faint or too deep in fog
    // keeps the value last stored; an observer without a tester stores 0.
    void Evaluate(float* visibility, std::int32_t* visibleZone, Object* observer, Object* target);

    float GetVisibility() const { return m_visibility; }
    std::int32_t GetVisibleZone() const { return m_visibleZone; }
    AIEventThrottle& GetThrottle() { return m_throttle; }

private:
    AIEventThrottle m_throttle;
    float m_visibility = 0.0f;
    std::int32_t m_visibleZone = 0;
};

} // namespace tideai
