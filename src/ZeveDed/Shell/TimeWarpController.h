// What the session asks of the time-warp controller: the speed factor the
// game runs at, its start or stop (at once, or over timed steps), and its
// advance with the frame.
#pragma once

class TimeWarpController {
public:
    virtual ~TimeWarpController() = default;
    virtual float GetFactor() const = 0;
    // With timed false the factor switches at once; answers whether the
    // controller took the order.
    virtual bool StartOrStop(bool start, bool timed) = 0;
    virtual void Advance(float seconds) = 0;
    // Its display on the heads-up display, by seconds.
    virtual void AdvanceDisplay(float) {}
};
