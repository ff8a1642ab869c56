#include "widgets/qlr_videoclock.h"

#include "core/qlr_services.h"
#include "plat_time.h"

namespace qlr {

double VideoClock::GetTime() const
{
    const EngineService* engine = GetEngineService();
    return engine ? engine->GetTime() : 0.0;
}

double VideoClock::GetTimeSlice() const
{
    const EngineService* engine = GetEngineService();
    return engine ? engine->GetTimeSlice() : 0.0;
}

void VideoClock::Sleep(uint milliseconds)
{
    plat::Sleep(milliseconds);
}

VideoClock& VideoClock::Engine()
{
    static VideoClock clock;
    return clock;
}

} // namespace qlr
