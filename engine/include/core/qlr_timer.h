// The high-resolution timer and nested time measurement. Tick counts are
// counter values minus the timer base taken at initialisation.
#pragma once
#include "qlr_api.h"

namespace qlr {

class QLR_API Timer {
public:
    static constexpr int MAX_DEPTH = 32;

    static void Init();
    static bool IsInitialized() { return m_iFrequency != 0; }
    static uint64 GetFrequency() { return m_iFrequency; }
    static uint64 GetTicks();
    // Seconds since the timer base times the unit (1000 gives milliseconds).
    static double GetTime(int unit);
    static double TicksToTime(uint64 ticks, int unit);

    // A per-thread stack of start times, at most 32 deep.
    static void PushTime();
    // Elapsed ticks of the top entry, which is removed; 0 on an empty stack.
    // Exclusive: the enclosing entry does not count the time of this one.
    static uint64 PopTick(bool exclusive);
    static double PopTime(int unit, bool exclusive);
    // A lap: elapsed ticks of the top entry, which restarts now.
    static uint64 PopAndPushTick();
    static double PopAndPushTime(int unit);
    static int GetDepth();

private:
    static uint64 m_iFrequency;
    static uint64 m_iBase;
};

QLR_API void BeginTimeMeasure();
QLR_API void EndTimeMeasure(const char* name);

class QLR_API TimeMeasureScope {
public:
    explicit TimeMeasureScope(const char* name) : m_pName(name) {}
    const char* GetName() const { return m_pName; }

private:
    const char* m_pName;
};

} // namespace qlr
