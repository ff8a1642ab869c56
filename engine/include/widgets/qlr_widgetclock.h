// The clock the widget manager reads for double clicks and fades: a tick
// count since the engine timer's start and the ticks in a second. The
// engine timer is the default; tests hand the manager a clock they step.
#pragma once
#include "qlr_api.h"

namespace qlr {

class QLR_API WidgetClock {
public:
    virtual ~WidgetClock() = default;
    virtual uint64 GetTicks() const = 0;
    // 0 while the clock does not run.
    virtual uint64 GetFrequency() const = 0;

    // The engine timer as a widget clock (lives as long as the program).
    static WidgetClock* GetTimerClock();
};

} // namespace qlr
