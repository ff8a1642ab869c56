#include "plat_power.h"

#include <atomic>

#include "plat_power_recorder.h"

namespace plat {

namespace {
std::atomic<IPowerSettings*> g_powerSettings{nullptr};
} // namespace

IPowerSettings& GetPowerSettings()
{
    IPowerSettings* chosen = g_powerSettings.load();
    return chosen ? *chosen : GetHeadlessPowerSettings();
}

void SetPowerSettings(IPowerSettings* settings)
{
    g_powerSettings.store(settings);
}

} // namespace plat
