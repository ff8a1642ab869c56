// An AI object's sensors under the keys its unit class chose (owned, kept
// in key order), and the candidates they reported at the last collection:
// each object with the key of the sensor that reported it, held by a
// reference. The same object may be listed under several keys.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "AILib/AISensor.h"
#include "AILib/AISensorTableFace.h"
#include "AILib/ObjectRef.h"

namespace tideai {

class SensorTable : public AISensorTableFace {
public:
    struct Candidate {
        ObjectRef object;
        std::int32_t key;
    };

    SensorTable() = default;
    SensorTable(const SensorTable&) = delete;
    SensorTable& operator=(const SensorTable&) = delete;
    ~SensorTable() override = default;

    // Filed (owned from here) when the key is free; false (the sensor not
    // taken) when it is in use.
    bool Add(std::int32_t key, std::unique_ptr<AISensor> sensor);
    AISensor* Find(std::int32_t key) const;
    // The candidates of the sensor under the key, which must be filed.
    const std::vector<Object*>& GetCandidates(std::int32_t key) const;
    // The largest range of the sensors; 0 at least.
    float GetMaxRange() const override;
    // Every sensor in key order; what those that ran and feed the targeting
    // reported becomes the candidates. True when one ran.
    bool Collect();
    // Collects, then hands the candidates' objects out (in order).
    bool Collect(std::vector<Object*>& candidates) override;
    // Every sensor goes and the candidates' references with them.
    void Clear() override;

    const std::vector<Candidate>& GetTableCandidates() const { return m_candidates; }
    std::size_t GetSensorCount() const { return m_sensors.size(); }

private:
    std::map<std::int32_t, std::unique_ptr<AISensor>> m_sensors;
    std::vector<Candidate> m_candidates;
    std::vector<Object*> m_scratch;
};

} // namespace tideai
