// Keeps the desktop from blanking or powering down the screen while the game
// runs: on construction each of the low-power, power-off and screen-saver
// timeouts is read and then set to 0 for the running session (not saved to
// the user's profile); on destruction the values read are written back the
// same way. A timeout that cannot be read is left alone, and not written
// back either. The game program holds one for its whole run.
#pragma once

#include <cstdint>

#include "plat_power.h"

class ScreenSaverGuard {
public:
    explicit ScreenSaverGuard(plat::IPowerSettings& settings = plat::GetPowerSettings());
    ~ScreenSaverGuard();
    ScreenSaverGuard(const ScreenSaverGuard&) = delete;
    ScreenSaverGuard& operator=(const ScreenSaverGuard&) = delete;

    // The value saved of timeout i (0 low-power, 1 power-off, 2 screen
    // saver), and whether it was read.
    uint32_t GetSaved(int i) const { return m_saved[i]; }
    bool WasRead(int i) const { return m_read[i]; }

private:
    plat::IPowerSettings& m_settings;
    uint32_t m_saved[3] = {0, 0, 0};
    bool m_read[3] = {false, false, false};
};
