// A search's filter over the AI objects it meets: Accept decides whether a
// candidate counts, Collect takes an accepted one into the result list
// (the objects not held); Reset empties the list. The unit classes build
// their sensors' searches over these.
#pragma once

#include <vector>

class Object;

namespace tideai {

class UnitSensorQuery {
public:
    UnitSensorQuery() = default;
    virtual ~UnitSensorQuery() = default;
    UnitSensorQuery(const UnitSensorQuery&) = delete;
    UnitSensorQuery& operator=(const UnitSensorQuery&) = delete;

    virtual void Reset() { m_results.clear(); }
    virtual bool Accept(Object* candidate) = 0;
    // Appends the candidate; true.
    virtual bool Collect(Object* candidate);

    const std::vector<Object*>& GetResults() const { return m_results; }

private:
    std::vector<Object*> m_results;
};

} // namespace tideai
