// Where a video widget takes its time and how it waits for its next
// picture: the engine's time and frame length and the thread's sleep by
// default; tests give their own.
#pragma once
#include "common/qlr_memory.h"

namespace qlr {

class QLR_API VideoClock {
public:
    QLR_MEMORY_OPERATORS
    virtual ~VideoClock() = default;
    // The engine's time and the length of the current frame, in
    // milliseconds.
    virtual double GetTime() const;
    virtual double GetTimeSlice() const;
    virtual void Sleep(uint milliseconds);

    // The engine's clock, shared by every widget that has none of its own.
    static VideoClock& Engine();
};

} // namespace qlr
