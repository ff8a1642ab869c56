// Stand-in of the time-warp controller: a start sets the factor to the
// game's time-warp constant, a stop back to 1; a timed change moves there
// evenly over one second of advances. It records its orders. Its saved
// state tells a start from a stop and how far a timed change has come; the
// pending value and the islands, which it does not use, come back as a save
// had them.
#pragma once

#include "ZeveDed/Shell/TimeWarpController.h"

namespace gamestandins {

class StandInTimeWarp : public TimeWarpController {
public:
    float GetFactor() const override { return m_factor; }
    bool StartOrStop(bool start, bool timed) override;
    void Advance(float seconds) override;
    void AdvanceDisplay(float seconds) override { m_displayTime += seconds; }
    SavedState GetSavedState() const override;
    void RestoreSavedState(const SavedState& state) override;
    float m_displayTime = 0.0f;

private:
    bool m_started = false;
    SavedState m_kept;
    float m_factor = 1.0f;
    float m_from = 1.0f;
    float m_target = 1.0f;
    float m_elapsed = 1.0f;
};

} // namespace gamestandins
