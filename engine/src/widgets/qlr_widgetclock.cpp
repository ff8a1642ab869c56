#include "widgets/qlr_widgetclock.h"

#include "core/qlr_timer.h"

namespace qlr {

namespace {

class EngineTimerClock final : public WidgetClock {
public:
    uint64 GetTicks() const override { return Timer::GetTicks(); }
    uint64 GetFrequency() const override { return Timer::GetFrequency(); }
};

} // namespace

WidgetClock* WidgetClock::GetTimerClock()
{
    static EngineTimerClock clock;
    return &clock;
}

} // namespace qlr
