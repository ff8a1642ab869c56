// The headless machine's power settings: the three timeouts kept in memory
// (0 until set), and every read and write recorded in order, so that a run
// or a test can see what the program asked of the desktop.
#pragma once
#include <cstdint>
#include <mutex>
#include <vector>

#include "plat_power.h"

namespace plat {

class RecordingPowerSettings : public IPowerSettings {
public:
    struct Call {
        bool write = false;
        unsigned action = 0;
        // The value read or written.
        uint32_t value = 0;
        bool persist = false;
        bool operator==(const Call&) const = default;
    };

    bool Read(unsigned action, uint32_t& value) override;
    bool Write(unsigned action, uint32_t value, bool persist) override;

    // The timeout behind a read or a write action (0 for any other action);
    // setting it records no call.
    uint32_t GetValue(unsigned action) const;
    void SetValue(unsigned action, uint32_t value);
    // The values last saved to the user's profile, by the same actions.
    uint32_t GetSavedValue(unsigned action) const;

    std::vector<Call> GetCalls() const;
    void ClearCalls();

private:
    // The slot of a timeout (0 low-power, 1 power-off, 2 screen saver), or -1.
    static int SlotOf(unsigned action, bool& write);

    mutable std::mutex m_lock;
    uint32_t m_values[3] = {0, 0, 0};
    uint32_t m_saved[3] = {0, 0, 0};
    std::vector<Call> m_calls;
};

// The process's recorder, the settings in use until others are chosen.
RecordingPowerSettings& GetHeadlessPowerSettings();

} // namespace plat
