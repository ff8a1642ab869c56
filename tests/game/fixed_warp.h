// A time warp for the session's tests: started, it runs at four times the
// speed; stopped, at one. The factor may be set by the test as well.
#pragma once

#include "ZeveDed/Shell/TimeWarpController.h"

class FixedWarp : public TimeWarpController {
public:
    float GetFactor() const override { return factor; }
    bool StartOrStop(bool start, bool) override
    {
        factor = start ? 4.0f : 1.0f;
        return true;
    }
    void Advance(float) override {}
    float factor = 1.0f;
};
