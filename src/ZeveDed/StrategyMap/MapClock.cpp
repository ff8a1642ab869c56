#include "ZeveDed/StrategyMap/MapClock.h"

namespace strategymap {

namespace {

const MapClock* g_clock = nullptr;

} // namespace

void MapClock::Choose(const MapClock* clock)
{
    g_clock = clock;
}

const MapClock* MapClock::Get()
{
    return g_clock;
}

float MapClock::TimeFactor()
{
    return g_clock ? g_clock->GetStrategicTimeFactor() : 1.0f;
}

float MapClock::BlinkValue()
{
    return g_clock ? g_clock->GetBlinkValue() : 1.0f;
}

} // namespace strategymap
