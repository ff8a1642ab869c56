#include "plat_power_recorder.h"

namespace plat {

RecordingPowerSettings& GetHeadlessPowerSettings()
{
    static RecordingPowerSettings recorder;
    return recorder;
}

int RecordingPowerSettings::SlotOf(unsigned action, bool& write)
{
    switch (action) {
    case POWER_GET_LOWPOWER_TIMEOUT:
        write = false;
        return 0;
    case POWER_GET_POWEROFF_TIMEOUT:
        write = false;
        return 1;
    case POWER_GET_SCREENSAVE_TIMEOUT:
        write = false;
        return 2;
    case POWER_SET_LOWPOWER_TIMEOUT:
        write = true;
        return 0;
    case POWER_SET_POWEROFF_TIMEOUT:
        write = true;
        return 1;
    case POWER_SET_SCREENSAVE_TIMEOUT:
        write = true;
        return 2;
    default:
        return -1;
    }
}

bool RecordingPowerSettings::Read(unsigned action, uint32_t& value)
{
    bool write = false;
    const int slot = SlotOf(action, write);
    std::lock_guard<std::mutex> hold(m_lock);
    if (slot < 0 || write) {
        m_calls.push_back({false, action, 0, false});
        return false;
    }
    value = m_values[slot];
    m_calls.push_back({false, action, value, false});
    return true;
}

bool RecordingPowerSettings::Write(unsigned action, uint32_t value, bool persist)
{
    bool write = false;
    const int slot = SlotOf(action, write);
    std::lock_guard<std::mutex> hold(m_lock);
    m_calls.push_back({true, action, value, persist});
    if (slot < 0 || !write)
        return false;
    m_values[slot] = value;
    if (persist)
        m_saved[slot] = value;
    return true;
}

uint32_t RecordingPowerSettings::GetValue(unsigned action) const
{
    bool write = false;
    const int slot = SlotOf(action, write);
    std::lock_guard<std::mutex> hold(m_lock);
    return slot < 0 ? 0 : m_values[slot];
}

void RecordingPowerSettings::SetValue(unsigned action, uint32_t value)
{
    bool write = false;
    const int slot = SlotOf(action, write);
    std::lock_guard<std::mutex> hold(m_lock);
    if (slot >= 0) {
        m_values[slot] = value;
        m_saved[slot] = value;
    }
}

uint32_t RecordingPowerSettings::GetSavedValue(unsigned action) const
{
    bool write = false;
    const int slot = SlotOf(action, write);
    std::lock_guard<std::mutex> hold(m_lock);
    return slot < 0 ? 0 : m_saved[slot];
}

std::vector<RecordingPowerSettings::Call> RecordingPowerSettings::GetCalls() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_calls;
}

void RecordingPowerSettings::ClearCalls()
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_calls.clear();
}

} // namespace plat
