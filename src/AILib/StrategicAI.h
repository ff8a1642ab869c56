// A side's strategic AI: the advisors that analyse the side's needs and
// propose and run solutions (script instances of the AI's script module,
// in the order they were appended; the strategic AI deletes them with
// itself), its time value (300 at construction) and its saved record. The
// AI manager knows it by its serial while it is registered there.
#pragma once

#include <cstdint>
#include <vector>

#include "core/qlr_handleserial.h"
#include "script/qlr_instanceref.h"

namespace qlr {
class Instance;
class SerializeInputAdapter;
class SerializeOutputAdapter;
} // namespace qlr

class StrategicAI {
public:
    static constexpr std::uint32_t MaxAdvisors = 64;
    static constexpr float InitialTimeValue = 300.0f;

    StrategicAI() = default;
    ~StrategicAI();
    StrategicAI(const StrategicAI&) = delete;
    StrategicAI& operator=(const StrategicAI&) = delete;

    // Null is not taken.
    void AddAdvisor(qlr::Instance* advisor);
    // The advisors that still live, in order.
    std::vector<qlr::Instance*> GetAdvisors() const;
    unsigned GetAdvisorCount() const { return unsigned(GetAdvisors().size()); }
    float GetTimeValue() const { return m_timeValue; }
    // A number no other strategic AI of the run has (never 0).
    unsigned GetSerial() const { return m_serial.Get(); }

    // Float time value, UInt32 advisor count, then each advisor as a
    // reference to its script instance. A read that fails changes nothing;
    // a reference that names no live script instance is dropped.
    void Write(qlr::SerializeOutputAdapter& out) const;
    bool Read(qlr::SerializeInputAdapter& in);

private:
    qlr::HandleSerial m_serial;
    std::vector<qlr::InstanceRef> m_advisors;
    float m_timeValue = InitialTimeValue;
};
