#include "ZeveDed/Core/ScreenSaverGuard.h"

namespace {

struct GuardedTimeout {
    unsigned read;
    unsigned write;
};

constexpr GuardedTimeout kGuardedTimeouts[3] = {
    {plat::POWER_GET_LOWPOWER_TIMEOUT, plat::POWER_SET_LOWPOWER_TIMEOUT},
    {plat::POWER_GET_POWEROFF_TIMEOUT, plat::POWER_SET_POWEROFF_TIMEOUT},
    {plat::POWER_GET_SCREENSAVE_TIMEOUT, plat::POWER_SET_SCREENSAVE_TIMEOUT},
};

} // namespace

ScreenSaverGuard::ScreenSaverGuard(plat::IPowerSettings& settings) : m_settings(settings)
{
    for (int i = 0; i < 3; ++i) {
        m_read[i] = m_settings.Read(kGuardedTimeouts[i].read, m_saved[i]);
        // Zeroing a timeout whose value is not known would lose it for good.
        if (m_read[i])
            m_settings.Write(kGuardedTimeouts[i].write, 0, false);
    }
}

ScreenSaverGuard::~ScreenSaverGuard()
{
    for (int i = 0; i < 3; ++i)
        if (m_read[i])
            m_settings.Write(kGuardedTimeouts[i].write, m_saved[i], false);
}
