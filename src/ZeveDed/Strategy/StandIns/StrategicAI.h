// A side's strategic AI as far as the player needs it: its advisor kinds,
// its time value (300), whether the AI manager holds it, and a saved record
// of its own (Float time value, UInt32 advisor count, UInt32 per advisor).
#pragma once

#include <cstdint>
#include <vector>

namespace qlr {
class SerializeInputAdapter;
class SerializeOutputAdapter;
} // namespace qlr

class StrategicAI {
public:
    static constexpr std::uint32_t MaxAdvisors = 64;

    StrategicAI() = default;
    StrategicAI(const StrategicAI&) = delete;
    StrategicAI& operator=(const StrategicAI&) = delete;

    void AddAdvisor(std::uint32_t kind) { m_advisors.push_back(kind); }
    const std::vector<std::uint32_t>& GetAdvisors() const { return m_advisors; }
    float GetTimeValue() const { return m_timeValue; }
    // Registered with the AI manager.
    void Register() { m_registered = true; }
    bool IsRegistered() const { return m_registered; }

    void Write(qlr::SerializeOutputAdapter& out) const;
    bool Read(qlr::SerializeInputAdapter& in);

private:
    std::vector<std::uint32_t> m_advisors;
    float m_timeValue = 300.0f;
    bool m_registered = false;
};
