// A search around the unit: every AI object of the world's AI within the
// sensor's range (measured in the x-y plane, or in three dimensions for
// flying units) that its query accepts, in the AI manager's order (its
// dynamic objects, then its static ones). The owner itself and objects that
// are not alive are never offered. The query is the unit class's; the
// sensor either owns it or borrows one its unit keeps (which the unit takes
// back with SetQuery(nullptr) before it lets it go). Without a query, a
// range above 0 or a world AI the sensor does not run.
#pragma once

#include <memory>

#include "AILib/AISensor.h"

namespace tideai {

class UnitSensorQuery;

class RangeSensor : public AISensor {
public:
    RangeSensor(Object* owner, float range, std::unique_ptr<UnitSensorQuery> query, bool threeD = false);
    RangeSensor(Object* owner, float range, UnitSensorQuery* borrowed, bool threeD = false);
    ~RangeSensor() override;

    bool Collect(std::vector<Object*>& objects) override;
    float GetRange() const override { return m_range; }
    void SetRange(float range) { m_range = range; }

    UnitSensorQuery* GetQuery() const { return m_query; }
    // A borrowed query in place of the one there is (an owned one goes).
    void SetQuery(UnitSensorQuery* borrowed);
    bool IsThreeD() const { return m_threeD; }

private:
    float m_range;
    std::unique_ptr<UnitSensorQuery> m_owned;
    UnitSensorQuery* m_query;
    bool m_threeD;
};

} // namespace tideai
