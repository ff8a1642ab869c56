// Stand-in of the time-warp controller: a start sets the factor to the
// game's time-warp constant, a stop back to 1; a timed change moves there
// evenly over one second of advances. It records its orders.
#pragma once

#include "ZeveDed/Shell/TimeWarpController.h"

namespace gamestandins {

class StandInTimeWarp : public TimeWarpController {
public:
    float GetFactor() const override { return m_factor; }
    bool StartOrStop(bool start, bool timed) override;
    void Advance(float seconds) override;
    void AdvanceDisplay(float seconds) override { m_displayTime += seconds; }
    float m_displayTime = 0.0f;

private:
    float m_factor = 1.0f;
    float m_from = 1.0f;
    float m_target = 1.0f;
    float m_elapsed = 1.0f;
};

} // namespace gamestandins
