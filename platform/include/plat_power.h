// The desktop's power and screen-saver timeouts (in seconds), reached by the
// system's parameter actions: read with 79 (low-power), 80 (power-off) and 14
// (screen saver), written with 81, 82 and 15. A write either stays with the
// running session or is saved to the user's profile.
//
// The settings in use are the headless machine's recorder (plat_power_recorder.h)
// unless a program or a test chooses others.
#pragma once
#include <cstdint>

namespace plat {

enum PowerAction : unsigned {
    POWER_GET_SCREENSAVE_TIMEOUT = 14,
    POWER_SET_SCREENSAVE_TIMEOUT = 15,
    POWER_GET_LOWPOWER_TIMEOUT = 79,
    POWER_GET_POWEROFF_TIMEOUT = 80,
    POWER_SET_LOWPOWER_TIMEOUT = 81,
    POWER_SET_POWEROFF_TIMEOUT = 82,
};

class IPowerSettings {
public:
    virtual ~IPowerSettings() = default;
    // The value behind a read action; false (value untouched) when the action
    // reads nothing here.
    virtual bool Read(unsigned action, uint32_t& value) = 0;
    // The value through a write action, saved to the user's profile when
    // persist is set; false when the action writes nothing here.
    virtual bool Write(unsigned action, uint32_t value, bool persist) = 0;
};

// The settings in use.
IPowerSettings& GetPowerSettings();
// Chooses the settings in use; null goes back to the headless recorder.
void SetPowerSettings(IPowerSettings* settings);

} // namespace plat
